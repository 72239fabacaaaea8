#include "engine/canvas/drop_placement.h"

#include <algorithm>
#include <cmath>

#include "base/unicode.h"
#include "engine/canvas/handles.h"
#include "engine/layers/layer_queries.h"
#include "layout/grid_layout.h"
#include "model/hit_index.h"
#include "model/hit_test.h"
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
        LineEntry e =
            vertical ? LineEntry{i, b->y0, b->x0, b->y1, b->x1} : LineEntry{i, b->x0, b->y0, b->x1, b->y1};
        if (!lines.empty()) {
            const LineEntry& prev = lines.back().back();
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
        ++n;
    }
    DropPosition out{n, std::nullopt};
    if (flow.empty()) return out;
    const bool vertical = layout.mode == model::LayoutMode::vertical;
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
            if ((e.main_start + e.main_end) / 2 > main) {
                flow_index = e.index;
                pos = e.main_start - 2;
                break;
            }
        }
        out.index = flow_index < flow.size() ? flow[flow_index].position : n;
        auto [lo, hi] = extents[best];
        out.line = vertical ? geom::Rect{lo, pos, hi, pos} : geom::Rect{pos, lo, pos, hi};
        return out;
    }
    const double main = vertical ? y : x;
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
        out.line = vertical ? geom::Rect{b.x0, b.y1 + 2, b.x1, b.y1 + 2}
                            : geom::Rect{b.x1 + 2, b.y0, b.x1 + 2, b.y1};
    }
    return out;
}

