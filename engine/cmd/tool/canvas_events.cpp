/*
 * Turns pointer events on the canvas into steps of the current tool's gestures.
 * handle_canvas_event checks the event, lets the origin handle, vector editing and the shape
 * builder go first, then branches on the event's kind. A press that begins a gesture leaves a
 * state in the session's interaction; a drag takes it out, steps it and has it put back while the
 * gesture goes on, and the release takes it out to finish. Hovers refresh the cursor, the overlay
 * and the tab's hovered layer. set_tool ends whatever is running before it switches, and
 * place_with_tool refuses to start while a gesture runs.
 */
#include "engine/cmd/tool/canvas_events.h"

#include <algorithm>
#include <cmath>

#include "base/ascii.h"
#include "engine/canvas/distance_lines.h"
#include "engine/canvas/handles.h"
#include "engine/cmd/tool/canvas_clicks.h"
#include "engine/history.h"
#include "engine/ui_requests.h"
#include "engine/vector/shape_builder.h"
#include "engine/vector/vector_edit.h"
#include "model/hit_test.h"
#include "model/node_geometry.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

// Leaves the pencil's overlay points alone; pointer_release and set_tool clear those themselves.
void clear_overlay(Session& s) {
    s.tools.overlay.marquee.reset();
    s.tools.overlay.guides.clear();
    s.tools.overlay.drop_target.reset();
    s.tools.overlay.arc.reset();
    s.tools.overlay.shape.reset();
    s.tools.overlay.arc_hover.reset();
    s.tools.overlay.shape_hover.reset();
    s.tools.overlay.measure_box.reset();
    s.tools.overlay.widget_hover.reset();
    s.tools.overlay.rubber.reset();
    s.tools.overlay.rubber_handle.reset();
}

void bump(Session& s) {
    if (auto tab = current_tab(s)) ++(*tab)->revision;
}

Cursor cursor_for(Tool tool) {
    switch (tool) {
        case Tool::move:
        case Tool::scale:
            return {CursorKind::Default};
        case Tool::hand:
            return {CursorKind::Grab};
        case Tool::pen:
            return {CursorKind::Pen};
        case Tool::comment:
            return {CursorKind::Comment};
        case Tool::eyedropper:
            return {CursorKind::Eyedropper};
        // The text tool starts out with the crosshair too, and hover_feedback swaps it for the
        // text cursor over a text layer.
        default:
            return {CursorKind::Crosshair};
    }
}

