/*
 * Computes where layers lie on the page and what area they paint, by composing transforms up the
 * parent chain and mapping local boxes through the result. Plain bounds unite the mapped boxes,
 * while render bounds add stroke, effects, masked children and clipping with an explicit stack and
 * a memo per layer. The editing functions work the other way, from a wanted page transform back to
 * a local one through the inverse of the parents. Walks carry a budget or a depth limit, because
 * damaged data may contain cycles.
 */
#include "model/node_geometry.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "geom/affine.h"
#include "geom/shapes.h"
#include "model/effect.h"

namespace brendosta::model {

namespace {

// The image of the box (0, 0)-(w, h) under m; NaN corners never displace a bound already held.
geom::Rect box_bounds(const geom::Affine& m, double x0, double y0, double x1, double y1) {
    return geom::transform_rect_bounds(geom::Rect{x0, y0, x1, y1}, m);
}

// The first rectangle replaces the empty optional. Starting from a zero rectangle instead would
// pull the page origin into every union.
void unite(std::optional<geom::Rect>& held, const geom::Rect& r) {
    held = held ? held->union_with(r) : r;
}

// Composition of the transforms from `start` upward, stopping at a page, a missing node, a node without
// parent or after kMaxAncestors transforms.
geom::Affine compose_upward(const Document& doc, std::optional<NodeId> start) {
    geom::Affine result;
    std::size_t budget = kMaxAncestors;
    std::optional<NodeId> current = start;
    while (current) {
        const Node* n = doc.nodes.find(*current);
        if (n == nullptr || is_kind<Page>(n->kind)) break;
        // The parent goes on the left, so a point passes through the child's transform first. A
        // child moved by 10 inside a parent scaled by 2 has its origin at 20, not at 10.
        result = n->transform * result;
        // The budget is spent per transform applied, so a parent cycle ends here with what has
        // been composed so far.
        if (--budget == 0) break;
        current = n->parent;
    }
    return result;
}

// IEEE-754 total order as an integer key: -NaN < -inf < ... < -0 < +0 < ... < +inf < +NaN.
std::int64_t total_order_key(double v) {
    const auto bits = std::bit_cast<std::int64_t>(v);
    // For a negative value the arithmetic shift gives all ones, and the unsigned shift then clears
    // the top bit, so the xor flips everything except the sign. Larger negative magnitudes thus
    // get smaller keys. -0 becomes -1 and +0 stays 0, which puts them next to each other.
    return bits ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
}

// A missing child stays in the list as nullptr, so that index i here and in node.children mean the
// same child. RenderBounds::step relies on this when it pairs kids with ids.
std::vector<const Node*> child_records(const Document& doc, const Node& node) {
    std::vector<const Node*> out;
    out.reserve(node.children.size());
    for (NodeId c : node.children)
        out.push_back(doc.nodes.find(c));
    return out;
}

// Strictly positive overlap of two rectangles, or none.
std::optional<geom::Rect> overlap(const geom::Rect& a, const geom::Rect& b) {
    // fmax and fmin return the other operand when one is NaN, so a NaN edge on one side leaves the
    // other rectangle's edge in force.
    const geom::Rect r{std::fmax(a.x0, b.x0), std::fmax(a.y0, b.y0), std::fmin(a.x1, b.x1),
                       std::fmin(a.y1, b.y1)};
    // Rectangles that only touch have zero width or height and give none. A NaN size also fails
    // the comparison.
    if (r.x1 - r.x0 > 0 && r.y1 - r.y0 > 0) return r;
    return std::nullopt;
}

// ---- Render bounds

// The box and stroke of a node, grown by its effects: what it paints without its children.
geom::Rect own_render_bounds(const Document& doc, NodeId id, const Node& node) {
    // The stroke is added in the layer's own units, before the transform, so it scales and turns
    // with the layer. The effects are added afterwards to the page rectangle.
    const double s = stroke_outset(node);
    const geom::Rect r = box_bounds(node_transform_to_page(doc, id), -s, -s, node.width + s, node.height + s);
    return grow_by_effects(node, r);
}

bool children_count_for_render(const Node& node) {
    // Children of a clipping frame cannot paint outside it, so they are not measured at all.
    return !(is_frame_like(node.kind) && node.clip) && !node.children.empty();
}

// One node whose children are being measured, on an explicit stack rather than the call stack: trees
// from files can be deep. Each child's bounds are kept by id, so a child listed many times is measured
// once, and a child met again while it is still being measured (a cycle) contributes nothing.
struct RenderTask {
    NodeId id = 0;
    const Node* node = nullptr;
    geom::Rect own;
    // Parallel to node->children, with nullptr for a missing child. Stays empty when the children
    // don't count or the depth limit is reached.
    std::vector<const Node*> kids;
    std::vector<IndexRange> ranges;
    std::size_t range = 0;
    std::size_t child = 0;  // next index to take within the range; range.end: the mask step
    // Union of the children measured in the current range, before its mask is applied. Emptied
    // when the range is finished.
    std::optional<geom::Rect> content;
    // Union of the finished ranges after masking. Still empty at the end when no child added an
    // area.
    std::optional<geom::Rect> contributed;
};

// done tells a layer still being measured from a finished one; bounds alone could not, as it may
// be empty in both cases.
struct RenderMemo {
    bool done = false;
    std::optional<geom::Rect> bounds;
};

// Measures a subtree depth first: run takes the top task, step either finishes it or pushes one
// unmeasured child, and finish turns the collected area into the result stored in the memo. The
// memo holds results for the document as it stands, so the document must not change during a run.
class RenderBounds {
  public:
    explicit RenderBounds(const Document& doc) : doc_(doc) {}

