#pragma once
// Between our paths and the sweep: power-of-two integer scaling, flattening that remembers where every
// point came from, and the return trip that rebuilds curves. Used by the booleans and the regions only.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include <clipper.hpp>

#include "geom/geom.h"

namespace brendosta::pathops::detail {

// x * scale stays within 2^30 for every coordinate, the sweep's fast range.
struct GridScale {
    double scale = 1;
    double inverse = 1;
    double tolerance = 0.01;  // chord tolerance of the flattening, in path units
    // Every control point of the operands lies in here; results are clamped into it so that rounding onto
    // the grid never carries a coordinate out of the valid range.
    geom::Rect bounds{};
};

// From the largest coordinate magnitude of all operands (control points included).
GridScale grid_scale_for(std::span<const geom::Path* const> paths);

// Where flattened points came from: interior points of curves, keyed by grid position.
class CurveIndex {
  public:
    struct Curve {
        geom::PathSeg seg;  // a quadratic or a cubic, in path units
        std::uint32_t steps = 1;
        ClipperLib::IntPoint start, end;
    };
    struct Hit {
        std::uint32_t curve = 0;
        std::uint32_t step = 0;
    };

    void reserve(std::size_t points) { points_.reserve(points); }
    // Empty again, keeping the storage for the next boolean.
    void clear() {
        curves_.clear();
        points_.clear();
    }
    std::uint32_t add_curve(const geom::PathSeg& seg, std::uint32_t steps, ClipperLib::IntPoint start,
                            ClipperLib::IntPoint end);
    void add_point(ClipperLib::IntPoint p, std::uint32_t curve, std::uint32_t step);
    std::optional<Hit> find(ClipperLib::IntPoint p) const;
    const Curve& curve(std::uint32_t i) const { return curves_[i]; }
    bool empty() const { return curves_.empty(); }

  private:
    std::vector<Curve> curves_;
    std::unordered_map<std::uint64_t, std::uint64_t> points_;
};

// Flattened points a set of paths needs at the scale's tolerance (saturating).
std::size_t count_grid_points(const geom::Path& path, const GridScale& grid);

// The path's subpaths as closed integer polygons (the path should be closed already); curve points are
// recorded in `index`.
ClipperLib::Paths to_grid(const geom::Path& path, const GridScale& grid, CurveIndex& index);

// The same into the first `count` contours of `contours`, whose vectors (and any past `count`) keep their
// storage from the call before, so a boolean run again and again allocates nothing here.
struct GridContours {
    ClipperLib::Paths contours;
    std::size_t count = 0;
};
void to_grid_into(const geom::Path& path, const GridScale& grid, CurveIndex& index, GridContours& out);

// One contour back into elements appended to `out`: move, lines and rebuilt curves, close.
void append_contour(const ClipperLib::Path& contour, const GridScale& grid, const CurveIndex& index,
                    geom::Path& out);

}  // namespace brendosta::pathops::detail
