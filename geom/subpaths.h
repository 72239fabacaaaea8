#pragma once
// Cutting an outline into its subpaths.

#include <vector>

#include "geom/geom.h"

namespace brendosta::geom {

// The path cut before every move that follows at least one element; elements before the first move stay
// in the first piece. An empty path gives no pieces.
std::vector<Path> split_subpaths(const Path& path);

}  // namespace brendosta::geom
