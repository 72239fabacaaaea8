#pragma once
// Geometry of the vector tools: where the eraser's circle crosses a segment, and which way a
// path leaves an open end.

#include <cstdint>

#include "geom/geom.h"
#include "model/vector_network.h"

namespace brendosta::engine {

// Where in [a, b] the segment crosses the circle, by 30 halvings: the bracket end outside the circle.
double eraser_crossing(const geom::CubicBez& segment, geom::Point centre, double radius, double a, double b);

// The direction out of the path at an open end, times `length`; the fallback times `length` elsewhere.
geom::Vec2 open_end_direction(const model::VectorNetwork& network, double length, std::uint64_t vertex,
                              geom::Vec2 fallback);

}  // namespace brendosta::engine
