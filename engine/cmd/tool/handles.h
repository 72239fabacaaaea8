#pragma once
// The geometry of the canvas handles: the selection's box and which resize or rotation handle lies under
// the pointer, the box a handle drag makes, the ellipse arc handles and the corner-radius handles, and
// the ruler's tick step. All only read the document.

#include <cstdint>
#include <optional>
#include <span>

#include "engine/tool_state.h"
#include "json/value.h"
#include "model/document.h"

namespace brendosta::engine {

// The topmost layers' box: one layer's own frame, else the union of their page bounds.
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
bool locked_or_in_locked(const model::Document& doc, model::NodeId id);
// The new box (x0, y0, x1, y1) in the box's frame when a handle is dragged to the pointer (px, py).
geom::Rect handle_drag_delta(Handle handle, geom::Point pointer, double width, double height,
                             bool keep_proportions, bool from_centre);
// The first of 1, 2, 5, … 5000 at least 50 screen pixels apart; 10000 otherwise.
double ruler_step(double zoom);

// ---- Ellipse arcs

enum class ArcHandleKind : std::uint8_t { sweep, start, ratio };
struct ArcValues {
    double start = 0;
    double sweep = 0;
    double inner = 0;
};
struct ArcHandles {
    model::NodeId id = 0;
    geom::Point sweep;
    std::optional<geom::Point> start;
    std::optional<geom::Point> ratio;
};
std::optional<ArcHandles> arc_handles(const model::Document& doc, std::span<const model::NodeId> selection,
                                      double zoom);
// {"arcInner", "arcStart", "arcSweep"}, the angles in degrees.
json::Json arc_props(const ArcValues& values);

// ---- Corner radii

struct ShapeHandle {
    std::uint8_t kind = 0;  // 0 corner radius, 1 star ratio
    std::size_t corner = 0;
    geom::Point position;
};
std::vector<ShapeHandle> shape_handles(const model::Document& doc, std::span<const model::NodeId> selection,
                                       double zoom);
// The property object of a corner handle dragged to the page point; `independent` (Alt) sets one corner.
std::optional<json::Json> drag_corner_handle(const model::Document& doc, model::NodeId layer,
                                             std::size_t corner, geom::Point p, bool independent);

}  // namespace brendosta::engine
