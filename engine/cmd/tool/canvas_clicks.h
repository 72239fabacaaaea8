#pragma once
// Clicks that reach through the canvas to something other than a tool: a plug-in widget's click targets,
// the characters of a text layer, and the name labels the canvas draws over frames.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "engine/errors.h"
#include "engine/session.h"

namespace brendosta::engine {

// A frame's name label as the canvas drew it: four page corners in drawing order.
struct LabelQuad {
    NodeId layer = 0;
    std::array<geom::Point, 4> corners;
};
// The layer of the topmost label (the last drawn) whose quadrilateral holds the point, when the layer lies
// on the page and is visible and not locked.
std::optional<NodeId> hit_test_quads(const model::Document& doc, NodeId page,
                                     std::span<const LabelQuad> quads, geom::Point p);

// The character offset under a page point in a text layer, laid out as the canvas draws it; 0 for a layer
// that is not text.
EngineResult<std::uint64_t> text_offset_at_point(const Session& s, NodeId layer, geom::Point p);

// The layer under the pointer belongs to a plug-in widget and the point lies on one of its click targets.
bool over_widget_target(const model::Document& doc, NodeId hit, geom::Point p);
// Delivers a click to the widget target under the point as `widget.click`. A failing widget does not fail
// the click: its error becomes the session's notice.
EngineResult<void> canvas_widget_click(Session& s, geom::Point p, double radius);

// A Move- or Scale-tool double click on a widget target clicks it; none when there is no target there.
std::optional<EngineResult<void>> double_click_widget(Session& s, const CanvasPointerEvent& e);
// A double click that edits the text layer it would select; none when that layer is not a text to edit.
std::optional<EngineResult<void>> double_click_text(Session& s, const CanvasPointerEvent& e, NodeId hit);

// A Move-tool press inside the text being edited (its box grown by 4 screen pixels) places the caret,
// extending the selection with Shift; none when the press is outside it.
std::optional<EngineResult<void>> edited_text_press(Session& s, const CanvasPointerEvent& e);

// The pen's hover: without Shift the pointer snaps to the other layers and the guides show it.
EngineResult<void> pen_hover(Session& s, const CanvasPointerEvent& e);

}  // namespace brendosta::engine
