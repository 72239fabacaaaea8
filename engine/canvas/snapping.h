#pragma once
// Snapping of a drag to the lines around it: the edges and centres of the parent frame, the siblings and
// the guides, and equal spacing between neighbours. Every tool and the vector editor snap through these;
// they only read the document.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/session.h"
#include "engine/tool_state.h"
#include "model/document.h"

namespace brendosta::engine {

// Snap space follows the moving layers' parent when that parent is rotated or skewed on the page.
SnapContext snap_context_for_moving(const model::Document& doc, model::NodeId container,
                                    std::span<const model::NodeId> moving);
SnapContext build_snap_context(const model::Document& doc, model::NodeId container,
                               std::span<const model::NodeId> moving, const geom::Affine& to_page);
// The box's left edge, centre and right edge, top, middle and bottom as candidates; the box joins the
// equal-spacing neighbours.
void add_box_candidates(SnapContext& context, const geom::Rect& box);

// Orders of a context's candidates, made once when a drag starts, so that each move looks only at the
// candidates near it. Candidates added to the context after it was made are scanned as before.
struct SnapAxisOrder {
    std::size_t count = 0;              // how many candidates it covers, from the first
    std::vector<std::uint32_t> sorted;  // indexes by value, then by index; no NaN values
    std::vector<std::uint32_t> nan;     // indexes of NaN values
};
// Neighbour boxes by their start across the spacing axis (y for horizontal spacing); those longer across
// than `reach` are kept apart and always looked at.
struct SnapBoxOrder {
    std::vector<std::uint32_t> sorted;
    std::vector<std::uint32_t> wide;
    double reach = 0;
};
struct SnapIndex {
    SnapAxisOrder xs;
    SnapAxisOrder ys;
    std::size_t boxes = 0;  // how many boxes the two orders cover
    SnapBoxOrder horizontal;
    SnapBoxOrder vertical;
};
SnapIndex index_snap_context(const SnapContext& context);

struct SnapResult {
    geom::Vec2 correction;  // page space
    std::vector<OverlayItem> items;
};
// The moving box displaced by the page-space delta, snapped within `threshold` (snap-space units). With
// the context's index the result is the same, found without a walk over every candidate.
SnapResult snap_moving_box(const SnapContext& context, double dx, double dy, double threshold,
                           const SnapIndex* index = nullptr);
SnapResult snap_point(const SnapContext& context, geom::Point point, double threshold);

struct PointSetSnap {
    std::optional<double> x;
    std::optional<double> y;
    std::vector<OverlayItem> items;  // snap space
};
PointSetSnap snap_point_set(const SnapContext& context, std::span<const geom::Point> points,
                            double threshold);

// Snapping a set of moving points (the canvas drag, the vector edit tool): the offset to add to them and
// the exact alignments to draw after the move. `axes`: 0 vertical only, 1 horizontal only, 2 both.
inline constexpr std::size_t kMaxSnapMovingPoints = 256;
struct PointsSnap {
    double dx = 0;
    double dy = 0;
    std::vector<OverlayItem> items;
};
// Objects within 5 screen pixels at `scale` (screen pixels per page unit); with `snap_pixels`, an axis
// that snapped to nothing puts the reference point on a whole page unit.
PointsSnap snap_points(const SnapContext& context, std::span<const geom::Point> moving, double scale,
                       bool snap_objects, std::optional<geom::Point> reference, bool snap_pixels,
                       std::uint8_t axes);

struct SnapSwitches {
    bool objects = true;
    bool pixels = true;
    bool operator==(const SnapSwitches&) const = default;
};
// From the tab's "Snap to objects" and "Snap to pixel grid" toggles; a gesture may turn object snapping
// off. Without a tab: objects unless turned off, and pixels.
SnapSwitches snap_switches(const ViewState* view, bool objects_off);

struct SpacingGap {
    double from = 0;
    double to = 0;
    double at = 0;
};
struct SpacingPosition {
    double offset = 0;
    SpacingGap first;
    SpacingGap second;
};
// Offsets along one axis (x when `horizontal`) that give the box equal gaps to its neighbours: centred
// between two, repeating the gap before, repeating the gap after.
std::vector<SpacingPosition> equal_spacing_positions(std::span<const geom::Rect> boxes,
                                                     const geom::Rect& moving, bool horizontal);
// A gap's length rounded to two decimals: "24" for 24.004, "24.5".
std::string gap_label(double length);

}  // namespace brendosta::engine