// The hover reads the tab's document and never changes it: the handle under the pointer, the cursor, the
// widget target and layer under it and, with Alt or in dev mode, the distances from the selection to the
// layer a click would select; the pen's rubber band.
EngineResult<void> hover_feedback(Session& s, const CanvasPointerEvent& e, std::optional<NodeId>& hovered) {
    auto found = current_tab(s);
    if (!found) return fail(found.error());
    const DocumentTab& tab = **found;
    const model::Document& doc = *tab.document;
    const geom::Point p{e.x, e.y};
    CanvasOverlay& o = s.tools.overlay;
    // Starts from the tool's plain cursor, so whatever an earlier hover set is gone unless a
    // branch below sets it again.
    s.tools.cursor = cursor_for(s.tools.current);
    o.arc_hover.reset();
    o.shape_hover.reset();
    // Each hover measures afresh.
    if (o.measure_box) {
        o.measure_box.reset();
        // Cleared only together with a measuring box: the pen's snap guides share this list, and
        // pen_hover clears them itself.
        o.guides.clear();
    }
    // Over the text being edited: its page box grown by 4 screen pixels.
    bool over_edited_text = false;
    if (tab.text_edit)
        if (auto box = model::node_page_bounds(doc, tab.text_edit->node)) {
            const double m = pixels(4, e.zoom);
            over_edited_text =
                p.x >= box->x0 - m && p.x < box->x1 + m && p.y >= box->y0 - m && p.y < box->y1 + m;
        }
    if (s.tools.current == Tool::text) {
        // The layer test is skipped over the edited text, where the answer is already known.
        const auto hit = over_edited_text ? std::nullopt : select_at_point(tab, doc, p, pixels(2, e.zoom));
        const model::NodeRecord n = hit ? model::node_by_id(doc, *hit) : model::NodeRecord{};
        if (over_edited_text || (n && model::is_kind<model::Text>(n->kind)))
            s.tools.cursor = {CursorKind::Text};
        // Returns with hovered still empty, so pointer_hover drops the highlighted layer while the
        // text tool is in use.
        return {};
    }
    if (handles_offered(s, tab)) {
        o.arc_hover = arc_handle_at(doc, tab.selection, p, e.zoom);
        // Close to a corner of the selection the radius and ratio handles give way, leaving that
        // spot to the resize handle.
        if (!near_selection_corner(doc, tab.selection, p, e.zoom))
            if (auto hit = corner_handle_at(doc, tab.selection, p, e.zoom)) {
                if (hit->kind == kStarRatioHandle)
                    o.shape_hover = model::json::RatioHandle{};
                else
                    o.shape_hover = model::json::RadiusHandle{static_cast<std::uint32_t>(hit->corner)};
            }
    }
    const bool moving_tool = s.tools.current == Tool::move || s.tools.current == Tool::scale;
    if (s.tools.current == Tool::pen) return pen_hover(s, e);
    // The remaining tools highlight no layer.
    if (!moving_tool) return {};
    if (over_edited_text) {
        s.tools.cursor = {CursorKind::Text};
        return {};
    }
    // An arc or shape handle wins over the resize and rotate handles tested next and keeps the
    // default cursor.
    if (o.arc_hover || o.shape_hover) return {};
    if (auto h = selection_handle_at(doc, tab.selection, p, e.zoom)) {
        // The cursor takes its angle from the box's corners, so it follows a turned selection.
        if (auto box = selection_box(doc, tab.selection))
            s.tools.cursor = handle_angle(box_corners(*box), *h);
        return {};
    }
    // Reached only when no handle and no edited text lies under the pointer, so those hide the
    // layer beneath them.
    hovered = hover_widget_and_layer(s, tab, e, select_at_point(tab, doc, p, pixels(2, e.zoom)));
    return {};
}

// The hovered layer changes only after a hover that succeeded; the canvas redraws when it does.
EngineResult<void> pointer_hover(Session& s, const CanvasPointerEvent& e) {
    // Cleared here because hover_feedback returns early in many cases, before
    // hover_widget_and_layer could reset it.
    s.tools.overlay.widget_hover.reset();
    std::optional<NodeId> hovered;
    if (auto r = hover_feedback(s, e, hovered); !r) return r;
    // An empty result counts as a change as well, so leaving a layer removes its highlight. Moving
    // within the same layer leaves the revision alone and costs no redraw.
    if (auto tab = current_tab(s); tab && (*tab)->hovered != hovered) {
        (*tab)->hovered = hovered;
        ++(*tab)->revision;
    }
    return {};
}

EngineResult<void> press(Session& s, const CanvasPointerEvent& e) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const Tool tool = s.tools.current;
    if (tool == Tool::move || tool == Tool::scale) {
        (*tab)->guide.reset();
        return move_tool_press(s, e);
    }
    if (tool == Tool::text) return text_tool_press(s, e);
    if (is_shape_tool(tool)) return shape_tool_press(s, e);
    if (tool == Tool::hand) {
        const ViewState& v = (*tab)->view;
        // Keeps the pointer's screen position and the view centre as they were at the press,
        // because pointer_drag works out each step from these and not from the step before. No
        // replaced tool is noted, so the hand stays chosen after the release.
        s.tools.interaction = PanState{e.screen_x, e.screen_y, v.center_x, v.center_y, std::nullopt};
        s.tools.cursor = {CursorKind::Grabbing};
        return {};
    }
    if (tool == Tool::pen) return pen_press(s, e);
    if (tool == Tool::eyedropper) return pick_color_at(s, e);
    if (tool == Tool::pencil) {
        // Points and pressures are two lists that start with one entry each, the pressure possibly
        // empty. The overlay gets its own copy of the first point.
        s.tools.interaction = PencilStrokeState{{geom::Point{e.x, e.y}}, {e.pressure}};
        s.tools.overlay.pencil = {geom::Point{e.x, e.y}};
        return {};
    }
    // A press with the Comment tool opens a draft there; the interface anchors it when it is posted.
    if (tool == Tool::comment) {
        emit_ui_event(s, "comment.new", json::Json{{"x", json::json_f64(e.x)}, {"y", json::json_f64(e.y)}});
        return {};
    }
    // The shape builder presses through a handler of its own.
    return {};
}

