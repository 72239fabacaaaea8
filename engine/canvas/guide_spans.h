#pragma once
// Guides and snap spans in page space: the layer's guides moved to the page, and the extent of
// the spans that meet at a position.

#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "geom/geom.h"
#include "model/document.h"
#include "model/node.h"
#include "model/vector_network.h"

namespace brendosta::engine {

using model::NodeId;

struct SnapSpan {
    double position = 0;
    double start = 0;
    double end = 0;
};

// Over the spans at x (within 1e-6): the smallest start (at least -1e6) and the largest end (at most 1e6).
std::optional<std::pair<double, double>> span_extent_at(std::span<const SnapSpan> spans, double x);

// The rectangle, given in the layer's coordinates, bounded in page coordinates; none for a missing
// layer or bounds that are not finite.
std::optional<geom::Rect> page_bounds_of_rect(const model::Document& doc, NodeId id, const geom::Rect& rect);

struct GuideSpans {
    std::vector<SnapSpan> vertical;    // x positions, spanning the extent's height
    std::vector<SnapSpan> horizontal;  // y positions, spanning the extent's width
};

// The layer's guides moved to the page by `transform`, each spanning `extent` along the other axis.
GuideSpans guides_in_page_space(const model::Node& layer, const geom::Affine& transform,
                                const geom::Rect& extent);

}  // namespace brendosta::engine
