/*
 * Shows, hides, locks, unlocks and nudges layers. Both toggles go through one function that
 * settles a single value for all targets and writes it to the tab's document. Nudging works on a
 * copy of the document: free layers are shifted first, then auto layout children are moved in the
 * order of their parent, and the copy becomes the tab's snapshot only if something moved. The
 * command table at the end links these functions to their names.
 */
#include "engine/cmd/edit/toggle_nudge.h"

#include <cmath>
#include <map>

#include "engine/canvas/auto_layout_moves.h"
#include "engine/layers/layer_lists.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

// `flag` serves as the parameter's name, as the key in the reply and as the choice of field:
// "visible" picks visibility and any other text the lock.
CommandResult toggle_layer_flag(Session& s, const json::Json& params, std::string_view flag) {
    auto targets = target_ids_param("object.toggle", s, params);
    if (!targets) return fail(targets.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const bool visible = flag == "visible";
    auto is_set = [&](const model::Node& n) { return visible ? n.visible : n.locked; };
    std::optional<bool> value;
    // An explicit value wins over toggling. A null, or a value that cannot be read as a boolean,
    // leaves `value` empty, so the toggle below decides.
    if (const json::Json* v = param_value(params, flag); v && !v->is_null()) value = value_as_bool(*v);
    if (!value) {
        bool all_set = true;
        // A mixed set counts as not set, so the flag is turned on for all: one visible and one
        // hidden layer both end up visible. Only if every target has it is it turned off.
        for (NodeId id : *targets) {
            auto n = model::node_by_id(*(*tab)->document, id);
            if (!n || !is_set(*n)) all_set = false;
        }
        value = !all_set;
    }
    model::Document& doc = document_make_mut((*tab)->document);
    for (NodeId id : *targets) {
        model::Node* w = model::node_mut(doc, id);
        if (!w) return fail(NoSuchNode{id});
        (visible ? w->visible : w->locked) = *value;
    }
    // Locking clears the whole selection, not just the locked layers. Unlocking and changes of
    // visibility keep it.
    if (!visible && *value) set_selection(s, {});
    return json::Json{{std::string(flag), *value}};
}

CommandResult toggle_visible(Session& s, const json::Json& params) {
    return toggle_layer_flag(s, params, "visible");
}
CommandResult toggle_lock(Session& s, const json::Json& params) {
    return toggle_layer_flag(s, params, "locked");
}

// Moves by one place in the flow rather than by a distance.
bool in_auto_layout(const model::Document& doc, const model::Node& n) {
    // Hidden and absolutely placed children are outside the flow, so they are moved by distance
    // like free layers.
    if (!n.parent || !n.visible || n.child_layout->absolute) return false;
    auto p = model::node_by_id(doc, *n.parent);
    if (!p || !p->layout) return false;
    return model::is_kind<model::Frame>(p->kind) || model::is_kind<model::Component>(p->kind) ||
           model::is_kind<model::ComponentSet>(p->kind) || model::is_kind<model::Instance>(p->kind);
}

// `dx` and `dy` count steps, not pixels: with a big nudge of 10, a `dx` of -1 shifts a free layer
// by -10.
CommandResult nudge(Session& s, const json::Json& params) {
    const bool big = bool_param(params, "big").value_or(false);
    const double dx = number_param(params, "dx").value_or(0);
    const double dy = number_param(params, "dy").value_or(0);
    auto targets = target_ids_param("transform.nudge", s, params);
    if (!targets) return fail(targets.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    // Working on a copy means that an error half way leaves the tab's document as it was.
    model::Document copy = *t.document;
    // A layer whose ancestor is also a target is dropped here, since it already moves with that
    // ancestor and would otherwise move twice.
    const std::vector<NodeId> layers = topmost_layers(copy, *targets);
    const double amount = big ? s.prefs.nudge_big : s.prefs.nudge_small;
    const double mx = amount * dx;
    const double my = amount * dy;
    // Leaves before any edit. A nudge amount of 0 in the preferences also ends here, so it stops
    // moves within auto layout as well.
    if (mx == 0 && my == 0) return json::Json{{"ok", true}};
    bool moved = false;
    std::vector<NodeId> flow;
    for (NodeId id : layers) {
        auto n = model::node_by_id(copy, id);
        if (!n) return fail(NoSuchNode{id});
        if (in_auto_layout(copy, *n)) {
            // Collected rather than moved at once, because targets under the same parent have to
            // be passed on together as one group.
            flow.push_back(id);
            continue;
        }
        model::Node* w = model::node_mut(copy, id);
        w->transform.e += mx;
        w->transform.f += my;
        moved = true;
    }
    // Groups the flow layers by their current parent on every call, since the horizontal step may
    // have put a layer into a nested frame before the vertical one runs. A move that finds no new
    // place reports false and does not set `moved`.
    auto step = [&](bool horizontal, bool forward) -> EngineResult<void> {
        std::map<NodeId, std::vector<NodeId>> by_parent;
        for (NodeId id : flow)
            if (auto n = model::node_by_id(copy, id); n && n->parent) by_parent[*n->parent].push_back(id);
        for (const auto& [parent, children] : by_parent) {
            auto r = auto_layout_arrow_move(copy, parent, children, horizontal, forward);
            if (!r) return fail(r.error());
            moved = moved || *r;
        }
        return {};
    };
    if (!flow.empty()) {
        // Only the sign of the step matters here: a `dx` of 5 still moves one place forward.
        // Values that are not finite have no usable direction and are skipped.
        if (std::isfinite(dx) && dx != 0)
            if (auto ok = step(true, dx > 0); !ok) return fail(ok.error());
        if (std::isfinite(dy) && dy != 0)
            if (auto ok = step(false, dy > 0); !ok) return fail(ok.error());
    }
    // Keeps the old snapshot if nothing moved, for example when the layers are already at the
    // start of the flow.
    if (moved) t.document = make_snapshot(std::move(copy));
    return json::Json{{"ok", true}};
}

}  // namespace

std::vector<CommandRecord> toggle_nudge_commands() {
    return {
        {"transform.nudge", "Nudge",
         "{dx, dy, big? (use the big nudge amount), ids?} (auto layout children move one place instead: "
         "along the "
         "flow, between wrapped rows, to the next grid cell, or into the neighbouring nested auto layout "
         "frame)",
         nudge, true},
        {"object.toggleVisible", "Show/Hide selection", "{ids?, visible?}", toggle_visible, true},
        {"object.toggleLock", "Lock/Unlock selection", "{ids?, locked?}", toggle_lock, true},
    };
}

}  // namespace brendosta::engine
