/*
 * Answers which layer lies under a point, which layers are stacked there and which ones a marquee
 * touches, then turns a hit into the layer that a click or double click selects. A point query
 * goes down from a container through its children topmost first, using the hit index to skip
 * children where it can, and a container's own area is tried only after its children. The descents
 * share a Walk, whose budget runs down with the layers looked at, and masks are checked with
 * budgets of their own. Exact tests run in the layer's own space, while marquee tests compare page
 * boxes. The selection functions at the end work on the ancestor chain alone and need no geometry.
 */
#include "model/hit_test.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "geom/bezier.h"
#include "geom/path_ops.h"
#include "model/hit_index.h"
#include "model/node_geometry.h"
#include "model/outlines.h"
#include "model/tree.h"

namespace brendosta::model {

namespace {

// The larger of two reaches, a NaN one skipped.
double larger_reach(double a, double b) {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return std::max(a, b);
}

// Reads the lowest bit of the mode's numeric value, so renumbering the HitMode enumerators changes
// which modes reach hidden layers.
bool admits_hidden(HitMode mode) {
    return (static_cast<std::uint8_t>(mode) & 1) != 0;
}

bool outline_rules(HitMode mode) {
    return mode != HitMode::Fills;
}

bool any_visible(const std::vector<Paint>& paints) {
    return std::any_of(paints.begin(), paints.end(), [](const Paint& p) { return p.visible; });
}

// Inverts the layer's whole page transform on each call, so a caller that needs the local point
// several times should keep the result.
geom::Point to_local(const Document& doc, NodeId id, geom::Point point) {
    return inverse_unchecked(node_transform_to_page(doc, id)).apply(point);
}

// How far from the outline a point still hits a shape's stroke.
double outline_reach(const Node& node, double t) {
    // The tolerance is not added to the half width; the larger of the two wins. With weight 4, a
    // profile factor of 2 and t = 1 the reach is 4. With weight 1 and no profile or brush it is 1,
    // or 2.5 when only the stroke is visible, so that thin unfilled shapes are easier to grab.
    const StrokeProps& stroke = node.stroke;
    double w = stroke.weight;
    if (stroke.width_profile && !stroke.width_profile->points.empty()) {
        w *= max_width_factor(*stroke.width_profile);
    }
    if (stroke.brush) w *= brush_reach_factor(*stroke.brush);
    const bool stroke_only = any_visible(node.strokes) && stroke.weight > 0 && !any_visible(node.fills);
    return larger_reach(w / 2, stroke_only ? 2.5 * t : t);
}

// The shape outlines of rectangles, ellipses, polygons and stars stay within their box, give or take the
// accuracy of their arcs; a point well outside that box cannot hit them, and most points of a busy page
// are ruled out here without building a path.
bool far_outside_box(const Node& node, geom::Point local, double t) {
    // A vector's outline is not assumed to stay within width and height, so vectors go on to the
    // exact test.
    if (is_kind<Vector>(node.kind)) return false;
    // A negative or non-finite side counts as 0, which keeps the margin and the comparisons
    // meaningful.
    auto side = [](double v) { return std::isfinite(v) && v > 0 ? v : 0.0; };
    const double w = side(node.width);
    const double h = side(node.height);
    // For a 1000 by 200 shape with a reach of 2 the margin is 2 + 0.05 + 0.001 = 2.051. It has to
    // be at least the reach used by point_hits_path, or real stroke hits would be dropped here.
    const double margin = outline_reach(node, t) + 0.05 + 1e-6 * std::max(w, h);
    return local.x < -margin || local.y < -margin || local.x > w + margin || local.y > h + margin;
}

// One descent: bounds the layers looked at, so that damaged data naming a child many times over cannot
// make it explode.
struct Walk {
    explicit Walk(const Document& d) : doc(d), budget(walk_budget(d)) {}
    const Document& doc;
    std::size_t budget;
    // Tests and charges in one step, so call it once per layer visited. When the budget is used
    // up, the remaining layers count as not hit and the descent winds down.
    bool spent() {
        if (budget == 0) return true;
        --budget;
        return false;
    }
};

// A mask is hit when its own shape or that of a descendant is, with no tolerance. Hidden children
// and nested masks are passed over together with what they contain; locked ones still count.
bool hits_mask(Walk& walk, NodeId id, const Node& mask, geom::Point point, std::size_t depth) {
    if (depth >= kMaxHitDepth || walk.spent()) return false;
    if (point_hits_node(walk.doc, id, mask, point, 0, false)) return true;
    for (NodeId c : mask.children) {
        const Node* child = walk.doc.nodes.find(c);
        if (child == nullptr || !child->visible || child->is_mask) continue;
        if (hits_mask(walk, c, *child, point, depth + 1)) return true;
    }
    return false;
}

// The mask rule: a hit on the child at `index` stands when no visible mask lies below it, or the
// nearest mask below it is hit too.
bool kept_by_mask(Walk& walk, const Node& parent, std::size_t index, geom::Point point) {
    // Spares documents without masks the scan over lower siblings, which would otherwise run for
    // each hit.
    if (index == 0 || !document_has_masks(walk.doc)) return true;
    // Lower indexes lie below. With children [mask A, x, mask B, y], a hit on y is decided by B
    // alone and a hit on x by A.
    for (std::size_t j = index; j-- > 0;) {
        const Node* m = walk.doc.nodes.find(parent.children[j]);
        if (m == nullptr || !m->is_mask) continue;
        // A descent of its own: the mask's subtree is tested again for each layer above it.
        Walk mask_walk(walk.doc);
        // The nearest mask settles the matter either way: when it is hidden the hit stands, and
        // masks further down are not consulted.
        return !m->visible || hits_mask(mask_walk, parent.children[j], *m, point, 0);
    }
    return true;
}

// Indexes of the children, topmost first.
template <class Fn>
bool for_children_topmost_first(const Node& node, bool reverse_z, Fn&& fn) {
    // The last child is on top unless `reverse_z` is set: three children are visited as 2, 1, 0,
    // or as 0, 1, 2 when reversed. `fn` returns true to stop, and that result is passed on.
    const std::size_t n = node.children.size();
    for (std::size_t k = 0; k < n; ++k) {
        if (fn(reverse_z ? k : n - 1 - k)) return true;
    }
    return false;
}

// As for_children_topmost_first, over only the children the hit index says may be hit at the point
// when it covers the container.
template <class Fn>
bool for_hit_candidates(const Document& doc, NodeId id, const Node& node, bool reverse_z, geom::Point point,
                        double t, bool with_provider, Fn&& fn) {
    // The index is optional: for few children, while it is being built, or when it does not cover
    // the container, the full walk below gives the answer.
    if (node.children.size() >= HitIndex::kMinIndexedChildren && hit_index_enabled()) {
        std::vector<std::uint32_t> candidates;
        const auto index = hit_index_unless_building(doc);
        // The index expects the point in the container's space, hence the conversion from page
        // space.
        if (index && index->point_candidates(id, to_local(doc, id, point), t, with_provider, candidates)) {
            const std::size_t n = candidates.size();
            for (std::size_t k = 0; k < n; ++k) {
                // Candidates come in ascending order, so {2, 5, 9} is visited as 9, 5, 2. `fn`
                // gets the position among all the children, which lets the mask rule look at
                // siblings the index left out.
                if (fn(static_cast<std::size_t>(candidates[reverse_z ? k : n - 1 - k]))) return true;
            }
            // No fallback here: an empty candidate list from a covering index already means that
            // no child can be hit.
            return false;
        }
    }
    return for_children_topmost_first(node, reverse_z, fn);
}

bool stacks_first_on_top(const Node& node) {
    return node.layout && node.layout->reverse_z;
}

// Keeps the provider by reference, so a HitParams must not outlive the call that was given the
// provider.
struct HitParams {
    geom::Point point;
    double t = 0;
    const BooleanOutlineProvider& provider;
    HitMode mode;
    bool bounds_test = false;
};

std::optional<NodeId> hit_node(Walk& walk, NodeId id, std::size_t depth, const HitParams& p);

// The first kept hit among the children, topmost first, each tested at `depth`.
std::optional<NodeId> hit_children(Walk& walk, NodeId id, const Node& node, bool reverse_z, std::size_t depth,
                                   const HitParams& p, bool mask_rule) {
    std::optional<NodeId> result;
    const bool with_provider = static_cast<bool>(p.provider);
    for_hit_candidates(walk.doc, id, node, reverse_z, p.point, p.t, with_provider, [&](std::size_t i) {
        std::optional<NodeId> hit = hit_node(walk, node.children[i], depth, p);
        if (!hit) return false;
        // Checked only after a hit, as it may walk a mask's subtree. A hit that is masked away
        // does not end the search, and the next layer below gets its turn.
        if (mask_rule && !kept_by_mask(walk, node, i, p.point)) return false;
        result = hit;
        return true;
    });
    return result;
}

std::optional<NodeId> hit_node(Walk& walk, NodeId id, std::size_t depth, const HitParams& p) {
    // The budget is charged before the lookup, so ids that lead to no node count too.
    if (depth > kMaxHitDepth || walk.spent()) return std::nullopt;
    const Document& doc = walk.doc;
    const Node* n = doc.nodes.find(id);
    // A locked layer is skipped with everything inside it in any mode, even in those that admit
    // hidden layers.
    if (n == nullptr || (!n->visible && !admits_hidden(p.mode)) || n->locked) return std::nullopt;
    const bool outline_only = outline_rules(p.mode);

    // A section that hides its contents acts as a leaf: only the section itself can be hit.
    if (const auto* s = std::get_if<Section>(&n->kind); s != nullptr && s->contents_hidden) {
        if (point_hits_node(doc, id, *n, p.point, p.t, outline_only)) return id;
        return std::nullopt;
    }
    // Clipping uses no tolerance. With a frame 100 wide and t = 4, a local x of 102 would pass the
    // frame's own test below, but here it rules out the frame and its contents.
    if (is_frame_like(n->kind) && n->clip && !point_hits_node(doc, id, *n, p.point, 0, false)) {
        return std::nullopt;
    }
    bool hit_by_outline = false;
    // A given outline is the gate to the operands: a point that misses it hits neither the
    // operation nor anything in it. When the provider returns nothing, the operation is treated
    // like other containers.
    if (is_kind<BooleanOp>(n->kind) && p.provider) {
        if (std::optional<geom::Path> outline = p.provider(*n)) {
            const geom::Point local = to_local(doc, id, p.point);
            const bool inside = p.mode == HitMode::Fills && geom::winding(*outline, local) != 0;
            if (!point_hits_path(*n, *outline, local, p.t, inside)) return std::nullopt;
            hit_by_outline = true;
        }
    }
    // Children come before the layer's own area because they are drawn over it. Below the starting
    // level the mask rule always applies.
    if (std::optional<NodeId> hit = hit_children(walk, id, *n, stacks_first_on_top(*n), depth + 1, p, true)) {
        return hit;
    }
    // The outline was hit but no operand was, for example because the operands are locked, so the
    // operation itself is the result.
    if (hit_by_outline) return id;
    if (point_hits_node(doc, id, *n, p.point, p.t, outline_only)) return id;
    if (outline_only && p.bounds_test && point_on_outline_band(doc, id, n->width, n->height, p.point, p.t)) {
        return id;
    }
    return std::nullopt;
}

struct CollectParams {
    geom::Point point;
    double t = 0;
    const BooleanOutlineProvider& provider;
};

void collect_children(Walk& walk, NodeId id, const Node& node, bool reverse_z, std::size_t depth,
                      const CollectParams& p, std::vector<LayerHit>& out);

// Unlike hit_node, gathers the whole stack under the point: a container is listed when something
// inside it was, or when its own area is hit.
void collect(Walk& walk, NodeId id, std::size_t depth, const CollectParams& p, std::vector<LayerHit>& out) {
    if (depth > kMaxHitDepth || walk.spent()) return;
    const Document& doc = walk.doc;
    const Node* n = doc.nodes.find(id);
    if (n == nullptr || !n->visible || n->locked) return;
    if (is_frame_like(n->kind) && n->clip && !point_hits_node(doc, id, *n, p.point, 0, false)) return;
    const auto* section = std::get_if<Section>(&n->kind);
    if (is_kind<BooleanOp>(n->kind) || (section != nullptr && section->contents_hidden)) {
        // Listed as a single entry: hit_node may return an operand, but only whether it found
        // something matters here.
        const HitParams hp{p.point, p.t, p.provider, HitMode::Fills, false};
        if (hit_node(walk, id, depth, hp)) out.push_back({id, depth});
        return;
    }
    const std::size_t before = out.size();
    collect_children(walk, id, *n, stacks_first_on_top(*n), depth + 1, p, out);
    if (out.size() == before && !point_hits_node(doc, id, *n, p.point, p.t, false)) return;
    // Inserted ahead of what its descendants added, so a parent precedes its contents. If two
    // entries existed before, the parent becomes entry 2 and its descendants follow from 3.
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(before), LayerHit{id, depth});
}

void collect_children(Walk& walk, NodeId id, const Node& node, bool reverse_z, std::size_t depth,
                      const CollectParams& p, std::vector<LayerHit>& out) {
    const bool with_provider = static_cast<bool>(p.provider);
    for_hit_candidates(walk.doc, id, node, reverse_z, p.point, p.t, with_provider, [&](std::size_t i) {
        const std::size_t before = out.size();
        collect(walk, node.children[i], depth, p, out);
        // A child that is masked away takes all entries from its subtree with it. Returning false
        // afterwards keeps the visit going through the remaining siblings.
        if (out.size() != before && !kept_by_mask(walk, node, i, p.point)) out.resize(before);
        return false;
    });
}

// Shared edges count: [0, 10] and [10, 20] touch. A NaN coordinate makes a comparison false, so
// nothing touches.
bool touches(const geom::Rect& b, const geom::Rect& r) {
    return b.x0 <= r.x1 && b.x1 >= r.x0 && b.y0 <= r.y1 && b.y1 >= r.y0;
}

// The children of `node` that a marquee over `rect` picks, in order.
template <class Fn>
void for_marquee_children(const Document& doc, NodeId id, const Node& node, const geom::Rect& rect, Fn&& fn) {
    // The index only narrows the choice; this exact check decides. It must apply the same
    // conditions as the plain loop at the end, or results would depend on whether an index is
    // ready.
    auto pick = [&](NodeId c) {
        const Node* child = doc.nodes.find(c);
        if (child == nullptr || !child->visible || child->locked) return;
        const std::optional<geom::Rect> b = node_page_bounds(doc, c);
        if (b && touches(*b, rect)) fn(c, *child);
    };
    if (node.children.size() >= HitIndex::kMinIndexedChildren && hit_index_enabled()) {
        std::vector<std::uint32_t> candidates;
        const auto index = hit_index_unless_building(doc);
        if (index && index->rect_candidates(id, node_transform_to_page(doc, id), rect, candidates)) {
            // Ascending candidates keep the child order that the plain loop gives.
            for (std::uint32_t i : candidates)
                pick(node.children[i]);
            return;
        }
    }
    for (NodeId c : node.children) {
        const Node* child = doc.nodes.find(c);
        if (child == nullptr || !child->visible || child->locked) continue;
        const std::optional<geom::Rect> b = node_page_bounds(doc, c);
        if (b && touches(*b, rect)) fn(c, *child);
    }
}

void marquee_deep(Walk& walk, NodeId id, const Node& node, const geom::Rect& rect, std::size_t depth,
                  std::vector<NodeId>& out) {
    // Goes below a child only if the child's own page box touches the rectangle. Contents are
    // appended before their container, so the list runs from the inside out. Boolean operations
    // and children at the depth limit are listed without their contents.
    for_marquee_children(walk.doc, id, node, rect, [&](NodeId c, const Node& child) {
        if (walk.spent()) return;
        if (depth < kMaxMarqueeDepth && !child.children.empty() && !is_kind<BooleanOp>(child.kind)) {
            marquee_deep(walk, c, child, rect, depth + 1, out);
        }
        out.push_back(c);
    });
}

// The ancestors from the outermost down, then the node itself.
std::vector<NodeId> path_from_top(const Document& doc, NodeId id) {
    std::vector<NodeId> path = ancestor_ids(doc, id);
    std::reverse(path.begin(), path.end());
    path.push_back(id);
    return path;
}

bool frame_like_or_section(const Document& doc, NodeId id) {
    const Node* n = doc.nodes.find(id);
    return n != nullptr && is_frame_like_or_section(n->kind);
}

bool is_section(const Document& doc, NodeId id) {
    const Node* n = doc.nodes.find(id);
    return n != nullptr && is_kind<Section>(n->kind);
}

}  // namespace

