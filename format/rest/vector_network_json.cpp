/*
 * Reads a network from JSON and holds it to the header's bounds before anyone uses it. Size and
 * number checks come first and refuse the whole network; only then are radii clamped and bad
 * segments dropped.
 */
#include "format/rest/vector_network_json.h"

#include <algorithm>
#include <cmath>

#include "model/json/vector_network_codec.h"

namespace brendosta::format::rest {

namespace {

bool usable(double v) {
    return std::isfinite(v) && std::abs(v) <= kMaxNetworkCoordinate;
}

}  // namespace

std::optional<model::VectorNetwork> read_vector_network_json(const brendosta::json::Json& value) {
    auto read = model::json::vector_network_from_value(value);
    if (!read) return std::nullopt;
    model::VectorNetwork network = std::move(*read);
    // Loop entries count too, since regions can be large even when vertices and segments are few.
    std::size_t items = network.vertices.size() + network.segments.size();
    for (const model::Region& region : network.regions)
        for (const model::SegmentLoop& loop : region.loops)
            items += loop.size();
    if (items > kMaxNetworkItems) return std::nullopt;
    for (const model::Vertex& v : network.vertices)
        if (!usable(v.x) || !usable(v.y) || !usable(v.radius)) return std::nullopt;
    for (const model::Segment& s : network.segments)
        if (!usable(s.ta.x) || !usable(s.ta.y) || !usable(s.tb.x) || !usable(s.tb.y)) return std::nullopt;
    // Runs after the bound check, so 2e6 becomes 1e6 and -5 becomes 0, but 2e7 never gets here.
    for (model::Vertex& v : network.vertices)
        v.radius = std::clamp(v.radius, 0.0, kMaxVertexRadius);
    model::sanitize_vector_network(network);
    if (network.segments.empty()) return std::nullopt;
    return network;
}

}  // namespace brendosta::format::rest
