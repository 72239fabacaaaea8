/*
 * Plays a prototype's interactions by changing the player state. A trigger is either queued with
 * its delay or run at once, and each of its actions goes through perform_proto_action, which
 * navigates, moves overlays, scrolls or edits the working document. After an edit to the working
 * document the shown document is rebuilt from it, so code here must not keep pointers into the
 * shown one across an action. The boolean results tell whether an action was handled, and a hover
 * or press that was handled may leave a snapshot to return to.
 */
#include "ui/player/player_actions.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "engine/cmd/widget/widget_module.h"
#include "engine/components/instance_refresh.h"
#include "engine/values/text_checks.h"
#include "geom/affine.h"
#include "model/node_geometry.h"
#include "model/tree.h"
#include "ui/panels/prototype/mechanics.h"
#include "ui/player/player_lookups.h"

namespace brendosta::ui {

namespace {

bool is_instant(const model::Transition& t) {
    return std::holds_alternative<model::Instant>(t);
}

// Drops the records for the frame itself and for everything inside it, so that a frame opened
// again starts without them.
void forget_fired_inside(PlayerState& p, const model::Document& doc, NodeId frame) {
    std::erase_if(p.fired_delays,
                  [&](const auto& pair) { return model::is_same_or_ancestor(doc, frame, pair.first); });
}

// Fills only what opening and swapping share. Offset, background, position and closing on an
// outside click keep their defaults until OpenOverlay sets them.
PlayerOverlay overlay_of(NodeId frame, const RunParams& r) {
    PlayerOverlay o;
    o.frame = frame;
    o.opener = r.rect;
    o.transition = r.transition;
    o.started_at = r.now;
    o.duration = r.duration;
    o.easing = r.easing;
    return o;
}

// Walks outwards from the target and scrolls each scrollable ancestor so that the part inside it
// comes into view. Returns false when no ancestor can scroll.
bool scroll_to(PlayerState& p, const model::Document& doc, const model::ScrollTo& action,
               const RunParams& r) {
    // An offset that is not finite counts as 0, so it cannot spread into the stored scroll
    // positions.
    geom::Vec2 requested{std::isfinite(action.offset.x) ? action.offset.x : 0,
                         std::isfinite(action.offset.y) ? action.offset.y : 0};
    std::vector<ScrollAnimation::Entry> entries;
    NodeId moving = action.dest;
    for (NodeId f : model::ancestor_ids(doc, action.dest)) {
        const model::Node* m = doc.nodes.find(moving);
        if (m == nullptr || !doc.nodes.contains(f)) break;
        const geom::Vec2 range = frame_scroll_range(p, doc, f);
        // A frame without scroll range is passed over and `moving` stays as it is, so the next
        // ancestor is still measured against the same inner layer.
        if (!(range.x > 0) && !(range.y > 0)) continue;
        // Goes from the inner layer's coordinates to the page and from there into `f`, so rotated
        // or nested layers are measured by their bounds within `f`.
        const geom::Affine to_f = model::inverse_unchecked(model::node_transform_to_page(doc, f)) *
                                  model::node_transform_to_page(doc, moving);
        const geom::Rect b = geom::transform_rect_bounds(geom::Rect{0, 0, m->width, m->height}, to_f);
        // With the layer at y = 900 and a requested offset of 100 the frame should scroll to 800;
        // if its range is 600, it stops there.
        const geom::Vec2 fitted =
            clamp_scroll_offset(b.x0 - requested.x, b.y0 - requested.y, range.x, range.y);
        const geom::Vec2 to{range.x > 0 ? fitted.x : 0, range.y > 0 ? fitted.y : 0};
        entries.push_back({f, player_scroll_offset(p, ScrollTarget{f}), to});
        // The requested offset applies to the innermost scrolling frame only. From here on the
        // outer ones bring that frame into view.
        requested = {0, 0};
        moving = f;
    }
    if (entries.empty()) return false;
    // An immediate scroll writes the offsets and raises the revision; a timed one only stores
    // start and end, leaving the current offsets untouched here.
    if (is_instant(r.transition) || !(r.duration > 0)) {
        for (const auto& e : entries)
            p.scroll[e.frame] = e.to;
        ++p.revision;
    } else {
        p.scroll_animation = ScrollAnimation{r.easing, std::move(entries), r.now, r.duration};
    }
    return true;
}

bool change_to(PlayerState& p, const model::Document& doc, const model::ChangeTo& action,
               const RunParams& r) {
    const std::optional<NodeId> instance = engine::change_to_instance(doc, r.source, action.dest);
    if (!instance || !doc.nodes.contains(action.dest)) return false;
    // Begun before the swap, because the transition has to hold the document as it looked until
    // now.
    begin_player_transition(p, r.transition, r.duration, r.easing, r.now);
    if (!p.working_document) return false;
    model::Document& working = working_document_to_change(p);
    // The instance was found in the snapshot, so it is looked up again in the working copy and its
    // kind checked before the component is replaced. The refresh then brings its contents in line
    // with the new component.
    if (const model::Node* n = working.nodes.find(*instance);
        n && std::holds_alternative<model::Instance>(n->kind)) {
        std::get<model::Instance>(model::node_mut(working, *instance)->kind).component = action.dest;
        engine::InstanceBuild build;
        engine::refresh_instance(working, *instance, build);
    }
    rebuild_player_document(p);
    return true;
}

}  // namespace

// Returns false for a delayed interaction, since nothing has run yet; it is only queued with its
// due time. Without a delay the actions run straight away.
bool run_or_delay_interaction(PlayerState& p, NodeId layer, std::size_t index, std::optional<ScreenBox> rect,
                              double now, NodeId top_frame) {
    if (p.document) {
        const model::Node* n = p.document->nodes.find(layer);
        if (n != nullptr && index < n->interactions.size()) {
            const double delay = model::interaction_delay_s(n->interactions[index]);
            if (delay > 0) {
                // An interaction already waiting keeps its first due time: triggered at 10.0 with
                // a delay of 0.8 it is due at 10.8, and a second trigger at 10.3 changes nothing.
                const bool queued = std::any_of(p.waiting.begin(), p.waiting.end(), [&](const DelayTimer& t) {
                    return t.node == layer && t.interaction == index;
                });
                if (!queued) p.waiting.push_back({layer, index, top_frame, now + delay, rect});
                return false;
            }
        }
    }
    return run_interaction_actions(p, layer, index, rect, now);
}

bool run_interaction_actions(PlayerState& p, NodeId layer, std::size_t index, std::optional<ScreenBox> rect,
                             double now) {
    if (!p.document) return false;
    const model::Node* n = p.document->nodes.find(layer);
    if (n == nullptr || index >= n->interactions.size()) return false;
    // Actions rebuild the shown document: keep the interaction itself.
    const model::Interaction interaction = n->interactions[index];
    const double duration = model::easing_duration_s(interaction.easing, interaction.duration_ms);
    // Only hover (0) and press (1) can be undone later; for other triggers `hold` stays empty and
    // no snapshot is made.
    std::optional<std::uint8_t> hold;
    if (std::holds_alternative<model::OnHover>(interaction.trigger)) hold = 0;
    if (std::holds_alternative<model::OnPress>(interaction.trigger)) hold = 1;
    std::optional<HoverRevert> candidate;
    // Taken before the actions change anything, and only if no snapshot is held yet, so a press
    // during a hover does not overwrite the state from before the hover.
    if (hold && !p.hover_revert && p.working_document) {
        candidate.emplace();
        candidate->working_document = p.working_document;
        candidate->current = p.current;
        candidate->overlays = p.overlays;
        candidate->history = p.history;
        candidate->scroll = p.scroll;
    }
    const RunParams params{layer, interaction.transition, duration, interaction.easing, rect, now, 0};
    bool handled = false;
    // The call stands left of `||` so that every action runs, even after one was handled.
    for (const model::Action& action : interaction.actions)
        handled = perform_proto_action(p, action, params) || handled;
    // The snapshot is kept only if something was handled and the trigger has a rectangle;
    // otherwise it is dropped.
    if (handled && candidate && rect) {
        candidate->transition = interaction.transition;
        candidate->duration = duration;
        candidate->easing = interaction.easing;
        candidate->trigger_rect = rect;
        candidate->hover_rect = *rect;
        candidate->hover_kind = *hold;
        p.hover_revert = std::move(candidate);
    }
    return handled;
}

// Carries out one action and tells whether it was handled. Conditionals call back into it, and
// each call takes its own snapshot, so a later action sees what an earlier one changed.
bool perform_proto_action(PlayerState& p, const model::Action& action, const RunParams& r) {
    if (!p.document) return false;
    // Actions rebuild p.document; lookups read the document as it was when the action began.
    const model::Document doc = *p.document;
    return std::visit(
        [&](const auto& a) -> bool {
            using A = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<A, model::Navigate>) {
                const std::optional<NodeId> target = engine::navigation_frame(doc, a.dest, p.section_frames);
                if (!target || !doc.nodes.contains(*target)) return false;
                // Going to the frame already shown does nothing, unless overlays are open: then
                // the navigation closes them.
                if (*target == p.current && p.overlays.empty()) return false;
                player_navigate(p, *target, r.transition, r.duration, r.easing, r.now, true,
                                a.preserve_scroll);
                return true;
            } else if constexpr (std::is_same_v<A, model::Back>) {
                // Back closes the top overlay first and touches the history only when none is
                // open.
                if (!p.overlays.empty()) {
                    close_top_overlay(p, r.now);
                    return true;
                }
                if (p.history.empty()) return false;
                // Copied out before pop_back destroys the entry. The return plays the transition
                // reversed and pushes no history, otherwise Back would bounce between two frames.
                const PlayerHistoryEntry e = p.history.back();
                p.history.pop_back();
                player_navigate(p, e.frame, reverse_transition(e.transition), e.duration, e.easing, r.now,
                                false, false);
                return true;
            } else if constexpr (std::is_same_v<A, model::ScrollTo>) {
                return scroll_to(p, doc, a, r);
            } else if constexpr (std::is_same_v<A, model::OpenOverlay>) {
                if (!doc.nodes.contains(a.dest)) return false;
                forget_fired_inside(p, doc, a.dest);
                PlayerOverlay o = overlay_of(a.dest, r);
                o.offset = a.offset;
                o.background = a.background;
                o.close_on_outside = a.close_on_outside;
                o.position = a.position;
                p.overlays.push_back(std::move(o));
                p.hovered.clear();
                return true;
            } else if constexpr (std::is_same_v<A, model::SwapOverlay>) {
                if (!doc.nodes.contains(a.dest)) return false;
                forget_fired_inside(p, doc, a.dest);
                if (p.overlays.empty()) {
                    p.overlays.push_back(overlay_of(a.dest, r));
                } else {
                    // The top overlay is changed in place, so it keeps its opener, offset,
                    // background and position and only gets a new frame and timing.
                    PlayerOverlay& top = p.overlays.back();
                    top.frame = a.dest;
                    top.started_at = r.now;
                    top.transition = r.transition;
                    top.duration = r.duration;
                    top.easing = r.easing;
                }
                p.hovered.clear();
                return true;
            } else if constexpr (std::is_same_v<A, model::CloseOverlay>) {
                if (p.overlays.empty()) return false;
                close_top_overlay(p, r.now);
                return true;
            } else if constexpr (std::is_same_v<A, model::OpenUrl>) {
                // Only web and mail links: a prototype's file: or custom-scheme link must not start local
                // handlers from a click.
                if (engine::is_openable_link(a.url)) p.links.push_back(a.url);
                // A link that was refused still counts as handled.
                return true;
            } else if constexpr (std::is_same_v<A, model::ChangeTo>) {
                return change_to(p, doc, a, r);
            } else if constexpr (std::is_same_v<A, model::SetVariable>) {
                if (!p.working_document) return false;
                if (!engine::run_set_variable(working_document_to_change(p), r.source, a.variable,
                                              a.value.get(), a.expr))
                    return false;
                rebuild_player_document(p);
                return true;
            } else if constexpr (std::is_same_v<A, model::SetVariableMode>) {
                if (!p.working_document) return false;
                if (!engine::run_set_variable_mode(working_document_to_change(p), p.current, a.collection,
                                                   a.mode))
                    return false;
                rebuild_player_document(p);
                return true;
            } else if constexpr (std::is_same_v<A, model::Conditional>) {
                // Limits how deeply conditionals may nest, which bounds the recursion.
                if (r.depth >= engine::kMaxPlayedConditionals) return false;
                const std::vector<model::Action> chosen =
                    engine::conditional_branch(doc, r.source, a.blocks, r.depth);
                RunParams inner = r;
                inner.depth = r.depth + 1;
                bool handled = false;
                for (const model::Action& each : chosen)
                    handled = perform_proto_action(p, each, inner) || handled;
                return handled;
            } else {
                return false;
            }
        },
        action.kind);
}

