#pragma once
// Vector networks: vertices joined by cubic segments in any graph shape, with filled regions described as
// loops of segments. Indices come from outside data and may be out of range; every operation checks them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/enum_names.h"
#include "geom/geom.h"
#include "model/stroke.h"

namespace brendosta::model {

enum class VertexMirroring { none, angle, angleAndLength };
inline constexpr std::array<std::string_view, 3> kVertexMirroringNames = {"none", "angle", "angleAndLength"};
base::EnumNames<kVertexMirroringNames> enum_names(VertexMirroring);

enum class WindingRule { nonZero, evenOdd };
inline constexpr std::array<std::string_view, 2> kWindingRuleNames = {"nonZero", "evenOdd"};
base::EnumNames<kWindingRuleNames> enum_names(WindingRule);

struct Vertex {
    double x = 0;
    double y = 0;
    double radius = 0;                      // corner rounding at this vertex; 0 is sharp
    std::optional<VertexMirroring> mirror;  // unset: derived from the handles
    std::optional<StrokeCap> cap;           // unset: the layer's stroke settings apply
    std::optional<StrokeJoin> join;
    bool operator==(const Vertex&) const = default;

    geom::Point position() const { return {x, y}; }
};

// The cubic P(a), P(a) + ta, P(b) + tb, P(b). Both handles exactly zero is a straight line.
struct Segment {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    geom::Vec2 ta;
    geom::Vec2 tb;
    bool operator==(const Segment&) const = default;

    // A NaN component counts as non-zero.
    bool straight() const { return ta.x == 0 && ta.y == 0 && tb.x == 0 && tb.y == 0; }
};

using SegmentLoop = std::vector<std::uint64_t>;

struct Region {
    std::vector<SegmentLoop> loops;
    WindingRule winding = WindingRule::nonZero;
    bool operator==(const Region&) const = default;
};

// A vertex as the operations here make them: sharp, with no settings of its own.
inline Vertex new_vertex(geom::Point p) {
    Vertex v;
    v.x = p.x;
    v.y = p.y;
    return v;
}

struct VectorNetwork {
    std::vector<Vertex> vertices;
    std::vector<Segment> segments;
    std::vector<Region> regions;  // stacked in order, the last topmost
    bool operator==(const VectorNetwork&) const = default;

    bool valid_vertex(std::uint64_t i) const { return i < vertices.size(); }
    bool valid_segment(std::uint64_t i) const { return i < segments.size(); }
    // Both ends of segment `i` name existing vertices (and `i` itself exists).
    bool valid_segment_ends(std::uint64_t i) const {
        return i < segments.size() && segments[i].a < vertices.size() && segments[i].b < vertices.size();
    }
    geom::Point point(std::uint64_t vertex) const { return vertices[vertex].position(); }
};

struct SegmentEnd {
    std::uint64_t segment = 0;
    bool at_start = false;
    bool operator==(const SegmentEnd&) const = default;
};

struct OrientedSegment {
    std::uint64_t segment = 0;
    bool reversed = false;
    bool operator==(const OrientedSegment&) const = default;
};

// Two points closer than this are the same point when building a network from a path.
inline constexpr double kSamePointDistance = 1e-6;

// A polyline, or with `closed` and more than two points a polygon with one region.
VectorNetwork vector_network_from_points(std::span<const geom::Point> points, bool closed);

// Closed subpaths become loops of one region; an end point back on the start merges into it.
VectorNetwork path_to_vector_network(const geom::Path& path);

// Drops segments whose ends name missing vertices and every loop that no longer fits, renumbering the rest.
void sanitize_vector_network(VectorNetwork& network);

VertexMirroring vertex_mirroring(const VectorNetwork& network, std::uint64_t vertex);
// "none", "angle" or "angleAndLength", ASCII letter case ignored.
std::optional<VertexMirroring> parse_vertex_mirroring(std::string_view text);

// Every segment end at the vertex, in segment order; a segment from the vertex to itself is listed once.
std::vector<SegmentEnd> segment_ends_at_vertex(const VectorNetwork& network, std::uint64_t vertex);
std::optional<geom::CubicBez> segment_cubic(const VectorNetwork& network, std::uint64_t segment);
// The unit direction in which the segment leaves the chosen end.
std::optional<geom::Vec2> segment_end_direction(const VectorNetwork& network, std::uint64_t segment,
                                                bool at_start);
bool has_vertex_stroke_overrides(const VectorNetwork& network, StrokeJoin layer_join);

// A loop's valid segments in walking order, saying which are walked from b to a.
std::vector<OrientedSegment> oriented_loop_segments(const VectorNetwork& network,
                                                    std::span<const std::uint64_t> loop);
// The valid vertices the region's loops touch, ascending, without repeats.
std::vector<std::uint64_t> region_vertices(const VectorNetwork& network, std::uint64_t region);

// Fingerprint of the segment ends and loops only: moving vertices or changing handles, vertex settings or
// winding rules leaves it unchanged. Stable across runs and machines.
std::uint64_t vector_network_hash(const VectorNetwork& network);

}  // namespace brendosta::model
