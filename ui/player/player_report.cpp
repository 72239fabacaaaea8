/*
 * Flattens the player's record into one JSON object, combining plain fields with values worked out
 * from the shown document. The document, the current frame and the page settings are looked up
 * first, and what depends on them turns null or false when they are missing. Keys are written in
 * alphabetical order.
 */
#include "ui/player/player_report.h"

#include <cmath>

#include "json/value.h"
#include "ui/player/player_lookups.h"

namespace brendosta::ui {

namespace {

json::Json pair_of(double a, double b) {
    return json::Json::array({json::json_f64(a), json::json_f64(b)});
}

// Keeps the list's order and repeats; an empty list gives an empty array, not null.
json::Json ids(const auto& list, auto frame_of) {
    json::Json out = json::Json::array();
    for (const auto& each : list)
        out.push_back(json::json_uint(frame_of(each)));
    return out;
}

}  // namespace

// The enum's value is the index, so the name table must follow the order of ScaleMode.
std::string_view scale_mode_name(ScaleMode mode) {
    return kScaleModeNames[static_cast<std::size_t>(mode)];
}

json::Json player_state_report(const PlayerState& p) {
    json::Json r = json::Json::object();
    const model::Document* doc = p.document ? &*p.document : nullptr;
    const model::Node* frame = doc ? doc->nodes.find(p.current) : nullptr;
    const model::PrototypeSettings* settings = doc ? page_settings_of(*doc, p.current) : nullptr;
    // Stands in for a current frame that lies on no page. It must live as long as the settings
    // pointer, which may point at it; without a document that pointer stays null.
    const model::PrototypeSettings defaults;
    if (doc && !settings) settings = &defaults;
    const std::optional<model::FramePreset> preset =
        settings ? model::frame_preset_by_name(*settings) : std::nullopt;

    r["comments"] = p.show_comments;
    r["current"] = json::json_uint(p.current);
    r["device"] = preset ? json::Json(preset->name) : json::Json(nullptr);
    const std::optional<model::DeviceColor> colour = settings ? model::device_color(*settings) : std::nullopt;
    r["deviceColor"] = colour ? json::Json(colour->name) : json::Json(nullptr);
    r["deviceFrame"] = p.device_frame;
    r["flinging"] = p.fling.has_value();
    r["frameSize"] = frame ? pair_of(frame->width, frame->height) : json::Json(nullptr);
    r["gamepad"] = p.gamepad;
    r["history"] = ids(p.history, [](const PlayerHistoryEntry& e) { return e.frame; });
    // The end is exclusive: a flash until 5.0 is already over when now is 5.0.
    r["hotspotFlash"] = p.hotspot_flash_until > p.now;
    r["hotspotHints"] = p.hotspot_hints;
    json::Json hotspots = json::Json::array();
    for (const PlayerHotspot& h : p.hotspots) {
        json::Json one = json::Json::object();
        one["id"] = json::json_uint(h.id);
        // Two opposite corners, not a corner and a size: x0, y0, x1, y1.
        one["rect"] = json::Json::array({json::json_f32(h.rect.x0), json::json_f32(h.rect.y0),
                                         json::json_f32(h.rect.x1), json::json_f32(h.rect.y1)});
        hotspots.push_back(std::move(one));
    }
    r["hotspots"] = std::move(hotspots);
    r["inspect"] = p.inspect;
    r["inspected"] = p.inspected ? json::json_uint(*p.inspected) : json::Json(nullptr);
    r["landscape"] = settings != nullptr && model::is_landscape(*settings);
    r["name"] = frame ? json::Json(frame->name) : json::Json(nullptr);
    r["overlays"] = ids(p.overlays, [](const PlayerOverlay& o) { return o.frame; });
    // A default target means the whole view. Until a pan is set this is the middle of the
    // horizontal range, so a range of 300 by 80 reports 150, 0.
    const geom::Vec2 pan = player_scroll_offset(p, ScrollTarget{});
    r["pan"] = pair_of(pan.x, pan.y);
    r["panRange"] = pair_of(p.pan_range.x, p.pan_range.y);
    r["responsive"] = p.responsive ? pair_of(p.responsive->x, p.responsive->y) : json::Json(nullptr);
    r["scale"] = std::string(scale_mode_name(p.scale_mode));
    // Reads 0, 0 for a frame with no stored offset, even when there is no document.
    const geom::Vec2 scroll = player_scroll_offset(p, ScrollTarget{p.current});
    r["scroll"] = pair_of(scroll.x, scroll.y);
    if (doc) {
        const geom::Vec2 range = frame_scroll_range(p, *doc, p.current);
        r["scrollRange"] = pair_of(range.x, range.y);
    } else {
        r["scrollRange"] = nullptr;
    }
    r["start"] = json::json_uint(p.start);
    // The smaller of frame and device on each axis: a 400 by 2000 frame on a 390 by 844 device
    // gives 390, 844. The default settings above play no part, so a frame on no page reports null.
    const std::optional<geom::Vec2> viewport = doc ? frame_viewport(*doc, p.current) : std::nullopt;
    r["viewport"] = viewport ? pair_of(viewport->x, viewport->y) : json::Json(nullptr);
    r["waiting"] = json::json_uint(p.waiting.size());
    r["zoom"] = json::json_f64(p.zoom);
    return r;
}

}  // namespace brendosta::ui
