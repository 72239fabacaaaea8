/*
 * Turns the developer-mode records and two enumerations into JSON and back. Reading is
 * table-driven: each file-local record type lists its fields once, the codecs declared in the
 * header are bound to those types, and the free reading functions forward to the codecs. Writing
 * is by hand and done twice, once into a Json tree and once straight into a JsonWriter, so a field
 * added to a table must also be added to both writers. The two writers leave out the same fields
 * under the same conditions, and those fields are the ones the tables do not mark as required.
 */
#include "model/json/dev_records_codec.h"

#include <string>
#include <utility>

#include "json/record.h"
#include "json/scalars.h"
#include "json/value.h"
#include "json/writer.h"
#include "model/json/colour_codec.h"
#include "model/json/enums.h"

namespace brendosta::model::json {

namespace {

using MaskTypeEnum = UnitEnumCodec<MaskType, kMaskTypeTable>;
using DevStatusEnum = UnitEnumCodec<DevStatus, kDevStatusTable>;

// None of the fields is marked required, because the writers may leave out each of them: an
// annotation with nothing set is written as {}, which has to read back. The order of the entries
// matters too, since the array form is matched by position.
struct AnnotationRecord : RecordCodec<AnnotationRecord, Annotation> {
    static constexpr FieldDesc kFields[] = {
        field<&Annotation::label, TextCodec>("label"),
        field<&Annotation::properties, ListCodec<TextCodec>>("properties"),
        field<&Annotation::category, OptCodec<TextCodec>>("category"),
    };
    // Built from kFields, so it has to be declared after it.
    static constexpr RecordDesc kRecord{"struct Annotation", kFields};
};

struct CategoryRecord : RecordCodec<CategoryRecord, AnnotationCategory> {
    static constexpr FieldDesc kFields[] = {
        field<&AnnotationCategory::id, TextCodec>("id", Presence::Required),
        field<&AnnotationCategory::name, TextCodec>("name", Presence::Required),
        field<&AnnotationCategory::color, ColorCodec>("color", Presence::Required),
    };
    static constexpr RecordDesc kRecord{"struct AnnotationCategory", kFields};
};

// Only import_path may be missing, matching the writers, which drop it when empty. The member is
// called template_ because template is a C++ keyword; the JSON key has no underscore.
struct CodeLinkRecord : RecordCodec<CodeLinkRecord, CodeLink> {
    static constexpr FieldDesc kFields[] = {
        field<&CodeLink::language, TextCodec>("language", Presence::Required),
        field<&CodeLink::import_path, TextCodec>("import_path"),
        field<&CodeLink::name, TextCodec>("name", Presence::Required),
        field<&CodeLink::template_, TextCodec>("template", Presence::Required),
    };
    static constexpr RecordDesc kRecord{"struct CodeLink", kFields};
};

struct DevResourceRecord : RecordCodec<DevResourceRecord, DevResource> {
    static constexpr FieldDesc kFields[] = {
        field<&DevResource::url, TextCodec>("url", Presence::Required),
        field<&DevResource::name, TextCodec>("name", Presence::Required),
    };
    static constexpr RecordDesc kRecord{"struct DevResource", kFields};
};

}  // namespace

// Each line supplies the three readers the header declares for the first name, using the
// file-local type given second, so the tables can stay in the unnamed namespace.
BRENDOSTA_JSON_CODEC_BY(AnnotationCodec, AnnotationRecord)
BRENDOSTA_JSON_CODEC_BY(AnnotationCategoryCodec, CategoryRecord)
BRENDOSTA_JSON_CODEC_BY(CodeLinkCodec, CodeLinkRecord)
BRENDOSTA_JSON_CODEC_BY(DevResourceCodec, DevResourceRecord)
BRENDOSTA_JSON_CODEC_BY(MaskTypeCodec, MaskTypeEnum)
BRENDOSTA_JSON_CODEC_BY(DevStatusCodec, DevStatusEnum)

#undef BRENDOSTA_DEV_CODEC_BY

CodecResult<Annotation> annotation_from_value(const Json& v) {
    return AnnotationCodec::from_value(v);
}
CodecResult<AnnotationCategory> annotation_category_from_value(const Json& v) {
    return AnnotationCategoryCodec::from_value(v);
}
CodecResult<CodeLink> code_link_from_value(const Json& v) {
    return CodeLinkCodec::from_value(v);
}
CodecResult<DevResource> dev_resource_from_value(const Json& v) {
    return DevResourceCodec::from_value(v);
}
CodecResult<MaskType> mask_type_from_value(const Json& v) {
    return MaskTypeCodec::from_value(v);
}
CodecResult<DevStatus> dev_status_from_value(const Json& v) {
    return DevStatusCodec::from_value(v);
}

// Looks the bare name up in the table and casts the index found, so kDevStatusTable must list its
// names in the order of the enumerators, counted from 0. A failed lookup passes its error on.
CodecResult<DevStatus> dev_status_from_str(std::string_view name) {
    auto i = variant_from_name(name, kDevStatusTable);
    if (!i) return CodecFailure(std::move(i.error()));
    return static_cast<DevStatus>(*i);
}

CodecResult<std::vector<Annotation>> deserialize_annotation_list(TextReader& r) {
    return ListCodec<AnnotationCodec>::from_text(r);
}
CodecResult<std::vector<CodeLink>> deserialize_code_link_list(TextReader& r) {
    return ListCodec<CodeLinkCodec>::from_text(r);
}
CodecResult<std::vector<DevResource>> deserialize_dev_resource_list(TextReader& r) {
    return ListCodec<DevResourceCodec>::from_text(r);
}

// --- Value-tree writers ------------------------------------------------------------------------------

Json annotation_to_value(const Annotation& a) {
    // With an empty label, the one property "width" and no category, this gives
    // {"properties":["width"]}.
    Json out = Json::object();
    if (!a.label.empty()) out["label"] = a.label;
    if (!a.properties.empty()) {
        Json properties = Json::array();
        for (const auto& p : a.properties)
            properties.push_back(p);
        out["properties"] = std::move(properties);
    }
    // Tests presence, not emptiness: a category holding an empty text is still written, and so
    // stays distinct from none. An empty label has no such distinction and reads back like a
    // missing one.
    if (a.category) out["category"] = *a.category;
    return out;
}

// All three keys are written even when a text is empty, since CategoryRecord requires them.
Json annotation_category_to_value(const AnnotationCategory& c) {
    Json out = Json::object();
    out["id"] = c.id;
    out["name"] = c.name;
    out["color"] = color_to_value(c.color);
    return out;
}

Json code_link_to_value(const CodeLink& c) {
    Json out = Json::object();
    out["language"] = c.language;
    if (!c.import_path.empty()) out["import_path"] = c.import_path;
    out["name"] = c.name;
    out["template"] = c.template_;
    return out;
}

Json dev_resource_to_value(const DevResource& r) {
    Json out = Json::object();
    out["url"] = r.url;
    out["name"] = r.name;
    return out;
}

Json mask_type_to_value(MaskType m) {
    return Json(base::name_of(m));
}
Json dev_status_to_value(DevStatus s) {
    return Json(base::name_of(s));
}

// --- Compact text ------------------------------------------------------------------------------------

void serialize_annotation(JsonWriter& w, const Annotation& a) {
    JsonObject o = w.object();
    if (!a.label.empty()) o.field("label", a.label);
    if (!a.properties.empty()) o.field("properties", a.properties);
    if (a.category) o.field("category", *a.category);
    o.end();
}

// The document writer hands this function to write_list, which calls it once for each array
// element, so it must write exactly one value.
void serialize_annotation_category(JsonWriter& w, const AnnotationCategory& c) {
    JsonObject o = w.object();
    o.field("id", c.id);
    o.field("name", c.name);
    std::string colour;
    color_to_json_text(colour, c.color);
    // The colour is already JSON text, so it goes in raw; passing the string to field would write
    // it as a quoted string.
    o.key("color").raw(colour);
    o.end();
}

void serialize_code_link(JsonWriter& w, const CodeLink& c) {
    JsonObject o = w.object();
    o.field("language", c.language);
    // Same condition as in code_link_to_value; keep the two alike so that both forms carry the
    // same keys.
    if (!c.import_path.empty()) o.field("import_path", c.import_path);
    o.field("name", c.name);
    o.field("template", c.template_);
    o.end();
}

void serialize_dev_resource(JsonWriter& w, const DevResource& r) {
    JsonObject o = w.object();
    o.field("url", r.url);
    o.field("name", r.name);
    o.end();
}

void serialize_dev_status(JsonWriter& w, DevStatus s) {
    w.value(s);
}
void serialize_mask_type(JsonWriter& w, MaskType m) {
    w.value(m);
}

}  // namespace brendosta::model::json
