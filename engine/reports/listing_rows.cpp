/*
 * Turns computed lists into JSON arrays of rows, starting each from an explicit array so that an
 * empty list gives [] and not null. The lists are taken by value, and most builders move the
 * strings out of them, so a caller that passes its list with std::move avoids copying the text.
 * Rows keep the caller's order; nothing is sorted or merged here.
 */
#include "engine/reports/listing_rows.h"

#include <utility>

namespace brendosta::engine {

json::Json dev_resource_rows(std::vector<DevResourceLink> links) {
    json::Json out = json::Json::array();
    for (DevResourceLink& link : links) {
        json::Json o = json::Json::object();
        if (link.from) o["from"] = json::json_uint(*link.from);
        // The test is for presence, not value, so a link at position 0 still gets its index.
        if (link.index) o["index"] = json::json_uint(*link.index);
        o["name"] = std::move(link.name);
        o["url"] = std::move(link.url);
        out.push_back(std::move(o));
    }
    return out;
}

json::Json missing_font_rows(std::vector<MissingFont> fonts) {
    json::Json out = json::Json::array();
    for (MissingFont& font : fonts) {
        json::Json o = json::Json::object();
        o["family"] = std::move(font.family);
        o["layers"] = json::json_uint(font.layers);
        out.push_back(std::move(o));
    }
    return out;
}

json::Json document_color_rows(std::vector<ColorUse> colors, std::size_t limit) {
    json::Json out = json::Json::array();
    for (const ColorUse& use : colors) {
        // Checked before a row is added, so a limit of 0 gives an empty array. The rows kept are
        // the first ones in the caller's order.
        if (out.size() >= limit) break;
        json::Json o = json::Json::object();
        o["color"] = model::color_to_hex6(use.color);
        o["count"] = json::json_uint(use.count);
        out.push_back(std::move(o));
    }
    return out;
}

json::Json annotation_property_rows(std::vector<PinnedProperty> properties) {
    json::Json out = json::Json::array();
    for (PinnedProperty& p : properties) {
        json::Json o = json::Json::object();
        o["label"] = std::move(p.label);
        o["property"] = std::move(p.property);
        if (p.value) {
            if (p.value->color) o["color"] = std::move(*p.value->color);
            if (p.value->token) o["token"] = std::move(*p.value->token);
            o["value"] = std::move(p.value->text);
        } else {
            // The key stays with null, which lets a reader tell a missing value from an empty
            // text.
            o["value"] = nullptr;
        }
        out.push_back(std::move(o));
    }
    return out;
}

json::Json text_style_ranges(std::vector<model::StyleRun> runs) {
    json::Json out = json::Json::array();
    for (model::StyleRun& run : runs) {
        // Runs 0 to 5 with style "s1" and 5 to 9 without one give [[0, 5, "s1"]]. Neighbouring
        // runs with the same style stay separate.
        if (!run.style.style_id) continue;
        out.push_back(json::Json::array(
            {json::json_uint(run.start), json::json_uint(run.end), std::move(*run.style.style_id)}));
    }
    return out;
}

}  // namespace brendosta::engine
