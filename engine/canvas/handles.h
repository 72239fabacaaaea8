#pragma once
// The geometry of the canvas handles: the selection's box and which resize or rotation handle lies under
// the pointer, the box a handle drag makes and the ruler's tick step (the arc and corner-radius handles
// have headers of their own). All only read the document.

#include <cstdint>
#include <optional>
#include <span>

#include "engine/canvas/arc_handles.h"
#include "engine/canvas/corner_handles.h"
#include "engine/tool_state.h"
#include "json/value.h"
#include "model/document.h"

namespace brendosta::engine {

// The topmost layers' box: one layer's own frame; layers that share one rotation (modulo a half turn,
// and not a multiple of a quarter turn) get a box turned with them; else the union of their page bounds.
std::optional<OrientedBox> selection_box(const model::Document& doc, std::span<const model::NodeId> ids);
std::array<geom::Point, 4> box_corners(const OrientedBox& box);

struct Handle {
    std::uint8_t kind = 0;  // 0 corner, 1 edge, 2 rotation zone beyond a corner
    std::uint8_t index = 0;
    bool operator==(const Handle&) const = default;
};
std::optional<Handle> handle_at_point(const std::array<geom::Point, 4>& corners, geom::Point p, double zoom,
                                      bool text_mode);
// None for an empty selection or one that holds a locked layer or a layer inside a locked one.
std::optional<Handle> selection_handle_at(const model::Document& doc, std::span<const model::NodeId> ids,
                                          geom::Point p, double zoom);
// The cursor a handle of the box shows: Resize across a corner's bisector or an edge, Rotate from the
// centre towards the corner; angles in degrees.
Cursor handle_angle(const std::array<geom::Point, 4>& corners, Handle handle);
bool locked_or_in_locked(const model::Document& doc, model::NodeId id);
// The new box (x0, y0, x1, y1) in the box's frame when a handle is dragged to the pointer (px, py).
geom::Rect handle_drag_delta(Handle handle, geom::Point pointer, double width, double height,
                             bool keep_proportions, bool from_centre);
// The first of 1, 2, 5, … 5000 at least 50 screen pixels apart; 10000 otherwise.
double ruler_step(double zoom);

}  // namespace brendosta::engine
