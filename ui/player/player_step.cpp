/*
 * Advances the player by one frame: pointer, wheel, keys and clock are applied to the PlayerState,
 * and the cursor and the keys used up are reported back. The work is done by a Step that lives for
 * one call; its run() goes through the stages in a fixed order, from finished animations over the
 * top screen's hotspots to delays, holds, wheel, hover, press, drag, release, keys and after-delay
 * timers. In the input stages an action that takes effect mostly ends the step, because the layout
 * and the hotspots were made for the screen as it was before. The functions after it turn page
 * rectangles into screen boxes and find what lies under a point.
 */
#include "ui/player/player_step.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/plugins/widget_targets.h"
#include "model/node_geometry.h"
#include "model/tree.h"
#include "ui/panels/prototype/mechanics.h"
#include "ui/player/player_actions.h"
#include "ui/player/player_lookups.h"

namespace brendosta::ui {

namespace {

// In screen points, and it must be exceeded: a move of (4, 4) is 5.7 long and still a click, (5,
// 4) is 6.4 and a drag.
constexpr float kDragThreshold = 6.0f;
// In screen points: the overshoot past an edge approaches this but never reaches it.
constexpr double kRubberBand = 240.0;
// Bounds the walk up the parents in step_screen, so that a chain that loops still ends.
constexpr std::size_t kPageWalk = 9999;

// The first interaction of the layer whose trigger is T.
template <class T>
std::optional<std::size_t> first_of(const model::Document& doc, NodeId layer) {
    // The index counts all interactions of the layer, not just those of type T, since it is handed
    // on to run the interaction.
    const model::Node* n = doc.nodes.find(layer);
    if (n == nullptr) return std::nullopt;
    for (std::size_t i = 0; i < n->interactions.size(); ++i)
        if (std::holds_alternative<T>(n->interactions[i].trigger)) return i;
    return std::nullopt;
}

// The first hovered layer having a T, with its first T.
template <class T>
std::optional<std::pair<const PlayerHotspot*, std::size_t>> first_hovered_with(
    const model::Document& doc, const std::vector<PlayerHotspot>& hovered) {
    // The list is topmost first, so the topmost layer with a T wins, and layers above it without
    // one do not block it. The pointer returned points into the list given and lasts only as long
    // as that stays unchanged.
    for (const PlayerHotspot& h : hovered)
        if (auto i = first_of<T>(doc, h.id)) return std::pair{&h, *i};
    return std::nullopt;
}

// Frames scroll in document units, the view in screen points.
double units_per_point(const ScrollTarget& t, const PresentLayout& layout) {
    // At scale 2 a move of 10 points scrolls a frame by 5 units. The lower bound keeps a zero
    // scale from dividing by zero.
    return t.is_view() ? 1.0 : 1.0 / std::max(layout.scale, 1e-6);
}

geom::Vec2 target_range(const PlayerState& p, const ScrollTarget& t) {
    // A frame scrolls only within a played document.
    if (!p.document) return t.is_view() ? p.pan_range : geom::Vec2{0, 0};
    return player_scroll_range(p, *p.document, t);
}

bool nonzero(const geom::Vec2& v) {
    return v.x != 0 || v.y != 0;
}

// Within 0 to range the offset passes unchanged. Beyond an edge it follows at first at 0.55 of the
// distance, then ever more slowly towards limit: with a limit of 240, a raw offset of -240 gives
// (1 - 1 / 1.55) * 240, so about -85.
double rubber_band(double raw, double range, double limit) {
    if (!std::isfinite(raw) || !std::isfinite(range)) return 0;
    // An axis with nothing to scroll stays at 0 instead of stretching, and a zero limit, which
    // would be divided by below, gives a plain clamp.
    if (limit == 0 || !std::isfinite(limit) || range <= 0)
        return std::min(std::max(raw, 0.0), std::max(range, 0.0));
    if (raw < 0) return -(1 - 1 / (-raw * 0.55 / limit + 1)) * limit;
    if (raw > range) return range + (1 - 1 / ((raw - range) * 0.55 / limit + 1)) * limit;
    return raw;
}

// The working data of one frame update. It is filled by position in player_frame_update, so a
// member added or moved here has to be matched there. The references must outlive it.
struct Step {
    PlayerState& p;
    const PlayerInput& in;
    const PresentLayout& layout;
    bool view_hovered;
    bool compact;
    double now;
    PlayerStepResult result;
    NodeId top = 0;
    PageToScreen top_map;
    std::vector<PlayerHotspot> hovered;

    // A press keeps the pointer active after it has left the view. True implies that in.pointer is
    // set, which the callers rely on when they read it.
    bool active() const { return in.pointer && (p.pressed || view_hovered); }

