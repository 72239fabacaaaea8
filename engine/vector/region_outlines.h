#pragma once
// The closed regions of a vector network as outlines: the region under a point, and regions
// joined into one path, as the shape builder takes them.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "geom/geom.h"
#include "model/node.h"
#include "pathops/regions.h"

namespace brendosta::engine {

// The first region whose box holds the point (right and bottom edges excluded) and whose outline winds
// around it.
std::optional<std::size_t> region_at_point(std::span<const pathops::PathRegion> regions, double x, double y);

struct MergedRegions {
    geom::Path path;
    std::vector<std::size_t> regions;  // the regions joined, in order
};

// The outlines of every region not yet used that the input covers, joined into one path; "path contains
// invalid coordinates" when they do not form one.
tl::expected<MergedRegions, std::string> merge_region_paths(std::span<const pathops::PathRegion> regions,
                                                            const std::vector<bool>& used,
                                                            std::uint32_t input);

// The regions' outlines as the subpaths of one path; fails on a coordinate that is not finite.
tl::expected<geom::Path, std::string> join_region_outlines(std::span<const pathops::PathRegion> regions,
                                                           std::span<const std::size_t> which);

}  // namespace brendosta::engine
