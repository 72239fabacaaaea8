#pragma once
// A vector network as paths: outline, stroke chains and fill, with the vertices' corner radii applied, and
// point tests and bounds on top of them.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "geom/geom.h"
#include "model/vector_network.h"

namespace brendosta::model {

// One chain of the outline: a move followed by lines and cubics, ending with a close when closed.
struct NetworkSubpath {
    geom::Path path;
    std::uint64_t start = 0;
    std::uint64_t end = 0;  // equal to `start` when closed
    bool closed = false;
    bool operator==(const NetworkSubpath&) const = default;
};

// The whole outline, corners rounded; used for node outlines and strokes.
geom::Path vector_network_path(const VectorNetwork& network);
// The outline as chains, broken at every vertex that has its own join.
std::vector<NetworkSubpath> vector_network_stroke_subpaths(const VectorNetwork& network);
// Every loop of every region, corners rounded; empty without regions (open chains never fill).
geom::Path vector_network_fill_path(const VectorNetwork& network);
// Appends one loop as a closed subpath the way the fill path draws it (no corner rounding).
void append_loop_fill_path(const VectorNetwork& network, std::span<const std::uint64_t> loop,
                           geom::Path& out);

// Inside the fill path: even-odd when any region is even-odd, else non-zero.
bool vector_network_contains(const VectorNetwork& network, double x, double y);
// Tight bounds of the outline; none when it draws nothing.
std::optional<geom::Rect> vector_network_bounds(const VectorNetwork& network);

// The region's loops as closed subpaths, corners not rounded; none when it draws nothing.
std::optional<geom::Path> region_path(const VectorNetwork& network, std::uint64_t region);
std::optional<int> region_winding_at(const VectorNetwork& network, std::uint64_t region, double x, double y);
// The topmost region whose own winding rule puts the point inside.
std::optional<std::uint64_t> region_at_point(const VectorNetwork& network, double x, double y);

// The network with every corner radius replaced by an arc segment (radii all 0 afterwards); none when no
// vertex has a radius above 0, so callers use the network as it is.
std::optional<VectorNetwork> round_vector_network_corners(const VectorNetwork& network);

}  // namespace brendosta::model
