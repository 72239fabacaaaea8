#include "model/json/flow_codec.h"

#include <cmath>
#include <string>
#include <utility>

#include "json/name_table.h"
#include "json/record.h"
#include "json/scalars.h"
#include "json/value.h"
#include "json/writer.h"
#include "model/json/colour_codec.h"
#include "model/json/enums.h"
#include "model/json/point_codec.h"

namespace brendosta::model::json {

namespace {

struct FlowRecord : RecordCodec<FlowRecord, Flow> {
    static constexpr FieldDesc kFields[] = {
        field<&Flow::name, TextCodec>("name", Presence::Required),
        field<&Flow::start, U64Codec>("start", Presence::Required),
        field<&Flow::description, TextCodec>("description"),
    };
    static constexpr RecordDesc kRecord{"struct Flow", kFields};
};

using RotationUnit = UnitEnumCodec<Orientation, kDeviceRotationTable>;

// The defaults are PrototypeSettings' own (device "None", #1E1E1E, portrait, 1280 x 720).
struct PrototypeSettingsRecord : RecordCodec<PrototypeSettingsRecord, PrototypeSettings> {
    static constexpr FieldDesc kFields[] = {
        field<&PrototypeSettings::device, TextCodec>("device"),
        field<&PrototypeSettings::background, ColorCodec>("background"),
        field<&PrototypeSettings::rotation, RotationUnit>("rotation"),
        field<&PrototypeSettings::color, TextCodec>("color"),
        field<&PrototypeSettings::custom_size, PointCodec>("custom_size", Presence::Defaulted, "customSize"),
        field<&PrototypeSettings::responsive, BoolCodec>("responsive"),
    };
    static constexpr RecordDesc kRecord{"struct PrototypeSettings", kFields};
};

using Flows = ListCodec<FlowCodec>;

}  // namespace

BRENDOSTA_JSON_CODEC_BY(FlowCodec, FlowRecord)
BRENDOSTA_JSON_CODEC_BY(FlowListCodec, Flows)
BRENDOSTA_JSON_CODEC_BY(PrototypeSettingsCodec, PrototypeSettingsRecord)
BRENDOSTA_JSON_CODEC_BY(DeviceRotationCodec, RotationUnit)

// --- Value trees --------------------------------------------------------------------------------------

Json flow_to_value(const Flow& f) {
    Json o = Json::object();
    o["name"] = f.name;
    o["start"] = json_uint(f.start);
    o["description"] = f.description;
    return o;
}

Json flow_list_to_value(const std::vector<Flow>& list) {
    Json out = Json::array();
    for (const auto& f : list)
        out.push_back(flow_to_value(f));
    return out;
}

Json device_rotation_to_value(Orientation o) {
    return Json(std::string(base::name_of(o)));
}

namespace {

// A channel that is not finite would be written as null and the colour refused on reading: it is written
// as the reader's clamp takes it, as the document writer does.
Json writable_color_value(const Color& c) {
    const bool finite = std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
    return color_to_value(finite ? c : color_clamp(c));
}

// A custom size worth writing: not the default, and one its reader takes back.
bool custom_size_written(const geom::Vec2& size) {
    const bool is_default = size.x == 1280.0 && size.y == 720.0;
    return !is_default && std::isfinite(size.x) && std::isfinite(size.y);
}

}  // namespace

Json prototype_settings_to_value(const PrototypeSettings& s) {
    Json o = Json::object();
    o["device"] = s.device;
    o["background"] = writable_color_value(s.background);
    o["rotation"] = device_rotation_to_value(s.rotation);
    if (!s.color.empty()) o["color"] = s.color;
    // A size that is not finite would be written as null, which the reader refuses: the default size
    // (left out) stands in for it.
    if (custom_size_written(s.custom_size))
        o["custom_size"] = Json::array({json_f64(s.custom_size.x), json_f64(s.custom_size.y)});
    if (s.responsive) o["responsive"] = true;
    return o;
}

// --- Compact text -------------------------------------------------------------------------------------

void serialize_flow(JsonWriter& w, const Flow& f) {
    JsonObject o = w.object();
    o.field("name", f.name);
    o.field("start", f.start);
    o.field("description", f.description);
    o.end();
}

void serialize_flow_list(JsonWriter& w, const std::vector<Flow>& list) {
    JsonArray a = w.array();
    for (const auto& f : list)
        serialize_flow(a.element(), f);
    a.end();
}

void serialize_prototype_rotation(JsonWriter& w, Orientation o) {
    w.value(o);
}

void serialize_prototype_settings(JsonWriter& w, const PrototypeSettings& s) {
    JsonObject o = w.object();
    o.field("device", s.device);
    write_color(o.key("background"), s.background);
    o.field("rotation", s.rotation);
    if (!s.color.empty()) o.field("color", s.color);
    if (custom_size_written(s.custom_size)) {
        JsonArray size = o.key("custom_size").array();
        size.value(s.custom_size.x, 1280.0);
        size.value(s.custom_size.y, 720.0);
        size.end();
    }
    if (s.responsive) o.field("responsive", true);
    o.end();
}

}  // namespace brendosta::model::json
