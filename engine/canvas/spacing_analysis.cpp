/*
 * Finds evenly spaced rows, columns and grids in a selection from the layers' page bounds. The
 * selection is first reduced to distinct layers that all pass the same eligibility test, then each
 * axis is analysed on its own: aligned layers merge into groups, the groups are ordered along the
 * axis, and the gaps between them are compared. Grid detection combines the two axis results and
 * places each layer in one cell, while the offset function turns ordered groups and a wanted gap
 * into moves. Nothing here changes the document; callers receive plain values.
 */
#include "engine/canvas/spacing_analysis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <compare>
#include <map>
#include <set>
#include <unordered_map>

#include "engine/instance_rules.h"
#include "model/node_geometry.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

// Tolerance in page units, used for aligned edges, for equal gaps and as the size a layer must
// exceed.
constexpr double kSame = 0.01;
constexpr std::size_t kMaxSpacedLayers = 2000;

// A total order even for NaN, where a plain < would break the ordering that stable_sort requires.
bool less_total(double a, double b) {
    return std::strong_order(a, b) < 0;
}

double lo(const geom::Rect& r, SpacingAxis a) {
    return a == SpacingAxis::x ? r.x0 : r.y0;
}
double hi(const geom::Rect& r, SpacingAxis a) {
    return a == SpacingAxis::x ? r.x1 : r.y1;
}
SpacingAxis other(SpacingAxis a) {
    return a == SpacingAxis::x ? SpacingAxis::y : SpacingAxis::x;
}

bool finite_rect(const geom::Rect& r) {
    return std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1);
}

// Accepts only layers that share the first layer's parent, which may be none, so that one page
// offset means the same thing for all of them.
bool qualifies(const model::Document& doc, NodeId id, std::optional<NodeId> first_parent) {
    auto n = model::node_by_id(doc, id);
    if (!n || model::is_kind<model::Page>(n->kind) || n->parent != first_parent) return false;
    if (instance_around(doc, id)) return false;
    std::optional<NodeId> at = id;
    // Starts at the layer itself, so a hidden or locked ancestor rules it out just as its own
    // flags do. The step limit ends the walk even if parent links form a loop.
    for (std::size_t step = 0; at && step <= model::kMaxUpSteps; ++step) {
        auto a = model::node_by_id(doc, *at);
        if (!a) break;
        if (!a->visible || a->locked) return false;
        at = a->parent;
    }
    if (n->parent) {
        auto p = model::node_by_id(doc, *n->parent);
        // In a parent with a layout, only absolutely placed children are accepted.
        if (p && p->layout && !n->child_layout->absolute) return false;
        // A near-zero determinant means the parent flattens its content, so a page offset has no
        // usable inverse in the parent's space.
        const double det = model::node_transform_to_page(doc, *n->parent).determinant();
        if (!std::isfinite(det) || std::abs(det) < 1e-12) return false;
    }
    auto b = model::node_page_bounds(doc, id);
    return b && finite_rect(*b) && b->width() > kSame && b->height() > kSame;
}

}  // namespace