bool point_on_outline_band(const Document& doc, NodeId id, double w, double h, geom::Point point, double t) {
    const geom::Point l = to_local(doc, id, point);
    // Written as a negated conjunction so that a NaN coordinate is rejected.
    if (!(-t <= l.x && l.x < w + t && -t <= l.y && l.y < h + t)) return false;
    // The bands of opposite edges meet, so the whole box counts. With t = 3, a box 100 by 5 is hit
    // anywhere, while one 100 by 50 is hit on x only in [-3, 3) and [97, 103).
    if (w <= 2 * t || h <= 2 * t) return true;
    return l.x < t || l.y < t || l.x >= w - t || l.y >= h - t;
}

bool point_hits_node(const Document& doc, NodeId id, const Node& node, geom::Point point, double t,
                     bool outline_only) {
    // Pages and group-like layers have no area of their own here; a hit on them has to come
    // through their children.
    if (is_kind<Page>(node.kind) || is_group_like(node.kind)) return false;
    const geom::Point l = to_local(doc, id, point);
    if (is_frame_like_or_section(node.kind) || is_kind<Text>(node.kind) || is_kind<Slice>(node.kind)) {
        // These kinds are plain boxes, and `outline_only` makes no difference to them. The right
        // and bottom edges are excluded, so with t = 0 two boxes side by side do not both claim
        // the shared edge.
        return -t <= l.x && l.x < node.width + t && -t <= l.y && l.y < node.height + t;
    }
    if (is_kind<Line>(node.kind)) {
        // A line runs along its local x axis from 0 to its width. The reach extends past both ends
        // as well: weight 2 and t = 1 give max(1, 2.5) = 2.5.
        const double m = larger_reach(node.stroke->weight / 2, 2.5 * t);
        return -m <= l.x && l.x <= node.width + m && -m <= l.y && l.y <= m;
    }
    // Rectangle, Ellipse, Polygon, Star, Vector.
    if (far_outside_box(node, l, t)) return false;
    const std::optional<geom::Path> path = node_shape_path(node);
    if (!path) return false;
    bool inside = !outline_only;
    // A vector without regions encloses nothing, so only its outline can be hit.
    if (const auto* v = std::get_if<Vector>(&node.kind); v != nullptr && v->network.regions.empty())
        inside = false;
    if (inside) inside = geom::winding(*path, l) != 0;
    return point_hits_path(node, *path, l, t, inside);
}

