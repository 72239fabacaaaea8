#pragma once
// The canvas event dispatcher: a press goes to the current tool's press handler, which records in the
// session what the drag will do; drags and the release act on that record. Every editing drag is one
// gesture of the active tab, rebuilt from the gesture's snapshot on each step, and one undo step at the
// release.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/errors.h"
#include "engine/session.h"

namespace brendosta::engine {

EngineResult<void> handle_canvas_event(Session& s, const CanvasPointerEvent& event);

// Makes a tool current: an interaction in progress is dropped with its gesture and the overlays cleared.
void set_tool(Session& s, Tool tool);
std::optional<Tool> parse_tool_name(std::string_view text);
bool is_shape_tool(Tool tool);

// Plays a click of the current shape tool centred on the point (the view's centre without one).
EngineResult<void> place_with_tool(Session& s, std::optional<geom::Point> centre);

// ---- The tool families (one file each)

// The layer under the page point within the tolerance on the tab's page (outline view as the view says);
// boolean operations are hit by their result unless they hold the selection.
std::optional<NodeId> select_at_point(const DocumentTab& tab, const model::Document& doc, geom::Point p,
                                      double tolerance);

EngineResult<void> move_tool_press(Session& s, const CanvasPointerEvent& e);
EngineResult<void> move_drag_step(Session& s, const CanvasPointerEvent& e, MoveLayersState state);
// The drop target is the one the last drag step showed.
EngineResult<void> move_release(Session& s, const CanvasPointerEvent& e, MoveLayersState state,
                                std::optional<model::NodeId> drop_target);
// The insertion marker and grid cell of layers the move tool is placing into an auto-layout container,
// read back from where the drag steps put them.
struct MoveDropMarkers {
    std::optional<geom::Rect> insert_line;  // (x0, y0) to (x1, y1)
    std::optional<geom::Rect> drop_cell;
};
MoveDropMarkers move_drop_markers(const Session& s);
// With a gesture open: a moved layer changed as its instance does not allow.
bool move_not_allowed(const Session& s, std::span<const NodeId> moved);
EngineResult<void> marquee_step(Session& s, const CanvasPointerEvent& e, const MarqueeState& state);
EngineResult<void> resize_drag_step(Session& s, const CanvasPointerEvent& e, ResizeLayersState state);
EngineResult<void> rotate_drag_step(Session& s, const CanvasPointerEvent& e, const RotateLayersState& state);

// The arc and corner-radius handles: offered with the Move tool outside text and vector editing while
// nothing else is dragged; a press on one opens its gesture (none when the press is not on a handle).
bool handles_offered(const Session& s, const DocumentTab& tab);
std::optional<EngineResult<void>> shape_handle_press(Session& s, const CanvasPointerEvent& e);
EngineResult<void> arc_drag_step(Session& s, const CanvasPointerEvent& e, ArcDragState state);
EngineResult<void> corner_drag_step(Session& s, const CanvasPointerEvent& e, CornerDragState state);
// On a selection handle or within 4 screen pixels of a corner of the selection's box.
bool near_selection_corner(const model::Document& doc, std::span<const NodeId> ids, geom::Point p,
                           double zoom);
// Ends the gesture of a handle drag, or cancels it when a selected layer changed as its instance forbids.
EngineResult<void> handle_drag_release(Session& s);

EngineResult<void> shape_tool_press(Session& s, const CanvasPointerEvent& e);
EngineResult<void> draw_shape_step(Session& s, const CanvasPointerEvent& e, const DrawShapeState& state);
EngineResult<void> draw_shape_release(Session& s, const CanvasPointerEvent& e, const DrawShapeState& state);

// The eyedropper's press: the colour rendered under the pointer fills the selection and joins the recent
// colours; the Move tool comes back. Nothing happens where nothing renders.
EngineResult<void> pick_color_at(Session& s, const CanvasPointerEvent& e);

EngineResult<void> text_tool_press(Session& s, const CanvasPointerEvent& e);
EngineResult<void> text_box_step(Session& s, const CanvasPointerEvent& e, const TextBoxState& state);

// The shape-builder tool's events: strokes over regions, hovers and clicks.
EngineResult<void> shape_builder_event(Session& s, const CanvasPointerEvent& e);
// The rotation origin's handle for the move and scale tools; none when the event is not the handle's.
std::optional<EngineResult<void>> origin_handle_event(Session& s, const CanvasPointerEvent& e);

// The pointer in vector edit mode: whether the event was used; a press far from the edited layers ends
// the mode and is left to the tool.
EngineResult<bool> vector_edit_pointer(Session& s, const CanvasPointerEvent& e);

// The pen outside vector edit mode.
EngineResult<void> pen_press(Session& s, const CanvasPointerEvent& e);
EngineResult<void> pen_handle_step(Session& s, const CanvasPointerEvent& e, const PenHandleState& state);
// Rebuilds the pen's layer from its points (the layer is made with the second point).
EngineResult<void> sync_pen_layer(Session& s);
// Ends the pen's path: one "Pen" undo step when it made a layer.
EngineResult<void> finish_pen_path(Session& s);
// Where the pen would place a point, snapped to the other layers; the guides go to the overlay.
EngineResult<geom::Point> pen_snapped_point(Session& s, const CanvasPointerEvent& e);

EngineResult<void> pencil_drag_step(Session& s, const CanvasPointerEvent& e, PencilStrokeState& state);
EngineResult<void> pencil_release(Session& s, PencilStrokeState state);

// A stroke keeps at most this many points; the pointer beyond them is not recorded.
inline constexpr std::size_t kMaxStrokePoints = 10000;
// The points a polyline needs to stay within `tolerance` of the recording; the first and last stay.
std::vector<geom::Point> thin_polyline(std::span<const geom::Point> points, double tolerance);

// p screen pixels in page units at this zoom.
inline double pixels(double p, double zoom) {
    return p / (zoom > 0.000001 ? zoom : 0.000001);
}

}  // namespace brendosta::engine