EngineResult<void> pointer_drag(Session& s, const CanvasPointerEvent& e) {
    // Taken out, which leaves the tool idle. A branch, or the step it calls, must store the state
    // again or the gesture ends here, as it also does when there is no tab.
    Interaction state = std::exchange(s.tools.interaction, IdleState{});
    // A drag without a gesture is treated as a hover.
    if (std::holds_alternative<IdleState>(state)) return pointer_hover(s, e);
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    if (auto* m = std::get_if<MarqueeState>(&state)) {
        MarqueeState keep = *m;
        auto r = marquee_step(s, e, keep);
        // Stored whether or not the step succeeded, so one failing step does not end the marquee.
        s.tools.interaction = std::move(keep);
        return r;
    }
    if (auto* m = std::get_if<MoveLayersState>(&state)) return move_drag_step(s, e, std::move(*m));
    if (auto* r = std::get_if<ResizeLayersState>(&state)) return resize_drag_step(s, e, std::move(*r));
    if (auto* r = std::get_if<RotateLayersState>(&state)) {
        auto out = rotate_drag_step(s, e, *r);
        // Stored only after success: a failed step ends the rotation.
        if (out) s.tools.interaction = std::move(*r);
        return out;
    }
    if (auto* a = std::get_if<ArcDragState>(&state)) return arc_drag_step(s, e, *a);
    if (auto* c = std::get_if<CornerDragState>(&state)) return corner_drag_step(s, e, *c);
    if (auto* d = std::get_if<DrawShapeState>(&state)) {
        // Put back first: a failing step keeps the drawing alive.
        DrawShapeState keep = *d;
        s.tools.interaction = keep;
        return draw_shape_step(s, e, keep);
    }
    if (auto* p = std::get_if<PanState>(&state)) {
        ViewState& v = (*tab)->view;
        // The floor keeps the divisions below away from zero.
        const double zoom = v.zoom > 0.000001 ? v.zoom : 0.000001;
        // Pressed at screen x 100 with the centre at 50 and zoom 2, a pointer at 140 gives 50 - 40
        // / 2 = 30. Screen coordinates are used because page coordinates shift as the view itself
        // moves.
        v.center_x = p->view_x - (e.screen_x - p->screen_x) / zoom;
        v.center_y = p->view_y - (e.screen_y - p->screen_y) / zoom;
        ++(*tab)->revision;
        s.tools.interaction = std::move(*p);
        return {};
    }
    if (auto* p = std::get_if<PencilStrokeState>(&state)) {
        auto r = pencil_drag_step(s, e, *p);
        // Stored after the step, which works on this state in place; storing it earlier would lose
        // what the step adds.
        s.tools.interaction = std::move(*p);
        return r;
    }
    if (auto* t = std::get_if<TextBoxState>(&state)) {
        // The text box, pen handle and text selection states are stored before their steps run, so
        // a failing step leaves the gesture alive and whatever a step stores itself is not
        // overwritten.
        s.tools.interaction = *t;
        return text_box_step(s, e, *t);
    }
    if (auto* h = std::get_if<PenHandleState>(&state)) {
        s.tools.interaction = *h;
        return pen_handle_step(s, e, *h);
    }
    if (auto* t = std::get_if<TextSelectState>(&state)) {
        s.tools.interaction = *t;
        return text_select_step(s, e, *t);
    }
    return {};
}