std::optional<AxisAnalysis> axis_spacing_analysis(std::vector<BoundsRecord> records, SpacingAxis axis) {
    const SpacingAxis across = other(axis);
    // Groups are matched against their first box, so this order decides which box that is: the one
    // starting lowest on the other axis. Members also end up in that order.
    std::stable_sort(records.begin(), records.end(), [&](const BoundsRecord& a, const BoundsRecord& b) {
        return less_total(lo(a.box, across), lo(b.box, across));
    });
    struct Building {
        geom::Rect first;
        SpacingGroup group;
    };
    std::vector<Building> groups;
    // A layer joins the first group whose first box shares its minimum, maximum or middle within kSame.
    // The same key of two groups lies more than kSame apart (a layer that near one would have joined it),
    // so a look around each key finds a few candidates: a logarithmic lookup instead of a walk over every
    // group.
    std::array<std::multimap<double, std::size_t>, 3> keys;
    const auto key_of = [&](const geom::Rect& b, int k) {
        const double mn = lo(b, axis), mx = hi(b, axis);
        return k == 0 ? mn : k == 1 ? mx : (mn + mx) / 2;
    };
    for (const BoundsRecord& r : records) {
        std::size_t found = groups.size();
        for (int k = 0; k < 3; ++k) {
            const double v = key_of(r.box, k);
            if (!std::isfinite(v)) continue;  // an infinite key matches nothing
            // The window is twice the tolerance so that rounding at its ends cannot drop a
            // borderline key; the exact test inside decides. The lowest group index wins across
            // all three keys.
            for (auto it = keys[k].lower_bound(v - 2 * kSame);
                 it != keys[k].end() && it->first <= v + 2 * kSame; ++it)
                if (it->second < found && std::abs(it->first - v) <= kSame) found = it->second;
        }
        if (found == groups.size()) {
            // Keys come only from the founding box and stay fixed while the group's box grows, so
            // alignment cannot drift. With equal widths and starts 0, 0.008 and 0.016, the second
            // joins the first but the third founds its own group.
            for (int k = 0; k < 3; ++k)
                if (const double v = key_of(r.box, k); std::isfinite(v)) keys[k].emplace(v, groups.size());
            groups.push_back({r.box, SpacingGroup{{r.id}, r.box}});
        } else {
            groups[found].group.members.push_back(r.id);
            groups[found].group.box = groups[found].group.box.union_with(r.box);
        }
    }
    if (groups.size() < 2) return std::nullopt;
    AxisAnalysis out;
    for (Building& g : groups)
        out.groups.push_back(std::move(g.group));
    // Groups were created in cross-axis order; the gaps below need them in order along the axis.
    std::stable_sort(out.groups.begin(), out.groups.end(), [&](const SpacingGroup& a, const SpacingGroup& b) {
        return less_total(lo(a.box, axis), lo(b.box, axis));
    });
    double smallest_max = INFINITY, largest_min = -INFINITY;
    for (const SpacingGroup& g : out.groups) {
        smallest_max = std::min(smallest_max, hi(g.box, across));
        largest_min = std::max(largest_min, lo(g.box, across));
    }
    // All groups must share a common band on the other axis. Spans 0–50 and 40–90 pass since 50 >
    // 40.01; 0–50 and 60–110 fail, as a diagonal arrangement would.
    if (!(smallest_max > largest_min + kSame)) return std::nullopt;
    // Negative when the first two groups overlap.
    out.first_gap = lo(out.groups[1].box, axis) - hi(out.groups[0].box, axis);
    out.regular = true;
    for (std::size_t i = 1; i < out.groups.size(); ++i) {
        const double gap = lo(out.groups[i].box, axis) - hi(out.groups[i - 1].box, axis);
        // Each gap is compared with the first, not the previous one, so small differences cannot
        // add up. The negated test also makes a NaN gap irregular.
        if (!(std::abs(gap - out.first_gap) <= kSame)) out.regular = false;
    }
    return out;
}

// One unsuitable layer empties the whole result; repeated ids count once.
SelectionSpacing selection_spacing_analysis(const model::Document& doc, std::span<const NodeId> ids) {
    std::vector<NodeId> distinct;
    std::set<NodeId> seen;
    for (NodeId id : ids)
        if (seen.insert(id).second) distinct.push_back(id);
    if (distinct.size() < 2 || distinct.size() > kMaxSpacedLayers) return {};
    auto first = model::node_by_id(doc, distinct.front());
    if (!first) return {};
    std::vector<BoundsRecord> records;
    for (NodeId id : distinct) {
        if (!qualifies(doc, id, first->parent)) return {};
        records.push_back({id, *model::node_page_bounds(doc, id)});
    }
    SelectionSpacing out{
        axis_spacing_analysis(records, SpacingAxis::x), axis_spacing_analysis(records, SpacingAxis::y), {}};
    // Moved only after both analyses have sorted their own copies, so the records keep selection
    // order.
    out.records = std::move(records);
    return out;
}

// Expects groups in axis order. The first stays put and members of a group share one offset, which
// keeps their alignment. Spans 0–10, 15–35 and 50–80 with gap 8 should start at 0, 18 and 46,
// giving offsets 0, 3 and -4.
std::vector<AxisDelta> spacing_offsets(std::span<const SpacingGroup> groups, SpacingAxis axis, double gap) {
    std::vector<AxisDelta> out;
    if (groups.empty()) return out;
    double pos = lo(groups.front().box, axis);
    for (const SpacingGroup& g : groups) {
        for (NodeId id : g.members)
            out.push_back({id, pos - lo(g.box, axis)});
        pos += hi(g.box, axis) - lo(g.box, axis) + gap;
    }
    return out;
}

