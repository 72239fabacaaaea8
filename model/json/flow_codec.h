#pragma once
// A page's prototype records in JSON: its flow starting points and its prototype settings (device,
// background, rotation, device colour, custom screen size, responsiveness). Both are records: an object
// by key or the array of their fields in declaration order. The settings give every field a default, so
// {} and [] read as the default settings. Read from a value tree, buffered content (a page's body) and
// document text, which differ only as the frame's engines do.

#include <vector>

#include "json/json_fwd.h"

#include "json/buffered.h"
#include "json/errors.h"
#include "json/text_reader.h"
#include "model/json/frame.h"
#include "model/prototype.h"

namespace brendosta::json {
class JsonWriter;
}

namespace brendosta::model::json {

#define BRENDOSTA_MODEL_JSON_CODEC(Name, Type)                          \
    struct Name {                                                       \
        using Value = Type;                                             \
        static CodecResult<Type> from_value(const Json& v);             \
        static CodecResult<Type> from_buffered(const BufferedValue& v); \
        static CodecResult<Type> from_text(TextReader& r);              \
    }

BRENDOSTA_MODEL_JSON_CODEC(FlowCodec, Flow);  // "struct Flow"
BRENDOSTA_MODEL_JSON_CODEC(FlowListCodec, std::vector<Flow>);
BRENDOSTA_MODEL_JSON_CODEC(PrototypeSettingsCodec, PrototypeSettings);  // "struct PrototypeSettings"
BRENDOSTA_MODEL_JSON_CODEC(DeviceRotationCodec, Orientation);           // `portrait` or `landscape`

#undef BRENDOSTA_MODEL_JSON_CODEC

inline CodecResult<Flow> flow_from_content(const BufferedValue& v) {
    return FlowCodec::from_buffered(v);
}
inline CodecResult<std::vector<Flow>> flows_from_content(const BufferedValue& v) {
    return FlowListCodec::from_buffered(v);
}
inline CodecResult<PrototypeSettings> prototype_settings_from_content(const BufferedValue& v) {
    return PrototypeSettingsCodec::from_buffered(v);
}
inline CodecResult<Flow> deserialize_flow(TextReader& r) {
    return FlowCodec::from_text(r);
}
inline CodecResult<PrototypeSettings> deserialize_prototype_settings(TextReader& r) {
    return PrototypeSettingsCodec::from_text(r);
}

// Value trees (keys in byte order). A flow writes all three keys; the settings leave out an empty
// "color", a "custom_size" of exactly 1280 x 720 and a false "responsive".
Json flow_to_value(const Flow& f);
Json flow_list_to_value(const std::vector<Flow>& list);
Json prototype_settings_to_value(const PrototypeSettings& s);
Json device_rotation_to_value(Orientation o);

// Compact document text with the same keys and omissions, keys in declaration order.
void serialize_flow(JsonWriter& w, const Flow& f);
void serialize_flow_list(JsonWriter& w, const std::vector<Flow>& list);
void serialize_prototype_settings(JsonWriter& w, const PrototypeSettings& s);
void serialize_prototype_rotation(JsonWriter& w, Orientation o);

}  // namespace brendosta::model::json