bool point_hits_path(const Node& node, const geom::Path& path, geom::Point p, double t, bool inside) {
    if (inside) {
        // The interior counts unless the shape shows a stroke and no fill. A shape with no visible
        // paint at all can therefore still be hit inside. A stroke-only shape falls through to the
        // distance test.
        if (any_visible(node.fills) || !any_visible(node.strokes) || !(node.stroke->weight > 0)) return true;
    }
    const double r = outline_reach(node, t);
    const std::optional<geom::Rect> box = geom::bounding_box(path);
    if (!box) return false;
    // A cheap rejection before measuring the distance to each segment; it is widened by the same
    // reach, so no stroke hit is lost.
    if (!(box->x0 - r <= p.x && p.x < box->x1 + r && box->y0 - r <= p.y && p.y < box->y1 + r)) return false;
    const double r2 = r * r;
    for (const geom::PathSeg& seg : geom::segments(path)) {
        if (geom::nearest(seg, p, 0.01).distance_sq <= r2) return true;
    }
    return false;
}

// `depth` counts against the same limit as the descent, so a caller already deep in a tree passes
// its own depth. Whether the mask is visible is left to the caller.
bool point_hits_mask(const Document& doc, NodeId id, const Node& mask, geom::Point point, std::size_t depth) {
    Walk walk(doc);
    return hits_mask(walk, id, mask, point, depth);
}