namespace placement {
namespace {

bool listed(std::span<const NodeId> ids, NodeId id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool entered_by_bounds(const model::NodeKind& k) {
    return model::is_kind<model::Frame>(k) || model::is_kind<model::Section>(k) ||
           model::is_kind<model::Component>(k) || model::is_kind<model::ComponentSet>(k) ||
           model::is_kind<model::Instance>(k);
}

bool keeps_dragged_layers(const model::NodeKind& k) {
    return model::is_kind<model::Frame>(k) || model::is_kind<model::Section>(k) ||
           model::is_kind<model::Component>(k) || model::is_kind<model::ComponentSet>(k);
}

// Within the page box and within the layer's own rectangle (a rotated frame's box is larger).
bool inside_box(const model::Document& doc, const model::Node& n, geom::Point p) {
    auto b = model::node_page_bounds(doc, n.id);
    if (!b || !(b->x0 <= p.x && p.x < b->x1 && b->y0 <= p.y && p.y < b->y1)) return false;
    const geom::Point local = model::node_transform_to_page(doc, n.id).inverse().apply(p);
    return local.x >= 0 && local.x < n.width && local.y >= 0 && local.y < n.height;
}

// The track nearest to v: inside it, else by the distance to its nearer end; the earlier on a tie.
std::optional<std::size_t> nearest_track(std::span<const layout::TrackSpan> tracks, double v) {
    std::optional<std::size_t> best;
    double best_d = 0;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const double d = v < tracks[i].start ? tracks[i].start - v
                         : v > tracks[i].end ? v - tracks[i].end
                                             : 0;
        if (!best || d < best_d) {
            best = i;
            best_d = d;
        }
    }
    return best;
}

}  // namespace

std::optional<NodeId> layer_hit_at_point(const model::Document& doc, NodeId id, double x, double y,
                                         std::span<const NodeId> skip, std::size_t depth) {
    if (depth > kMaxHitDepth || listed(skip, id)) return std::nullopt;
    auto n = model::node_by_id(doc, id);
    if (!n || !n->visible || n->locked) return std::nullopt;
    const geom::Point p{x, y};
    const bool container = entered_by_bounds(n->kind);
    if (container && !inside_box(doc, *n, p)) return std::nullopt;
    if (auto hit = topmost_child_hit(n->children, depth, [&](NodeId child, std::size_t d) {
            return layer_hit_at_point(doc, child, x, y, skip, d);
        }))
        return hit;
    if (container) return id;
    if (model::is_kind<model::Group>(n->kind) || model::is_kind<model::BooleanOp>(n->kind))
        return std::nullopt;
    if (model::point_hits_node(doc, id, *n, p, 0, false)) return id;
    return std::nullopt;
}

DropTarget drop_target_at(const model::Document& doc, NodeId container, double x, double y) {
    NodeId target = container;
    if (auto c = model::node_by_id(doc, container)) {
        for (auto it = c->children.rbegin(); it != c->children.rend(); ++it) {
            if (auto hit = layer_hit_at_point(doc, *it, x, y, {})) {
                target = *hit;
                break;
            }
        }
    }
    return DropTarget{target, drop_position_in(doc, target, x, y, {})};
}

std::optional<GridCell> grid_cell_at(const model::Document& doc, NodeId frame, double x, double y) {
    auto grid = layout::compute_grid_layout(doc, frame);
    if (!grid || grid->columns.empty() || grid->rows.empty()) return std::nullopt;
    const geom::Affine to_page = model::node_transform_to_page(doc, frame);
    const geom::Point local = to_page.inverse().apply(geom::Point{x, y});
    auto column = nearest_track(grid->columns, local.x);
    auto row = nearest_track(grid->rows, local.y);
    if (!column || !row || *column > UINT32_MAX || *row > UINT32_MAX) return std::nullopt;
    const layout::TrackSpan& c = grid->columns[*column];
    const layout::TrackSpan& r = grid->rows[*row];
    const std::array<geom::Point, 4> corners = {
        to_page.apply(geom::Point{c.start, r.start}), to_page.apply(geom::Point{c.end, r.start}),
        to_page.apply(geom::Point{c.end, r.end}), to_page.apply(geom::Point{c.start, r.end})};
    geom::Rect bounds{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const geom::Point& q : corners) {
        bounds.x0 = std::min(bounds.x0, q.x);
        bounds.y0 = std::min(bounds.y0, q.y);
        bounds.x1 = std::max(bounds.x1, q.x);
        bounds.y1 = std::max(bounds.y1, q.y);
    }
    return GridCell{static_cast<std::uint32_t>(*column), static_cast<std::uint32_t>(*row), bounds};
}

std::optional<NodeId> drop_container_at(const model::Document& doc, NodeId root, double x, double y,
                                        std::span<const NodeId> dragged) {
    auto r = model::node_by_id(doc, root);
    if (!r) return std::nullopt;
    // On a page of many layers (every move of a drag asks) only those the hit index finds at the point
    // are tested, topmost first as the walk below.
    if (model::is_kind<model::Page>(r->kind) && r->children.size() >= model::HitIndex::kMinIndexedChildren &&
        model::hit_index_enabled() && model::node_transform_to_page(doc, root) == geom::Affine::identity()) {
        std::vector<std::uint32_t> at;
        if (model::hit_index(doc)->point_candidates(root, geom::Point{x, y}, 0, false, at)) {
            for (auto it = at.rbegin(); it != at.rend(); ++it)
                if (auto hit = layer_hit_at_point(doc, r->children[*it], x, y, dragged)) return hit;
            return std::nullopt;
        }
    }
    for (auto it = r->children.rbegin(); it != r->children.rend(); ++it)
        if (auto hit = layer_hit_at_point(doc, *it, x, y, dragged)) return hit;
    return std::nullopt;
}

NodeId drag_target_parent(const model::Document& doc, NodeId root, double x, double y,
                          std::span<const NodeId> dragged) {
    const std::optional<NodeId> hit = drop_container_at(doc, root, x, y, dragged);
    if (!dragged.empty()) {
        auto first = model::node_by_id(doc, dragged.front());
        const std::optional<NodeId> parent = first ? first->parent : std::nullopt;
        auto p = parent ? model::node_by_id(doc, *parent) : model::NodeRecord{};
        if (p && *parent != root && keeps_dragged_layers(p->kind)) {
            bool above = !hit;
            if (hit && *hit != *parent) {
                const std::vector<NodeId> up = model::ancestor_ids(doc, *parent);
                above = listed(up, *hit);
            }
            auto b = model::node_page_bounds(doc, *parent);
            if (above && b) {
                const double m = p->layout ? 8 : 0;
                if (b->x0 - m <= x && x < b->x1 + m && b->y0 - m <= y && y < b->y1 + m) return *parent;
            }
        }
    }
    return hit.value_or(root);
}

std::optional<std::string> component_set_name(const model::Document& doc, NodeId component) {
    auto c = model::node_by_id(doc, component);
    if (!c || !c->parent) return std::nullopt;
    auto set = model::node_by_id(doc, *c->parent);
    if (!set || !model::is_kind<model::ComponentSet>(set->kind)) return std::nullopt;
    return set->name;
}

std::optional<NodeId> placement_parent_at(const model::Document& doc, NodeId page, double x, double y,
                                          std::optional<std::string_view> set_name,
                                          std::optional<NodeId> exclude) {
    const std::optional<NodeId> hit = model::hit_test_page(doc, page, geom::Point{x, y}, 0);
    if (!hit) return std::nullopt;
    std::vector<NodeId> path{*hit};
    for (NodeId a : model::ancestor_ids(doc, *hit))
        path.push_back(a);
    std::vector<NodeId> candidates;
    for (NodeId id : path) {
        auto n = model::node_by_id(doc, id);
        if (!n || !model::is_kind<model::Instance>(n->kind)) continue;
        if (exclude && (id == *exclude || model::is_same_or_ancestor(doc, *exclude, id))) continue;
        candidates.push_back(id);
    }
    if (candidates.empty()) return std::nullopt;
    if (set_name) {
        for (NodeId id : candidates) {
            const auto* inst = std::get_if<model::Instance>(&model::node_by_id(doc, id)->kind);
            if (inst && component_set_name(doc, inst->component) == *set_name) return id;
        }
    }
    return candidates.front();
}

std::optional<std::array<geom::Point, 9>> selection_handle_points(const model::Document& doc,
                                                                  std::span<const NodeId> ids) {
    const std::optional<OrientedBox> box = selection_box(doc, ids);
    if (!box) return std::nullopt;
    const std::array<geom::Point, 4> c = box_corners(*box);
    auto mid = [](geom::Point a, geom::Point b) { return geom::Point{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
    return std::array<geom::Point, 9>{
        c[0],           c[1], c[2], c[3], mid(c[0], c[1]), mid(c[1], c[2]), mid(c[2], c[3]), mid(c[3], c[0]),
        mid(c[0], c[2])};
}

}  // namespace placement

double tidy_spacing(std::span<const std::vector<LineEntry>> lines) {
    double best = 10;
    for (const auto& line : lines) {
        if (line.size() < 2) continue;
        double lo = INFINITY, hi = -INFINITY, extents = 0;
        for (const LineEntry& e : line) {
            lo = std::min(lo, e.main_start);
            hi = std::max(hi, e.main_end);
            extents += e.main_end - e.main_start;
        }
        best = std::max(best, (hi - lo - extents) / static_cast<double>(line.size() - 1));
    }
    return best;
}

}  // namespace brendosta::engine
