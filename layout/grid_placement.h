#pragma once
// Which cells the children of a grid layout occupy: fixed children first, the others auto-placed around
// them in child order.

#include <cstddef>
#include <span>
#include <vector>

#include "model/document.h"
#include "model/layout_records.h"

namespace brendosta::layout {

// Columns of a grid, and the row every placement stays above.
inline constexpr std::size_t kMaxGridColumns = 1000;
inline constexpr std::size_t kMaxGridRows = 1000;

struct GridPlacement {
    model::NodeId node = 0;
    std::size_t column = 0;
    std::size_t row = 0;
    std::size_t column_span = 1;
    std::size_t row_span = 1;
    bool operator==(const GridPlacement&) const = default;
};

struct GridPlacements {
    std::vector<GridPlacement> items;  // one per id, in the order of the ids
    std::size_t rows = 1;
    bool operator==(const GridPlacements&) const = default;
};

// grid_columns with 0 counting as 1, capped at kMaxGridColumns.
std::size_t grid_column_count(const model::AutoLayout& layout);

GridPlacements place_grid_items(const model::Document& doc, const model::AutoLayout& layout,
                                std::span<const model::NodeId> ids);

}  // namespace brendosta::layout
