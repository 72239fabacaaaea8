#pragma once
// Where layers dropped or moved into an auto-layout container go: the child index and the insertion
// line at a page point, and the lines of a wrapping stack; the container a drop or a drag lands in, the
// grid cell under a point, the instance a dropped component replaces and the selection's handle points.
// The spacing of tidied lines. Only reads the document.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/canvas/drop_placement.h"
#include "geom/geom.h"
#include "model/document.h"

namespace brendosta::engine {

using model::NodeId;

struct DropPosition {
    std::size_t index = 0;           // among the container's children once the moved layers are taken out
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

// The placement decisions of a drop, a placed instance or a drag with the move tool. Their names match
// the tools' own rule in container_hits.h, so they live apart.
namespace placement {

using engine::drop_position_in;
using engine::DropPosition;
using engine::layout_lines;
using engine::LineEntry;

inline constexpr std::size_t kMaxHitDepth = 128;

// The topmost visible, unlocked layer under the point within the layer (the layer itself included):
// frames, sections, components, component sets and instances are entered only inside their bounds, and
// other layers are tested by their shape. Skipped, hidden and locked layers are never hit.
std::optional<NodeId> layer_hit_at_point(const model::Document& doc, NodeId id, double x, double y,
                                         std::span<const NodeId> skip, std::size_t depth = 0);

struct DropTarget {
    NodeId target = 0;
    std::optional<DropPosition> position;  // only for a target with auto layout
    bool operator==(const DropTarget&) const = default;
};
// The layer under the point among the container's children, else the container.
DropTarget drop_target_at(const model::Document& doc, NodeId container, double x, double y);

struct GridCell {
    std::uint32_t column = 0;
    std::uint32_t row = 0;
    geom::Rect bounds;  // page space
    bool operator==(const GridCell&) const = default;
};
// The cell nearest to the point; none without tracks.
std::optional<GridCell> grid_cell_at(const model::Document& doc, NodeId frame, double x, double y);

// The first of the root's children, from the top, hit at the point; the dragged layers are skipped.
std::optional<NodeId> drop_container_at(const model::Document& doc, NodeId root, double x, double y,
                                        std::span<const NodeId> dragged);
// The container that takes the dragged layers: their frame keeps them while the pointer stays over it
// (8 units past the edge for an auto-layout frame), else the layer hit, else the root.
NodeId drag_target_parent(const model::Document& doc, NodeId root, double x, double y,
                          std::span<const NodeId> dragged);

// The instance a component dropped at the point replaces: the nearest instance on the hit layer's path,
// preferring one whose main component lies in a set of that name.
std::optional<NodeId> placement_parent_at(const model::Document& doc, NodeId page, double x, double y,
                                          std::optional<std::string_view> set_name,
                                          std::optional<NodeId> exclude);
std::optional<std::string> component_set_name(const model::Document& doc, NodeId component);

// Corners (top left, clockwise), the midpoints of the top, right, bottom and left edges, the centre.
std::optional<std::array<geom::Point, 9>> selection_handle_points(const model::Document& doc,
                                                                  std::span<const NodeId> ids);

}  // namespace placement

// The largest mean gap of the lines with two entries or more, at least 10.
double tidy_spacing(std::span<const std::vector<LineEntry>> lines);

}  // namespace brendosta::engine