std::optional<NodeId> hit_test_node(const Document& doc, NodeId id, geom::Point point, double t,
                                    std::size_t depth, const BooleanOutlineProvider& provider, HitMode mode,
                                    bool bounds_test) {
    Walk walk(doc);
    return hit_node(walk, id, depth, HitParams{point, t, provider, mode, bounds_test});
}

std::optional<NodeId> hit_test_node(const Document& doc, NodeId id, geom::Point point, double t,
                                    const BooleanOutlineProvider& provider) {
    return hit_test_node(doc, id, point, t, 0, provider, HitMode::Fills, false);
}

std::optional<NodeId> hit_test_any(const Document& doc, NodeId id, geom::Point point, double t, HitMode mode,
                                   bool bounds_test, const BooleanOutlineProvider& provider) {
    const Node* n = doc.nodes.find(id);
    Walk walk(doc);
    const HitParams p{point, t, provider, mode, bounds_test};
    // On a page the mask rule is off for the top-level children only; containers further down
    // still apply it. A missing id goes on to hit_node, which finds nothing.
    if (n != nullptr && is_kind<Page>(n->kind)) return hit_children(walk, id, *n, false, 0, p, false);
    return hit_node(walk, id, 0, p);
}

std::optional<NodeId> hit_test_page(const Document& doc, NodeId page, geom::Point point, double t,
                                    const BooleanOutlineProvider& provider) {
    const Node* n = doc.nodes.find(page);
    if (n == nullptr || n->children.empty()) return std::nullopt;
    Walk walk(doc);
    // The page's own visible and locked flags are not consulted, and its top-level children do
    // follow the mask rule.
    return hit_children(walk, page, *n, false, 0, HitParams{point, t, provider, HitMode::Fills, false}, true);
}