EngineResult<void> pointer_release(Session& s, const CanvasPointerEvent& e) {
    Interaction state = std::exchange(s.tools.interaction, IdleState{});
    s.tools.last_drag.reset();
    // Read before clear_overlay wipes it, as the move's release still needs it.
    const std::optional<model::NodeId> drop_target = s.tools.overlay.drop_target;
    clear_overlay(s);
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    // Marquee, text box, text selection and pen handle states have no branch below: letting go
    // just ends them, with success.
    EngineResult<void> result;
    if (std::holds_alternative<ResizeLayersState>(state) ||
        std::holds_alternative<RotateLayersState>(state) || std::holds_alternative<ArcDragState>(state) ||
        std::holds_alternative<CornerDragState>(state)) {
        result = handle_drag_release(s);
    } else if (auto* m = std::get_if<MoveLayersState>(&state)) {
        result = move_release(s, e, std::move(*m), drop_target);
    } else if (auto* d = std::get_if<DrawShapeState>(&state)) {
        result = draw_shape_release(s, e, *d);
    } else if (auto* p = std::get_if<PencilStrokeState>(&state)) {
        s.tools.overlay.pencil.clear();
        result = pencil_release(s, std::move(*p));
    } else if (auto* p = std::get_if<PanState>(&state)) {
        s.tools.cursor = {CursorKind::Grab};
        // Puts back the tool that the pan stood in for; the next hover then sets that tool's
        // cursor.
        if (p->replaced_tool) s.tools.current = static_cast<Tool>(*p->replaced_tool);
    }
    // Runs even when the release failed, since the overlay has been cleared and must be redrawn.
    bump(s);
    return result;
}

// With booleans set, a boolean group passes too. double_click allows it among the other selected
// layers but not as the layer it was aimed at.
bool editable_as_vector(const model::NodeKind& k, bool booleans) {
    return model::is_kind<model::Rectangle>(k) || model::is_kind<model::Ellipse>(k) ||
           model::is_kind<model::Polygon>(k) || model::is_kind<model::Star>(k) ||
           model::is_kind<model::Line>(k) || model::is_kind<model::Vector>(k) ||
           (booleans && model::is_kind<model::BooleanOp>(k));
}

// A double click ends the pen's path, drops a drag its second press started, enters vector editing on a
// selected shape, or selects one level deeper.
EngineResult<void> double_click(Session& s, const CanvasPointerEvent& e) {
    // Comes first, so labels, widgets and layers under the pointer cannot take the double click
    // that ends a path.
    if (s.tools.current == Tool::pen) return finish_pen_path(s);
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    // Tried before the cancel below because it cancels the gesture itself when it applies.
    if (auto handled = double_click_label_or_widget(s, e)) return *handled;
    if (std::holds_alternative<DrawShapeState>(s.tools.interaction) ||
        std::holds_alternative<MarqueeState>(s.tools.interaction) ||
        std::holds_alternative<ResizeLayersState>(s.tools.interaction) ||
        std::holds_alternative<ArcDragState>(s.tools.interaction) ||
        std::holds_alternative<CornerDragState>(s.tools.interaction) ||
        std::holds_alternative<MoveLayersState>(s.tools.interaction)) {
        s.tools.interaction = IdleState{};
        s.tools.overlay.marquee.reset();
        if (auto r = cancel_gesture(s); !r) return r;
    }
    // Bound only after the cancel, which replaces the tab's document and would leave an earlier
    // reference pointing at the old one.
    const model::Document& doc = *(*tab)->document;
    const std::vector<NodeId> selection = (*tab)->selection;
    const auto hit = select_at_point(**tab, doc, {e.x, e.y}, pixels(2, e.zoom));
    if (!hit) return {};
    if (auto edited = double_click_text(s, e, *hit)) return *edited;
    const NodeId target = model::click_selection_target(doc, *hit, selection, true);
    const bool selected = std::find(selection.begin(), selection.end(), target) != selection.end();
    const model::NodeRecord t = model::node_by_id(doc, target);
    if (t && selected && editable_as_vector(t->kind, false)) {
        // The double-clicked layer goes first. The others join only if all can be edited: a
        // selected rectangle and ellipse are edited together, while with a rectangle and a frame
        // only the rectangle is.
        std::vector<NodeId> ids{target};
        const bool all = std::all_of(selection.begin(), selection.end(), [&](NodeId id) {
            const model::NodeRecord n = model::node_by_id(doc, id);
            return n && editable_as_vector(n->kind, true);
        });
        if (all)
            for (NodeId id : selection)
                if (id != target) ids.push_back(id);
        return begin_vector_edit(s, ids);
    }
    const NodeId deeper = model::double_click_target(doc, *hit, selection);
    // Nothing lies deeper and the layer is already selected, so the selection is left as it is.
    if (deeper == target && selected) return {};
    set_selection(s, {deeper});
    return {};
}

}  // namespace

