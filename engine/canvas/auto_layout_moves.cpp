/*
 * Moves selected layers one place in a direction inside an auto-layout parent. The selection is
 * cut down to the parent's flow children, in flow order, and the parent's mode picks the way: grid
 * items trade or take cells, items along a row or column step past a neighbour, and a move across
 * a wrapping layout sends them to the adjoining line. When none of these applies, the movers may
 * hop into the container next to their parent. The result tells whether the document was changed;
 * false is no error.
 */
#include "engine/canvas/auto_layout_moves.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "engine/canvas/drop_placement.h"
#include "engine/layers/layer_queries.h"
#include "engine/params/doc_errors.h"
#include "layout/grid_placement.h"
#include "layout/primitives.h"
#include "model/node_geometry.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

bool container_kind(const model::NodeKind& k) {
    return model::is_kind<model::Frame>(k) || model::is_kind<model::Component>(k) ||
           model::is_kind<model::ComponentSet>(k) || model::is_kind<model::Instance>(k);
}

// Clamps instead of cutting off high bits, so 4294967296 becomes 4294967295 and not 0.
std::uint32_t saturate32(std::size_t v) {
    return v > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                         : static_cast<std::uint32_t>(v);
}

bool has_explicit_cell(const model::Document& doc, NodeId id) {
    auto n = model::node_by_id(doc, id);
    return n && (n->child_layout->grid_column || n->child_layout->grid_row);
}

EngineResult<void> set_cell(model::Document& doc, NodeId id, std::size_t column, std::size_t row) {
    model::Node* w = model::node_mut(doc, id);
    if (!w) return fail(NoSuchNode{id});
    model::ChildLayout cl = *w->child_layout;
    cl.grid_column = saturate32(column);
    cl.grid_row = saturate32(row);
    w->child_layout = cl;
    return {};
}

// Moves each grid item by one cell; false when none could go. The caller must have checked that
// `parent` exists and has a layout, as neither is tested here.
EngineResult<bool> grid_move(model::Document& doc, NodeId parent, std::vector<NodeId> movers, bool horizontal,
                             bool forward) {
    // The item in front goes first. With A and B in columns 0 and 1 moving right, B takes column 2
    // and A follows into column 1; in the other order A would trade places with B, and B would
    // trade back.
    if (forward) std::reverse(movers.begin(), movers.end());
    bool changed = false;
    for (NodeId mover : movers) {
        auto p = model::node_by_id(doc, parent);
        const model::AutoLayout layout = *p->layout;
        std::vector<NodeId> flow = layout::flow_child_ids(doc, parent);
        // Worked out anew for each mover, since the one before may have shifted the rest.
        layout::GridPlacements placed = layout::place_grid_items(doc, layout, flow);
        const std::size_t columns = layout::grid_column_count(layout);
        const auto at = std::find(flow.begin(), flow.end(), mover);
        if (at == flow.end()) continue;
        const layout::GridPlacement cell = placed.items[static_cast<std::size_t>(at - flow.begin())];
        std::int64_t col = static_cast<std::int64_t>(cell.column);
        std::int64_t row = static_cast<std::int64_t>(cell.row);
        (horizontal ? col : row) += forward ? 1 : -1;
        if (col < 0 || row < 0 || static_cast<std::size_t>(col) + cell.column_span > columns ||
            static_cast<std::size_t>(row) + cell.row_span > placed.rows)
            continue;
        std::size_t lead_col = static_cast<std::size_t>(col);
        std::size_t lead_row = static_cast<std::size_t>(row);
        // The cell entered at the leading edge: an item in column 1 spanning 2 would now start at
        // column 2 and newly cover column 3. This one cell is what gets tested for an occupant.
        if (forward && horizontal) lead_col += cell.column_span - 1;
        if (forward && !horizontal) lead_row += cell.row_span - 1;
        std::optional<std::size_t> occupant;
        for (std::size_t i = 0; i < placed.items.size(); ++i) {
            const auto& o = placed.items[i];
            if (o.node == mover) continue;
            if (lead_col >= o.column && lead_col < o.column + o.column_span && lead_row >= o.row &&
                lead_row < o.row + o.row_span) {
                occupant = i;
                break;
            }
        }
        if (occupant) {
            NodeId other = placed.items[*occupant].node;
            if (has_explicit_cell(doc, mover) || has_explicit_cell(doc, other)) {
                // An occupant with a fixed cell takes the mover's old one; an automatically placed
                // one is left to the grid.
                if (has_explicit_cell(doc, other))
                    if (auto ok = set_cell(doc, other, cell.column, cell.row); !ok) return fail(ok.error());
                if (auto ok =
                        set_cell(doc, mover, static_cast<std::size_t>(col), static_cast<std::size_t>(row));
                    !ok)
                    return fail(ok.error());
            } else {
                // Neither has a fixed cell, so a change of flow order is enough and both stay
                // automatically placed.
                std::vector<NodeId> order = flow;
                order.erase(std::find(order.begin(), order.end(), mover));
                auto o = std::find(order.begin(), order.end(), other);
                order.insert(forward ? o + 1 : o, mover);
                if (auto ok = reorder_flow_children(doc, parent, order); !ok) return fail(ok.error());
            }
        } else if (auto ok =
                       set_cell(doc, mover, static_cast<std::size_t>(col), static_cast<std::size_t>(row));
                   !ok) {
            return fail(ok.error());
        }
        changed = true;
    }
    return changed;
}

