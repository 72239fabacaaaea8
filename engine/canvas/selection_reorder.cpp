/*
 * Works out new top-left corners for the layers of a regular arrangement after one is moved or two
 * are swapped. The cell list is reordered first, then column widths and row heights are taken from
 * the new occupants and summed into slot positions.
 */
#include "engine/canvas/selection_reorder.h"

#include <algorithm>
#include <cmath>

namespace brendosta::engine {

std::optional<std::vector<CellPlacement>> reorder_cells(const GridLayout& grid, NodeId source, NodeId target,
                                                        bool swap) {
    auto find = [&](NodeId id) {
        return std::find_if(grid.cells.begin(), grid.cells.end(),
                            [&](const BoundsRecord& c) { return c.id == id; });
    };
    auto si = find(source);
    auto ti = find(target);
    if (si == grid.cells.end() || ti == grid.cells.end()) return std::nullopt;
    std::vector<CellPlacement> out;
    // Dropped on itself, the arrangement keeps its present corners and is not laid out again.
    if (si == ti) {
        for (const BoundsRecord& c : grid.cells)
            out.push_back({c.id, c.box.x0, c.box.y0});
        return out;
    }
    const auto i = static_cast<std::size_t>(si - grid.cells.begin());
    const auto j = static_cast<std::size_t>(ti - grid.cells.begin());
    std::vector<BoundsRecord> cells = grid.cells;
    if (swap) {
        std::swap(cells[i], cells[j]);
    } else {
        const BoundsRecord moved = cells[i];
        cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(i));
        // j is the target's index before the erase, so the moved cell ends up in the target's old
        // slot: in A B C D, A onto C gives B C A D, and D onto B gives A D B C.
        cells.insert(cells.begin() + static_cast<std::ptrdiff_t>(j), moved);
    }
    const std::size_t columns = std::max<std::size_t>(grid.columns, 1);
    const std::size_t rows = std::max<std::size_t>(grid.rows, 1);
    std::vector<double> w(columns, 0), h(rows, 0);
    double left = INFINITY, top = INFINITY;
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const geom::Rect& b = cells[k].box;
        w[k % columns] = std::max(w[k % columns], b.x1 - b.x0);
        // Cells beyond the stated rows are counted in the last row, keeping the index in range.
        h[std::min(k / columns, rows - 1)] = std::max(h[std::min(k / columns, rows - 1)], b.y1 - b.y0);
        left = std::min(left, grid.cells[k].box.x0);
        top = std::min(top, grid.cells[k].box.y0);
    }
    std::vector<double> x(columns, left), y(rows, top);
    // Widths 100 and 40 with a gap of 10 put three columns at left, left + 110 and left + 160.
    for (std::size_t c = 1; c < columns; ++c)
        x[c] = x[c - 1] + w[c - 1] + grid.column_gap;
    for (std::size_t r = 1; r < rows; ++r)
        y[r] = y[r - 1] + h[r - 1] + grid.row_gap;
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const geom::Rect& b = cells[k].box;
        // With a single column or row, layers keep their own position across it, so uneven
        // alignment survives.
        out.push_back({cells[k].id, columns == 1 ? b.x0 : x[k % columns],
                       rows == 1 ? b.y0 : y[std::min(k / columns, rows - 1)]});
    }
    return out;
}

}  // namespace brendosta::engine
