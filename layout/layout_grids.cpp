/*
 * Turns a layout grid's settings into rectangles in the frame's space, and those into snapping
 * coordinates. Column and row grids share one routine that works along a single axis and swaps the
 * coordinates only when it emits; square grids give zero-thickness lines. Unusable numbers fall
 * back to defaults, and counts are capped, so odd settings still end in a bounded list.
 */
#include "layout/layout_grids.h"

#include <algorithm>
#include <cmath>

#include "layout/primitives.h"

namespace brendosta::layout {

namespace {

// Negative, infinite and NaN settings count as 0.
double length_or_zero(double v) {
    return std::isfinite(v) && v > 0 ? v : 0.0;
}

void sections(const model::LayoutGrid& g, double width, double height, std::vector<geom::Rect>& out) {
    const bool columns = g.kind == model::GridKind::columns;
    const double axis = columns ? width : height;
    const double gutter = length_or_zero(g.gutter);
    const double offset = length_or_zero(g.offset);
    std::uint32_t n = 0;
    double s = 0;
    double start = 0;
    if (g.align == model::GridAlign::stretch) {
        n = g.count == 0 ? 1 : std::min(g.count, kMaxGridSections);
        // Stretch shares what is left after both offsets and the inner gutters. Length 100, offset
        // 5, gutter 10 and count 2 give (100 - 10 - 10) / 2 = 40, so sections 5 to 45 and 55 to
        // 95. The size never goes below 0.
        s = std::fmax(0.0, (axis - 2 * offset - (n - 1.0) * gutter) / n);
        start = offset;
    } else {
        s = std::isfinite(g.size) && g.size > 0 ? g.size : 60.0;
        if (g.count > 0) {
            n = std::min(g.count, kMaxGridSections);
        } else {
            const double room = g.align == model::GridAlign::center ? axis : axis - offset;
            // n sections need only n - 1 gutters, so one gutter is added to the room first. Room
            // 200, size 60 and gutter 20 give 220 / 80 = 2.75, so 2 sections. The size is above 0
            // here, which keeps the divisor above 0.
            const double fit = std::floor((room + gutter) / (gutter + s));
            // NaN must be caught before the cast, which would be undefined for it. Otherwise at
            // least one section is made, even if it does not fit.
            n = std::isnan(fit) ? 0
                                : static_cast<std::uint32_t>(std::clamp(fit, 1.0, double(kMaxGridSections)));
        }
        const double total = (n - 1.0) * gutter + n * s;
        switch (g.align) {
            // Centering ignores the offset; start is negative when the sections are longer than
            // the axis.
            case model::GridAlign::center:
                start = (axis - total) / 2;
                break;
            case model::GridAlign::max:
                start = axis - offset - total;
                break;
            default:
                start = offset;
                break;
        }
    }
    out.reserve(out.size() + n);
    for (std::uint32_t i = 0; i < n; ++i) {
        // Computed from the index rather than summed up, so rounding errors do not pile up.
        const double a = start + i * (s + gutter);
        out.push_back(columns ? geom::Rect{a, 0, a + s, height} : geom::Rect{0, a, width, a + s});
    }
}

void square_lines(const model::LayoutGrid& g, double width, double height, std::vector<geom::Rect>& out) {
    const double c = std::isfinite(g.size) && g.size >= 1 ? g.size : 10.0;
    // A negative or NaN length gives no lines. Both ends count: width 20 with cell size 10 gives
    // lines at 0, 10 and 20. An infinite length stops at the cap.
    if (width >= 0) {
        for (std::size_t i = 0; i < kMaxSquareGridLines && i * c <= width; ++i)
            out.push_back({i * c, 0, i * c, height});
    }
    if (height >= 0) {
        for (std::size_t i = 0; i < kMaxSquareGridLines && i * c <= height; ++i)
            out.push_back({0, i * c, width, i * c});
    }
}

}  // namespace

std::vector<geom::Rect> layout_grid_rects(const model::LayoutGrid& grid, double width, double height) {
    std::vector<geom::Rect> out;
    if (grid.kind == model::GridKind::grid) {
        square_lines(grid, width, height, out);
    } else {
        sections(grid, width, height, out);
    }
    return out;
}

SnapLines layout_grid_snap_lines(const model::Document& doc, model::NodeId frame, const geom::Affine& m) {
    SnapLines out;
    const model::Node* f = doc.nodes.find(frame);
    // A guide is stored as one coordinate, which describes a line only while the frame's axes
    // follow the page's.
    if (f == nullptr || !is_unrotated_on_page(doc, frame)) return out;
    for (const model::LayoutGrid& g : f->grids()) {
        // Only snapping skips hidden grids; layout_grid_rects does not look at the flag.
        if (!g.visible) continue;
        for (const geom::Rect& r : layout_grid_rects(g, f->width, f->height)) {
            const geom::Point p0 = m.apply(geom::Point{r.x0, r.y0});
            const geom::Point p1 = m.apply(geom::Point{r.x1, r.y1});
            switch (g.kind) {
                case model::GridKind::columns:
                    out.xs.push_back(p0.x);
                    out.xs.push_back(p1.x);
                    break;
                case model::GridKind::rows:
                    out.ys.push_back(p0.y);
                    out.ys.push_back(p1.y);
                    break;
                case model::GridKind::grid:
                    // Tested on the rectangle before mapping. Both ends of a vertical line share
                    // their x, so one value is enough.
                    if (std::fabs(r.x0 - r.x1) < 1e-9) {
                        out.xs.push_back(p0.x);
                    } else {
                        out.ys.push_back(p0.y);
                    }
                    break;
            }
        }
    }
    return out;
}

}  // namespace brendosta::layout