// Moves the movers out of `parent` into the container beside it, if both are in the flow of a row
// or column that runs in the direction of the move. An unmet condition gives false, not an error.
EngineResult<bool> container_hop(model::Document& doc, NodeId parent, const std::vector<NodeId>& movers,
                                 bool horizontal, bool forward) {
    auto p = model::node_by_id(doc, parent);
    if (!p || !p->parent || !p->visible || p->child_layout->absolute) return false;
    auto g = model::node_by_id(doc, *p->parent);
    if (!g || !g->layout || !container_kind(g->kind)) return false;
    const auto mode = g->layout->mode;
    if (mode != (horizontal ? model::LayoutMode::horizontal : model::LayoutMode::vertical)) return false;
    std::vector<NodeId> flow = layout::flow_child_ids(doc, g->id);
    auto at = std::find(flow.begin(), flow.end(), parent);
    if (at == flow.end()) return false;
    if (!forward && at == flow.begin()) return false;
    if (forward && at + 1 == flow.end()) return false;
    const NodeId neighbour = forward ? *(at + 1) : *(at - 1);
    auto nb = model::node_by_id(doc, neighbour);
    if (!nb || !container_kind(nb->kind) || nb->locked || !nb->layout ||
        nb->layout->mode == model::LayoutMode::grid)
        return false;
    if (model::is_kind<model::Instance>(nb->kind) || enclosing_instance(doc, neighbour)) return false;
    auto nbox = model::node_page_bounds(doc, neighbour);
    auto mbox = model::nodes_page_bounds(doc, movers);
    if (!nbox || !mbox) return false;
    double px = 0, py = 0;
    if (horizontal) {
        // Half a unit inside the edge facing the movers, less in a very thin neighbour: for one
        // from x 200 to 300 this is 200.5 going forward and 299.5 going back.
        const double inset = std::min(nbox->x1 - nbox->x0, 0.5);
        px = forward ? nbox->x0 + inset : nbox->x1 - inset;
        py = std::clamp((mbox->y0 + mbox->y1) / 2 - 0.5, nbox->y0, nbox->y1);
    } else {
        const double inset = std::min(nbox->y1 - nbox->y0, 0.5);
        py = forward ? nbox->y0 + inset : nbox->y1 - inset;
        px = std::clamp((mbox->x0 + mbox->x1) / 2 - 0.5, nbox->x0, nbox->x1);
    }
    auto drop = drop_position_in(doc, neighbour, px, py, movers);
    if (!drop) return false;
    // The movers come from another parent, so taking them out does not shift the neighbour's
    // indexes; adding k keeps them in flow order.
    for (std::size_t k = 0; k < movers.size(); ++k)
        if (auto moved = from_doc(model::move_node(doc, movers[k], neighbour, drop->index + k)); !moved)
            return fail(moved.error());
    return true;
}

}  // namespace

// Puts `order` into the slots its members hold now, while children not listed keep theirs: with
// children A, X, B, C, the order C, A, B gives C, X, A, B. `order` must hold existing children,
// each once, since the slots are simply overwritten and a child could be lost.
EngineResult<void> reorder_flow_children(model::Document& doc, NodeId parent,
                                         const std::vector<NodeId>& order) {
    model::Node* p = model::node_mut(doc, parent);
    if (!p) return fail(NoSuchNode{parent});
    std::set<NodeId> listed(order.begin(), order.end());
    std::size_t next = 0;
    p->children.update_each(
        [&](NodeId slot) { return listed.count(slot) && next < order.size() ? order[next++] : slot; });
    return {};
}

