#pragma once
// Where layers dropped or moved into an auto-layout container go: the child index and the insertion
// line at a page point, and the lines of a wrapping stack. Only reads the document.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "geom/geom.h"
#include "model/document.h"

namespace brendosta::engine {

using model::NodeId;

struct DropPosition {
    std::size_t index = 0;  // among the container's children once the moved layers are taken out
    std::optional<geom::Rect> line;  // (x0, y0) to (x1, y1)
    bool operator==(const DropPosition&) const = default;
};

// None when the container is missing or has no auto layout.
std::optional<DropPosition> drop_position_in(const model::Document& doc, NodeId container, double x, double y,
                                             std::span<const NodeId> moved);

struct LineEntry {
    std::size_t index = 0;  // position in the list given
    double main_start = 0;
    double cross_start = 0;
    double main_end = 0;
    double cross_end = 0;
};
// The lines of a wrapping layout from the page bounds of the ids (ids without bounds skipped).
std::vector<std::vector<LineEntry>> layout_lines(const model::Document& doc, std::span<const NodeId> ids,
                                                 bool vertical);

}  // namespace brendosta::engine
