#pragma once
// How a selection of sibling layers lies: per axis, the columns (or rows) of layers that share an edge or
// centre line and the gaps between them, and the complete grid they form when the gaps are even. The
// spacing handles, the reorder gesture and the tidy command measure selections with these.

#include <optional>
#include <span>
#include <vector>

#include "geom/geom.h"
#include "model/document.h"

namespace brendosta::engine {

using model::NodeId;

struct BoundsRecord {
    NodeId id = 0;
    geom::Rect box;  // page bounds
};

enum class SpacingAxis { x, y };

struct SpacingGroup {
    std::vector<NodeId> members;  // by their minimum on the other axis
    geom::Rect box;               // union of the members' bounds
};

struct AxisAnalysis {
    bool regular = false;  // every gap within 0.01 of the first
    double first_gap = 0;
    std::vector<SpacingGroup> groups;  // by union minimum on the axis
};

std::optional<AxisAnalysis> axis_spacing_analysis(std::vector<BoundsRecord> records, SpacingAxis axis);

struct SelectionSpacing {
    std::optional<AxisAnalysis> x;
    std::optional<AxisAnalysis> y;
    // The distinct layers' page bounds the analysis read, in selection order; empty when it stopped early.
    std::vector<BoundsRecord> records;
};
// Both none unless 2..2000 distinct, visible, unlocked siblings outside instances and auto-layout flows,
// under a parent chain that can be inverted, each larger than 0.01 on both sides.
SelectionSpacing selection_spacing_analysis(const model::Document& doc, std::span<const NodeId> ids);

// Per member of every group, in order, the move along the axis that lays the groups out one after
// another with `gap` between them, the first group staying.
struct AxisDelta {
    NodeId id = 0;
    double delta = 0;
};
std::vector<AxisDelta> spacing_offsets(std::span<const SpacingGroup> groups, SpacingAxis axis, double gap);

struct GridLayout {
    std::vector<BoundsRecord> cells;  // row-major
    std::size_t columns = 0;
    std::size_t rows = 0;
    double column_gap = 0;
    double row_gap = 0;
};
// A regular row, a regular column or a complete grid with every layer in a cell of its own (aligned to its
// column's left and its row's top with more than one of each); none otherwise.
std::optional<GridLayout> detect_grid_layout(const model::Document& doc, std::span<const NodeId> ids);
// The same from the analysis of those ids, when the caller has it already.
std::optional<GridLayout> detect_grid_layout(const model::Document& doc, std::span<const NodeId> ids,
                                             const SelectionSpacing& spacing);

}  // namespace brendosta::engine