    // The top screen goes along so that a delayed run can be dropped if another screen is on top
    // by then. Callers end the step on true.
    bool mouse_trigger(NodeId layer, std::size_t index, std::optional<ScreenBox> rect) {
        return run_or_delay_interaction(p, layer, index, rect, now, top);
    }

    // ---- Scrolling

    void wheel() {
        // Frames under the pointer come first, innermost before outermost, and the view last. The
        // first one that can still move takes the whole event, so a list at its end passes the
        // wheel on to what contains it. Needs in.pointer.
        std::vector<ScrollTarget> candidates;
        for (NodeId f :
             scrollable_frames_at(p, *layout.document, top, top_map, static_cast<float>(in.pointer->x),
                                  static_cast<float>(in.pointer->y)))
            candidates.push_back(ScrollTarget{f});
        if (nonzero(p.pan_range)) candidates.push_back(ScrollTarget{});
        // The velocity below is divided by this, so a tiny or very long frame time must not
        // distort it.
        const double dt = std::clamp(in.dt, 0.002, 0.1);
        for (const ScrollTarget& t : candidates) {
            const double k = units_per_point(t, layout);
            const geom::Vec2 offset = player_scroll_offset(p, t);
            const geom::Vec2 range = target_range(p, t);
            const geom::Vec2 next =
                clamp_scroll_offset(offset.x - k * in.wheel.x, offset.y - k * in.wheel.y, range.x, range.y);
            // Put as a negation so that an undefined difference also counts as no movement and the
            // next candidate is tried.
            if (!(std::abs(next.x - offset.x) > 1e-6) && !(std::abs(next.y - offset.y) > 1e-6)) continue;
            set_player_scroll(p, t, next.x, next.y);
            // A running animation would otherwise write its own end offset over this one in
            // settle_finished.
            p.scroll_animation.reset();
            p.fling.reset();
            geom::Vec2 v{(next.x - offset.x) / dt, (next.y - offset.y) / dt};
            // Smooths the speed over about 50 ms whatever the frame rate: at a frame time of 0.016
            // the new speed counts for 1 - exp(-0.32), about 27 percent. Another target starts
            // afresh with the raw speed.
            if (p.wheel_momentum && p.wheel_momentum->target == t) {
                const geom::Vec2 w = p.wheel_momentum->velocity;
                const double a = 1 - std::exp(-dt / 0.05);
                v = {w.x + a * (v.x - w.x), w.y + a * (v.y - w.y)};
            }
            p.wheel_momentum = WheelMomentum{t, v};
            return;
        }
        // Nothing could move, so no fling may follow when the wheel stops.
        p.wheel_momentum.reset();
    }

    void wheel_fling_check() {
        // Runs on frames without wheel movement and turns the speed gathered by wheel() into a
        // fling, once. Moving out of an optional leaves it engaged, hence the explicit reset.
        std::optional<WheelMomentum> m = std::move(p.wheel_momentum);
        p.wheel_momentum.reset();
        if (!m) return;
        const double speed = std::hypot(m->velocity.x, m->velocity.y);
        // The threshold is 40 screen points per second, put into the target's units: at scale 2 a
        // frame needs more than 20 units per second.
        if (speed > 40 * units_per_point(m->target, layout))
            p.fling = Fling{m->target, m->velocity, 8.0, now, false};
    }

    // A press stops content that is coasting within its range. A fling that is past an edge is
    // left running, so that the press does not freeze the content out of range.
    void press_during_fling() {
        if (p.fling) {
            if (!p.document) {
                p.fling.reset();
            } else {
                const geom::Vec2 offset = player_scroll_offset(p, p.fling->target);
                const geom::Vec2 range = target_range(p, p.fling->target);
                const geom::Vec2 clamped = clamp_scroll_offset(offset.x, offset.y, range.x, range.y);
                if (clamped.x == offset.x && clamped.y == offset.y) p.fling.reset();
            }
        }
        p.wheel_momentum.reset();
    }

