/*
 * Groups layers by how their page bounds overlap and decides whether they fill a grid. One sweep,
 * run once vertically and once horizontally, turns the boxes into rows and columns with a mean
 * gap. The grid check builds on that result: it compares the count of rows times columns with the
 * count of ids, then gives each id a cell. Any layer that does not fit ends the check with no
 * grid, so callers never get a partial one.
 */
#include "engine/canvas/layer_grids.h"

#include <algorithm>
#include <cmath>

#include "base/ascii.h"
#include "base/unicode.h"
#include "geom/path_ops.h"
#include "model/node_geometry.h"

namespace brendosta::engine {

namespace {

struct Placed {
    NodeId id = 0;
    geom::Rect box;
};

// Runs of boxes overlapping along one axis, in order of their low edge.
std::vector<RowsAndColumns::Line> overlap_runs(std::vector<Placed> items, bool vertical, double& gap) {
    auto lo = [&](const Placed& p) { return vertical ? p.box.y0 : p.box.x0; };
    auto hi = [&](const Placed& p) { return vertical ? p.box.y1 : p.box.x1; };
    // The sweep relies on this order, which also makes the first box's low edge the run's
    // position. Being stable, it keeps equal edges in the order given.
    std::stable_sort(items.begin(), items.end(),
                     [&](const Placed& a, const Placed& b) { return lo(a) < lo(b); });
    std::vector<RowsAndColumns::Line> lines;
    std::vector<double> ends;
    for (const Placed& p : items) {
        // Touching edges do not overlap: 0–10 and 10–20 give two runs with a gap of 0.
        if (lines.empty() || lo(p) >= ends.back()) {
            lines.push_back({lo(p), {}});
            ends.push_back(hi(p));
        }
        lines.back().layers.push_back(p.id);
        ends.back() = std::max(ends.back(), hi(p));
    }
    gap = 0;
    if (lines.size() > 1) {
        double sum = 0;
        for (std::size_t i = 1; i < lines.size(); ++i)
            sum += lines[i].position - ends[i - 1];
        // A mean, so spacing need not be even: runs 0–10, 20–30 and 50–60 give 15.
        gap = sum / static_cast<double>(lines.size() - 1);
    }
    return lines;
}

}  // namespace

std::optional<RowsAndColumns> detect_rows_and_columns(const model::Document& doc,
                                                      std::span<const NodeId> ids) {
    std::vector<Placed> items;
    items.reserve(ids.size());
    for (NodeId id : ids) {
        auto box = model::node_page_bounds(doc, id);
        if (!box || !std::isfinite(box->x0) || !std::isfinite(box->y0) || !std::isfinite(box->x1) ||
            !std::isfinite(box->y1))
            return std::nullopt;
        items.push_back({id, *box});
    }
    if (items.empty()) return std::nullopt;
    RowsAndColumns out;
    out.rows = overlap_runs(items, true, out.row_gap);
    out.columns = overlap_runs(items, false, out.column_gap);
    return out;
}

std::optional<SelectionGrid> detect_selection_grid(const model::Document& doc, std::span<const NodeId> ids) {
    if (ids.size() < 2) return std::nullopt;
    auto found = detect_rows_and_columns(doc, ids);
    // Six ids need, say, 2 rows by 3 columns; with the one-layer-per-cell rule below, equal counts
    // leave no cell empty.
    if (!found || found->rows.size() * found->columns.size() != ids.size()) return std::nullopt;
    SelectionGrid grid;
    grid.rows = found->rows.size();
    grid.columns = found->columns.size();
    grid.row_gap = found->row_gap;
    grid.column_gap = found->column_gap;
    // In a single row or column, overlap is enough and the layers need not be aligned.
    const bool check_positions = grid.rows > 1 && grid.columns > 1;
    auto index_in = [](const std::vector<RowsAndColumns::Line>& lines,
                       NodeId id) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (std::find(lines[i].layers.begin(), lines[i].layers.end(), id) != lines[i].layers.end())
                return i;
        return std::nullopt;
    };
    for (NodeId id : ids) {
        auto row = index_in(found->rows, id);
        auto column = index_in(found->columns, id);
        if (!row || !column) return std::nullopt;
        if (check_positions) {
            // Bounds exist here, since detection above has already failed for a layer without
            // them.
            auto box = model::node_page_bounds(doc, id);
            if (std::abs(box->y0 - found->rows[*row].position) > 0.01 ||
                std::abs(box->x0 - found->columns[*column].position) > 0.01)
                return std::nullopt;
        }
        // A taken cell, which an id listed twice also causes, means no grid.
        if (!grid.cells.emplace(std::pair{*row, *column}, id).second) return std::nullopt;
    }
    return grid;
}

}  // namespace brendosta::engine
