#include "ui/player/player_state.h"

#include <algorithm>
#include <cmath>

#include "model/tree.h"
#include "ui/panels/panel_lists.h"
#include "ui/panels/prototype/mechanics.h"
#include "ui/player/player_lookups.h"

namespace brendosta::ui {

namespace {

NodeId id_of(NodeId id) {
    return id;
}
NodeId id_of(const engine::ChangedNode& c) {
    return c.id;
}

bool exists(const model::Document& doc, NodeId id) {
    return doc.nodes.contains(id);
}

void clear_gestures(PlayerState& p) {
    p.drag_scroll.reset();
    p.fling.reset();
    p.wheel_momentum.reset();
}

}  // namespace

PlayerState new_player_state(NodeId start) {
    PlayerState p;
    p.current = start;
    p.start = start;
    return p;
}

namespace {

// The facts found again for the layers that may differ from `before` (the document they were found in),
// or for all of them when there are too many to list. Those are the layers the instance refresh found
// changed, with their records as it read them (the shown documents share them, but for the instances
// either refresh wrote), and those instances.
void update_derived_facts(PlayerDerivedFacts& f, const std::shared_ptr<const model::Document>& shown,
                          const model::Document* before, const engine::InstanceInteractionMemo& memo,
                          const std::vector<NodeId>& written_before, NodeId current) {
    constexpr std::size_t kMostChanged = 4096;
    const model::Document& doc = *shown;
    const auto has_gamepad = [](const model::Node& n) {
        return std::any_of(n.interactions.begin(), n.interactions.end(),
                           [](const model::Interaction& i) { return model::interaction_uses_gamepad(i); });
    };
    const auto reorder = [&](NodeId id) {
        f.raised.erase(id);
        if (auto order = fixed_children_last_of(doc, id)) f.raised.emplace(id, std::move(*order));
    };
    const bool listed = f.found && before && memo.changed &&
                        memo.changed->size() + memo.written.size() + written_before.size() <= kMostChanged;
    if (listed) {
        std::vector<NodeId> written = written_before;
        for (const engine::InteractionChange& w : memo.written)
            written.push_back(w.id);
        std::sort(written.begin(), written.end());
        // A layer's order changes with its children or with a child's scroll position. Looking at a
        // layer that did not change finds again what was found for it.
        std::set<NodeId> orders;
        const auto look_at = [&](NodeId id, const model::Node* was, const model::Node* now) {
            if (was == now) return;
            if (now && has_gamepad(*now))
                f.gamepad.insert(id);
            else if (!f.gamepad.empty())  // erasing from an empty set still clears it
                f.gamepad.erase(id);
            if (!was || !now || !(was->children == now->children)) orders.insert(id);
            if (was && now && was->scroll_position != now->scroll_position && now->parent)
                orders.insert(*now->parent);
        };
        for (const engine::ChangedNode& c : *memo.changed)
            if (!std::binary_search(written.begin(), written.end(), c.id)) look_at(c.id, c.was, c.now);
        for (NodeId id : written)
            look_at(id, before->nodes.find(id), doc.nodes.find(id));
        for (NodeId id : orders)
            reorder(id);
        // Layers come and go only among the changed ones.
        const bool current_changed =
            std::binary_search(memo.changed->begin(), memo.changed->end(), current,
                               [](const auto& a, const auto& b) { return id_of(a) < id_of(b); });
        if (current != f.current || current_changed) f.holds_current = doc.nodes.contains(current);
    } else {
        f.raised.clear();
        f.gamepad.clear();
        for (auto& [id, order] : fixed_children_last(doc))
            f.raised.emplace(id, std::move(order));
        for (const auto& [id, node] : doc.nodes)
            if (has_gamepad(node)) f.gamepad.insert(id);
        f.holds_current = doc.nodes.contains(current);
    }
    f.found = true;
    f.current = current;
    if (f.raised.empty())
        f.of.reset();
    else
        f.of = shown;
}

}  // namespace

const PlayerFrameFacts& frame_facts_of(const PlayerState& p, const model::Document& doc, NodeId frame) {
    PlayerFrameFacts& f = p.frame_facts;
    // Two documents that share all their layers list no difference at all.
    const bool same = f.of && f.frame == frame && model::diff_node_ids(*f.of, doc, 0).has_value();
    if (!same) {
        f.of = doc;
        f.frame = frame;
        f.hotspots = engine::hotspot_rects(doc, frame);
        f.delays = after_delay_interactions(doc, frame);
    }
    return f;
}

void rebuild_player_document(PlayerState& p) {
    ++p.revision;
    if (!p.working_document) {
        p.document.reset();
        p.gamepad = false;
        return;
    }
    // The working copy itself is shown until a step here changes something; each change is made on a
    // copy of its own, so that what the derived facts keep stays as they found it.
    std::shared_ptr<const model::Document> shown = p.working_document;
    std::shared_ptr<model::Document> owned;
    const auto own = [&]() -> model::Document& {
        if (!owned) shown = owned = std::make_shared<model::Document>(*shown);
        return *owned;
    };
    if (p.responsive) resize_frame_to_viewport(own(), p.current, p.responsive->x, p.responsive->y);
    // The records the refresh lists as changed point into the node map it read the last time, which it
    // replaces: kept here until the derived facts have read them (the document that map came from may be
    // gone already).
    const model::NodeMap last_read = p.instance_memo.read;
    std::vector<NodeId> written_before;
    for (const engine::InteractionChange& w : p.instance_memo.written)
        written_before.push_back(w.id);
    const std::vector<engine::InteractionChange>& written =
        engine::instance_interaction_changes(*shown, p.instance_memo);
    if (!written.empty()) engine::apply_interaction_changes(own(), written);
    const model::Document* before = p.derived.of ? p.derived.of.get() : p.document.get();
    update_derived_facts(p.derived, shown, before, p.instance_memo, written_before, p.current);
    owned.reset();
    for (const auto& [id, order] : p.derived.raised)
        if (model::Node* n = model::node_mut(own(), id)) n->children = model::ChildList(order);
    p.gamepad = !p.derived.gamepad.empty();
    p.document = std::move(shown);
}

model::Document& working_document_to_change(PlayerState& p) {
    auto own = std::make_shared<model::Document>(*p.working_document);
    p.working_document = own;
    return *own;
}

void sync_player_document(PlayerState& p, const std::shared_ptr<const model::Document>& snapshot,
                          double now) {
    if (!snapshot || snapshot == p.last_snapshot) return;
    const bool first = p.last_snapshot == nullptr;
    p.last_snapshot = snapshot;
    p.working_document = snapshot;
    rebuild_player_document(p);
    if (first) {
        p.shown_at = now;
        return;
    }
    const model::Document& doc = *p.document;
    if (doc.nodes.empty()) return;
    if (!p.derived.holds_current) {
        if (exists(doc, p.start)) player_restart_at(p, p.start, now);
        return;
    }
    std::erase_if(p.history, [&](const PlayerHistoryEntry& e) { return !exists(doc, e.frame); });
    std::erase_if(p.overlays, [&](const PlayerOverlay& o) { return !exists(doc, o.frame); });
    std::erase_if(p.closing_overlays, [&](const ClosingOverlay& o) { return !exists(doc, o.overlay.frame); });
    p.hover_revert.reset();
    p.transition.reset();
    p.scroll_animation.reset();
    clear_gestures(p);
    for (auto it = p.scroll.begin(); it != p.scroll.end();) {
        if (!exists(doc, it->first)) {
            it = p.scroll.erase(it);
            continue;
        }
        const geom::Vec2 range = frame_scroll_range(p, doc, it->first);
        it->second = clamp_scroll_offset(it->second.x, it->second.y, range.x, range.y);
        ++it;
    }
    ++p.revision;
}

void player_restart_at(PlayerState& p, NodeId frame, double now) {
    p.start = frame;
    p.current = frame;
    p.section_frames.clear();
    p.history.clear();
    p.overlays.clear();
    p.scroll.clear();
    p.scroll_animation.reset();
    clear_gestures(p);
    p.pan.reset();
    p.transition.reset();
    p.hover_revert.reset();
    p.pressed = false;
    p.dragging = false;
    p.working_document = p.last_snapshot;
    rebuild_player_document(p);
    if (p.document) engine::remember_section_frames(*p.document, p.current, p.section_frames);
    p.shown_at = now;
    p.fired_delays.clear();
    p.waiting.clear();
    p.hovered.clear();
    ++p.revision;
}

std::optional<geom::Vec2> frame_viewport(const model::Document& doc, NodeId frame) {
    const model::Node* f = doc.nodes.find(frame);
    if (f == nullptr) return std::nullopt;
    const model::PrototypeSettings* settings = page_settings_of(doc, frame);
    if (settings == nullptr) return std::nullopt;
    const std::optional<model::FramePreset> preset = model::oriented_frame_preset(*settings);
    if (!preset) return std::nullopt;
    // std::min keeps the first argument when the comparison fails (NaN).
    const auto limit = [](double own, double device) { return device < own ? device : own; };
    return geom::Vec2{limit(f->width, preset->width), limit(f->height, preset->height)};
}

geom::Vec2 frame_scroll_range(const PlayerState& p, const model::Document& doc, NodeId frame) {
    return scroll_range(doc, frame, frame == p.current ? frame_viewport(doc, frame) : std::nullopt);
}

geom::Vec2 player_scroll_range(const PlayerState& p, const model::Document& doc, const ScrollTarget& t) {
    if (t.is_view()) return p.pan_range;
    return frame_scroll_range(p, doc, *t.frame);
}

geom::Vec2 player_scroll_offset(const PlayerState& p, const ScrollTarget& t) {
    if (t.is_view()) return p.pan.value_or(geom::Vec2{p.pan_range.x / 2, 0});
    const auto it = p.scroll.find(*t.frame);
    return it == p.scroll.end() ? geom::Vec2{0, 0} : it->second;
}

void set_player_scroll(PlayerState& p, const ScrollTarget& t, double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    if (t.is_view()) {
        p.pan = geom::Vec2{x, y};
        return;
    }
    const auto it = p.scroll.find(*t.frame);
    if (it != p.scroll.end() && it->second.x == x && it->second.y == y) return;
    p.scroll[*t.frame] = geom::Vec2{x, y};
    ++p.revision;
}

std::shared_ptr<const model::Document> transition_source_document(PlayerState& p) {
    if (p.transition_source && p.transition_source->first == p.revision) return p.transition_source->second;
    if (!p.document) return nullptr;
    model::Document doc = apply_scroll_offsets(*p.document, p.scroll);
    if (const auto viewport = frame_viewport(doc, p.current))
        resize_frame_to_viewport(doc, p.current, viewport->x, viewport->y);
    auto shared = std::make_shared<const model::Document>(std::move(doc));
    p.transition_source = {p.revision, shared};
    return shared;
}

}  // namespace brendosta::ui