    // Called once per press, when the drag threshold is passed and no onDrag took effect. The
    // frames are looked up where the press began, not where the pointer is now.
    void start_drag_scroll(geom::Vec2 d) {
        if (!p.document) return;
        const bool horizontal = std::abs(d.x) >= std::abs(d.y);
        const std::vector<NodeId> frames =
            scrollable_frames_at(p, *layout.document, top, top_map, p.press_origin[0], p.press_origin[1]);
        std::optional<NodeId> chosen;
        // The innermost frame that scrolls along the stronger axis wins: a drag of (3, -8) passes
        // over a carousel that only scrolls sideways and takes the vertical list around it.
        for (NodeId f : frames) {
            const geom::Vec2 r = target_range(p, ScrollTarget{f});
            if ((horizontal ? r.x : r.y) > 0) {
                chosen = f;
                break;
            }
        }
        // No frame scrolls that way, so the innermost one that scrolls at all is taken.
        if (!chosen && !frames.empty()) chosen = frames.front();
        ScrollTarget target{chosen};
        // With no frame under the press the view itself is dragged, unless the device preset has
        // rotates set or there is nothing to pan.
        if (!chosen) {
            const std::optional<model::FramePreset> device = device_preset_of(*p.document, top);
            if ((device && device->rotates) || !nonzero(p.pan_range)) return;
        }
        p.fling.reset();
        const geom::Vec2 offset = player_scroll_offset(p, target);
        const geom::Vec2 range = target_range(p, target);
        // Clamped so that a drag begun while the content is past its edge starts from the edge.
        p.drag_scroll = DragScroll{target, clamp_scroll_offset(offset.x, offset.y, range.x, range.y)};
    }

    // The offset is worked out from the press and the offset at its start, not from the last
    // frame, so errors do not add up and the pull past an edge depends on the whole distance.
    void follow_drag_scroll() {
        const ScrollTarget t = p.drag_scroll->target;
        const double k = units_per_point(t, layout);
        const double limit = kRubberBand * k;
        const geom::Vec2 range = target_range(p, t);
        const geom::Vec2 start = p.drag_scroll->start_offset;
        // The content follows the pointer, so the offset goes the other way: from 100 at scale 2,
        // a move of 40 points to the right gives 100 - 20 = 80.
        const double x = rubber_band(start.x - (in.pointer->x - p.press_origin[0]) * k, range.x, limit);
        const double y = rubber_band(start.y - (in.pointer->y - p.press_origin[1]) * k, range.y, limit);
        set_player_scroll(p, t, x, y);
        p.scroll_animation.reset();
        result.cursor = PlayerCursor::grabbing;
    }

    void release_drag_scroll() {
        // Copied first, as the reset on the next line destroys the original.
        const ScrollTarget t = p.drag_scroll->target;
        p.drag_scroll.reset();
        geom::Vec2 v{0, 0};
        if (p.document) {
            const double k = units_per_point(t, layout);
            const geom::Vec2 range = target_range(p, t);
            // An axis without a range gets no speed. The sign is turned because the offset runs
            // against the pointer.
            if (range.x > 0) v.x = -in.pointer_velocity.x * k;
            if (range.y > 0) v.y = -in.pointer_velocity.y * k;
        }
        // Started even at zero speed and with bounce, so that content let go past its edge is
        // handed on to the fling. A wheel fling has no bounce and a higher decay rate.
        p.fling = Fling{t, v, 2.5, now, true};
    }

    // ---- Gestures

    // Runs the first matching onDrag of the hotspots under the press; true when it took effect.
    bool match_drag(geom::Vec2 d) {
        // An exact diagonal counts for both axes: (-5, -5) is left and up, while (-10, 4) is only
        // left. The order of the interactions then decides.
        const bool left = d.x < 0 && std::abs(d.x) >= std::abs(d.y);
        const bool right = d.x > 0 && d.x >= std::abs(d.y);
        const bool up = d.y < 0 && std::abs(d.y) >= std::abs(d.x);
        const bool down = d.y > 0 && d.y >= std::abs(d.x);
        const auto matches = [&](const model::Transition& t) {
            const std::optional<model::Direction> dir = model::transition_direction(t);
            if (!dir) return true;  // instant, dissolve, smart animate
            switch (*dir) {
                case model::Direction::left:
                    return left;
                case model::Direction::right:
                    return right;
                case model::Direction::top:
                    return up;
                case model::Direction::bottom:
                    return down;
            }
            return false;
        };
        // From the back, so the topmost hotspot is tried first, as for hovering.
        for (auto it = p.hotspots.rbegin(); it != p.hotspots.rend(); ++it) {
            if (!it->rect.contains(p.press_origin[0], p.press_origin[1])) continue;
            const model::Node* n = layout.document->nodes.find(it->id);
            if (n == nullptr) continue;
            for (std::size_t i = 0; i < n->interactions.size(); ++i) {
                const model::Interaction& interaction = n->interactions[i];
                if (!std::holds_alternative<model::OnDrag>(interaction.trigger) ||
                    !matches(interaction.transition))
                    continue;
                const std::optional<model::Direction> dir =
                    model::transition_direction(interaction.transition);
                // Copied because the action gets the player that owns the hotspot list.
                const ScreenBox rect = it->rect;
                // A matching action without effect ends the search; the caller then goes on to
                // scrolling.
                if (!run_interaction_actions(p, it->id, i, rect, now)) return false;
                // With the press over, letting go later counts neither as a click nor as a
                // mouse-up.
                p.pressed = false;
                // Only a transition begun by this very action is tied to the pointer, not one that
                // was already running.
                if (p.transition && p.transition->started_at == now) tie_to_drag(dir, d);
                return true;
            }
        }
        return false;
    }