bool is_shape_tool(Tool t) {
    switch (t) {
        case Tool::frame:
        case Tool::section:
        case Tool::slice:
        case Tool::rectangle:
        case Tool::line:
        case Tool::arrow:
        case Tool::ellipse:
        case Tool::polygon:
        case Tool::star:
            return true;
        default:
            return false;
    }
}

std::optional<Tool> parse_tool_name(std::string_view text) {
    for (std::size_t i = 0; i < kToolNames.size(); ++i) {
        const std::string_view name = kToolNames[i];
        // Equal lengths let the loop below index both strings with k. Case is ignored for ASCII
        // letters only.
        if (name.size() != text.size()) continue;
        bool same = true;
        for (std::size_t k = 0; k < name.size() && same; ++k)
            same = base::ascii_lower(name[k]) == base::ascii_lower(text[k]);
        // The position in kToolNames is the enum's value, so the names must stay in the order of
        // Tool.
        if (same) return static_cast<Tool>(i);
    }
    return std::nullopt;
}

void set_tool(Session& s, Tool tool) {
    // Runs while the pen is still the current tool. Its error is dropped, as are the others here,
    // so a tool switch cannot fail.
    if (s.tools.current == Tool::pen && tool != Tool::pen) (void)finish_pen_path(s);
    // Move, Scale and Hand keep vector editing open; any other tool ends it.
    if (tool != Tool::move && tool != Tool::scale && tool != Tool::hand)
        if (auto tab = current_tab(s); tab && (*tab)->vector_edit) (void)end_vector_edit(s);
    if (std::holds_alternative<PenHandleState>(s.tools.interaction)) {
        // The pen's gesture belongs to its path, which stays open.
        s.tools.interaction = IdleState{};
    } else if (!std::holds_alternative<IdleState>(s.tools.interaction)) {
        s.tools.interaction = IdleState{};
        (void)cancel_gesture(s);
    }
    clear_overlay(s);
    s.tools.overlay.pencil.clear();
    s.tools.last_drag.reset();
    s.tools.current = tool;
    s.tools.cursor = cursor_for(tool);
    s.tools.shape_builder_hover.clear();
    s.tools.shape_builder_remove_shown = tool == Tool::shapeBuilder && s.tools.shape_builder_remove_mode;
    // Dropped before the analysis below, so regions kept from an earlier use of the tool are not
    // carried over.
    s.tools.shape_builder.reset();
    if (tool == Tool::shapeBuilder) {
        // Analysed now so that the first hover is quick.
        std::vector<NodeId> selection;
        if (auto tab = current_tab(s)) selection = (*tab)->selection;
        (void)shape_builder_regions(s, selection);
    }
    if (auto tab = current_tab(s)) {
        // An open text edit outlives a switch to Move or Text only.
        if (tool != Tool::move && tool != Tool::text) (*tab)->text_edit.reset();
        ++(*tab)->revision;
    }
}

