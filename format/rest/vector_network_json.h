#pragma once
// A vector network given as JSON in a foreign file's layer data (`vertices`, `segments`, `regions`).

#include <optional>

#include "json/json_type.h"

#include "model/vector_network.h"

namespace brendosta::format::rest {

inline constexpr std::size_t kMaxNetworkItems = 200000;  // vertices, segments and loop entries together
inline constexpr double kMaxNetworkCoordinate = 1e7;
inline constexpr double kMaxVertexRadius = 1e6;

// None when the value does not read as a network, is larger than the bounds above, or has no segment
// left once segments naming missing vertices are dropped; vertex radii are clamped.
std::optional<model::VectorNetwork> read_vector_network_json(const brendosta::json::Json& value);

}  // namespace brendosta::format::rest
