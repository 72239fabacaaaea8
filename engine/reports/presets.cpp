/*
 * Copies the rows of the preset tables into JSON arrays of objects, one per row and in table
 * order, without filtering.
 */
#include "engine/reports/presets.h"

#include <string>

#include "model/json/paint_codec.h"

namespace brendosta::engine {

json::Json image_presets_to_json(std::span<const model::BuiltinImagePreset> rows) {
    json::Json out = json::Json::array();
    for (const auto& row : rows) {
        json::Json o = json::Json::object();
        o["filters"] = model::json::image_filters_to_value(row.filters);
        // The preset's name goes out as the id; the label is a separate text.
        o["id"] = std::string(row.name);
        o["label"] = std::string(row.label);
        out.push_back(std::move(o));
    }
    return out;
}

// Sizes do not identify a row: "Desktop" and "Wireframe" are both 1440 by 1024, so the name has to
// tell them apart.
json::Json frame_presets_to_json(std::span<const FramePreset> rows) {
    json::Json out = json::Json::array();
    for (const auto& row : rows) {
        json::Json o = json::Json::object();
        o["category"] = std::string(row.category);
        o["height"] = json::json_f64(row.height);
        o["name"] = std::string(row.name);
        o["width"] = json::json_f64(row.width);
        out.push_back(std::move(o));
    }
    return out;
}

}  // namespace brendosta::engine
