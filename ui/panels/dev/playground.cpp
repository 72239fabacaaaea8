/*
 * Builds a preview of a component, set or instance with tried property values, and converts its
 * properties into editable rows. On each call refresh_playground takes the layer in, checks the
 * cache key and, on a miss, makes the thumbnail, property list and code from a copy of the
 * document. Rows come from that property list, and the edits they produce go into the state's
 * values through apply_playground_edits. Changed values change the key, so the next refresh builds
 * a new preview.
 */
#include "ui/panels/dev/playground.h"

#include <algorithm>
#include <cmath>

#include "base/unicode.h"
#include "engine/cmd/component/properties_report.h"
#include "engine/cmd/dev/playground.h"
#include "engine/dev/layer_code.h"
#include "json/print.h"
#include "model/node.h"
#include "model/node_geometry.h"
#include "render/codecs/raster_export.h"
#include "render/render.h"
#include "ui/canvas/render_worker.h"

namespace brendosta::ui {

namespace {

bool is_playground_layer(const model::Node& node) {
    return model::is_kind<model::Component>(node.kind) || model::is_kind<model::ComponentSet>(node.kind) ||
           model::is_kind<model::Instance>(node.kind);
}

// Renders the node so that its longer side is about kPlaygroundThumbnailPixels. Bounds of 208 by
// 100 give a scale of 416 / 208 = 2, hence an image of about 416 by 200.
std::optional<DevImage> thumbnail(const model::Document& doc, engine::NodeId id) {
    const std::optional<geom::Rect> b = model::node_render_bounds(doc, id);
    if (!b) return std::nullopt;
    const double longest = std::max(b->width(), b->height());
    // Written as a negated comparison so that NaN is rejected along with zero. This keeps the
    // division below finite.
    if (!(longest > 0) || !std::isfinite(longest)) return std::nullopt;
    const std::optional<render::Pixmap> px =
        render::render_node_image(doc, id, kPlaygroundThumbnailPixels / longest);
    if (!px || px->width == 0 || px->height == 0) return std::nullopt;
    // The renderer's pixels are premultiplied by alpha, so they are converted to straight alpha
    // before the colour image is made.
    ColorImage image =
        color_image_from_rgba8(px->width, px->height, render::unpremultiply_pixels(*px), doc.color_profile);
    return DevImage{image.width, image.height, std::move(image.rgba)};
}

}  // namespace

// The returned pointer belongs to the cache. It stays valid only until a later call replaces or
// drops the result, so callers should not keep it across refreshes.
const PlaygroundResult* refresh_playground(DevModeState& dev, const engine::DocumentTab& tab,
                                           engine::NodeId layer, engine::CodeLanguage language) {
    if (!tab.document) return nullptr;
    const model::Document& doc = *tab.document;
    const model::Node* node = doc.nodes.find(layer);
    if (!node || !is_playground_layer(*node)) return nullptr;
    PlaygroundState& s = dev.playground;
    // Values tried on one layer mean nothing on another, so a change of layer clears them together
    // with the old result.
    if (!s.active || s.node != layer) {
        s.active = true;
        s.node = layer;
        s.values = json::Json::object();
        s.cache.result.reset();
        s.cache.keyed = false;
    }
    // The values are compared as compact text, which makes any edit to them a cache miss.
    std::string values_text = json::json_to_compact_text(s.values);
    PlaygroundCache& c = s.cache;
    if (c.result && c.tab_id == tab.id && c.revision == tab.revision && c.node == layer &&
        c.values_text == values_text && c.language == language)
        return c.result.get();
    ++dev.work.playground;
    auto preview = engine::playground_preview(doc, layer, s.values);
    // Tried values can stop fitting, for example after the component changed. They are then
    // dropped and the preview is tried once more without them.
    if (!preview) {
        s.values = json::Json::object();
        // The key text must follow the emptied values, or the next call would compare against the
        // discarded ones and miss.
        values_text = json::json_to_compact_text(s.values);
        preview = engine::playground_preview(doc, layer, s.values);
    }
    c.tab_id = tab.id;
    c.revision = tab.revision;
    c.node = layer;
    c.values_text = values_text;
    c.language = language;
    c.keyed = true;
    // Dropped before the failure check, so a failed preview leaves no older result for
    // playground_code to show.
    c.result.reset();
    if (!preview) return nullptr;
    const auto& [copy, instance] = *preview;
    auto result = std::make_shared<PlaygroundResult>();
    result->thumbnail = thumbnail(copy, instance);
    const json::Json report = engine::component_properties_report(copy, instance);
    if (report.is_object() && report.contains("properties") && report["properties"].is_array())
        for (const json::Json& p : report["properties"])
            result->properties.push_back(p);
    // Generated from the copy, so the code reflects the tried values.
    result->code = engine::layer_code(copy, instance, language);
    c.result = std::move(result);
    return c.result.get();
}

// The result refers into `properties` or to a static null, so it must not outlive the vector it
// was found in.
const json::Json& playground_definition(const std::vector<json::Json>& properties, std::string_view name) {
    static const json::Json none;
    for (const json::Json& p : properties)
        if (p.is_object() && p.contains("name") && p["name"].is_string() &&
            p["name"].get_ref<const std::string&>() == name)
            return p;
    return none;
}

std::vector<PlaygroundRow> playground_rows(const std::vector<json::Json>& properties) {
    std::vector<PlaygroundRow> rows;
    for (const json::Json& p : properties) {
        if (!p.is_object() || !p.contains("name") || !p.contains("type")) continue;
        const json::Json& name = p["name"];
        const json::Json& type = p["type"];
        if (!name.is_string() || !type.is_string()) continue;
        PlaygroundRow row;
        const std::string& t = type.get_ref<const std::string&>();
        if (t == "variant")
            row.kind = PlaygroundRowKind::variant;
        else if (t == "boolean")
            row.kind = PlaygroundRowKind::boolean;
        else if (t == "text")
            row.kind = PlaygroundRowKind::text;
        else
            continue;
        row.name = name.get<std::string>();
        // A missing value becomes null, which shows as empty text or as an unticked box.
        row.value = p.contains("value") ? p["value"] : json::Json(nullptr);
        if (row.kind == PlaygroundRowKind::variant && p.contains("options") && p["options"].is_array())
            for (const json::Json& o : p["options"])
                if (o.is_string()) row.options.push_back(o.get<std::string>());
        rows.push_back(std::move(row));
    }
    return rows;
}

float playground_row_height(PlaygroundRowKind kind) {
    return kind == PlaygroundRowKind::boolean ? 28 : 32;
}

std::string playground_shown_text(const PlaygroundRow& row) {
    return row.value.is_string() ? row.value.get<std::string>() : std::string();
}

std::optional<PlaygroundEdit> playground_text_edit(const PlaygroundRow& row, std::string_view committed) {
    // Committing the text unchanged gives no edit, so merely leaving a field does not mark its
    // property as tried.
    if (committed == playground_shown_text(row)) return std::nullopt;
    return PlaygroundEdit{row.name,
                          json::Json(std::string(base::char_substr(committed, 0, kMaxPlaygroundTextChars)))};
}

PlaygroundEdit playground_boolean_edit(const PlaygroundRow& row) {
    // The type is tested before reading, so a null or text value counts as off and the first
    // toggle gives true.
    const bool shown = row.value.is_boolean() && row.value.get<bool>();
    return {row.name, json::Json(!shown)};
}

std::optional<std::string> playground_code(const PlaygroundState& state) {
    // With no tried values the caller keeps the layer's own code, even when a preview result
    // exists.
    if (!state.active || state.values.empty() || !state.cache.result) return std::nullopt;
    return state.cache.result->code;
}

void apply_playground_edits(PlaygroundState& state, bool reset, std::optional<PlaygroundEdit> edit) {
    // Reset runs first, so an edit arriving in the same call survives as the only tried value.
    if (reset) state.values = json::Json::object();
    if (edit) state.values[edit->first] = std::move(edit->second);
}

}  // namespace brendosta::ui
