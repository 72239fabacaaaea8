#pragma once
// Which side of a stroke a point lies on at a position along it, for variable-width stroke editing.

#include <optional>
#include <span>

#include "geom/path_walk.h"

namespace brendosta::geom {

struct StrokeSide {
    bool normal_side = false;  // on the side the normal points to, or on the stroke
    double distance = 0;       // along the normal; negative on the other side
    bool operator==(const StrokeSide&) const = default;
};

// The side of the subpath nearest p at fraction t of each subpath's length (the earlier subpath on a tie);
// none when no subpath can be sampled. A NaN coordinate counts as the other side.
std::optional<StrokeSide> stroke_side_at(std::span<const FlatSubpath> subpaths, double t, Point p);

}  // namespace brendosta::geom
