#pragma once
// The edits point tools and commands make to a vector network: splitting, merging, deleting and healing,
// joining, bending, moving, erasing, cutting and the pen's steps. Every operation works in place in the
// network's own coordinates, keeps vertices, segments and regions consistent, and does nothing for an
// index out of range or a value that is not finite.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "geom/geom.h"
#include "model/vector_network.h"

namespace brendosta::model {

// A tangent handle: the segment's start handle when `start`, else its end handle.
struct HandleRef {
    std::uint64_t segment = 0;
    bool start = true;
    bool operator==(const HandleRef&) const = default;
    auto operator<=>(const HandleRef&) const = default;
};

// Rotates every loop of two or more segments so that an open chain begins right after its gap.
void normalize_region_loops(VectorNetwork& network);

// Splits at t (clamped to 0.01..0.99; NaN is 0.5); the new vertex's index, or none.
std::optional<std::uint64_t> split_segment_at(VectorNetwork& network, std::uint64_t segment, double t);
void merge_vertices(VectorNetwork& network, std::uint64_t keep, std::uint64_t remove);
// Removes segments (vertices untouched) and renumbers the loops; loops under two segments go.
void remove_segments(VectorNetwork& network, std::span<const std::uint64_t> segments);
// As `remove_segments`, then the ends left without any segment go too.
void delete_segments(VectorNetwork& network, std::span<const std::uint64_t> segments);
// Removes the vertices with their segments; with `heal` a vertex between exactly two segments is bridged
// by one segment through its old position. One pass over the network whatever the list's length.
void delete_vertices(VectorNetwork& network, std::span<const std::uint64_t> vertices, bool heal);
// Appends a segment; when it joins the two free ends of an open path, the closed path gets a region.
std::optional<std::uint64_t> add_segment(VectorNetwork& network, std::uint64_t from, std::uint64_t to,
                                         geom::Vec2 ta = {}, geom::Vec2 tb = {});
// Joins the listed points (or their open ends) pairwise, nearest first; the number of joins.
std::size_t connect_vertices(VectorNetwork& network, std::span<const std::uint64_t> vertices, bool smooth);
// Reshapes the segment so that it passes through (x, y) at t.
void bend_segment(VectorNetwork& network, std::uint64_t segment, double t, double x, double y);
// All or nothing: when any result is not finite nothing changes.
void transform_vertices(VectorNetwork& network, std::span<const std::uint64_t> vertices,
                        const geom::Affine& m);

// The most cuts one erase makes.
inline constexpr std::size_t kMaxEraseCuts = 10000;
// Cuts away the parts of segments inside the circle; whether anything was cut.
bool erase_at_point(VectorNetwork& network, double cx, double cy, double radius);
// One circle after the other, as many erase_at_point calls would, renumbering the network once.
bool erase_along(VectorNetwork& network, std::span<const geom::Point> points, double radius);
// The first stretch [u, v] of the curve inside the circle, each end just outside it.
std::optional<std::pair<double, double>> first_erased_interval(const geom::CubicBez& c, geom::Point centre,
                                                               double radius);

VectorNetwork extract_vertices(const VectorNetwork& network, std::span<const std::uint64_t> vertices);
std::vector<std::vector<std::uint64_t>> connected_vertex_groups(const VectorNetwork& network);

// The vertex followed by a copy for every further segment end at it; empty for a missing vertex.
std::vector<std::uint64_t> disconnect_vertex(VectorNetwork& network, std::uint64_t vertex);
// Each cut opens the path: the new point and its twin, which starts the second part.
std::optional<std::pair<std::uint64_t, std::uint64_t>> cut_segment_at(VectorNetwork& network,
                                                                      std::uint64_t segment, double t);
// Opens every path the line from→to crosses, at crossings between 1 % and 99 % along each segment;
// one (point, twin) pair per cut.
std::vector<std::pair<std::uint64_t, std::uint64_t>> cut_along_line(VectorNetwork& network, geom::Point from,
                                                                    geom::Point to);

// Sets the handle; unless `independent` its partner follows the vertex's mirroring.
void set_segment_tangent(VectorNetwork& network, HandleRef handle, double x, double y, bool independent);
void move_handles(VectorNetwork& network, std::span<const HandleRef> handles, double dx, double dy,
                  bool independent);
// Between two segment ends the handles are made opposite (angle) or also of their average length
// (angleAndLength) along the longer one; every listed vertex takes the mode.
void apply_vertex_mirroring(VectorNetwork& network, std::span<const std::uint64_t> vertices,
                            VertexMirroring mode);
// The handles pulled out of the vertex along `direction`: the end pointing most that way gets it, the
// end pointing least the opposite.
void pull_handles(VectorNetwork& network, std::uint64_t vertex, geom::Vec2 direction);
void smooth_vertex(VectorNetwork& network, std::uint64_t vertex);
// Every handle at the vertex retracted, its mirroring unset.
void sharpen_vertex(VectorNetwork& network, std::uint64_t vertex);

// The points inside the closed polygon by the even-odd rule, ascending; two polygon points or fewer
// contain nothing.
std::vector<std::uint64_t> points_in_polygon(std::span<const geom::Point> points,
                                             std::span<const geom::Point> polygon);

// The given vertices plus both ends of every listed segment that exists, ascending, without repeats.
std::vector<std::uint64_t> vertices_with_segment_ends(const VectorNetwork& network,
                                                      std::span<const std::uint64_t> vertices,
                                                      std::span<const std::uint64_t> segments);
// The listed segments that exist and touch none of the deleted vertices, in input order.
std::vector<std::uint64_t> segments_kept(const VectorNetwork& network,
                                         std::span<const std::uint64_t> segments,
                                         std::span<const std::uint64_t> deleted_vertices);

// The pen's steps on a network.
struct PenNewPoint {
    geom::Point point;
    std::optional<std::uint64_t> from;
};
struct PenToVertex {
    std::uint64_t from = 0;
    std::uint64_t to = 0;
};
struct PenOnSegment {
    std::uint64_t segment = 0;
    double t = 0.5;
    std::optional<std::uint64_t> from;
};
using PenStep = std::variant<PenNewPoint, PenToVertex, PenOnSegment>;
struct PenStepResult {
    bool changed = false;
    std::uint64_t vertex = 0;
    bool operator==(const PenStepResult&) const = default;
};
PenStepResult pen_step(VectorNetwork& network, const PenStep& step, std::optional<geom::Vec2> h_in,
                       std::optional<geom::Vec2> h_out);

// The handle lines of (anchor, offset) pairs, zero offsets left out.
std::vector<geom::Line> handle_lines(std::span<const std::pair<geom::Point, geom::Vec2>> pairs);

}  // namespace brendosta::model