    // Needs a transition. The axis is a unit vector along which the drag counts as progress; a
    // transition without a direction takes the stronger axis of the drag, so (-10, 4) gives (-1,
    // 0).
    void tie_to_drag(std::optional<model::Direction> dir, geom::Vec2 d) {
        float ax = 0, ay = 0;
        if (dir) {
            switch (*dir) {
                case model::Direction::left:
                    ax = -1;
                    break;
                case model::Direction::right:
                    ax = 1;
                    break;
                case model::Direction::top:
                    ay = -1;
                    break;
                case model::Direction::bottom:
                    ay = 1;
                    break;
            }
        } else if (std::abs(d.x) >= std::abs(d.y)) {
            ax = d.x < 0 ? -1.0f : 1.0f;
        } else {
            ay = d.y < 0 ? -1.0f : 1.0f;
        }
        PlayerTransition& t = *p.transition;
        t.drag_driven = true;
        t.drag_origin[0] = p.press_origin[0];
        t.drag_origin[1] = p.press_origin[1];
        t.drag_axis[0] = ax;
        t.drag_axis[1] = ay;
        // Dragging across the whole screen along the axis completes the transition. At least 1,
        // since run() divides by it.
        const float extent = ax != 0 ? layout.screen_rect.x1 - layout.screen_rect.x0
                                     : layout.screen_rect.y1 - layout.screen_rect.y0;
        t.drag_extent = std::max(extent, 1.0f);
    }

    // Puts back what was saved when the hold began. The transition is begun first, while the
    // player still shows the screen being left, and the frame and working copy go in before the
    // rebuild, which reads both.
    void revert_hold() {
        HoverRevert saved = std::move(*p.hover_revert);
        p.hover_revert.reset();
        begin_player_transition(p, reverse_transition(saved.transition), saved.duration, saved.easing, now);
        p.current = saved.current;
        p.working_document = std::move(saved.working_document);
        rebuild_player_document(p);
        p.overlays = std::move(saved.overlays);
        p.history = std::move(saved.history);
        p.scroll = std::move(saved.scroll);
        p.fling.reset();
        p.wheel_momentum.reset();
        p.drag_scroll.reset();
        // The layers under the pointer count as newly entered on the next frame.
        p.hovered.clear();
        // Overlays and scroll offsets went in after the rebuild had counted its revision.
        ++p.revision;
    }

    // ---- Keys

    // The first interaction of the top screen that the key matches, run; none when nothing matched.
    std::optional<bool> run_key(std::string_view key, const model::KeyModifiers& mods) {
        // None and false mean different things to keys(): after none the key may have its built-in
        // use, after false it is taken by the prototype and does nothing more.
        for (NodeId id : model::node_and_descendants(*layout.document, top)) {
            const model::Node* n = layout.document->nodes.find(id);
            if (n == nullptr) continue;
            for (std::size_t i = 0; i < n->interactions.size(); ++i)
                if (model::key_trigger_matches(n->interactions[i].trigger, key, mods))
                    return run_interaction_actions(p, id, i, std::nullopt, now);
        }
        return std::nullopt;
    }

    // Goes to the top-level frame before or after the current one; false when there is none.
    bool step_screen(int delta) {
        if (!p.overlays.empty() || !p.document) return false;
        const model::Document& doc = *p.document;
        NodeId page = p.current;
        NodeId at = p.current;
        // Climbs to the page holding the current frame. A missing node or a root that is no page
        // leaves the current frame itself as the starting point.
        for (std::size_t i = 0; i < kPageWalk; ++i) {
            const model::Node* n = doc.nodes.find(at);
            if (n == nullptr || (!n->parent && !std::holds_alternative<model::Page>(n->kind))) {
                page = p.current;
                break;
            }
            if (std::holds_alternative<model::Page>(n->kind)) {
                page = at;
                break;
            }
            // Set here: a node without a parent has left the loop in one of the two tests above.
            at = *n->parent;
        }
        const std::vector<NodeId> frames = model::top_level_frames(doc, page);
        const auto it = std::find(frames.begin(), frames.end(), p.current);
        if (it == frames.end()) return false;
        // Signed, so that one before the first frame is -1 and is refused instead of wrapping
        // around. There is no stepping from the last frame to the first.
        const auto index = static_cast<std::ptrdiff_t>(it - frames.begin()) + delta;
        if (index < 0 || index >= static_cast<std::ptrdiff_t>(frames.size())) return false;
        player_navigate(p, frames[static_cast<std::size_t>(index)], model::Instant{}, 0, model::EaseOut{},
                        now, true, false);
        return true;
    }