    std::optional<geom::Rect> run(NodeId root) {
        const Node* n = doc_.nodes.find(root);
        if (n == nullptr) return std::nullopt;
        push(root, *n);
        std::optional<geom::Rect> result;
        while (!stack_.empty()) {
            RenderTask& t = stack_.back();
            // A push may reallocate the stack and leave t dangling, so t must not be used after
            // step returns false. The next round fetches the top again.
            if (!step(t)) continue;  // a child was pushed
            result = finish(t);
            // Stored before the pop, because t refers to the element being removed. The root is
            // popped last, so result ends up holding the root's bounds.
            memo_[t.id] = RenderMemo{true, result};
            stack_.pop_back();
        }
        return result;
    }

  private:
    void push(NodeId id, const Node& node) {
        memo_[id] = RenderMemo{};  // in progress: a cycle back to it contributes nothing
        RenderTask t;
        t.id = id;
        t.node = &node;
        t.own = own_render_bounds(doc_, id, node);
        // At the depth limit the task gets no ranges, so step returns true at once and finish
        // falls back to the layer's own box.
        if (children_count_for_render(node) && stack_.size() < kMaxRenderDepth) {
            t.kids = child_records(doc_, node);
            t.ranges = mask_groups(t.kids, node.layout && node.layout->reverse_z);
        }
        stack_.push_back(std::move(t));
    }

    // The render bounds of a child when known (none for a child in progress, that is a cycle); false
    // after pushing it for evaluation.
    bool child_bounds(NodeId id, const Node& node, std::optional<geom::Rect>& out) {
        auto it = memo_.find(id);
        if (it == memo_.end()) {
            push(id, node);
            return false;
        }
        out = it->second.done ? it->second.bounds : std::nullopt;
        return true;
    }

    // Advances t as far as the known child bounds allow; true when every range is measured.
    bool step(RenderTask& t) {
        const std::vector<NodeId>& ids = t.node->children;
        while (t.range < t.ranges.size()) {
            const IndexRange r = t.ranges[t.range];
            for (; t.child < r.end; ++t.child) {
                const Node* c = t.kids[t.child];
                // A mask does not paint, it only limits its group, so it is left out of the
                // content here and looked up below.
                if (c == nullptr || !c->visible || c->is_mask) continue;
                std::optional<geom::Rect> b;
                if (!child_bounds(ids[t.child], *c, b)) return false;
                if (b) unite(t.content, *b);
            }
            const Node* first = t.kids[r.begin];
            std::optional<geom::Rect> contribution;
            // The mask is measured only if there is content to limit. If that pushes a task, the
            // next call finds t.child already at r.end, skips the loop and comes straight back
            // here.
            if (t.content && first != nullptr && first->is_mask && first->visible) {
                std::optional<geom::Rect> mask;
                if (!child_bounds(ids[r.begin], *first, mask)) return false;
                // A mask without bounds, or one that misses the content, leaves the contribution
                // empty and the whole range adds nothing.
                if (mask) contribution = overlap(*t.content, *mask);
            } else {
                contribution = t.content;
            }
            if (contribution) unite(t.contributed, *contribution);
            t.content.reset();
            ++t.range;
            if (t.range < t.ranges.size()) t.child = t.ranges[t.range].begin;
        }
        return true;
    }