std::optional<GridLayout> detect_grid_layout(const model::Document& doc, std::span<const NodeId> ids) {
    return detect_grid_layout(doc, ids, selection_spacing_analysis(doc, ids));
}

std::optional<GridLayout> detect_grid_layout(const model::Document& doc, std::span<const NodeId> ids,
                                             const SelectionSpacing& spacing) {
    // A missing axis is acceptable here: it counts as a single column or row with gap 0.
    auto usable = [](const std::optional<AxisAnalysis>& a) {
        return !a || (a->regular && a->first_gap >= 0);
    };
    if (!usable(spacing.x) || !usable(spacing.y)) return std::nullopt;
    std::vector<NodeId> distinct;
    std::set<NodeId> seen;
    for (NodeId id : ids)
        if (seen.insert(id).second) distinct.push_back(id);
    const std::size_t columns = spacing.x ? spacing.x->groups.size() : 1;
    const std::size_t rows = spacing.y ? spacing.y->groups.size() : 1;
    // Together with the taken check below, this count guarantees that every cell is filled exactly
    // once.
    if (distinct.size() < 2 || columns * rows != distinct.size()) return std::nullopt;
    // Each member's group on an axis, looked up once instead of searched per layer.
    auto index_of = [](const std::optional<AxisAnalysis>& a) {
        std::unordered_map<NodeId, std::size_t> out;
        if (a)
            for (std::size_t i = 0; i < a->groups.size(); ++i)
                for (NodeId m : a->groups[i].members)
                    out.emplace(m, i);
        return out;
    };
    const std::unordered_map<NodeId, std::size_t> column_of = index_of(spacing.x),
                                                  row_of = index_of(spacing.y);
    // The boxes the analysis read, when it kept them for these layers.
    std::unordered_map<NodeId, geom::Rect> boxes;
    boxes.reserve(spacing.records.size());
    for (const BoundsRecord& r : spacing.records)
        boxes.emplace(r.id, r.box);
    auto group_of = [](const std::optional<AxisAnalysis>& a,
                       const std::unordered_map<NodeId, std::size_t>& index,
                       NodeId id) -> std::optional<std::size_t> {
        if (!a) return 0;
        const auto it = index.find(id);
        return it == index.end() ? std::nullopt : std::optional<std::size_t>(it->second);
    };
    GridLayout grid;
    grid.columns = columns;
    grid.rows = rows;
    grid.column_gap = spacing.x ? spacing.x->first_gap : 0;
    grid.row_gap = spacing.y ? spacing.y->first_gap : 0;
    grid.cells.resize(columns * rows);
    std::vector<bool> taken(columns * rows, false);
    for (NodeId id : distinct) {
        auto c = group_of(spacing.x, column_of, id);
        auto r = group_of(spacing.y, row_of, id);
        if (!c || !r) return std::nullopt;
        const auto kept = boxes.find(id);
        const std::optional<geom::Rect> bounds =
            kept != boxes.end() ? std::optional<geom::Rect>(kept->second) : model::node_page_bounds(doc, id);
        if (!bounds) return std::nullopt;
        const geom::Rect box = *bounds;
        // Groups may have formed on a shared end or middle, but a true grid needs shared starts:
        // spans 0–100 and 20–80 share middle 50 yet are refused. A single row or column skips
        // this, so centred stacks pass.
        if (columns > 1 && rows > 1) {
            if (std::abs(box.x0 - spacing.x->groups[*c].box.x0) > kSame ||
                std::abs(box.y0 - spacing.y->groups[*r].box.y0) > kSame)
                return std::nullopt;
        }
        // Row by row: with 3 columns, row 1 and column 2 give cell 5.
        const std::size_t k = *r * columns + *c;
        if (taken[k]) return std::nullopt;
        taken[k] = true;
        grid.cells[k] = {id, box};
    }
    return grid;
}

}  // namespace brendosta::engine
