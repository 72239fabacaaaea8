#pragma once
// Layers read as a grid: rows and columns of page bounds that overlap, and a full grid of cells.

#include <map>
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

struct RowsAndColumns {
    struct Line {
        double position = 0;         // the top of a row, the left of a column
        std::vector<NodeId> layers;  // in the order given
    };
    std::vector<Line> rows;     // top to bottom
    std::vector<Line> columns;  // left to right
    double row_gap = 0;         // between rows
    double column_gap = 0;      // between columns
};

// Rows are runs of layers whose page bounds overlap vertically, columns horizontally; none when a
// layer is missing or has no finite bounds.
std::optional<RowsAndColumns> detect_rows_and_columns(const model::Document& doc,
                                                      std::span<const NodeId> ids);

struct SelectionGrid {
    std::map<std::pair<std::size_t, std::size_t>, NodeId> cells;  // (row, column) -> layer
    std::size_t columns = 0;
    std::size_t rows = 0;
    double column_gap = 0;
    double row_gap = 0;
};

// A full grid of more than one layer, each in its own cell and, with several rows and columns, within
// 0.01 of its row's top and its column's left.
std::optional<SelectionGrid> detect_selection_grid(const model::Document& doc, std::span<const NodeId> ids);

}  // namespace brendosta::engine
