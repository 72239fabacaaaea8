#pragma once
// Shape-builder regions: the pieces that overlapping filled outlines cut the plane into, each with the
// inputs that cover it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <tl/expected.hpp>

#include "geom/geom.h"
#include "model/vector_network.h"
#include "pathops/boolean.h"

namespace brendosta::pathops {

inline constexpr std::size_t kMaxRegionInputs = 256;
inline constexpr std::size_t kMaxRegions = 4096;
// Flattened points all inputs may take together, and pieces the refinement may hold at once.
inline constexpr std::size_t kMaxRegionPoints = std::size_t{1} << 22;
inline constexpr std::size_t kMaxRegionPieces = std::size_t{1} << 16;

struct RegionInput {
    geom::Path path;
    model::WindingRule rule = model::WindingRule::nonZero;  // anything but evenOdd reads non-zero
};

struct PathRegion {
    geom::Path path;                      // one outer contour, then its holes, as closed subpaths
    std::vector<std::uint32_t> covering;  // ascending input indices, never empty
    bool operator==(const PathRegion&) const = default;
};

// Regions ordered by their covering lists (lexicographically, [0] before [0, 1] before [1]); at most
// kMaxRegions, the rest cut off. Too many inputs, invalid coordinates, past the budgets or a failed sweep:
// InvalidCoordinates, never a partial list.
tl::expected<std::vector<PathRegion>, InvalidCoordinates> compute_path_regions(
    std::span<const RegionInput> inputs);

}  // namespace brendosta::pathops
