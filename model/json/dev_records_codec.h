#pragma once
// Developer-mode records in JSON: a layer's Annotations, CodeLinks and DevResources, the document's
// AnnotationCategories, and the MaskType and DevStatus enumerations. Each record is an object or the
// array of its fields in declaration order, read from a value tree, buffered content and text by the
// frame's engines. Only form is checked: texts are kept as given, a URL or code path is never opened,
// and a category need not name an existing one.

#include <vector>

#include "json/json_fwd.h"

#include "json/buffered.h"
#include "json/errors.h"
#include "json/text_reader.h"
#include "model/dev_records.h"
#include "model/json/frame.h"
#include "model/node.h"

namespace brendosta::json {
class JsonWriter;
}

namespace brendosta::model::json {

#define BRENDOSTA_DEV_CODEC(Name, Type)                                 \
    struct Name {                                                       \
        using Value = Type;                                             \
        static CodecResult<Type> from_value(const Json& v);             \
        static CodecResult<Type> from_buffered(const BufferedValue& v); \
        static CodecResult<Type> from_text(TextReader& r);              \
    }

BRENDOSTA_DEV_CODEC(AnnotationCodec, Annotation);                  // "struct Annotation"
BRENDOSTA_DEV_CODEC(AnnotationCategoryCodec, AnnotationCategory);  // "struct AnnotationCategory"
BRENDOSTA_DEV_CODEC(CodeLinkCodec, CodeLink);                      // "struct CodeLink"
BRENDOSTA_DEV_CODEC(DevResourceCodec, DevResource);                // "struct DevResource"
BRENDOSTA_DEV_CODEC(MaskTypeCodec, MaskType);                      // unit enumerations
BRENDOSTA_DEV_CODEC(DevStatusCodec, DevStatus);

#undef BRENDOSTA_DEV_CODEC

// --- Value trees -------------------------------------------------------------------------------------

CodecResult<Annotation> annotation_from_value(const Json& v);
CodecResult<AnnotationCategory> annotation_category_from_value(const Json& v);
CodecResult<CodeLink> code_link_from_value(const Json& v);
CodecResult<DevResource> dev_resource_from_value(const Json& v);
CodecResult<MaskType> mask_type_from_value(const Json& v);
CodecResult<DevStatus> dev_status_from_value(const Json& v);

// An annotation writes `label` and `properties` only when not empty and `category` only when present;
// a code link leaves out an empty `import_path`.
Json annotation_to_value(const Annotation& a);
Json annotation_category_to_value(const AnnotationCategory& c);
Json code_link_to_value(const CodeLink& c);
Json dev_resource_to_value(const DevResource& r);
Json mask_type_to_value(MaskType m);
Json dev_status_to_value(DevStatus s);

// --- Document text -----------------------------------------------------------------------------------

CodecResult<DevStatus> dev_status_from_str(std::string_view name);

inline CodecResult<Annotation> deserialize_annotation(TextReader& r) {
    return AnnotationCodec::from_text(r);
}
inline CodecResult<AnnotationCategory> deserialize_annotation_category(TextReader& r) {
    return AnnotationCategoryCodec::from_text(r);
}
inline CodecResult<CodeLink> deserialize_code_link(TextReader& r) {
    return CodeLinkCodec::from_text(r);
}
inline CodecResult<DevResource> deserialize_dev_resource(TextReader& r) {
    return DevResourceCodec::from_text(r);
}
inline CodecResult<DevStatus> deserialize_dev_status(TextReader& r) {
    return DevStatusCodec::from_text(r);
}
// A node's `annotations`, `code_links` and `dev_resources`: arrays only ("a sequence").
CodecResult<std::vector<Annotation>> deserialize_annotation_list(TextReader& r);
CodecResult<std::vector<CodeLink>> deserialize_code_link_list(TextReader& r);
CodecResult<std::vector<DevResource>> deserialize_dev_resource_list(TextReader& r);

void serialize_annotation(JsonWriter& w, const Annotation& a);
void serialize_annotation_category(JsonWriter& w, const AnnotationCategory& c);
void serialize_code_link(JsonWriter& w, const CodeLink& c);
void serialize_dev_resource(JsonWriter& w, const DevResource& r);
void serialize_dev_status(JsonWriter& w, DevStatus s);
void serialize_mask_type(JsonWriter& w, MaskType m);

}  // namespace brendosta::model::json
