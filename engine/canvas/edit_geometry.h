#pragma once
// Small geometric steps of the editing tools: the layers before and after a dragged one along an axis,
// the direction in which each region loop runs through a segment, and anchors with their handles in
// page space.

#include <cstdint>
#include <span>
#include <vector>

#include "geom/geom.h"
#include "model/vector_network.h"

namespace brendosta::engine {

struct Neighbours {
    // Main-axis coordinates first: (main low, cross low, main high, cross high).
    std::vector<geom::Rect> before;
    std::vector<geom::Rect> after;
};
// `reference` has its main-axis coordinates first; `span` is (low, high) on the cross axis. A rectangle
// counts when its cross extent overlaps the span strictly; its main centre below the reference's puts it
// before, equal or above after.
Neighbours split_neighbours(std::span<const geom::Rect> rects, const geom::Rect& reference, double span_low,
                            double span_high, bool horizontal);

// For every region, one flag per loop: true when the loop walks the segment from its end to its start.
std::vector<std::vector<bool>> loop_directions(const model::VectorNetwork& network,
                                               std::span<const model::Region> regions, std::uint64_t segment);

struct Anchor {
    geom::Point position;
    geom::Vec2 handle_in;
    geom::Vec2 handle_out;
};
struct AnchorInPage {
    geom::Point anchor;
    geom::Point first;
    geom::Point second;
    bool operator==(const AnchorInPage&) const = default;
};
std::vector<AnchorInPage> anchor_points_in_page(std::span<const Anchor> anchors,
                                                const geom::Affine& transform);

}  // namespace brendosta::engine
