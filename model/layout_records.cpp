/*
 * Reads a stored grid span of 0 as 1, and builds starting columns and rows grids from LayoutGrid's
 * defaults.
 */
#include "model/layout_records.h"

namespace brendosta::model {

std::uint32_t grid_column_span_of(const ChildLayout& child) {
    return child.grid_column_span == 0 ? 1 : child.grid_column_span;
}

std::uint32_t grid_row_span_of(const ChildLayout& child) {
    return child.grid_row_span == 0 ? 1 : child.grid_row_span;
}

LayoutGrid default_columns_grid() {
    LayoutGrid grid;
    grid.kind = GridKind::columns;
    // Alignment stays stretch, where size isn't the column width, so the default 10 is cleared.
    grid.size = 0;
    return grid;
}

LayoutGrid default_rows_grid() {
    LayoutGrid grid;
    grid.kind = GridKind::rows;
    grid.size = 0;
    // Blue at the same 0.1 alpha as the default red, which columns keep.
    grid.color = Color{0, 0.4f, 1, 0.1f};
    return grid;
}

}  // namespace brendosta::model
