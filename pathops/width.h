#pragma once
// Variable-width strokes: the path resampled densely, two half widths per point from the width profile,
// dashes cut here, and each piece offset on both sides with its own joins and caps. The plain stroker
// builds on the same offsetter with constant half widths.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "geom/geom.h"
#include "geom/path_walk.h"
#include "model/stroke.h"

namespace brendosta::pathops {

// Points all subpaths of one variable-width stroke may take after resampling.
inline constexpr std::size_t kMaxWidthPoints = 40000;
// Dashes one subpath may be cut into; more and the subpath is drawn solid.
inline constexpr std::size_t kMaxWidthDashes = 20000;

// Half widths of one point: `plus` on the side of the normal (-d.y, d.x) of the direction of travel,
// `minus` on the other.
struct WidthPair {
    double plus = 0;
    double minus = 0;
    bool operator==(const WidthPair&) const = default;
};

struct WidthSegment {
    geom::Point p0, p1;
    WidthPair w0, w1;
    geom::Vec2 d;  // unit direction
    geom::Vec2 n;  // (-d.y, d.x)
    bool operator==(const WidthSegment&) const = default;
};

struct OutlineStyle {
    double miter_limit = 4;  // already clamped to [1, 100]
    model::StrokeCap cap_start = model::StrokeCap::none;
    model::StrokeCap cap_end = model::StrokeCap::none;
    model::StrokeJoin join = model::StrokeJoin::miter;
    bool operator==(const OutlineStyle&) const = default;
};

// None means: draw the plain outline instead (unflattenable path, or past the point budget).
std::optional<geom::Path> variable_width_outline(const geom::Path& path, double width,
                                                 const model::StrokeProps& stroke,
                                                 const model::WidthProfile& profile);

// Consecutive points and pairs as segments; segments of length 1e-9 or less are dropped.
std::vector<WidthSegment> width_segments(std::span<const geom::Point> points,
                                         std::span<const WidthPair> pairs);

// Appends the outline of one piece (one closed subpath when open, two rings when closed).
void outline_width_polyline(std::span<const geom::Point> points, std::span<const WidthPair> pairs,
                            bool closed, const OutlineStyle& style, geom::Path& out);

// One side of the band: side +1 along the normal, -1 opposite.
std::vector<geom::Point> offset_polyline_side(std::span<const WidthSegment> segments, int side, bool closed,
                                              double miter_limit, model::StrokeJoin join);

// The cap at end point p whose outward direction is d; e is the half width on the (-d.y, d.x) side and f
// the other. Appends the points between the two side points.
void width_outline_cap(geom::Point p, geom::Vec2 d, double e, double f, model::StrokeCap cap,
                       std::vector<geom::Point>& out);

// The usable dash lengths (odd lists repeated once); none for a solid stroke.
std::optional<std::vector<double>> stroke_dash_pattern(const model::StrokeProps& stroke);

struct DashPiece {
    std::vector<geom::Point> points;
    std::vector<WidthPair> pairs;
    geom::Vec2 direction;  // the line's direction where the piece lies (a zero-length piece has no other)
};
// The outline of one dash; a zero-length dash with square caps is a square turned along the line.
void outline_dash_piece(const DashPiece& piece, const OutlineStyle& style, geom::Path& out);
// Cuts a polyline into its on pieces, positions and pairs interpolated at the boundaries, offset 0; at
// most `max_dashes` pieces.
std::vector<DashPiece> cut_dashes(std::span<const geom::Point> points, std::span<const WidthPair> pairs,
                                  std::span<const double> pattern, std::size_t max_dashes);
// The points and pieces cut_dashes gives (the points of pieces past `max_dashes` may count), unmade.
struct DashCount {
    std::size_t points = 0;
    std::size_t pieces = 0;
};
DashCount count_dashes(std::span<const geom::Point> points, std::span<const double> pattern,
                       std::size_t max_dashes);

// Move to the first point, lines to the others, close; no points gives nothing.
void polyline_to_closed_path(std::span<const geom::Point> points, geom::Path& out);

struct SubpathNearest {
    std::size_t subpath = 0;
    geom::PolylineNearest nearest;
    bool operator==(const SubpathNearest&) const = default;
};
// The closest of several subpaths (ties keep the earlier one).
std::optional<SubpathNearest> nearest_on_subpaths(std::span<const geom::FlatSubpath> subpaths, geom::Point p);

// Points a round join or cap of radius r adds when it turns by `angle` (at most 63).
std::size_t round_points(double r, double angle);

// A circle as the cap and dot outlines draw it.
void append_circle(geom::Point centre, double radius, geom::Path& out);

}  // namespace brendosta::pathops