// Moves to another frame and clears what belonged to the old one: overlays, scrolling, gestures,
// pending delays and the hover snapshot. The transition, the history entry and the old scroll
// offset have to be taken first, as they read `p.current` and state that is cleared afterwards.
void player_navigate(PlayerState& p, NodeId frame, const model::Transition& transition, double duration,
                     const model::Easing& easing, double now, bool push_history, bool preserve_scroll) {
    begin_player_transition(p, transition, duration, easing, now);
    if (push_history) p.history.push_back({p.current, transition, duration, easing});
    std::optional<geom::Vec2> kept;
    if (auto it = p.scroll.find(p.current); it != p.scroll.end()) kept = it->second;
    p.overlays.clear();
    p.scroll.clear();
    p.scroll_animation.reset();
    p.drag_scroll.reset();
    p.fling.reset();
    p.wheel_momentum.reset();
    p.pan.reset();
    p.hover_revert.reset();
    p.pressed = false;
    p.dragging = false;
    p.current = frame;
    rebuild_player_document(p);
    if (preserve_scroll && kept && p.document) {
        // The range is that of the new frame, so this comes after the rebuild. An offset of 500
        // kept for a frame that scrolls only 200 has to be fitted to it.
        const geom::Vec2 range = frame_scroll_range(p, *p.document, frame);
        p.scroll[frame] = clamp_scroll_offset(kept->x, kept->y, range.x, range.y);
    }
    if (p.document) engine::remember_section_frames(*p.document, p.current, p.section_frames);
    // Image animation times in the new frame are counted from this moment.
    p.shown_at = now;
    p.fired_delays.clear();
    p.waiting.clear();
    p.hovered.clear();
    // Cached frame images carry the revision they were made for, so this makes them render again.
    ++p.revision;
}

