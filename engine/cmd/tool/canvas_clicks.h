#pragma once
// Clicks that reach through the canvas to something other than a tool: the name labels the canvas draws
// over frames, a plug-in widget's click targets and the characters of a text layer; and what the hover
// shows of them and of the pen.

#include <cstdint>
#include <optional>
#include <span>

#include "engine/errors.h"
#include "engine/session.h"

namespace brendosta::engine {

// The layer of the topmost label (the last drawn) whose quadrilateral holds the point, when the layer lies
// on the page and is visible and not locked.
std::optional<NodeId> hit_test_quads(const model::Document& doc, NodeId page,
                                     std::span<const LabelQuad> quads, geom::Point p);

// The character offset under a page point in a text layer, laid out as the canvas draws it; 0 for a layer
// that is not text.
EngineResult<std::uint64_t> text_offset_at_point(const Session& s, NodeId layer, geom::Point p);

// Delivers a click to the widget target under the point as `widget.click`. A failing widget does not fail
// the click: its error becomes the session's notice.
EngineResult<void> canvas_widget_click(Session& s, geom::Point p, double radius);

// A Move- or Scale-tool double click on a frame's name label asks the interface to rename it (not with
// Shift, Cmd or Alt); one on a widget target clicks it; none when neither applies.
std::optional<EngineResult<void>> double_click_label_or_widget(Session& s, const CanvasPointerEvent& e);
// A double click that edits the text layer it would select; none when that layer is not a text to edit.
std::optional<EngineResult<void>> double_click_text(Session& s, const CanvasPointerEvent& e, NodeId hit);

// A Move-tool press inside the text being edited (its box grown by 4 screen pixels) places the caret,
// extending the selection with Shift, and starts a text selection drag; none when the press is outside it.
std::optional<EngineResult<void>> edited_text_press(Session& s, const CanvasPointerEvent& e);
// A step of that drag: the selection runs from its anchor to the character under the pointer.
EngineResult<void> text_select_step(Session& s, const CanvasPointerEvent& e, const TextSelectState& state);

// What the Move tool's hover shows besides the handles: the widget target under the pointer, the layer a
// click would select (a frame whose name label is under the pointer first), the copy cursor and the
// dev-mode or Alt distances. Answers the hovered layer; `hit` is the layer under the pointer.
std::optional<NodeId> hover_widget_and_layer(Session& s, const DocumentTab& tab, const CanvasPointerEvent& e,
                                             std::optional<NodeId> hit);

// The pen's hover: without Shift the pointer snaps to the other layers and the guides show it; the cursor
// shows whether a press closes (or continues) a path; the rubber band runs from the open path's last point.
EngineResult<void> pen_hover(Session& s, const CanvasPointerEvent& e);
// Within 8 screen pixels of an end point of a selected vector layer's network, where a press continues it.
bool near_path_end_vertex(const Session& s, const DocumentTab& tab, geom::Point p, double zoom);

}  // namespace brendosta::engine
