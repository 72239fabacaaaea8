/*
 * Works out where the played frame goes inside a host's area; nothing is drawn here.
 * present_layout looks up the page's settings and device, rebuilds the document when the
 * responsive size changes, takes the scrolled view from player_view_document, picks a scale and
 * places the screen, then calls place_overlay for the open and closing overlays. Settings, bounds
 * and the scrolled copy are cached in the player next to the document they came from. The order
 * matters: the rebuild precedes the view, and the final scale precedes insets and pan.
 */
#include "ui/player/present_layout.h"

#include <algorithm>
#include <cmath>

#include "model/node_geometry.h"
#include "ui/panels/prototype/mechanics.h"
#include "ui/player/player_lookups.h"

namespace brendosta::ui {

namespace {

constexpr double kMinScale = 0.01;

// The scale a mode gives content of that size in that area.
double mode_scale(ScaleMode mode, double avail_w, double avail_h, double content_w, double content_h) {
    const double sx = avail_w / std::max(content_w, 1.0);
    const double sy = avail_h / std::max(content_h, 1.0);
    const auto or_sx = [&](double v) { return std::isnan(v) ? sx : v; };
    switch (mode) {
        case ScaleMode::fit:
            // Fit shrinks but does not enlarge: a 400 by 400 frame in an 800 by 600 area has
            // ratios 2 and 1.5 and gets 1.
            return std::min(or_sx(std::min(sx, sy)), 1.0);
        case ScaleMode::fitWidth:
            return sx;
        case ScaleMode::fill:
            return or_sx(std::max(sx, sy));
        case ScaleMode::actual:
            return 1.0;
    }
    return 1.0;
}

// Brings a pan offset into 0 to range. A non-finite value becomes 0, and a negative range counts
// as 0 because std::clamp needs its upper bound to be no lower than its lower one.
double clamp_axis(double v, double range) {
    if (!std::isfinite(v) || !std::isfinite(range)) return 0;
    return std::clamp(v, 0.0, std::max(range, 0.0));
}

}  // namespace

DeviceInsets device_insets(const model::FramePreset* device, double screen_width, double screen_height,
                           bool landscape) {
    if (!device) return {};
    // The body's thickness follows the screen's width when upright, which is its height once
    // turned, so turning a device keeps its thickness.
    const double x = landscape ? screen_height : screen_width;
    const std::string_view name = device->name;
    double b = std::max(0.06 * x, 6.0);
    if (name == "Desktop")
        b = std::max(0.02 * x, 6.0);
    else if (name == "MacBook Air")
        b = std::max(0.025 * x, 6.0);
    else if (name.starts_with("iPad"))
        b = std::max(0.05 * x, 8.0);
    const auto f = [](double v) { return static_cast<float>(v); };
    if (name == "Desktop") return {f(b), f(b), f(0.08 * x + b + 6)};
    if (name == "MacBook Air") return {f(0.08 * x + b), f(b), f(std::max(0.022 * x, 6.0) + b)};
    if (landscape) return {f(b), f(b + 3), f(b + 3)};
    return {f(b + 3), f(b), f(b)};
}

std::optional<OverlayPlacement> place_overlay(const model::Document& doc, double zoom, const ScreenBox& v,
                                              const PlayerOverlay& overlay) {
    const std::optional<geom::Rect> bounds = model::node_page_bounds(doc, overlay.frame);
    if (!bounds) return std::nullopt;
    const float w = static_cast<float>(bounds->width() * zoom);
    const float h = static_cast<float>(bounds->height() * zoom);
    const float cx = (v.x0 + v.x1) / 2 - w / 2, cy = (v.y0 + v.y1) / 2 - h / 2;
    const float fx = v.x1 - w, fy = v.y1 - h;
    // Starting centred lets topCenter and bottomCenter set y alone, and leaves a manual overlay
    // without an opener in the middle.
    float x = cx, y = cy;
    using P = model::OverlayPosition;
    switch (overlay.position) {
        case P::center:
            break;
        case P::topLeft:
            x = v.x0, y = v.y0;
            break;
        case P::topCenter:
            y = v.y0;
            break;
        case P::topRight:
            x = fx, y = v.y0;
            break;
        case P::bottomLeft:
            x = v.x0, y = fy;
            break;
        case P::bottomCenter:
            y = fy;
            break;
        case P::bottomRight:
            x = fx, y = fy;
            break;
        case P::manual:
            // The offset is in page units, so it is scaled before it is added to the opener's
            // top-left: 10 at zoom 2 is 20 on screen. Without an offset the overlay hangs from the
            // opener's lower left corner.
            if (overlay.opener && overlay.offset) {
                x = overlay.opener->x0 + static_cast<float>(zoom * overlay.offset->x);
                y = overlay.opener->y0 + static_cast<float>(zoom * overlay.offset->y);
            } else if (overlay.opener) {
                x = overlay.opener->x0, y = overlay.opener->y1;
            }
            break;
    }
    OverlayPlacement out;
    out.page_origin = {bounds->x0, bounds->y0};
    out.screen_x = x;
    out.screen_y = y;
    out.scale = zoom;
    out.node = overlay.frame;
    out.screen_rect = {x, y, x + w, y + h};
    return out;
}

std::shared_ptr<const model::Document> player_view_document(const PlayerState& p, double now) {
    if (!p.document) return nullptr;
    const ScrollOffsets* offsets = &p.scroll;
    std::optional<ScrollOffsets> animated;
    if (const auto& a = p.scroll_animation) {
        const double t =
            a->duration > 0 ? model::ease_at(a->easing, (now - a->started_at) / a->duration) : 1.0;
        // The copy keeps the offsets of frames the animation does not touch, and leaves p.scroll
        // as it is.
        animated = p.scroll;
        for (const auto& e : a->entries)
            (*animated)[e.frame] = {e.from.x + (e.to.x - e.from.x) * t, e.from.y + (e.to.y - e.from.y) * t};
        offsets = &*animated;
    }
    if (offsets->empty()) return p.document;
    PlayerViewDocument& kept = p.view_document;
    // The document is compared by pointer, so an edit must arrive as a new object to be noticed.
    // During a scroll animation the offsets change as it moves, and each new set costs a rebuilt
    // copy.
    if (kept.view && kept.of == p.document && kept.offsets == *offsets) return kept.view;
    kept.view = std::make_shared<const model::Document>(apply_scroll_offsets(*p.document, *offsets));
    kept.of = p.document;
    kept.offsets = *offsets;
    return kept.view;
}

std::optional<PresentLayout> present_layout(PlayerState& p, ScreenBox& area, float margin, bool compact) {
    if (!p.document) return std::nullopt;
    static const model::PrototypeSettings kDefaults;
    PlayerLayoutFacts& facts = p.layout_facts;
    if (facts.settings_of != p.document || facts.settings_frame != p.current) {
        facts.settings_of = p.document;
        facts.settings_frame = p.current;
        facts.settings = page_settings_of(*p.document, p.current);
        const model::PrototypeSettings& found = facts.settings ? *facts.settings : kDefaults;
        std::optional<model::FramePreset> preset = model::oriented_frame_preset(found);
        facts.device = preset ? std::make_shared<const model::FramePreset>(std::move(*preset)) : nullptr;
        facts.device_colour = model::device_color(found);
    }
    // Both live in the facts, which a rebuild below leaves alone.
    const model::PrototypeSettings& settings = facts.settings ? *facts.settings : kDefaults;
    const model::FramePreset* device = facts.device.get();
    // As is_landscape has it, without looking the preset up again.
    const bool landscape =
        settings.rotation == model::Orientation::landscape && device != nullptr && device->rotates;

    const double area_w = area.x1 - area.x0, area_h = area.y1 - area.y0;
    std::optional<geom::Vec2> wanted;
    if (settings.responsive)
        wanted = device ? geom::Vec2{device->width, device->height}
                        : geom::Vec2{std::round(area_w), std::round(area_h)};
    // Turning responsive off empties wanted, which also differs from the stored size and brings a
    // rebuild. The area is rounded above so that small fractions of a resize do not each cause
    // one.
    if (wanted != p.responsive) {
        p.responsive = wanted;
        rebuild_player_document(p);
        if (!p.document) return std::nullopt;
    }

    std::shared_ptr<const model::Document> view = player_view_document(p, p.now);
    if (facts.bounds_of != view || facts.bounds_frame != p.current) {
        facts.bounds_of = view;
        facts.bounds_frame = p.current;
        facts.bounds = model::node_page_bounds(*view, p.current);
    }
    const std::optional<geom::Rect> frame = facts.bounds;
    if (!frame) return std::nullopt;
    // Made in place: the layout is returned without a move.
    std::optional<PresentLayout> result(std::in_place);
    PresentLayout& out = *result;
    out.document = std::move(view);

    const ScaleMode mode = compact ? ScaleMode::fit : p.scale_mode;
    const bool body = (compact || p.device_frame) && device && !device->colors.empty();
    // Responsive without a device: the size asked for is the area's own, so the frame is shown at
    // scale 1 without a margin.
    const bool bare_responsive = settings.responsive && !device;
    const float m =
        (bare_responsive || mode == ScaleMode::fitWidth || mode == ScaleMode::fill) ? 0.0f : margin;
    const double inner_w = area_w - 2 * m, inner_h = area_h - 2 * m;
    const double content_w = device ? device->width : frame->width();
    const double content_h = device ? device->height : frame->height();

    double scale = 1.0;
    if (!bare_responsive) {
        // The body's thickness depends on the scale, so this takes two passes. Upright content of
        // 400 by 800 in equal room first gets 1; insets of 27 at the sides and 24 above and below
        // make 454 by 848, and the factor 400 / 454 brings the scale to about 0.88.
        scale = mode_scale(mode, inner_w, inner_h, content_w, content_h);
        if (body) {
            const DeviceInsets in = device_insets(device, content_w * scale, content_h * scale, landscape);
            const double total_w = content_w * scale + 2 * in.side,
                         total_h = content_h * scale + in.top + in.bottom;
            scale *= mode_scale(mode, inner_w, inner_h, total_w, total_h);
        }
    }
    // NaN has to go before the clamp, which would let it through.
    if (!std::isfinite(scale)) scale = kMinScale;
    scale = std::clamp(scale, kMinScale, mode == ScaleMode::fit ? 1.0 : 16.0);
    p.zoom = scale;

    const double screen_w = content_w * scale, screen_h = content_h * scale;
    const DeviceInsets in = body ? device_insets(device, screen_w, screen_h, landscape) : DeviceInsets{};
    const double total_w = screen_w + 2 * in.side, total_h = screen_h + in.top + in.bottom;
    const double over_x = total_w - inner_w, over_y = total_h - inner_h;
    p.pan_range = {over_x > 0.5 ? over_x : 0, over_y > 0.5 ? over_y : 0};
    // A view drag or fling under way may hold the pan outside its range; clamping resumes with the
    // first layout after it.
    const bool panning =
        (p.drag_scroll && p.drag_scroll->target.is_view()) || (p.fling && p.fling->target.is_view());
    if (p.pan && !panning)
        p.pan = geom::Vec2{clamp_axis(p.pan->x, p.pan_range.x), clamp_axis(p.pan->y, p.pan_range.y)};

    const double cx = (area.x0 + area.x1) / 2.0, cy = (area.y0 + area.y1) / 2.0;
    // Overflowing content starts at the margin less the pan. Before any pan it shows its middle
    // across but its top down: 1000 wide in 800 of room starts 100 left of the margin.
    const double body_x =
        over_x > 0 ? area.x0 + m - (p.pan ? p.pan->x : p.pan_range.x / 2) : cx - total_w / 2;
    const double body_y = over_y > 0 ? area.y0 + m - (p.pan ? p.pan->y : 0) : cy - total_h / 2;
    const float sx0 = static_cast<float>(body_x + in.side), sy0 = static_cast<float>(body_y + in.top);
    out.screen_rect = {sx0, sy0, sx0 + static_cast<float>(screen_w), sy0 + static_cast<float>(screen_h)};
    // The frame is centred by its own size, which may differ from the device's: 400 wide on a 390
    // screen at scale 1, it overhangs 5 on each side and is left to the viewport's clip.
    const double mid_x = (out.screen_rect.x0 + out.screen_rect.x1) / 2.0;
    const double mid_y = (out.screen_rect.y0 + out.screen_rect.y1) / 2.0;
    out.frame_origin = {frame->x0, frame->y0};
    out.frame_screen_x = static_cast<float>(mid_x - frame->width() * scale / 2);
    out.frame_screen_y = static_cast<float>(mid_y - frame->height() * scale / 2);
    out.scale = scale;
    out.viewport = device ? out.screen_rect : area;
    // The caller's box is overwritten here, so each call needs a fresh one.
    if (device) area = out.screen_rect;
    out.device = facts.device;
    out.device_body = body;
    out.landscape = landscape;
    if (body) out.device_colour = facts.device_colour;
    // Overlays without bounds are left out, so positions in this list may not match those in
    // p.overlays.
    for (const PlayerOverlay& o : p.overlays)
        if (auto placed = place_overlay(*out.document, scale, out.screen_rect, o))
            out.overlays.push_back(*placed);
    for (const ClosingOverlay& c : p.closing_overlays)
        if (auto placed = place_overlay(*out.document, scale, out.screen_rect, c.overlay))
            out.closing_overlays.push_back(*placed);
    return result;
}

}  // namespace brendosta::ui