void begin_player_transition(PlayerState& p, const model::Transition& transition, double duration,
                             const model::Easing& easing, double now) {
    std::shared_ptr<const model::Document> source = transition_source_document(p);
    // Without a source document a running transition is left as it is.
    if (!source) return;
    if (duration > 0 && !is_instant(transition)) {
        PlayerTransition t;
        t.from = std::move(source);
        t.from_frame = p.current;
        t.from_bounds = model::node_page_bounds(*t.from, t.from_frame);
        // Holding the texture here keeps the outgoing picture alive even when its cache entry is
        // replaced.
        if (auto it = p.frame_images.find(p.current); it != p.frame_images.end())
            t.outgoing_picture = FrameImage{it->second.texture, it->second.area};
        t.easing = easing;
        t.started_at = now;
        t.duration = duration;
        t.transition = transition;
        p.transition = std::move(t);
    } else {
        // An instant change also ends a transition that is still running.
        p.transition.reset();
    }
}

// Takes the top overlay off the stack. If it has a timed transition, it moves to the closing list
// to play out; an instant one is gone at once.
void close_top_overlay(PlayerState& p, double now) {
    if (p.overlays.empty()) return;
    PlayerOverlay top = std::move(p.overlays.back());
    p.overlays.pop_back();
    if (!is_instant(top.transition) && top.duration > 0) {
        double progress = (now - top.started_at) / top.duration;
        progress = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 1.0;
        // The start is dated back so that closing continues from how far opening had got. Opened
        // at 10.0 over 0.4 and closed at 10.1, progress is 0.25 and the start becomes 10.1 - 0.3 =
        // 9.8, leaving 0.1 to run.
        const double closed_at = now - (1 - progress) * top.duration;
        p.closing_overlays.push_back({closed_at, std::move(top)});
    }
    p.hovered.clear();
}

// Applies the queued widget clicks in order, each to the document the previous one produced. A
// failed click does not stop the rest; the text of the last failure is returned.
std::optional<std::string> run_widget_clicks(PlayerState& p, const engine::Session& session) {
    std::optional<std::string> failed;
    bool changed = false;
    // The queue is emptied before the loop, so no click is handled twice.
    for (auto& [widget, target] : std::exchange(p.widget_clicks, {})) {
        if (!p.working_document) break;
        auto clicked = engine::click_widget_detached(session, *p.working_document, widget, target);
        if (!clicked) {
            failed = clicked.error().text();
            continue;
        }
        p.working_document = std::make_shared<const model::Document>(std::move(*clicked));
        changed = true;
    }
    // One rebuild covers all the clicks, and none is done when every click failed.
    if (changed) rebuild_player_document(p);
    return failed;
}

}  // namespace brendosta::ui