std::vector<LayerHit> layers_at_point(const Document& doc, NodeId page, geom::Point point, double t,
                                      const BooleanOutlineProvider& provider) {
    std::vector<LayerHit> out;
    const Node* n = doc.nodes.find(page);
    if (n == nullptr) return out;
    Walk walk(doc);
    collect_children(walk, page, *n, false, 0, CollectParams{point, t, provider}, out);
    return out;
}

std::vector<NodeId> layers_in_rect(const Document& doc, NodeId page, std::optional<NodeId> container,
                                   const geom::Rect& rect) {
    std::vector<NodeId> out;
    // A given container replaces the page entirely: if it does not exist the result is empty, with
    // no return to the page. Only direct children are reported.
    const Node* n = doc.nodes.find(container.value_or(page));
    if (n == nullptr) return out;
    for_marquee_children(doc, container.value_or(page), *n, rect,
                         [&](NodeId c, const Node&) { out.push_back(c); });
    return out;
}

void layers_in_rect_deep(const Document& doc, NodeId id, const geom::Rect& rect, std::vector<NodeId>& out) {
    const Node* n = doc.nodes.find(id);
    if (n == nullptr) return;
    Walk walk(doc);
    // Appends to `out` without clearing it, and does not add `id` itself.
    marquee_deep(walk, id, *n, rect, 0, out);
}

