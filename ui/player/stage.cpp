/*
 * Turns the player's state and layout at a moment `now` into quads, fills and hints for the view
 * to paint. The two advance functions move scroll offsets and end their own motion; the stage
 * functions then build the pictures, and along the way drop transitions and closing overlays whose
 * time is up. Anything still moving is reported through a returned true or the `repaint` flag,
 * while timers that are merely pending are reported as a wait in seconds. Times are seconds and
 * have to come from one clock, since start times kept in the player are subtracted from `now`.
 */
#include "ui/player/stage.h"

#include <algorithm>
#include <cmath>

#include "model/node_geometry.h"
#include "render/render.h"
#include "ui/panels/prototype/mechanics.h"
#include "ui/player/player_step.h"

namespace brendosta::ui {

namespace {

// Lower bound for durations used as divisors, so a zero duration gives a finite progress instead
// of 0/0.
constexpr double kMinDuration = 0.001;
constexpr double kMaxFlingStep = 0.25;
constexpr double kMaxRepaintWait = 60;

// Rounds to the nearest step and clamps before the cast, because converting an out-of-range float
// to an 8-bit integer is undefined. An opacity of 0.25 gives 63.75, so 64.
std::uint8_t alpha_of(float opacity) {
    return static_cast<std::uint8_t>(std::clamp(std::round(255.0 * opacity), 0.0, 255.0));
}

ScreenBox moved(const ScreenBox& r, float dx, float dy) {
    return {r.x0 + dx, r.y0 + dy, r.x1 + dx, r.y1 + dy};
}

ScreenBox hull(const ScreenBox& a, const ScreenBox& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// The picture at rest: opaque, unshifted and clipped to the viewport, whereas pictures in a
// transition are clipped to the screen rectangle. No picture gives no quad.
std::optional<StageQuad> plain(const std::optional<FrameImage>& picture, const PresentLayout& layout) {
    if (!picture) return std::nullopt;
    return StageQuad{picture->texture, map_to_screen(picture->area, layout.frame_mapping()), 255,
                     layout.viewport};
}

// The last overlay counts as the top one. The node and `map` are set together so that hotspots
// found in that node are placed with the mapping of the same node.
NodeId top_frame(const PlayerState& p, const PresentLayout& layout, PageToScreen& map) {
    if (!layout.overlays.empty()) {
        map = layout.overlays.back().mapping();
        return layout.overlays.back().node;
    }
    map = layout.frame_mapping();
    return p.current;
}

}  // namespace

// Interpolates each entry between its own end points with one shared eased progress. The last step
// also returns true, since the final offsets still have to be drawn.
bool advance_scroll_animation(PlayerState& p, double now) {
    if (!p.scroll_animation || !p.document || !p.document->nodes.contains(p.current)) return false;
    ScrollAnimation& a = *p.scroll_animation;
    const double t = std::clamp((now - a.started_at) / std::max(a.duration, kMinDuration), 0.0, 1.0);
    const double e = model::ease_at(a.easing, t);
    for (const auto& entry : a.entries)
        p.scroll[entry.frame] = {entry.from.x + (entry.to.x - entry.from.x) * e,
                                 entry.from.y + (entry.to.y - entry.from.y) * e};
    // Cached frame pictures are keyed by revision, so without this the old scroll position would
    // stay on screen.
    ++p.revision;
    // `a` refers into this optional, so nothing may use it after the reset.
    if (t >= 1) p.scroll_animation.reset();
    return true;
}

// Works on a copy: the fling is taken out of the player first and put back only while an axis
// still moves, so every early exit leaves it ended.
bool advance_fling(PlayerState& p, double now) {
    if (!p.fling || !p.document) return false;
    Fling f = *p.fling;
    p.fling.reset();
    const geom::Vec2 range = player_scroll_range(p, *p.document, f.target);
    const geom::Vec2 at = player_scroll_offset(p, f.target);
    // A clock that steps back counts as no time, and a long gap between frames advances the motion
    // by at most a quarter of a second, which prevents a sudden jump.
    const double dt = std::clamp(now - f.last_time, 0.0, kMaxFlingStep);
    const ScrollStep x = scroll_momentum_step(at.x, f.velocity.x, range.x, dt, f.decay_rate, f.bounce);
    const ScrollStep y = scroll_momentum_step(at.y, f.velocity.y, range.y, dt, f.decay_rate, f.bounce);
    set_player_scroll(p, f.target, x.position, y.position);
    // One resting axis is not enough; the fling goes on until both have settled.
    if (x.settled && y.settled) return false;
    f.velocity = {x.velocity, y.velocity};
    f.last_time = now;
    p.fling = f;
    return true;
}

double transition_progress(const PlayerTransition& t, double now) {
    const double v = (now - t.started_at) / std::max(t.duration, kMinDuration);
    // clamp would pass NaN through, and a NaN progress never compares as finished, so the
    // transition would run forever. It counts as complete instead.
    return std::isnan(v) ? 1.0 : std::clamp(v, 0.0, 1.0);
}

// Falls back to the resting picture when no transition runs, when it has just ended, for smart
// animate, and when either picture or the outgoing bounds are missing. Otherwise both pictures are
// placed from the eased progress.
StageQuads stage_frame(PlayerState& p, const PresentLayout& layout, const std::optional<FrameImage>& current,
                       double now, bool& repaint) {
    StageQuads out;
    const auto plain_only = [&] {
        if (auto q = plain(current, layout)) out.push_back(*q);
        return out;
    };
    if (!p.transition) return plain_only();
    const double t = transition_progress(*p.transition, now);
    if (t >= 1) {
        p.transition.reset();
        return plain_only();
    }
    // Set before the fallbacks below, so a transition that cannot be drawn is still revisited
    // until its time is up and it gets removed.
    repaint = true;
    const PlayerTransition& tr = *p.transition;
    if (std::holds_alternative<model::SmartAnimate>(tr.transition)) return plain_only();
    const std::optional<geom::Rect>& out_bounds = tr.from_bounds;
    if (!out_bounds || !tr.outgoing_picture || !current) return plain_only();

    const double e = model::ease_at(tr.easing, t);
    const TransitionPlacement g = transition_placement(tr.transition, static_cast<float>(e));
    const ScreenBox& screen = layout.screen_rect;
    const float sw = screen.x1 - screen.x0, sh = screen.y1 - screen.y0;
    // The outgoing frame is shown at the incoming layout's scale and centred on the screen. A
    // 200-point frame at scale 1 on a screen from 0 to 400 starts at 200 - 100 = 100.
    const float ow = static_cast<float>(out_bounds->width() * layout.scale);
    const float oh = static_cast<float>(out_bounds->height() * layout.scale);
    const float ox = (screen.x0 + screen.x1) / 2 - ow / 2, oy = (screen.y0 + screen.y1) / 2 - oh / 2;
    const PageToScreen out_map{{out_bounds->x0, out_bounds->y0}, ox, oy, layout.scale};
    const ScreenBox out_frame{ox, oy, ox + ow, oy + oh};
    // Without a device body, a dissolving frame larger than the screen may show beyond it while
    // fading, so the clip grows to cover both. With a body the clip stays at the screen, which
    // keeps pictures off the bezel.
    ScreenBox clip = screen;
    if (std::holds_alternative<model::Dissolve>(tr.transition) && !layout.device_body)
        clip = hull(screen, out_frame);

    std::optional<StageQuad> outgoing;
    if (g.out_opacity > 0)
        outgoing =
            StageQuad{tr.outgoing_picture->texture,
                      moved(map_to_screen(tr.outgoing_picture->area, out_map), g.out_x * ow, g.out_y * oh),
                      alpha_of(g.out_opacity), clip};
    // Placement offsets are fractions: the incoming picture shifts by parts of the screen size,
    // the outgoing one by parts of its own frame size.
    const StageQuad incoming{
        current->texture,
        moved(map_to_screen(current->area, layout.frame_mapping()), g.in_x * sw, g.in_y * sh),
        alpha_of(g.in_opacity), clip};
    // Later quads cover earlier ones, so the order of insertion decides which frame is on top.
    if (g.out_on_top) {
        out.push_back(incoming);
        if (outgoing) out.push_back(*outgoing);
    } else {
        if (outgoing) out.push_back(*outgoing);
        out.push_back(incoming);
    }
    return out;
}

std::optional<StageQuad> stage_smart_animate(PlayerState& p, const PresentLayout& layout, double raster,
                                             double now, const FrameImageServices& services) {
    if (!p.transition || !p.transition->from ||
        !std::holds_alternative<model::SmartAnimate>(p.transition->transition))
        return std::nullopt;
    PlayerTransition& tr = *p.transition;
    const double e = model::ease_at(tr.easing, transition_progress(tr, now));
    // Matching the two frames is done once and kept for the transition. The plan is rebuilt when
    // the document is replaced by an edit or the current frame changes; the document is compared
    // as a pointer, not by content.
    if (!tr.smart_plan || tr.smart_plan_in != layout.document || tr.smart_plan_frame != p.current) {
        tr.smart_plan = std::make_shared<SmartAnimatePlan>(
            plan_smart_animate(*tr.from, tr.from_frame, *layout.document, p.current));
        tr.smart_plan_in = layout.document;
        tr.smart_plan_frame = p.current;
    }
    const model::Document tween = smart_animate_at(*tr.smart_plan, e);
    // Bounds come from the in-between document because they can differ from those of the finished
    // frame.
    const std::optional<geom::Rect> bounds = model::node_render_bounds(tween, p.current);
    if (!bounds) return std::nullopt;
    const double scale = player_render_scale(services.max_texture_side, *bounds, raster);
    const std::optional<render::Pixmap> pixels = render::render_node_image(tween, p.current, scale);
    if (!pixels) return std::nullopt;
    // The existing texture is reused when possible; a first frame, a missing replace service or a
    // refused replacement leads to an upload.
    if (!p.smart_animate_texture || !services.replace ||
        !services.replace(p.smart_animate_texture, *pixels, tween)) {
        if (!services.upload) return std::nullopt;
        p.smart_animate_texture = services.upload("present-anim", *pixels, tween);
    }
    if (!p.smart_animate_texture) return std::nullopt;
    return StageQuad{p.smart_animate_texture, map_to_screen(*bounds, layout.frame_mapping()), 255,
                     layout.screen_rect};
}

std::vector<StageItem> stage_overlays(PlayerState& p, const PresentLayout& layout, double now,
                                      const std::function<std::optional<FrameImage>(NodeId)>& picture,
                                      bool& repaint) {
    // Holds pointers into the player's and the layout's lists, so neither may change until
    // painting data has been built. That is why finished closing overlays are erased only at the
    // end.
    struct Entry {
        const PlayerOverlay* overlay;
        double progress;
        const OverlayPlacement* placement;
    };
    std::vector<Entry> list;
    // Placements follow the lists they were made from; pair them by position.
    for (std::size_t i = 0; i < p.overlays.size() && i < layout.overlays.size(); ++i) {
        const PlayerOverlay& o = p.overlays[i];
        const double t = o.duration > 0 ? std::clamp((now - o.started_at) / o.duration, 0.0, 1.0) : 1.0;
        list.push_back({&o, t, &layout.overlays[i]});
    }
    for (std::size_t i = 0; i < p.closing_overlays.size() && i < layout.closing_overlays.size(); ++i) {
        const ClosingOverlay& c = p.closing_overlays[i];
        // Written as a negation so that a duration of 0 or a NaN counts as finished; the erase
        // below uses the same test.
        if (!(now - c.closed_at < c.overlay.duration)) continue;
        // Closing plays the opening backwards: 0.1 s into a 0.4 s close gives 1 - 0.25 = 0.75.
        const double t =
            1 - std::clamp((now - c.closed_at) / std::max(c.overlay.duration, kMinDuration), 0.0, 1.0);
        // Inserting at the front puts closing overlays beneath the open ones.
        list.insert(list.begin(), {&c.overlay, t, &layout.closing_overlays[i]});
    }
    std::vector<StageItem> out;
    for (const Entry& e : list) {
        if (e.progress < 1) repaint = true;
        TransitionPlacement g;
        if (!std::holds_alternative<model::Instant>(e.overlay->transition))
            g = transition_placement(e.overlay->transition,
                                     static_cast<float>(model::ease_at(e.overlay->easing, e.progress)));
        // The background fades with linear progress while the picture follows the easing. It is
        // painted even when the overlay has no picture.
        if (const auto& bg = e.overlay->background) {
            model::Color c = *bg;
            c.a = static_cast<float>(c.a * e.progress);
            out.push_back({std::nullopt, StageFill{layout.screen_rect, c}});
        }
        if (const std::optional<FrameImage> pic = picture ? picture(e.overlay->frame) : std::nullopt) {
            const OverlayPlacement& at = *e.placement;
            const float w = at.screen_rect.x1 - at.screen_rect.x0, h = at.screen_rect.y1 - at.screen_rect.y0;
            out.push_back({StageQuad{pic->texture,
                                     moved(map_to_screen(pic->area, at.mapping()), g.in_x * w, g.in_y * h),
                                     alpha_of(g.in_opacity), layout.screen_rect},
                           std::nullopt});
        }
    }
    std::erase_if(p.closing_overlays,
                  [&](const ClosingOverlay& c) { return !(now - c.closed_at < c.overlay.duration); });
    return out;
}

std::vector<HotspotHint> stage_hotspot_hints(const PlayerState& p, const PresentLayout& layout, double now) {
    std::vector<HotspotHint> out;
    if (!(now < p.hotspot_flash_until)) return out;
    const float a = static_cast<float>(std::min(2 * (p.hotspot_flash_until - now), 1.0));
    PageToScreen map;
    const NodeId top = top_frame(p, layout, map);
    // With an overlay open its hints are cut at the screen; otherwise they may reach across the
    // viewport.
    const ScreenBox clip = layout.overlays.empty() ? layout.viewport : layout.screen_rect;
    for (const PlayerHotspot& h :
         hotspots_in_screen(frame_facts_of(p, *layout.document, top).hotspots, map, clip))
        out.push_back({h.rect, 0.25f * a, a});
    return out;
}

std::optional<double> stage_repaint_after(const PlayerState& p, const PresentLayout& layout, double now) {
    std::optional<double> wait;
    // After-delay timers are left out while a transition runs, as stage_frame already asks for
    // repaints then.
    if (!p.transition) {
        PageToScreen map;
        const NodeId top = top_frame(p, layout, map);
        double shown_at = p.shown_at;
        // An overlay's delays count from when it opened, not from when the frame beneath it was
        // shown.
        if (!p.overlays.empty() && p.overlays.back().frame == top) shown_at = p.overlays.back().started_at;
        if (auto due = next_timer_due(p.fired_delays, shown_at,
                                      frame_facts_of(p, *layout.document, top).delays, now))
            wait = std::clamp(due->seconds, 0.0, kMaxRepaintWait);
    }
    if (!p.waiting.empty()) {
        double soonest = kMaxRepaintWait;
        for (const DelayTimer& t : p.waiting)
            soonest = std::min(soonest, t.due - now);
        // An overdue timer gives 0, meaning draw at once.
        soonest = std::clamp(soonest, 0.0, kMaxRepaintWait);
        wait = wait ? std::min(*wait, soonest) : soonest;
    }
    return wait;
}

}  // namespace brendosta::ui