    // Goes fit, fitWidth, fill, actual and back to fit. Inside a device body fitWidth is left out,
    // and a mode not in the list starts again at fit. With a responsive size and no device body
    // the mode stays as it is.
    bool cycle_scale_mode() {
        if (!layout.device_body && p.responsive) return false;
        std::vector<ScaleMode> modes = {ScaleMode::fit, ScaleMode::fitWidth, ScaleMode::fill,
                                        ScaleMode::actual};
        if (layout.device_body) modes = {ScaleMode::fit, ScaleMode::fill, ScaleMode::actual};
        const auto it = std::find(modes.begin(), modes.end(), p.scale_mode);
        p.scale_mode = it == modes.end() || it + 1 == modes.end() ? modes.front() : *(it + 1);
        // The pan belongs to the old scale; unset, it reads as centred at the top. Scrolling in
        // progress is dropped with it.
        p.pan.reset();
        p.fling.reset();
        p.wheel_momentum.reset();
        p.drag_scroll.reset();
        return true;
    }

    // True when the step ends.
    bool built_in_key(const PlayerKeyEvent& e) {
        // The arrows step whatever modifiers are held; Space, N, R and Z work only without any.
        const bool modified = e.ctrl || e.alt || e.shift || e.super || e.command;
        int delta = 0;
        if (e.key == "Left") delta = -1;
        if (e.key == "Right") delta = 1;
        if (!modified && (e.key == "Space" || e.key == "N")) delta = 1;
        if (delta != 0) {
            // At either end, or under an overlay, the key is not reported as used and the next
            // press is still tried.
            if (!step_screen(delta)) return false;
            result.consumed_keys.push_back(e.key);
            return true;
        }
        if (modified) return false;
        if (e.key == "R") {
            player_restart_at(p, p.start, now);
            result.consumed_keys.push_back(e.key);
            return true;
        }
        if (e.key == "Z" && !compact && cycle_scale_mode()) {
            result.consumed_keys.push_back(e.key);
            return true;
        }
        return false;
    }

    // True when the step ends.
    bool keys(const std::vector<PlayerKeyEvent>& presses, const std::vector<std::string>& pending) {
        // Queued names go first. They carry no modifiers, have no built-in use and are not
        // reported as consumed.
        for (const std::string& name : pending)
            if (run_key(name, {}).value_or(false)) return true;
        for (const PlayerKeyEvent& e : presses) {
            const std::optional<bool> ran =
                run_key(e.key, model::KeyModifiers{e.ctrl, e.alt, e.shift, e.super});
            if (ran) {
                if (*ran) {
                    result.consumed_keys.push_back(e.key);
                    return true;
                }
                // An interaction matched but had no effect; the key does not fall back to its
                // built-in use.
                continue;
            }
            if (built_in_key(e)) return true;
        }
        return false;
    }

    // ---- Clock work kept by the driver

    void settle_finished() {
        // Runs before any input is looked at, so that the later stages do not see animations whose
        // time is up.
        std::erase_if(p.closing_overlays,
                      [&](const ClosingOverlay& c) { return now >= c.closed_at + c.overlay.duration; });
        // A transition tied to the pointer is spared: dragged all the way it looks finished by the
        // clock, but it ends only after the button is let go.
        if (p.transition && !p.transition->drag_driven &&
            now >= p.transition->started_at + p.transition->duration)
            p.transition.reset();
        if (p.scroll_animation && now >= p.scroll_animation->started_at + p.scroll_animation->duration) {
            // The end offsets are written exactly, whatever the last drawn frame showed.
            for (const auto& e : p.scroll_animation->entries)
                p.scroll[e.frame] = e.to;
            p.scroll_animation.reset();
            ++p.revision;
        }
    }