EngineResult<void> handle_canvas_event(Session& s, const CanvasPointerEvent& e) {
    // Events come from automation clients too: a point no canvas can show would give layers sizes and
    // places beyond the number range.
    constexpr double kMaxPoint = 1e9;
    const auto usable = [](double v) { return std::isfinite(v) && std::abs(v) <= kMaxPoint; };
    // Finiteness is tested apart from the sign because a NaN zoom would pass the comparison with
    // zero. Pressure may be missing, but not infinite or NaN.
    if (!usable(e.x) || !usable(e.y) || !usable(e.screen_x) || !usable(e.screen_y) ||
        !std::isfinite(e.zoom) || e.zoom <= 0 || (e.pressure && !std::isfinite(*e.pressure)))
        return fail(Message{"a pointer event needs finite coordinates within 1e9 and a positive zoom"});
    if (e.kind == CanvasPointerEventKind::Drag) {
        // A drag equal to the last one changes nothing and is skipped. When idle it goes through,
        // because it then acts as a hover.
        if (!std::holds_alternative<IdleState>(s.tools.interaction) && s.tools.last_drag == e) return {};
        s.tools.last_drag = e;
    } else {
        // Any other event forgets the last drag, so the first drag after a press is not taken for
        // a repeat.
        s.tools.last_drag.reset();
    }
    const Tool tool = s.tools.current;
    const bool moving_tool = tool == Tool::move || tool == Tool::scale;
    // The origin handle goes before vector editing and layer presses; an empty answer means the
    // event was not meant for it.
    if (moving_tool)
        if (auto handled = origin_handle_event(s, e)) return *handled;
    if (auto tab = current_tab(s); moving_tool && tab && (*tab)->vector_edit) {
        auto used = vector_edit_pointer(s, e);
        if (!used) return fail(used.error());
        // An event that vector editing does not use goes on to the ordinary handling below.
        if (*used) return {};
    }
    if (tool == Tool::shapeBuilder) return shape_builder_event(s, e);
    switch (e.kind) {
        case CanvasPointerEventKind::Press:
            return press(s, e);
        case CanvasPointerEventKind::Drag:
            return pointer_drag(s, e);
        case CanvasPointerEventKind::Release:
            return pointer_release(s, e);
        case CanvasPointerEventKind::Hover:
            return pointer_hover(s, e);
        case CanvasPointerEventKind::DoubleClick:
            return double_click(s, e);
    }
    return {};
}

EngineResult<void> place_with_tool(Session& s, std::optional<geom::Point> centre) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const Tool tool = s.tools.current;
    if (!is_shape_tool(tool)) return unavailable("tool.place", "choose a shape or frame tool first");
    // The press made below would overwrite the state of a gesture still running.
    if (!std::holds_alternative<IdleState>(s.tools.interaction))
        return unavailable("tool.place", "finish the drag first");
    const ViewState& view = (*tab)->view;
    const geom::Point c = centre.value_or(geom::Point{view.center_x, view.center_y});
    // Half the width and height: 100 by 100 by default, 400 by 300 for a section, and 100 long
    // without height for lines and arrows.
    double hw = 50, hh = 50;
    if (tool == Tool::section) {
        hw = 200;
        hh = 150;
    } else if (tool == Tool::line || tool == Tool::arrow) {
        hh = 0;
    }
    CanvasPointerEvent e;
    // The press goes to the top left corner, not the centre: a section centred on (300, 200) is
    // pressed at (100, 50).
    e.x = c.x - hw;
    e.y = c.y - hh;
    e.zoom = view.zoom;
    e.screen_x = e.x * view.zoom;
    e.screen_y = e.y * view.zoom;
    e.kind = CanvasPointerEventKind::Press;
    // Goes through the ordinary entry point, so a centre out of range is refused there. The
    // release follows at the same point, making this a click without a drag.
    auto r = handle_canvas_event(s, e);
    if (r) {
        e.kind = CanvasPointerEventKind::Release;
        r = handle_canvas_event(s, e);
    }
    if (!r) {
        // Ends whatever the press began, so a failed placement leaves no gesture running. The
        // first error is the one returned; that of the cancel is dropped.
        s.tools.interaction = IdleState{};
        (void)cancel_gesture(s);
    }
    return r;
}

}  // namespace brendosta::engine