std::vector<NodeId> layers_in_rect_deep(const Document& doc, NodeId id, const geom::Rect& rect) {
    std::vector<NodeId> out;
    layers_in_rect_deep(doc, id, rect, out);
    return out;
}

NodeId click_selection_target(const Document& doc, NodeId id, std::span<const NodeId> selection, bool deep) {
    if (deep) return id;
    std::vector<NodeId> path = path_from_top(doc, id);
    if (path.size() == 1) return id;
    // Drops the outermost ancestor, normally the page, so path[0] is the top-level layer. A
    // selected layer directly under that ancestor then finds no parent on the path and does not
    // steer the choice.
    path.erase(path.begin());

    // Deepest position of each id on the path (a damaged chain may repeat ids).
    std::unordered_map<NodeId, std::size_t> position;
    for (std::size_t i = 0; i < path.size(); ++i)
        position[path[i]] = i;
    std::optional<std::size_t> best;
    for (NodeId s : selection) {
        const Node* n = doc.nodes.find(s);
        if (n == nullptr || !n->parent) continue;
        auto it = position.find(*n->parent);
        // Skips a parent that is the clicked layer itself, since the path has nothing below it to
        // select.
        if (it == position.end() || it->second + 1 >= path.size()) continue;
        // Selects at the level of the current selection, the deepest if there are several. On the
        // path Frame, Group, Rect, with another child of Frame selected, the parent is at 0 and
        // the target is Group at 1.
        if (!best || it->second + 1 > *best) best = it->second + 1;
    }
    if (best) return path[*best];

    if (frame_like_or_section(doc, path[0]) && path.size() >= 2) {
        std::size_t k = 1;
        // Steps through nested sections and the first frame inside them. Section, Frame, Text
        // moves k from 1 to 2 and gives Text; Section, Frame stays at 1 and gives Frame, as k must
        // remain on the path.
        while (is_section(doc, path[k - 1]) && frame_like_or_section(doc, path[k]) && k + 1 < path.size())
            ++k;
        return path[k];
    }
    return path[0];
}

NodeId double_click_target(const Document& doc, NodeId id, std::span<const NodeId> selection) {
    const std::vector<NodeId> path = path_from_top(doc, id);
    const std::unordered_set<NodeId> selected(selection.begin(), selection.end());
    // Searches from the deepest layer up, so the innermost selected layer on the path is the one
    // to enter, and its child towards the clicked layer is the target.
    for (std::size_t i = path.size(); i-- > 0;) {
        if (!selected.contains(path[i])) continue;
        if (i + 1 < path.size()) return path[i + 1];
        // The clicked layer is itself selected and has nothing further down the path, so the
        // single-click rule decides.
        break;
    }
    return click_selection_target(doc, id, selection, false);
}

}  // namespace brendosta::model
