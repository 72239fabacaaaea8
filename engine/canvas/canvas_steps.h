#pragma once
// Per-item geometric steps shared by the canvas tools, the transform commands, vector editing and
// measurement: page transforms, flow-child boxes, the nearest vertex, snap points, the segment ends at
// chosen vertices, corner-radius handle positions and the width profile of a pressure stroke.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "geom/geom.h"
#include "model/document.h"

namespace brendosta::engine {

// The document model's ancestor limit: the page-transform walk takes at most this many layers.
inline constexpr std::size_t kMaxAncestorWalk = 10001;
// At most this many flow children are considered; a child whose box is left out still counts.
inline constexpr std::size_t kMaxFlowChildren = 512;
inline constexpr std::size_t kMaxBrushSamples = 32;

// The layer's coordinates to its page's (the page's own transform takes no part); the identity for a
// missing layer.
std::pair<model::NodeId, geom::Affine> world_transform(model::NodeId id, const model::Document& doc);

// The child's box in its frame's coordinates when it takes part in flow (visible, not absolute, not a
// slice) and every coordinate is finite.
std::optional<geom::Rect> flow_child_box(const model::Node& child);
// Boxes of the first kMaxFlowChildren flow children of a frame, in child order.
std::vector<geom::Rect> flow_child_boxes(const model::Document& doc, const model::Node& frame);

// The nearest vertex within `radius` of `point` (vertices mapped through `transform`), ties to the
// earlier one; `best` is a distance to beat, as found by an earlier call.
std::optional<std::size_t> nearest_vertex_within(std::span<const geom::Point> vertices,
                                                 const geom::Affine& transform, geom::Point point,
                                                 double radius, std::optional<std::size_t> skipped = {},
                                                 std::optional<double> best = {});

// The points not excluded, mapped, those with a non-finite result left out.
std::vector<geom::Point> snap_points(std::span<const geom::Point> points, const geom::Affine& transform,
                                     const std::set<std::size_t>& excluded = {});

struct SegmentEndAt {
    std::size_t segment = 0;
    std::uint64_t vertex = 0;
    bool is_start = false;
    geom::Vec2 tangent;
    bool operator==(const SegmentEndAt&) const = default;
};
std::vector<SegmentEndAt> segment_ends_at(std::span<const model::Segment> segments,
                                          const std::set<std::uint64_t>& chosen);

struct CornerRecord {
    geom::Point corner;
    geom::Vec2 direction;
    double angle = 0;
    double max_radius = 0;
    double radius = 0;
};
// corner + direction · max(min(max(r, 0), m) / sin(angle), minimum), mapped to the page. A greatest
// radius below 0 or not a number clamps to 0.
std::pair<std::size_t, geom::Point> corner_handle_position(std::size_t index, const CornerRecord& corner,
                                                           const geom::Affine& page_transform,
                                                           double min_distance);
// 10 screen pixels in document units at this zoom and page transform.
double corner_handle_min_distance(double zoom, const geom::Affine& page_transform);

struct StrokeSample {
    double distance = 0;  // cumulative from the first point
    std::optional<float> pressure;
};
// (position 0..1, width factor 0.1..2) pairs, or none when no sample carries a pressure or the length is
// not finite and positive. One sample gives a constant profile at its pressure.
std::optional<std::vector<std::pair<double, double>>> brush_width_profile(
    std::span<const StrokeSample> samples, double total_length);

// ---- Pieces of the tools and the vector editor

// Move-to starts a subpath with its point, line-to extends the last one (nothing before the first move-to);
// other elements are not collected.
std::vector<std::vector<geom::Point>> collect_polylines(const geom::Path& path);

// The point mapped by the layer's transform lies at least 2 screen pixels (distance × scale) from the
// reference point.
bool far_on_screen(const geom::Affine& transform, geom::Point point, geom::Point reference, double scale);

// A segment starting or ending at the vertex has a non-zero tangent at that end.
bool vertex_has_curve_handle(std::span<const model::Segment> segments, std::uint64_t vertex);

// The layer's (0, 0)–(width, height) box under `start`, the layer's transform and its ancestors' up to
// the page (at most kMaxAncestorWalk levels); none for a missing layer.
std::optional<geom::Rect> layer_page_bounds(const model::Document& doc, model::NodeId id,
                                            const geom::Affine& start = geom::Affine::identity());

struct MarkerLine {
    geom::Point from;
    geom::Point to;
    bool operator==(const MarkerLine&) const = default;
};
// The line drawn beside layers: size / 2 within [3, 24] left of their united page bounds (vertical) or above
// them (horizontal); none when no layer has bounds.
std::optional<MarkerLine> marker_line_beside(const model::Document& doc, std::span<const model::NodeId> ids,
                                             double size, bool vertical);

}  // namespace brendosta::engine
