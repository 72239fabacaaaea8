#include "pathops/boolean.h"

#include <exception>
#include <variant>

#include "geom/path_walk.h"
#include "model/node.h"
#include "pathops/clipper_bridge.h"
#include "platform/memory.h"

namespace brendosta::pathops {

namespace {

ClipperLib::ClipType clip_type(PathOp op) {
    switch (op) {
        case PathOp::union_:
            return ClipperLib::ctUnion;
        case PathOp::intersection:
            return ClipperLib::ctIntersection;
        case PathOp::difference:
            return ClipperLib::ctDifference;
        case PathOp::symmetric_difference:
            return ClipperLib::ctXor;
    }
    return ClipperLib::ctUnion;
}

bool has_open_subpath(const geom::Path& path) {
    bool open = false;
    for (const geom::PathEl& el : path.els) {
        if (std::holds_alternative<geom::MoveTo>(el)) {
            if (open) return true;
            open = true;
        } else if (std::holds_alternative<geom::ClosePath>(el)) {
            open = false;
        }
    }
    return open;
}

// What one boolean needs beyond its result, kept by each thread for its next boolean: giving megabytes
// back to the system after every call and taking them again costs more than a large sweep's own work.
struct Scratch {
    detail::CurveIndex index;
    detail::GridContours a;
    detail::GridContours b;
    ClipperLib::Clipper clipper;
};

// Storage beyond this many grid points is not kept past the call.
constexpr std::size_t kKeptPoints = std::size_t{1} << 21;

// From this many grid points the sweep's own storage (its edges alone take about 112 bytes a point)
// passes the allocator's first threshold for memory handed back to the system. The sweep allocates and
// frees that storage itself on every call, so the process is asked to keep freed memory for the next.
constexpr std::size_t kKeepHeapPoints = std::size_t{1} << 10;

std::size_t held_points(const detail::GridContours& g) {
    std::size_t n = 0;
    for (const ClipperLib::Path& p : g.contours)
        n += p.capacity();
    return n;
}

// Elements append_contour writes at most for the contours.
std::size_t result_elements(const ClipperLib::Paths& result) {
    std::size_t n = 0;
    for (const ClipperLib::Path& contour : result)
        if (contour.size() >= 3) n += contour.size() + 1;
    return n;
}

tl::expected<geom::Path, BooleanFailure> boolean_with(Scratch& scratch, const geom::Path& a,
                                                      const geom::Path& b, PathOp op) {
    if (a.empty() && b.empty()) return geom::Path{};
    // Refused here, before the sweep sees them: the grid scale needs finite, bounded input.
    if (!geom::path_coords_valid(a) || !geom::path_coords_valid(b)) {
        return tl::unexpected(BooleanFailure::invalid_coordinates);
    }
    // The sweep closes every contour anyway; the copies only matter for rebuilding, so they are made only
    // when a subpath is open.
    std::optional<geom::Path> copy_a, copy_b;
    if (has_open_subpath(a)) copy_a = close_open_subpaths(a);
    if (has_open_subpath(b)) copy_b = close_open_subpaths(b);
    const geom::Path& ca = copy_a ? *copy_a : a;
    const geom::Path& cb = copy_b ? *copy_b : b;
    const geom::Path* both[] = {&ca, &cb};
    const detail::GridScale grid = detail::grid_scale_for(both);
    const std::size_t na = detail::count_grid_points(ca, grid);
    const std::size_t nb = detail::count_grid_points(cb, grid);
    if (na > kMaxBooleanPoints || nb > kMaxBooleanPoints - na) {
        return tl::unexpected(BooleanFailure::too_many_points);
    }
    if (na + nb >= kKeepHeapPoints) platform::keep_freed_heap();
    detail::CurveIndex& index = scratch.index;
    ClipperLib::Clipper& clipper = scratch.clipper;
    struct Release {
        Scratch& s;
        ~Release() {
            s.clipper.Clear();
            s.index.clear();
            for (detail::GridContours* g : {&s.a, &s.b})
                if (held_points(*g) > kKeptPoints) *g = {};
        }
    } release{scratch};
    index.clear();
    clipper.Clear();
    geom::Path out;
    try {
        detail::to_grid_into(ca, grid, index, scratch.a);
        detail::to_grid_into(cb, grid, index, scratch.b);
        // Nothing with area on either side (lone moves, degenerate contours): the sweep would refuse it.
        if (scratch.a.count == 0 && scratch.b.count == 0) return out;
        for (std::size_t i = 0; i < scratch.a.count; ++i)
            clipper.AddPath(scratch.a.contours[i], ClipperLib::ptSubject, true);
        for (std::size_t i = 0; i < scratch.b.count; ++i)
            clipper.AddPath(scratch.b.contours[i], ClipperLib::ptClip, true);
        ClipperLib::Paths result;
        if (!clipper.Execute(clip_type(op), result, ClipperLib::pftNonZero, ClipperLib::pftNonZero)) {
            return tl::unexpected(BooleanFailure::engine);
        }
        out.els.reserve(result_elements(result));
        for (const ClipperLib::Path& contour : result)
            detail::append_contour(contour, grid, index, out);
    } catch (...) {
        // The sweep throws on range faults and allocation failure; both are a failed boolean.
        return tl::unexpected(BooleanFailure::engine);
    }
    return out;
}

}  // namespace

tl::expected<geom::Path, BooleanFailure> path_boolean_fresh(const geom::Path& a, const geom::Path& b,
                                                            PathOp op) {
    Scratch scratch;
    return boolean_with(scratch, a, b, op);
}

PathOp path_op_of(BoolOp op) {
    switch (op) {
        case BoolOp::union_:
            return PathOp::union_;
        case BoolOp::subtract:
            return PathOp::difference;
        case BoolOp::intersect:
            return PathOp::intersection;
        case BoolOp::exclude:
            return PathOp::symmetric_difference;
    }
    return PathOp::union_;
}

std::string_view to_string(BooleanFailure failure) {
    switch (failure) {
        case BooleanFailure::invalid_coordinates:
            return kInvalidCoordinatesText;
        case BooleanFailure::too_many_points:
            return "path has too many points";
        case BooleanFailure::engine:
            return "path boolean failed";
    }
    return "path boolean failed";
}

geom::Path close_open_subpaths(const geom::Path& path) {
    geom::Path out;
    out.els.reserve(path.els.size() + 1);
    bool open = false;  // inside a subpath begun by a move and not yet closed
    for (const geom::PathEl& el : path.els) {
        if (std::holds_alternative<geom::MoveTo>(el)) {
            if (open) out.close();
            open = true;
        } else if (std::holds_alternative<geom::ClosePath>(el)) {
            open = false;
        }
        out.els.push_back(el);
    }
    if (open) out.close();
    return out;
}

tl::expected<geom::Path, BooleanFailure> try_path_boolean(const geom::Path& a, const geom::Path& b,
                                                          PathOp op) {
    thread_local Scratch scratch;
    return boolean_with(scratch, a, b, op);
}

std::optional<geom::Path> path_boolean(const geom::Path& a, const geom::Path& b, PathOp op) {
    auto r = try_path_boolean(a, b, op);
    if (!r) return std::nullopt;
    return std::move(*r);
}

std::optional<geom::Path> apply_bool_op(const geom::Path& a, const geom::Path& b, BoolOp op) {
    return path_boolean(a, b, path_op_of(op));
}

std::optional<geom::Path> apply_bool_op_many(std::span<const geom::Path> paths, BoolOp op) {
    if (paths.empty()) return geom::Path{};
    if (paths.size() == 1) return path_boolean(paths[0], geom::Path{}, PathOp::union_);
    std::optional<geom::Path> running = paths[0];
    for (std::size_t i = 1; i < paths.size(); ++i) {
        running = path_boolean(*running, paths[i], path_op_of(op));
        if (!running) return std::nullopt;
    }
    return running;
}

std::optional<geom::Path> simplify_path(const geom::Path& path) {
    return path_boolean(path, geom::Path{}, PathOp::union_);
}

}  // namespace brendosta::pathops
