// The arc and corner-radius handles of the Move tool: the press that grabs one, the drag steps that set
// the arc or the radius inside the gesture the press opened, and the release of every handle drag, which
// leaves no undo step when the result breaks an instance's rules.

#include <algorithm>
#include <cmath>

#include "engine/canvas/handles.h"
#include "engine/canvas/tool_edits.h"
#include "engine/cmd/node/apply_properties.h"
#include "engine/cmd/tool/canvas_events.h"
#include "engine/history.h"
#include "engine/instance_rules.h"

namespace brendosta::engine {
namespace {

// Places the label from the values in the drag state, not from the document's arc. When no
// position can be found the old label is removed rather than left hanging.
void show_arc(Session& s, const model::Document& doc, const ArcDragState& st, double zoom) {
    const auto at = arc_handle_position(doc, st.layer, st.kind, st.values, zoom);
    if (!at) {
        s.tools.overlay.arc.reset();
        return;
    }
    s.tools.overlay.arc = model::json::ArcHandleLabel{st.kind, arc_handle_label(st.values, st.kind), *at};
}

// The corner number matters only for radius handles; a ratio handle drops it.
model::json::HandleTarget handle_target(std::uint8_t kind, std::size_t corner) {
    if (kind == kStarRatioHandle) return model::json::RatioHandle{};
    return model::json::RadiusHandle{static_cast<std::uint32_t>(corner)};
}

// The value and place beside the dragged handle; none when the handle is gone.
void show_shape(Session& s, const model::Document& doc, const CornerDragState& st, double zoom) {
    // Reads the handle again from the given document, so after a drag step the label shows the
    // value actually stored, including any limit applied to it.
    const auto grabbed = grab_radius_handle(doc, st.layer, {st.kind, st.corner}, zoom);
    if (!grabbed) {
        s.tools.overlay.shape.reset();
        return;
    }
    s.tools.overlay.shape =
        model::json::ShapeHandleLabel{handle_target(st.kind, st.corner), grabbed->value, grabbed->position};
}

}  // namespace

bool handles_offered(const Session& s, const DocumentTab& tab) {
    // The two handle drags count as well as idle, so the handles stay on offer while one of them
    // is being dragged.
    const bool state_allows = std::holds_alternative<IdleState>(s.tools.interaction) ||
                              std::holds_alternative<ArcDragState>(s.tools.interaction) ||
                              std::holds_alternative<CornerDragState>(s.tools.interaction);
    return s.tools.current == Tool::move && state_allows && !tab.text_edit && !tab.vector_edit;
}

// Lets shape_handle_press give way to the selection's own handles where they crowd a radius
// handle.
bool near_selection_corner(const model::Document& doc, std::span<const NodeId> ids, geom::Point p,
                           double zoom) {
    if (selection_handle_at(doc, ids, p, zoom)) return true;
    const auto box = selection_box(doc, ids);
    if (!box) return false;
    // The reach is tested per axis, which makes it a square: at zoom 2 it extends 2 page units
    // each way from a corner.
    const double reach = pixels(4, zoom);
    for (geom::Point c : box_corners(*box))
        if (std::abs(c.x - p.x) <= reach && std::abs(c.y - p.y) <= reach) return true;
    return false;
}

// An empty optional leaves the press to other handling, while an error inside it means a handle
// was hit but its gesture could not open. Arc handles are tried first, then corner handles.
std::optional<EngineResult<void>> shape_handle_press(Session& s, const CanvasPointerEvent& e) {
    auto found = current_tab(s);
    if (!found || !handles_offered(s, **found)) return std::nullopt;
    DocumentTab& tab = **found;
    const model::Document& doc = *tab.document;
    const geom::Point p{e.x, e.y};
    if (auto kind = arc_handle_at(doc, tab.selection, p, e.zoom)) {
        const NodeId layer = tab.selection.front();
        const auto values = arc_values_of(doc, layer);
        if (!values) return std::nullopt;
        // The gesture opens only once the values are known, and the interaction is set only once
        // it has opened. A press that fails at either point therefore leaves the tool's
        // interaction as it was.
        if (auto r = begin_gesture(s, "Arc"); !r) return r;
        ArcDragState st{layer, *values, *kind};
        show_arc(s, doc, st, e.zoom);
        s.tools.interaction = st;
        return EngineResult<void>{};
    }
    // Tested after the arc handles but before the corner ones, so an arc handle wins over a
    // selection corner, and a selection corner wins over a radius handle.
    if (near_selection_corner(doc, tab.selection, p, e.zoom)) return std::nullopt;
    const auto hit = corner_handle_at(doc, tab.selection, p, e.zoom);
    if (!hit) return std::nullopt;
    const auto grabbed = grab_radius_handle(doc, hit->layer, {hit->kind, hit->corner}, e.zoom);
    if (!grabbed) return std::nullopt;
    if (auto r = begin_gesture(s, "Corner radius"); !r) return r;
    CornerDragState st{hit->kind, hit->corner, hit->layer, grabbed->value, grabbed->position};
    s.tools.overlay.shape = model::json::ShapeHandleLabel{handle_target(hit->kind, hit->corner),
                                                          grabbed->value, grabbed->position};
    s.tools.interaction = st;
    return EngineResult<void>{};
}

EngineResult<void> arc_drag_step(Session& s, const CanvasPointerEvent& e, ArcDragState st) {
    // Put back first: a failing step keeps the drag and the values it had reached.
    s.tools.interaction = st;
    // Lives outside the edit so that the values the edit computes can be carried into the drag
    // state after it succeeds.
    std::optional<ArcValues> reached;
    auto edit = [&](model::Document& doc) -> EngineResult<json::Json> {
        // Starts from the values the previous step reached, not those at the press, so the drag's
        // progress is carried in the state from step to step.
        reached = drag_arc_handle(doc, st.layer, st.kind, st.values, {e.x, e.y}, e.shift, e.zoom);
        if (!reached) return json::Json();
        if (auto r = apply_node_properties("node.set", doc, st.layer, arc_props(*reached)); !r)
            return fail(r.error());
        return json::Json();
    };
    if (auto r = edit_with_undo(s, edit); !r) return fail(r.error());
    // With no usable result the state restored at the top stands, and the next step continues from
    // the last values reached.
    if (!reached) return {};
    st.values = *reached;
    auto tab = current_tab(s);
    if (tab) show_arc(s, *(*tab)->document, st, e.zoom);
    s.tools.interaction = st;
    return {};
}

EngineResult<void> corner_drag_step(Session& s, const CanvasPointerEvent& e, CornerDragState st) {
    auto edit = [&](model::Document& doc) -> EngineResult<json::Json> {
        // The new properties follow from the pointer and the layer alone, so unlike the arc drag
        // this step carries no reached value forward.
        const auto props = drag_corner_handle(doc, st.layer, st.kind, st.corner, {e.x, e.y}, e.alt);
        if (!props) return json::Json();
        if (auto r = apply_node_properties("node.set", doc, st.layer, *props); !r) return fail(r.error());
        return json::Json();
    };
    if (auto r = edit_with_undo(s, edit); !r) return fail(r.error());
    if (auto tab = current_tab(s)) show_shape(s, *(*tab)->document, st, e.zoom);
    s.tools.interaction = st;
    return {};
}

EngineResult<void> handle_drag_release(Session& s) {
    auto found = current_tab(s);
    if (!found) return fail(found.error());
    const DocumentTab& tab = **found;
    if (tab.gesture) {
        const model::Document& before = *tab.gesture->document;
        const model::Document& after = *tab.document;
        // Compares each selected layer in the gesture's snapshot with its present form. One
        // forbidden change cancels the whole gesture, including the changes to layers that were
        // allowed; without a gesture there is nothing to compare.
        for (NodeId id : tab.selection)
            if (locked_instance_change(before, after, id)) return cancel_gesture(s);
    }
    return end_gesture(s);
}

}  // namespace brendosta::engine