EngineResult<bool> auto_layout_arrow_move(model::Document& doc, NodeId parent, std::span<const NodeId> ids,
                                          bool horizontal, bool forward) {
    auto p = model::node_by_id(doc, parent);
    if (!p || !p->layout) return false;
    const model::AutoLayout layout = *p->layout;
    std::vector<NodeId> flow = layout::flow_child_ids(doc, parent);
    std::set<NodeId> selected(ids.begin(), ids.end());
    std::vector<NodeId> movers;
    for (NodeId id : flow)
        if (selected.count(id)) movers.push_back(id);
    if (movers.empty()) return false;

    if (layout.mode == model::LayoutMode::grid) {
        auto moved = grid_move(doc, parent, movers, horizontal, forward);
        // An error or a change is final; the hop is tried only when no item moved.
        if (!moved || *moved) return moved;
        return container_hop(doc, parent, movers, horizontal, forward);
    }
    const bool vertical = layout.mode == model::LayoutMode::vertical;
    // True when the move runs along the layout's own axis: both horizontal or both vertical.
    const bool along = horizontal != vertical;
    if (along) {
        std::vector<NodeId> order = flow;
        auto is_mover = [&](NodeId id) { return selected.count(id) > 0; };
        if (!forward) {
            // Scanning from the front lets a run of movers advance together: with C and D moving
            // in A, B, C, D, the swaps give A, C, B, D and then A, C, D, B. Movers already at the
            // front stay.
            for (std::size_t i = 1; i < order.size(); ++i)
                if (is_mover(order[i]) && !is_mover(order[i - 1])) std::swap(order[i], order[i - 1]);
        } else {
            // The mirror image, from the last but one down to 0; there are movers, so `order` is
            // not empty and the subtraction cannot wrap.
            for (std::size_t i = order.size() - 1; i-- > 0;)
                if (is_mover(order[i]) && !is_mover(order[i + 1])) std::swap(order[i], order[i + 1]);
        }
        if (order != flow) {
            if (auto ok = reorder_flow_children(doc, parent, order); !ok) return fail(ok.error());
            return true;
        }
        return container_hop(doc, parent, movers, horizontal, forward);
    }
    if (!layout.wrap) return container_hop(doc, parent, movers, horizontal, forward);

    auto lines = layout_lines(doc, flow, vertical);
    // The mover furthest along in the direction of the move decides which line counts as the
    // current one.
    const NodeId reference = forward ? movers.back() : movers.front();
    const std::size_t ref_index =
        static_cast<std::size_t>(std::find(flow.begin(), flow.end(), reference) - flow.begin());
    std::optional<std::size_t> line_of;
    for (std::size_t l = 0; l < lines.size() && !line_of; ++l)
        for (const LineEntry& e : lines[l])
            if (e.index == ref_index) line_of = l;
    if (!line_of || (!forward && *line_of == 0) || (forward && *line_of + 1 >= lines.size()))
        return container_hop(doc, parent, movers, horizontal, forward);
    const auto& target = lines[forward ? *line_of + 1 : *line_of - 1];
    auto sel = model::nodes_page_bounds(doc, movers);
    if (!sel) return container_hop(doc, parent, movers, horizontal, forward);
    const double centre = vertical ? (sel->y0 + sel->y1) / 2 : (sel->x0 + sel->x1) / 2;
    std::optional<NodeId> nearest;
    double best = INFINITY;
    for (const LineEntry& e : target) {
        if (selected.count(flow[e.index])) continue;
        // Compares centres along the layout's axis, so the movers land beside the item most nearly
        // in line with them; on a tie the earlier one stays.
        double d = std::abs((e.main_start + e.main_end) / 2 - centre);
        if (d < best) {
            best = d;
            nearest = flow[e.index];
        }
    }
    if (!nearest) return container_hop(doc, parent, movers, horizontal, forward);
    std::vector<NodeId> order;
    for (NodeId id : flow)
        if (!selected.count(id)) order.push_back(id);
    auto at = std::find(order.begin(), order.end(), *nearest);
    // With lines A, B and C, D, moving A forward with C nearest gives B, C, A, D.
    order.insert(forward ? at + 1 : at, movers.begin(), movers.end());
    if (auto ok = reorder_flow_children(doc, parent, order); !ok) return fail(ok.error());
    return true;
}

}  // namespace brendosta::engine
