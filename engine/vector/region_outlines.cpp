/*
 * Finds and joins regions that have already been computed, referring to them by their index in the
 * given list. A merge first selects the regions an input covers and then joins their outlines as
 * they are, with no union, so borders between neighbours remain in the path.
 */
#include "engine/vector/region_outlines.h"

#include <cmath>

#include "base/ascii.h"
#include "base/unicode.h"
#include "geom/bezier.h"
#include "geom/path_ops.h"
#include "model/node_geometry.h"

namespace brendosta::engine {

namespace {

bool finite_point(geom::Point p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// A close carries no point and so passes; curves have their control points checked as well as
// their end.
bool finite_element(const geom::PathEl& el) {
    return std::visit(
        [](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, geom::ClosePath>) {
                return true;
            } else if constexpr (std::is_same_v<E, geom::CubicTo>) {
                return finite_point(e.c1) && finite_point(e.c2) && finite_point(e.p);
            } else if constexpr (std::is_same_v<E, geom::QuadTo>) {
                return finite_point(e.c) && finite_point(e.p);
            } else {
                return finite_point(e.p);
            }
        },
        el);
}

constexpr std::string_view kInvalidCoordinates = "path contains invalid coordinates";

}  // namespace

std::optional<std::size_t> region_at_point(std::span<const pathops::PathRegion> regions, double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    for (std::size_t i = 0; i < regions.size(); ++i) {
        auto box = geom::bounding_box(regions[i].path);
        // The box is tested first as a cheap filter. With right and bottom excluded, x = 10
        // between boxes 0 to 10 and 10 to 20 can only match the second.
        if (!box || x < box->x0 || x >= box->x1 || y < box->y0 || y >= box->y1) continue;
        if (geom::winding(regions[i].path, {x, y}) != 0) return i;
    }
    return std::nullopt;
}

tl::expected<geom::Path, std::string> join_region_outlines(std::span<const pathops::PathRegion> regions,
                                                           std::span<const std::size_t> which) {
    geom::Path out;
    for (std::size_t i : which) {
        // An index outside the list is skipped, while one bad coordinate fails the whole join.
        if (i >= regions.size()) continue;
        for (const geom::PathEl& el : regions[i].path.els) {
            if (!finite_element(el)) return tl::unexpected(std::string(kInvalidCoordinates));
            out.els.push_back(el);
        }
    }
    return out;
}

// `used` is only read, so the caller has to mark the returned regions itself. When nothing
// matches, the result is an empty path and not an error.
tl::expected<MergedRegions, std::string> merge_region_paths(std::span<const pathops::PathRegion> regions,
                                                            const std::vector<bool>& used,
                                                            std::uint32_t input) {
    MergedRegions out;
    for (std::size_t i = 0; i < regions.size(); ++i) {
        // A `used` list shorter than the regions counts the rest as unused.
        if (i < used.size() && used[i]) continue;
        const auto& cov = regions[i].covering;
        // The binary search needs `covering` in ascending order.
        if (std::binary_search(cov.begin(), cov.end(), input)) out.regions.push_back(i);
    }
    auto path = join_region_outlines(regions, out.regions);
    if (!path) return tl::unexpected(path.error());
    out.path = std::move(*path);
    return out;
}

}  // namespace brendosta::engine