    std::optional<geom::Rect> finish(const RenderTask& t) const {
        if (!t.contributed) return t.own;
        // A group has no paint of its own, so its box is ignored and its effects grow the area of
        // its children. For other kinds, own already includes the effects.
        if (is_kind<Group>(t.node->kind)) return grow_by_effects(*t.node, *t.contributed);
        return t.own.union_with(*t.contributed);
    }

    const Document& doc_;
    std::vector<RenderTask> stack_;
    std::unordered_map<NodeId, RenderMemo> memo_;
};

// ---- Top-level frames

struct FrameEntry {
    NodeId id = 0;
    geom::Rect bounds;
};

// Frames are recorded but not entered, so a frame nested in a frame is not listed. Only sections
// are entered, and visits is shared by the whole recursion, so once the budget is spent the outer
// loops end too.
void collect_frames(const Document& doc, const Node& container, int section_level, std::size_t& visits,
                    std::vector<FrameEntry>& out) {
    for (NodeId c : container.children) {
        if (++visits > walk_budget(doc)) return;
        const Node* n = doc.nodes.find(c);
        if (n == nullptr) continue;
        if (is_frame_like(n->kind)) {
            if (auto b = node_page_bounds(doc, c)) out.push_back({c, *b});
        } else if (is_kind<Section>(n->kind) && section_level < kMaxSectionDepth) {
            collect_frames(doc, *n, section_level + 1, visits, out);
        }
    }
}

}  // namespace

// Swaps and negates the linear part over the determinant, then maps the negated translation
// through it. With a = 2, d = 4, e = 6, f = 8 and b = c = 0, k is 0.125 and the result is 0.5, 0,
// 0, 0.25, -3, -2.
geom::Affine inverse_unchecked(const geom::Affine& m) {
    const double k = 1 / (m.a * m.d - m.b * m.c);
    return {m.d * k, -m.b * k, -m.c * k, m.a * k, (m.c * m.f - m.d * m.e) * k, (m.b * m.e - m.a * m.f) * k};
}

geom::Affine node_transform_to_page(const Document& doc, NodeId id) {
    return compose_upward(doc, id);
}

DocResult<void> set_page_transform(Document& doc, NodeId id, const geom::Affine& m) {
    const Node* n = doc.nodes.find(id);
    if (n == nullptr) return tl::unexpected(DocError{NoSuchNode{id}});
    const geom::Affine parents = compose_upward(doc, n->parent);
    // Solves parents * local = m for local. The parents are composed from n->parent, leaving out
    // the node's current transform, which is being replaced.
    node_mut(doc, id)->transform = inverse_unchecked(parents) * m;
    return {};
}

geom::Affine transform_in_container(const Document& doc, NodeId id) {
    const Node* n = doc.nodes.find(id);
    if (n == nullptr) return {};
    geom::Affine result = n->transform;
    // Bounded like every upward walk: a cycle of groups must end.
    for (std::size_t steps = 0; steps < kMaxUpSteps && n->parent; ++steps) {
        const Node* p = doc.nodes.find(*n->parent);
        // The first ancestor that isn't group-like is the container, and its own transform is left
        // out.
        if (p == nullptr || !is_group_like(p->kind)) break;
        result = p->transform * result;
        n = p;
    }
    return result;
}

std::optional<geom::Rect> node_page_bounds(const Document& doc, NodeId id) {
    const Node* n = doc.nodes.find(id);
    if (n == nullptr) return std::nullopt;
    if (!is_kind<Page>(n->kind)) {
        return box_bounds(node_transform_to_page(doc, id), 0, 0, n->width, n->height);
    }
    // A page lists layers, never pages; a page listed under a page (damaged data) is expanded in turn,
    // with a budget so that pages listing each other end.
    std::optional<geom::Rect> result;
    std::vector<const Node*> pages = {n};
    std::size_t visits = 0;
    // Walked by index because pages grows inside the loop, which would invalidate iterators.
    for (std::size_t i = 0; i < pages.size(); ++i) {
        for (NodeId c : pages[i]->children) {
            // When the budget is spent, the union gathered so far is returned rather than none.
            if (++visits > walk_budget(doc)) return result;
            const Node* child = doc.nodes.find(c);
            if (child == nullptr) continue;
            if (is_kind<Page>(child->kind)) {
                if (pages.size() < kMaxAncestors) pages.push_back(child);
                continue;
            }
            unite(result, box_bounds(node_transform_to_page(doc, c), 0, 0, child->width, child->height));
        }
    }
    return result;
}

std::optional<geom::Rect> children_page_bounds(const Document& doc, NodeId id) {
    const Node* n = doc.nodes.find(id);
    if (n == nullptr) return std::nullopt;
    return nodes_page_bounds(doc, n->children.to_vector());
}

// Visibility is not looked at, so hidden layers count. Missing ids are passed over, and the result
// is none if no id has a box.
std::optional<geom::Rect> nodes_page_bounds(const Document& doc, std::span<const NodeId> ids) {
    std::optional<geom::Rect> result;
    for (NodeId id : ids) {
        if (auto b = node_page_bounds(doc, id)) unite(result, *b);
    }
    return result;
}

std::optional<geom::Rect> node_render_bounds(const Document& doc, NodeId id) {
    const Node* n = doc.nodes.find(id);
    if (n == nullptr) return std::nullopt;
    if (!children_count_for_render(*n)) return own_render_bounds(doc, id, *n);
    return RenderBounds(doc).run(id);
}

// Cuts the siblings into consecutive ranges. For A, M, B, C, N, D with visible masks M and N the
// result is [0,1), [1,4), [4,6). Reversing changes the order of the ranges but not the order
// inside them.
std::vector<IndexRange> mask_groups(std::span<const Node* const> records, bool reverse) {
    std::vector<IndexRange> ranges;
    const std::size_t n = records.size();
    std::size_t j = 0;
    while (j < n) {
        const Node* r = records[j];
        if (r != nullptr && r->is_mask && r->visible && j + 1 < n) {
            std::size_t k = j + 1;
            // Visibility is not tested here, so a hidden mask also ends the group before it. It
            // then gets a range of its own, and the siblings after it are unmasked.
            while (k < n && !(records[k] != nullptr && records[k]->is_mask))
                ++k;
            ranges.push_back({j, k});
            j = k;
        } else {
            ranges.push_back({j, j + 1});
            ++j;
        }
    }
    if (reverse && ranges.size() >= 2) std::reverse(ranges.begin(), ranges.end());
    return ranges;
}

std::vector<IndexRange> child_mask_groups(const Document& doc, const Node& node) {
    const std::vector<const Node*> kids = child_records(doc, node);
    return mask_groups(kids, node.layout && node.layout->reverse_z);
}

DocResult<void> fit_group_to_children(Document& doc, NodeId id) {
    const Node* n = doc.nodes.find(id);
    if (n == nullptr) return tl::unexpected(DocError{NoSuchNode{id}});
    if (n->children.empty()) return {};
    const geom::Affine to_group = inverse_unchecked(node_transform_to_page(doc, id));

    std::optional<geom::Rect> u;
    bool masked = false;
    for (NodeId c : n->children) {
        const Node* child = doc.nodes.find(c);
        // Siblings above a visible mask are cut to it, so the mask's box stands for them in the
        // union. The next mask, visible or not, is counted again and sets the state anew.
        if (child == nullptr || (masked && !child->is_mask)) continue;
        unite(u, box_bounds(to_group * node_transform_to_page(doc, c), 0, 0, child->width, child->height));
        masked = child->is_mask && child->visible;
    }
    if (!u) return {};

    // Page transforms run through the group, so they must be taken before the group is moved
    // below.
    std::vector<std::pair<NodeId, geom::Affine>> placed;
    placed.reserve(n->children.size());
    for (NodeId c : n->children)
        placed.emplace_back(c, node_transform_to_page(doc, c));

    Node* group = node_mut(doc, id);
    // Multiplied on the right because u is in the group's own coordinates. If the children span x
    // from 10 to 50, the origin moves by 10, the width becomes 40, and a child placed at 10 ends
    // up at 0.
    group->transform = group->transform * geom::Affine::translate(u->x0, u->y0);
    group->width = u->x1 - u->x0;
    group->height = u->y1 - u->y0;

    // Has to be computed after the group's transform is written, so that each child's new local
    // transform cancels the move and its page place is kept.
    const geom::Affine to_new_group = inverse_unchecked(node_transform_to_page(doc, id));
    for (const auto& [c, page] : placed) {
        if (Node* child = node_mut(doc, c)) child->transform = to_new_group * page;
    }
    return {};
}

std::vector<NodeId> top_level_frames(const Document& doc, NodeId page) {
    std::vector<FrameEntry> entries;
    const Node* p = doc.nodes.find(page);
    if (p == nullptr) return {};
    std::size_t visits = 0;
    collect_frames(doc, *p, 0, visits, entries);
    // Plain < on doubles is no valid ordering once a NaN is present, hence the integer keys.
    // Frames with equal corners keep the order in which they were collected.
    std::stable_sort(entries.begin(), entries.end(), [](const FrameEntry& a, const FrameEntry& b) {
        const std::int64_t ay = total_order_key(a.bounds.y0), by = total_order_key(b.bounds.y0);
        if (ay != by) return ay < by;
        return total_order_key(a.bounds.x0) < total_order_key(b.bounds.x0);
    });
    std::vector<NodeId> ids;
    ids.reserve(entries.size());
    for (const FrameEntry& e : entries)
        ids.push_back(e.id);
    return ids;
}

bool in_top_level_frame(const Document& doc, NodeId id) {
    std::vector<NodeId> chain = {id};
    const std::vector<NodeId> up = ancestor_ids(doc, id);
    chain.insert(chain.end(), up.begin(), up.end());
    std::size_t page = chain.size();
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const Node* n = doc.nodes.find(chain[i]);
        if (n != nullptr && is_kind<Page>(n->kind)) {
            page = i;
            break;
        }
    }
    if (page == chain.size() || page == 0) return false;
    // Goes back down from the layer just below the page and passes through sections; the first
    // other layer decides. For rectangle, frame, section, page the frame gives true, while a frame
    // inside a group on the page gives false.
    for (std::size_t i = page; i-- > 0;) {
        const Node* n = doc.nodes.find(chain[i]);
        if (n == nullptr) return false;
        if (!is_kind<Section>(n->kind)) return is_frame_like(n->kind);
    }
    return false;
}

