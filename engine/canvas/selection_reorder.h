#pragma once
// Moving one layer of a regular row, column or grid into another slot: where every layer of the
// arrangement lands when the others shift (or the two swap), with columns and rows resized to the cells
// they then hold.

#include <optional>
#include <vector>

#include "engine/canvas/spacing_analysis.h"

namespace brendosta::engine {

struct CellPlacement {
    NodeId id = 0;
    double x = 0;  // new page position of the layer's top-left
    double y = 0;
};

// None when the source or the target is not among the cells; otherwise one placement per cell, in the
// new cell order.
std::optional<std::vector<CellPlacement>> reorder_cells(const GridLayout& grid, NodeId source, NodeId target,
                                                        bool swap);

}  // namespace brendosta::engine
