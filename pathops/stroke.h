#pragma once
// Stroke outlines: a layer's stroke as a filled outline (fill it non-zero). Plain strokes with caps, joins
// and dashes, variable-width strokes, brushes, vector networks with their own caps and joins, inside and
// outside alignment, marker ends, and rectangles stroked per side.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "geom/geom.h"
#include "model/stroke.h"
#include "model/vector_network.h"
#include "model/vector_network_paths.h"

namespace brendosta::pathops {

// Flattened points one plain stroke may take, and the outline points it may give (estimated from the
// joins and caps before building, counted while building); past either the outline is empty.
inline constexpr std::size_t kMaxStrokePoints = std::size_t{1} << 21;
inline constexpr std::size_t kMaxStrokeOutlinePoints = std::size_t{1} << 22;
// Dashes one subpath of a plain stroke may be cut into; more and it is drawn solid.
inline constexpr std::size_t kMaxPlainDashes = 200000;
// Chord tolerance of plain strokes, their curves, joins and caps.
inline constexpr double kStrokeTolerance = 0.05;

enum class PathEnd : std::uint8_t { start, end };

// The vector network as the outliner strokes it: vertex joins equal to the stroke's cleared, corners
// rounded, chains, and the number of segment ends at every vertex.
struct NetworkStrokeData {
    model::VectorNetwork network;
    std::vector<model::NetworkSubpath> chains;
    std::vector<std::uint32_t> degree;
};

// None when the network does not need its own treatment (no own caps or differing joins, or the stroke
// has dashes, a width profile or a brush).
std::optional<NetworkStrokeData> prepare_network_stroke(const model::VectorNetwork& network,
                                                        const model::StrokeProps& stroke);

// The whole stroke; empty when nothing is drawn. `closed`: the outline bounds an area.
geom::Path outline_stroke(const geom::Path& path, const model::StrokeProps& stroke, bool closed,
                          const model::VectorNetwork* network = nullptr);

// The flattened points of a stroke whose outline is left out for having more than the limits above take
// (none when it is drawn or empty for another reason); of a dashed stroke, the points of its pieces. A
// dashed stroke whose pieces may give more outline points than allowed is known only from its outline:
// `outline_empty` says whether that came out empty (by default the outline is built to see).
std::optional<std::size_t> stroke_refused_points(const geom::Path& path, const model::StrokeProps& stroke,
                                                 bool closed, const model::VectorNetwork* network = nullptr,
                                                 const std::function<bool()>& outline_empty = {});

// A dashed stroke with a line of more dashes than are cut is drawn solid there: whether that happens.
bool dashes_drawn_solid(const geom::Path& path, const model::StrokeProps& stroke);

// Width w with the stroke's join, miter limit, caps and dashes (its weight is not used).
geom::Path plain_stroke_outline(const geom::Path& path, double width, const model::StrokeProps& stroke);

// The centred outline before alignment and markers.
geom::Path stroke_body_outline(const NetworkStrokeData* network, const model::StrokeProps& stroke,
                               const geom::Path& path, double width);

// Arrow, circle and diamond ends; none for other caps or a degenerate end.
std::optional<geom::Path> stroke_end_marker(const geom::Path& path, model::StrokeCap cap, double width,
                                            PathEnd end);

// Bands of a rectangle stroked per side: weights top, right, bottom, left.
geom::Path side_stroke_outline(double width, double height, const std::array<double, 4>& weights,
                               model::StrokeAlign align);

}  // namespace brendosta::pathops