std::optional<NodeId> enclosing_frame(const Document& doc, NodeId id) {
    for (NodeId a : ancestor_ids(doc, id)) {
        const Node* n = doc.nodes.find(a);
        if (n != nullptr && is_frame_like_or_section(n->kind)) return a;
    }
    return std::nullopt;
}

bool is_page_or_section(const Document& doc, NodeId id) {
    const Node* n = doc.nodes.find(id);
    return n != nullptr && (is_kind<Page>(n->kind) || is_kind<Section>(n->kind));
}

geom::Point comment_page_position(const Document& doc, const Comment& comment) {
    const geom::Point p{comment.x, comment.y};
    // Coordinates are relative to the anchor layer while it exists. If the anchor is gone they are
    // used as page coordinates unchanged.
    if (comment.anchor && doc.nodes.contains(*comment.anchor)) {
        return node_transform_to_page(doc, *comment.anchor).apply(p);
    }
    return p;
}

double max_effect_reach(const Document& doc) {
    return doc.lazy.get<kMaxEffectReach>([&doc] {
        double reach = 0;
        for (auto it = doc.nodes.begin(); it != doc.nodes.end(); ++it) {
            for (const Effect& e : it.value().effects) {
                if (!e.visible) continue;
                const double r = effect_backdrop_reach(e);
                // Non-finite reaches are passed over, so one broken effect cannot make the
                // document's value infinite.
                if (std::isfinite(r) && r > reach) reach = r;
            }
        }
        return reach;
    });
}

bool document_has_masks(const Document& doc) {
    return doc.lazy.get<kHasMasks>([&doc] {
        for (auto it = doc.nodes.begin(); it != doc.nodes.end(); ++it) {
            // Hidden masks count too, as only the flag is read.
            if (it.value().is_mask) return true;
        }
        return false;
    });
}

}  // namespace brendosta::model
