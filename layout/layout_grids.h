#pragma once
// The guides a frame's layout grids draw: column and row sections, square-grid lines, and their edges as
// snapping lines.

#include <vector>

#include "geom/geom.h"
#include "model/document.h"
#include "model/layout_records.h"

namespace brendosta::layout {

inline constexpr std::uint32_t kMaxGridSections = 500;
inline constexpr std::size_t kMaxSquareGridLines = 4000;

// The rectangles of one layout grid in a frame of the given size, in the frame's space; a square grid's
// are lines (zero width or height), the vertical ones first.
std::vector<geom::Rect> layout_grid_rects(const model::LayoutGrid& grid, double width, double height);

struct SnapLines {
    std::vector<double> xs;  // vertical guides
    std::vector<double> ys;  // horizontal guides
    bool operator==(const SnapLines&) const = default;
};
// The edges of the frame's visible layout grids mapped by m; none for a missing or rotated frame.
SnapLines layout_grid_snap_lines(const model::Document& doc, model::NodeId frame, const geom::Affine& m);

}  // namespace brendosta::layout
