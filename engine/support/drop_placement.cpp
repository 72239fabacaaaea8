/*
 * Finds where layers dropped at a page point land in an auto-layout container, as a child index
 * and an insertion line two units off a neighbour's edge. drop_position_in first reduces the
 * children to the visible ones in the flow. A wrapping stack then goes through layout_lines, and
 * the line nearest the point is searched; other layouts are searched in a single pass. Main is the
 * axis the stack runs along and cross the other one, so a vertical layout swaps x and y.
 */
#include "engine/support/drop_placement.h"

#include <algorithm>
#include <cmath>

#include "model/node_geometry.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

struct FlowChild {
    NodeId id = 0;
    std::size_t position = 0;  // among the children without the moved layers
};

}  // namespace

std::vector<std::vector<LineEntry>> layout_lines(const model::Document& doc, std::span<const NodeId> ids,
                                                 bool vertical) {
    std::vector<std::vector<LineEntry>> lines;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        auto b = model::node_page_bounds(doc, ids[i]);
        if (!b) continue;
        LineEntry e = vertical ? LineEntry{i, b->y0, b->x0, b->y1, b->x1} : LineEntry{i, b->x0, b->y0, b->x1, b->y1};
        if (!lines.empty()) {
            const LineEntry& prev = lines.back().back();
            // A line starts when a child jumps back along the main axis, or overlaps the previous
            // one there while lying past it on the cross axis. The second test catches lines of
            // one child: after x 0..100, y 0..40, a child at x 0..50, y 50..90 has not jumped
            // back, yet begins a new line. Half a unit absorbs rounding.
            bool fresh = e.main_start < prev.main_start - 0.5 ||
                         (e.main_start < prev.main_end - 0.5 && e.cross_start >= prev.cross_end - 0.5);
            if (!fresh) {
                lines.back().push_back(e);
                continue;
            }
        }
        lines.push_back({e});
    }
    return lines;
}

std::optional<DropPosition> drop_position_in(const model::Document& doc, NodeId container, double x, double y,
                                             std::span<const NodeId> moved) {
    auto c = model::node_by_id(doc, container);
    if (!c || !c->layout) return std::nullopt;
    const model::AutoLayout& layout = *c->layout;
    std::vector<FlowChild> flow;
    std::size_t n = 0;
    for (NodeId child : c->children) {
        if (std::find(moved.begin(), moved.end(), child) != moved.end()) continue;
        auto k = model::node_by_id(doc, child);
        if (k && k->visible && !k->child_layout->absolute) flow.push_back({child, n});
        // Hidden and absolute children count here though they are not in the flow: for A, a hidden
        // H and B, the flow holds positions 0 and 2.
        ++n;
    }
    DropPosition out{n, std::nullopt};
    if (flow.empty()) return out;
    const bool vertical = layout.mode == model::LayoutMode::vertical;
    // A grid takes the single pass below even when wrap is set.
    if (layout.wrap && layout.mode != model::LayoutMode::grid) {
        std::vector<NodeId> ids;
        for (const FlowChild& f : flow)
            ids.push_back(f.id);
        auto lines = layout_lines(doc, ids, vertical);
        if (lines.empty()) return out;
        const double cross = vertical ? x : y;
        const double main = vertical ? y : x;
        std::size_t best = 0;
        double best_distance = INFINITY;
        std::vector<std::pair<double, double>> extents;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            double lo = INFINITY, hi = -INFINITY;
            for (const LineEntry& e : lines[i]) {
                lo = std::min(lo, e.cross_start);
                hi = std::max(hi, e.cross_end);
            }
            extents.push_back({lo, hi});
            // Zero inside the line's cross extent, else the distance to its nearer edge. On a tie
            // the earlier line stays.
            double d = cross < lo ? lo - cross : cross > hi ? cross - hi : 0;
            if (d < best_distance) {
                best_distance = d;
                best = i;
            }
        }
        const auto& line = lines[best];
        std::size_t flow_index = line.back().index + 1;
        double pos = line.back().main_end + 2;
        for (const LineEntry& e : line) {
            // With children at 0..40 and 50..90 and the point at 60, the middles are 20 and 70, so
            // the drop goes before the second and the line is drawn at 48.
            if ((e.main_start + e.main_end) / 2 > main) {
                flow_index = e.index;
                pos = e.main_start - 2;
                break;
            }
        }
        // The ids were copied from flow in order, so an entry's index also serves flow. Past the
        // end of a line this is the next line's first child; after the last line it is n.
        out.index = flow_index < flow.size() ? flow[flow_index].position : n;
        auto [lo, hi] = extents[best];
        out.line = vertical ? geom::Rect{lo, pos, hi, pos} : geom::Rect{pos, lo, pos, hi};
        return out;
    }
    const double main = vertical ? y : x;
    // Kept so that a point beyond every middle can still draw its line after the last child that
    // has bounds.
    std::optional<geom::Rect> last_bounds;
    for (const FlowChild& f : flow) {
        auto b = model::node_page_bounds(doc, f.id);
        if (!b) continue;
        last_bounds = b;
        double middle = vertical ? (b->y0 + b->y1) / 2 : (b->x0 + b->x1) / 2;
        if (middle > main) {
            out.index = f.position;
            out.line = vertical ? geom::Rect{b->x0, b->y0 - 2, b->x1, b->y0 - 2}
                                : geom::Rect{b->x0 - 2, b->y0, b->x0 - 2, b->y1};
            return out;
        }
    }
    out.index = n;
    if (last_bounds) {
        const geom::Rect& b = *last_bounds;
        out.line = vertical ? geom::Rect{b.x0, b.y1 + 2, b.x1, b.y1 + 2} : geom::Rect{b.x1 + 2, b.y0, b.x1 + 2, b.y1};
    }
    return out;
}

}  // namespace brendosta::engine
