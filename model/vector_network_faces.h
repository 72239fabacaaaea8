#pragma once
// The faces a vector network's segments cut the plane into, and the paint bucket that fills or empties
// one of them.

#include <cstdint>
#include <optional>
#include <vector>

#include "geom/geom.h"
#include "model/vector_network.h"

namespace brendosta::model {

// A bounded area enclosed by drawn segments, filled or not.
struct NetworkFace {
    std::vector<SegmentLoop> loops;  // the face's own boundary loops, then those of each hole
    geom::Path path;                 // all loops, in the same order
    double area = 0;                 // enclosed area minus the holes
    bool operator==(const NetworkFace&) const = default;
};

std::vector<NetworkFace> vector_network_faces(const VectorNetwork& network);
// The closed area under the point that the paint bucket would fill or unfill: the smallest face
// containing it; none outside every face or for a point that is not finite.
std::optional<NetworkFace> fillable_area_at(const VectorNetwork& network, geom::Point point);

// Paint bucket modes, and its results (0 and 1 double as the mode for the rest of a gesture).
inline constexpr std::uint8_t kPaintBucketEmpty = 0;
inline constexpr std::uint8_t kPaintBucketFill = 1;
inline constexpr std::uint8_t kPaintBucketToggle = 2;
inline constexpr std::uint8_t kPaintBucketMissed = 2;  // result: no face at the point, nothing changed

// Fills (adds a region exactly covering) or empties (removes the regions exactly covering) the face at
// the point, the one `fillable_area_at` gives. Regions left stale by edits are first rebuilt from the faces
// that were visibly filled. Returns kPaintBucketEmpty or kPaintBucketFill for the face's new state, or
// kPaintBucketMissed.
std::uint8_t paint_bucket(VectorNetwork& network, double x, double y, std::uint8_t mode);

// A point strictly inside a closed path, on the widest span of a few horizontal scan lines.
std::optional<geom::Point> path_interior_point(const geom::Path& path);

}  // namespace brendosta::model