    void run() {
        std::vector<PlayerKeyEvent> presses;
        // Holding a key down acts once: repeats and releases are left out.
        for (const PlayerKeyEvent& e : in.keys)
            if (e.pressed && !e.repeat) presses.push_back(e);
        // Emptied at once, so queued names last for one step, even if an earlier stage ends it
        // before the keys are reached.
        const std::vector<std::string> pending = std::exchange(p.pending_keys, {});
        settle_finished();

        // 2. A drag-driven transition follows the pointer until the button is let go.
        if (p.transition && p.transition->drag_driven) {
            PlayerTransition& t = *p.transition;
            if (in.pointer && in.primary_held) {
                // The part of the movement that lies along the axis. With axis (-1, 0), origin x
                // 300 and pointer x 200 it is 100; over an extent of 400 that is a progress of
                // 0.25.
                const double along = (in.pointer->x - t.drag_origin[0]) * t.drag_axis[0] +
                                     (in.pointer->y - t.drag_origin[1]) * t.drag_axis[1];
                double progress = along / t.drag_extent;
                progress = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
                // Progress is expressed by moving the start: 0.25 of a duration of 0.4 puts it 0.1
                // before now.
                t.started_at = now - progress * t.duration;
            } else {
                // The start set by the last drag frame stays, so the clock carries the transition
                // on from where the pointer left it.
                t.drag_driven = false;
            }
        }

        // 4.
        if (!in.primary_held && p.drag_scroll) release_drag_scroll();

        // 5. The top screen.
        ScreenBox clip = layout.viewport;
        // With an overlay open only its hotspots take input, clipped to the whole screen area
        // instead of the frame's viewport.
        if (!layout.overlays.empty()) {
            const OverlayPlacement& o = layout.overlays.back();
            top = o.node;
            top_map = o.mapping();
            clip = layout.screen_rect;
        } else {
            top = p.current;
            top_map = layout.frame_mapping();
        }
        p.hotspots = hotspots_in_screen(frame_facts_of(p, *layout.document, top).hotspots, top_map, clip);

        // 6. Delayed mouse triggers.
        std::vector<DelayTimer> due;
        std::vector<DelayTimer> later;
        for (DelayTimer& t : p.waiting)
            (now >= t.due ? due : later).push_back(std::move(t));
        // Runs queued on another screen are dropped, not kept until it returns.
        std::erase_if(later, [&](const DelayTimer& t) { return t.frame != top; });
        // Stored before any action runs, so that what an action does to the list stands. Once a
        // due run takes effect, the other due ones are gone.
        p.waiting = std::move(later);
        for (const DelayTimer& t : due)
            if (t.frame == top && run_interaction_actions(p, t.node, t.interaction, t.rect, now)) return;

        // 7. The end of a while-hovering or while-pressing hold.
        if (p.hover_revert) {
            const HoverRevert& r = *p.hover_revert;
            // The rectangle is the one saved with the hold, since the hold may have replaced the
            // layer that began it. active() is tested first because it vouches for the pointer. A
            // release ends a pressing hold even if the button is down again in the same frame.
            const bool ended = r.hover_kind == 0
                                   ? !active() || !r.hover_rect.contains(static_cast<float>(in.pointer->x),
                                                                         static_cast<float>(in.pointer->y))
                                   : in.primary_released || !in.primary_held;
            if (ended) {
                revert_hold();
                return;
            }
        }

        // 8. The wheel.
        if (in.wheel.x != 0 || in.wheel.y != 0) {
            if (active() && p.document) wheel();
        } else {
            wheel_fling_check();
        }

        // 9. Hover.
        if (active()) {
            const auto px = static_cast<float>(in.pointer->x), py = static_cast<float>(in.pointer->y);
            // Turned round to be topmost first, the order first_hovered_with depends on.
            for (auto it = p.hotspots.rbegin(); it != p.hotspots.rend(); ++it)
                if (it->rect.contains(px, py)) hovered.push_back(*it);
        }
        if (!hovered.empty()) result.cursor = PlayerCursor::hand;
        // Compared by id, so a hotspot that moves or changes size under the pointer is not entered
        // again.
        std::vector<PlayerHotspot> entered;
        for (const PlayerHotspot& h : hovered)
            if (std::find(p.hovered.begin(), p.hovered.end(), h.id) == p.hovered.end()) entered.push_back(h);
        std::vector<NodeId> left;
        for (NodeId id : p.hovered)
            if (std::none_of(hovered.begin(), hovered.end(),
                             [&](const PlayerHotspot& h) { return h.id == id; }))
                left.push_back(id);
        // Updated before the triggers run, because any of them may end the step; otherwise the
        // same layers would be entered again next frame. Triggers not reached by then are skipped
        // for good.
        p.hovered.clear();
        for (const PlayerHotspot& h : hovered)
            p.hovered.push_back(h.id);
        const model::Document& doc = *layout.document;
        for (NodeId id : left)
            if (auto i = first_of<model::MouseLeave>(doc, id); i && mouse_trigger(id, *i, std::nullopt))
                return;
        for (const PlayerHotspot& h : entered)
            if (auto i = first_of<model::MouseEnter>(doc, h.id); i && mouse_trigger(h.id, *i, h.rect)) return;
        // A hold starts only when the topmost layer with an OnHover has just been entered, and not
        // while another hold is on.
        if (!p.hover_revert && !hovered.empty()) {
            if (auto found = first_hovered_with<model::OnHover>(doc, hovered)) {
                const NodeId id = found->first->id;
                const bool is_new = std::any_of(entered.begin(), entered.end(),
                                                [&](const PlayerHotspot& h) { return h.id == id; });
                if (is_new && run_interaction_actions(p, id, found->second, found->first->rect, now)) return;
            }
        }

        // 10. Press.
        if (in.primary_pressed && view_hovered && active()) {
            p.pressed = true;
            p.press_origin[0] = static_cast<float>(in.pointer->x);
            p.press_origin[1] = static_cast<float>(in.pointer->y);
            p.dragging = false;
            press_during_fling();
            // Both lists are asked, as the layout was made before this step's actions. A press
            // outside the top overlay goes no further, whether or not it closes the overlay.
            if (!layout.overlays.empty() && !p.overlays.empty() &&
                !layout.overlays.back().screen_rect.contains(p.press_origin[0], p.press_origin[1])) {
                if (p.overlays.back().close_on_outside) {
                    close_top_overlay(p, now);
                    // The release that follows must not count as a click.
                    p.pressed = false;
                    p.hovered.clear();
                }
                return;
            }
            // MouseDown comes before OnPress and may be delayed; OnPress runs at once.
            if (auto found = first_hovered_with<model::MouseDown>(doc, hovered);
                found && mouse_trigger(found->first->id, found->second, found->first->rect))
                return;
            if (auto found = first_hovered_with<model::OnPress>(doc, hovered);
                found && run_interaction_actions(p, found->first->id, found->second, found->first->rect, now))
                return;
        }

        // 11. Held.
        if (in.primary_held && p.pressed && !p.dragging && active()) {
            const geom::Vec2 d{in.pointer->x - p.press_origin[0], in.pointer->y - p.press_origin[1]};
            if (std::hypot(d.x, d.y) > kDragThreshold) {
                // Set before either gesture is tried, so the choice between them is made once per
                // press.
                p.dragging = true;
                if (match_drag(d)) return;
                start_drag_scroll(d);
            }
        }
        if (in.primary_held && p.drag_scroll && p.pressed && active() && p.document) follow_drag_scroll();

        // 12. Release.
        if (in.primary_released && p.pressed) {
            // Kept aside because the press is cleared before any action can end the step. MouseUp
            // runs after a drag too, a click does not.
            const bool was_drag = p.dragging;
            p.pressed = false;
            p.dragging = false;
            // Once the button is up, step 4 has already made a fling of it.
            p.drag_scroll.reset();
            if (auto found = first_hovered_with<model::MouseUp>(doc, hovered);
                found && mouse_trigger(found->first->id, found->second, found->first->rect))
                return;
            if (!was_drag) {
                const auto found = first_hovered_with<model::OnClick>(doc, hovered);
                if (found &&
                    run_interaction_actions(p, found->first->id, found->second, found->first->rect, now))
                    return;
                // A click on a plug-in widget's target is the widget's, run by the host.
                if (active() && in.pointer) {
                    const auto x = static_cast<float>(in.pointer->x), y = static_cast<float>(in.pointer->y);
                    if (const auto layer = layer_under_point(doc, top, top_map, x, y))
                        if (auto hit = present_widget_hit(doc, top_map, x, y, *layer)) {
                            p.widget_clicks.emplace_back(hit->widget, std::move(hit->target));
                            return;
                        }
                }
                // The click hit nothing that took effect, so the hotspots are shown for half a
                // second.
                if (p.hotspot_hints) p.hotspot_flash_until = now + 0.5;
            }
        }

        // 13. Keys.
        if (keys(presses, pending)) return;

        // 14. After-delay interactions of the top screen, once per showing.
        if (!p.transition) {
            double shown_at = p.shown_at;
            if (!p.overlays.empty() && p.overlays.back().frame == top)
                shown_at = p.overlays.back().started_at;
            // The timer found may still lie ahead, hence the test for seconds at or below zero. At
            // most one fires per step.
            if (auto due_now =
                    next_timer_due(p.fired_delays, shown_at, frame_facts_of(p, doc, top).delays, now);
                due_now && due_now->seconds <= 0) {
                // Marked before it runs, so that it cannot fire twice and so that what the action
                // does to the set stands.
                p.fired_delays.insert({due_now->layer, due_now->interaction});
                run_interaction_actions(p, due_now->layer, due_now->interaction, std::nullopt, now);
            }
        }
    }
};

}  // namespace

PlayerStepResult player_frame_update(PlayerState& player, const PlayerInput& input,
                                     const PresentLayout& layout, bool view_hovered, bool keys_enabled,
                                     bool compact, double now) {
    // A copy, because the keys may have to be emptied. Names in pending_keys still run with the
    // keys disabled. The step holds a reference to it.
    PlayerInput gated = input;
    if (!keys_enabled) gated.keys.clear();
    Step step{player, gated, layout, view_hovered, compact, now, {}, 0, {}, {}};
    step.run();
    return std::move(step.result);
}

std::vector<PlayerHotspot> hotspots_in_screen(const model::Document& doc, NodeId frame,
                                              const PageToScreen& map, const ScreenBox& clip) {
    return hotspots_in_screen(engine::hotspot_rects(doc, frame), map, clip);
}

// Keeps the order of the hotspots given, which the callers read from the back as topmost first. A
// box from 10 to 110 under a clip starting at 50 becomes 50 to 110.
std::vector<PlayerHotspot> hotspots_in_screen(const std::vector<engine::Hotspot>& hotspots,
                                              const PageToScreen& map, const ScreenBox& clip) {
    std::vector<PlayerHotspot> out;
    out.reserve(hotspots.size());
    for (const engine::Hotspot& h : hotspots) {
        ScreenBox r = map_to_screen(h.rect, map);
        // Where a comparison is undefined the mapped value stays.
        if (clip.x0 > r.x0) r.x0 = clip.x0;
        if (clip.y0 > r.y0) r.y0 = clip.y0;
        if (clip.x1 < r.x1) r.x1 = clip.x1;
        if (clip.y1 < r.y1) r.y1 = clip.y1;
        // Drops what lies outside the clip or only touches it, and boxes with an undefined edge,
        // for which the comparison fails.
        if (r.x0 < r.x1 && r.y0 < r.y1) out.push_back({h.id, r});
    }
    return out;
}

// The last match in tree order wins, so a child is preferred to its parent. A child counts even
// where it reaches beyond its parent's bounds.
std::optional<NodeId> layer_under_point(const model::Document& doc, NodeId frame, const PageToScreen& map,
                                        float x, float y) {
    std::optional<NodeId> found;
    std::unordered_set<NodeId> skipped;
    for (NodeId id : model::node_and_descendants(doc, frame)) {
        const model::Node* n = doc.nodes.find(id);
        if (n == nullptr) continue;
        // Hiding passes down through the set, which relies on parents being visited before their
        // children.
        if (!n->visible || (n->parent && skipped.count(*n->parent) != 0)) {
            skipped.insert(id);
            continue;
        }
        const std::optional<geom::Rect> bounds = model::node_page_bounds(doc, id);
        if (!bounds) continue;
        if (map_to_screen(*bounds, map).contains(x, y)) found = id;
    }
    return found;
}

// Undoes map_to_screen for one point: with page origin 100, screen origin 20 and scale 2, x = 60
// becomes 40 / 2 + 100 = 120. The negated test also refuses an undefined scale.
std::optional<engine::WidgetTargetHit> present_widget_hit(const model::Document& doc, const PageToScreen& map,
                                                          float x, float y, NodeId layer) {
    if (!(map.scale > 0)) return std::nullopt;
    const geom::Point at{(x - map.screen_x) / map.scale + map.page_origin.x,
                         (y - map.screen_y) / map.scale + map.page_origin.y};
    return engine::widget_target_at(doc, layer, at);
}

std::vector<NodeId> scrollable_frames_at(const PlayerState& p, const model::Document& doc, NodeId top_frame,
                                         const PageToScreen& map, float x, float y) {
    std::vector<NodeId> out;
    std::unordered_set<NodeId> hidden;
    // Positions come from the document as drawn, scroll ranges from the player's own, the same one
    // target_range asks.
    const model::Document& ranges = p.document ? *p.document : doc;
    for (NodeId id : model::node_and_descendants(doc, top_frame)) {
        const model::Node* n = doc.nodes.find(id);
        if (n == nullptr) continue;
        if (!n->visible || (n->parent && hidden.count(*n->parent) != 0)) {
            hidden.insert(id);
            continue;
        }
        if (n->overflow == model::Overflow::none) continue;
        const std::optional<geom::Rect> bounds = model::node_page_bounds(doc, id);
        if (!bounds || !map_to_screen(*bounds, map).contains(x, y)) continue;
        // A frame that fits its content on both axes is left out, so it cannot take the wheel or a
        // drag from one around it.
        if (!nonzero(frame_scroll_range(p, ranges, id))) continue;
        out.push_back(id);
    }
    // Tree order puts outer frames first; the callers want the innermost first.
    std::reverse(out.begin(), out.end());
    return out;
}

}  // namespace brendosta::ui
