#pragma once
// The simplifier: fits cubic Beziers to polylines and paths within an accuracy.

#include <cstdint>
#include <span>

#include "geom/geom.h"

namespace brendosta::geom {

enum class SimplifyMode : std::uint8_t { Subdivide, Optimize };
inline constexpr const char* kSimplifyModeNames[] = {"subdivide", "optimize"};

struct SimplifyOptions {
    // Joins whose turn (radians) is below this are smooth and fitted across; sharper joins between curves
    // stay corners.
    double angle_threshold = 1e-3;
    // A vertex between two straight pieces is a sample of the curve being fitted unless it turns by more
    // than this (radians): polylines are smoothed, their sharp corners kept.
    double polyline_corner_angle = 1.0;
    // Subdivide splits a run at its worst point until every piece fits; Optimize then grows each piece as
    // far as it still fits, giving fewer cubics for more work.
    SimplifyMode mode = SimplifyMode::Subdivide;
    bool operator==(const SimplifyOptions&) const = default;
};

// Fits the polyline through `points` with cubics; every input point and every point of the input's lines
// stays within `accuracy` of the result (accuracy below 1e-9 counts as 1e-9). Repeated points are ignored.
// Fewer than two distinct points give a single move (or the empty path for no points). Closed polylines
// come back closed.
Path fit_polyline(std::span<const Point> points, bool closed, double accuracy,
                  const SimplifyOptions& options = {});

// Refits a path with fewer cubics within `accuracy`, subpath by subpath; closed subpaths stay closed.
Path simplify_path(const Path& path, double accuracy, const SimplifyOptions& options = {});

}  // namespace brendosta::geom
