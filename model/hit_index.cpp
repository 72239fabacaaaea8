#include "model/hit_index.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "geom/path_ops.h"
#include "model/document.h"
#include "model/outlines.h"
#include "model/stroke.h"

namespace brendosta::model {

namespace {

constexpr std::size_t kBlock = 64;             // children per block of a large container
constexpr std::size_t kMaxIndexedDepth = 256;  // deeper trees are walked as they are
constexpr double kInf = std::numeric_limits<double>::infinity();

float round_down(double v) {
    if (!(v >= -FLT_MAX)) return -std::numeric_limits<float>::infinity();
    if (v > FLT_MAX) return FLT_MAX;
    float f = static_cast<float>(v);
    if (static_cast<double>(f) > v) f = std::nextafter(f, -std::numeric_limits<float>::infinity());
    return f;
}

float round_up(double v) {
    if (!(v <= FLT_MAX)) return std::numeric_limits<float>::infinity();
    if (v < -FLT_MAX) return -FLT_MAX;
    float f = static_cast<float>(v);
    if (static_cast<double>(f) < v) f = std::nextafter(f, std::numeric_limits<float>::infinity());
    return f;
}

// A box in doubles while it is being measured.
struct Extent {
    double x0 = kInf, y0 = kInf, x1 = -kInf, y1 = -kInf;
    double k = 0;
    bool booleans = false;

    bool empty() const { return !(x0 <= x1 && y0 <= y1); }
    void add(double ax0, double ay0, double ax1, double ay1) {
        x0 = std::min(x0, ax0);
        y0 = std::min(y0, ay0);
        x1 = std::max(x1, ax1);
        y1 = std::max(y1, ay1);
    }
    void add(const HitBox& b) {
        if (b.x0 <= b.x1 && b.y0 <= b.y1) add(b.x0, b.y0, b.x1, b.y1);
        k = std::max(k, static_cast<double>(b.k));
        booleans = booleans || b.booleans != 0;
    }
    void unbounded() { add(-kInf, -kInf, kInf, kInf); }
};

HitBox to_box(const Extent& e) {
    HitBox b;
    b.booleans = e.booleans ? 1 : 0;
    b.k = round_up(e.k);
    if (e.empty()) return b;
    b.x0 = round_down(e.x0);
    b.y0 = round_down(e.y0);
    b.x1 = round_up(e.x1);
    b.y1 = round_up(e.y1);
    return b;
}

void add_box(HitBox& into, const HitBox& b) {
    if (b.x0 <= b.x1 && b.y0 <= b.y1) {
        if (into.x0 <= into.x1 && into.y0 <= into.y1) {
            into.x0 = std::min(into.x0, b.x0);
            into.y0 = std::min(into.y0, b.y0);
            into.x1 = std::max(into.x1, b.x1);
            into.y1 = std::max(into.y1, b.y1);
        } else {
            into.x0 = b.x0, into.y0 = b.y0, into.x1 = b.x1, into.y1 = b.y1;
        }
    }
    into.k = std::max(into.k, b.k);
    into.booleans |= b.booleans;
}

// The stroke's reach beyond the outline at zero tolerance, as hit testing measures it; none when it
// cannot be bounded.
std::optional<double> stroke_reach(const Node& node) {
    const StrokeProps& stroke = node.stroke;
    double w = stroke.weight;
    if (stroke.width_profile && !stroke.width_profile->points.empty())
        w *= max_width_factor(*stroke.width_profile);
    if (stroke.brush) w *= brush_reach_factor(*stroke.brush);
    if (std::isnan(w)) return 0.0;
    if (!std::isfinite(w)) return w > 0 ? std::nullopt : std::optional<double>(0.0);
    return std::max(0.0, w / 2);
}

// Where the node itself can be hit or picked, in its own space. Tolerance allowances are at most 2.5
// times the tolerance (a stroke-only outline); the box kinds reach one tolerance.
Extent own_extent(const Node& node) {
    Extent e;
    e.k = 1;  // the outline band of a bounds test reaches one tolerance around the box of any kind
    const double w = node.width;
    const double h = node.height;
    if (!std::isfinite(w) || !std::isfinite(h)) {
        e.unbounded();
        return e;
    }
    e.add(std::min(0.0, w), std::min(0.0, h), std::max(0.0, w), std::max(0.0, h));  // the marquee's box
    if (is_kind<BooleanOp>(node.kind)) e.booleans = true;
    if (is_kind<Page>(node.kind) || is_group_like(node.kind)) return e;
    if (is_frame_like_or_section(node.kind) || is_kind<Text>(node.kind) || is_kind<Slice>(node.kind)) {
        e.k = 1;
        return e;
    }
    const std::optional<double> reach = stroke_reach(node);
    if (!reach) {
        e.unbounded();
        return e;
    }
    e.k = 2.5;
    if (is_kind<Line>(node.kind)) {
        // The line's own weight, not the profile's: that is what its band uses.
        const double lw = node.stroke->weight / 2;
        if (!(lw < kInf)) {
            e.unbounded();
            return e;
        }
        const double a = std::isnan(lw) ? 0.0 : std::max(0.0, lw);
        e.add(-a, -a, std::max(0.0, w) + a, a);
        return e;
    }
    if (!is_kind<Vector>(node.kind)) {
        const double W = std::max(0.0, w), H = std::max(0.0, h);
        const double a = *reach + 0.05 + 1e-6 * std::max(W, H);
        e.add(-a, -a, W + a, H + a);
        return e;
    }
    if (const std::optional<geom::Path> path = node_shape_path(node)) {
        if (const std::optional<geom::Rect> box = geom::bounding_box(*path)) {
            const double a = *reach;
            if (!std::isfinite(box->x0) || !std::isfinite(box->y0) || !std::isfinite(box->x1) ||
                !std::isfinite(box->y1)) {
                e.unbounded();
            } else {
                e.add(box->x0 - a, box->y0 - a, box->x1 + a, box->y1 + a);
            }
        }
    }
    return e;
}

bool finite(const geom::Affine& m) {
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.e) && std::isfinite(m.f);
}

// The extent mapped into the parent's space: corners transformed, tolerance factors stretched by the
// transform, and slack for the rounding of composed and inverted transforms.
HitBox to_parent(const Extent& local, const geom::Affine& m) {
    Extent out;
    out.booleans = local.booleans;
    const double det = m.determinant();
    const double norm = std::abs(m.a) + std::abs(m.b) + std::abs(m.c) + std::abs(m.d);
    if (!finite(m) || !std::isfinite(det) || !(std::abs(det) > 1e-12 * norm * norm)) {
        out.unbounded();
        out.k = kInf;
        return to_box(out);
    }
    const double stretch = std::max(std::abs(m.a) + std::abs(m.c), std::abs(m.b) + std::abs(m.d));
    out.k = local.k * stretch * (1 + 1e-6);
    if (local.empty()) return to_box(out);
    if (!std::isfinite(local.x0) || !std::isfinite(local.y0) || !std::isfinite(local.x1) ||
        !std::isfinite(local.y1)) {
        out.unbounded();
        return to_box(out);
    }
    const geom::Point corners[] = {
        {local.x0, local.y0}, {local.x1, local.y0}, {local.x0, local.y1}, {local.x1, local.y1}};
    for (const geom::Point& c : corners) {
        const geom::Point p = m.apply(c);
        out.add(p.x, p.y, p.x, p.y);
    }
    const double size = std::max({std::abs(out.x0), std::abs(out.y0), std::abs(out.x1), std::abs(out.y1),
                                  std::abs(m.e), std::abs(m.f), 1.0});
    const double slack = 1e-7 * size * (1 + 1 / std::min(1.0, std::abs(det) / (norm * norm)));
    out.x0 -= slack, out.y0 -= slack, out.x1 += slack, out.y1 += slack;
    return to_box(out);
}

bool holds(const HitBox& b, geom::Point p, double t, bool with_provider) {
    if (with_provider && b.booleans) return true;
    const double m = static_cast<double>(b.k) * t;
    return b.x0 - m <= p.x && p.x <= b.x1 + m && b.y0 - m <= p.y && p.y <= b.y1 + m;
}

bool may_touch(const HitBox& b, const geom::Affine& to_page, const geom::Rect& r) {
    if (!(b.x0 <= b.x1 && b.y0 <= b.y1)) return false;
    if (std::isinf(b.x0) || std::isinf(b.y0) || std::isinf(b.x1) || std::isinf(b.y1)) return true;
    const geom::Point corners[] = {{b.x0, b.y0}, {b.x1, b.y0}, {b.x0, b.y1}, {b.x1, b.y1}};
    Extent e;
    for (const geom::Point& c : corners) {
        const geom::Point p = to_page.apply(c);
        e.add(p.x, p.y, p.x, p.y);
    }
    const double slack =
        1e-7 * std::max({std::abs(e.x0), std::abs(e.y0), std::abs(e.x1), std::abs(e.y1), 1.0});
    return e.x0 - slack <= r.x1 && e.x1 + slack >= r.x0 && e.y0 - slack <= r.y1 && e.y1 + slack >= r.y0;
}

// Counts wrap around as unsigned numbers do, so a sum less one part plus another is exact.
SubtreeCount plus(SubtreeCount a, SubtreeCount b) {
    return {a.layers + b.layers, a.vectors + b.vectors};
}

SubtreeCount replaced(SubtreeCount sum, SubtreeCount before, SubtreeCount after) {
    return {sum.layers - before.layers + after.layers, sum.vectors - before.vectors + after.vectors};
}

// The count of a layer without children.
SubtreeCount leaf_count(const Node& node) {
    return {1, node.visible && is_kind<Vector>(node.kind) ? 1u : 0u};
}

// A container of fewer than kMinIndexedChildren children, none of them with children of its own: most
// containers of a large page (a card, a button) are such. The index keeps nothing for it; its box and
// counts are worked out from its children when asked.
template <class Nodes>
bool few_leaves(const Node& node, const Nodes& nodes) {
    if (node.children.empty() || node.children.size() >= HitIndex::kMinIndexedChildren) return false;
    for (NodeId c : node.children) {
        const Node* child = nodes.find(c);
        if (child == nullptr || child->parent != node.id || !child->children.empty()) return false;
    }
    return true;
}

}  // namespace

static_assert(HitIndex::ChildCounts::kRun == kBlock);

struct HitIndex::Container {
    // What a container holds for one child.
    struct Slot {
        HitBox box;
        SubtreeCount count;
    };
    struct Block {
        std::vector<HitBox> kids;
        HitBox all;
        std::vector<SubtreeCount> counts;
        SubtreeCount sum;
    };
    std::size_t size = 0;
    // A container of at most kBlock children, box and count side by side: most containers are small,
    // and a million-layer page has hundreds of thousands of them, each paying for its allocations. One of
    // fewer than kMinIndexedChildren keeps no boxes of its children, only their counts and no allocation
    // of its own: hit tests walk its children, and its parent's slot needs only its box and count.
    std::vector<Slot> slots;
    std::vector<std::shared_ptr<const Block>> blocks;  // else blocks of kBlock children
    std::vector<HitBox> block_boxes;
    HitBox all;
    SubtreeCount total;
    std::array<SubtreeCount, kMinIndexedChildren - 1> few{};  // the counts of one that keeps no slots

    bool indexed() const { return size >= kMinIndexedChildren; }

    static Container from(const std::vector<Slot>& measured) {
        Container c;
        c.size = measured.size();
        if (measured.size() <= kBlock) {
            if (c.indexed()) c.slots = measured;
            for (std::size_t i = 0; i < measured.size(); ++i) {
                add_box(c.all, measured[i].box);
                c.total = plus(c.total, measured[i].count);
                if (!c.indexed()) c.few[i] = measured[i].count;
            }
            return c;
        }
        for (std::size_t i = 0; i < measured.size(); i += kBlock) {
            auto block = std::make_shared<Block>();
            const std::size_t end = std::min(measured.size(), i + kBlock);
            block->kids.reserve(end - i);
            block->counts.reserve(end - i);
            for (std::size_t k = i; k < end; ++k) {
                add_box(block->all, measured[k].box);
                block->kids.push_back(measured[k].box);
                block->counts.push_back(measured[k].count);
                block->sum = plus(block->sum, measured[k].count);
            }
            add_box(c.all, block->all);
            c.total = plus(c.total, block->sum);
            c.block_boxes.push_back(block->all);
            c.blocks.push_back(std::move(block));
        }
        return c;
    }

    // The slot of child i; the container is indexed.
    Slot at(std::size_t i) const {
        if (blocks.empty()) return slots[i];
        const Block& b = *blocks[i / kBlock];
        return {b.kids[i % kBlock], b.counts[i % kBlock]};
    }

    SubtreeCount count(std::size_t i) const {
        if (!indexed()) return few[i];
        return blocks.empty() ? slots[i].count : blocks[i / kBlock]->counts[i % kBlock];
    }

    // The boxes above the slot are measured again; the counts change by the difference alone. The
    // container is indexed.
    void set(std::size_t i, const Slot& slot) {
        if (blocks.empty()) {
            total = replaced(total, slots[i].count, slot.count);
            slots[i] = slot;
            all = {};
            for (const Slot& s : slots)
                add_box(all, s.box);
            return;
        }
        auto block = std::make_shared<Block>(*blocks[i / kBlock]);
        const SubtreeCount before = block->counts[i % kBlock];
        block->counts[i % kBlock] = slot.count;
        block->sum = replaced(block->sum, before, slot.count);
        total = replaced(total, before, slot.count);
        block->kids[i % kBlock] = slot.box;
        block->all = {};
        for (const HitBox& b : block->kids)
            add_box(block->all, b);
        block_boxes[i / kBlock] = block->all;
        blocks[i / kBlock] = std::move(block);
        all = {};
        for (const HitBox& b : block_boxes)
            add_box(all, b);
    }

    template <class Test>
    void candidates(Test&& test, std::vector<std::uint32_t>& out) const {
        if (blocks.empty()) {
            for (std::size_t i = 0; i < slots.size(); ++i)
                if (test(slots[i].box)) out.push_back(static_cast<std::uint32_t>(i));
            return;
        }
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            if (!test(block_boxes[b])) continue;
            const std::vector<HitBox>& k = blocks[b]->kids;
            for (std::size_t i = 0; i < k.size(); ++i)
                if (test(k[i])) out.push_back(static_cast<std::uint32_t>(b * kBlock + i));
        }
    }
};

// Measures subtrees bottom-up, reusing what an earlier index measured where nothing changed.
struct HitIndexBuilder {
    using Slot = HitIndex::Container::Slot;
    HitIndexBuilder(const Document& d, HitIndex& i, const HitIndex* b = nullptr,
                    const std::unordered_set<NodeId>* c = nullptr)
        : doc(d), index(i), base(b), changed(c) {}
    const Document& doc;
    HitIndex& index;
    const HitIndex* base;
    const std::unordered_set<NodeId>* changed;
    std::unordered_map<NodeId, Slot> fresh;  // slots measured in this pass

    // The node's box in its parent's space and its count; its container (when it has children) must be
    // current.
    Slot node_slot(NodeId id, const Node& node) const {
        Extent e = own_extent(node);
        SubtreeCount count{1, 0};
        const HitIndex::Container* c = index.containers_.find(id);
        HitBox all;
        SubtreeCount total;
        if (c != nullptr) {
            all = c->all;
            total = c->total;
        } else if (few_leaves(node, doc.nodes)) {
            // As the container would hold them: its children's boxes and counts folded in order.
            for (NodeId kid : node.children) {
                const Slot s = node_slot(kid, *doc.nodes.find(kid));
                add_box(all, s.box);
                total = plus(total, s.count);
            }
        }
        if (c != nullptr || !node.children.empty()) e.add(all);
        if (node.visible) {
            if (is_kind<Vector>(node.kind)) count.vectors = 1;
            count = plus(count, total);
        }
        return {to_parent(e, node.transform), count};
    }

    // The slot of child `c` of `parent`, measured already or unchanged since the base index.
    std::optional<Slot> known_slot(NodeId c, const HitIndex::Container* old,
                                   const std::unordered_map<NodeId, std::size_t>& old_index) const {
        if (auto it = fresh.find(c); it != fresh.end()) return it->second;
        if (old == nullptr || !old->indexed() || changed == nullptr || changed->contains(c))
            return std::nullopt;
        auto it = old_index.find(c);
        if (it == old_index.end()) return std::nullopt;
        return old->at(it->second);
    }

    // Rebuilds the container of `id` from its children's boxes; false on damaged data.
    bool rebuild_container(NodeId id, const Node& node) {
        if (node.children.empty() || few_leaves(node, doc.nodes)) {
            index.containers_.erase(id);
            return true;
        }
        const HitIndex::Container* old = base != nullptr ? base->containers_.find(id) : nullptr;
        std::unordered_map<NodeId, std::size_t> old_index;
        if (old != nullptr && old->indexed()) {
            if (const Node* before = base->nodes_.find(id)) {
                for (std::size_t i = 0; i < before->children.size() && i < old->size; ++i)
                    old_index.emplace(before->children[i], i);
            }
        }
        std::vector<Slot> slots;
        slots.reserve(node.children.size());
        for (NodeId c : node.children) {
            const Node* child = doc.nodes.find(c);
            if (child == nullptr || child->parent != id) return false;
            if (std::optional<Slot> s = known_slot(c, old, old_index)) {
                slots.push_back(*s);
            } else {
                slots.push_back(node_slot(c, *child));
            }
        }
        index.containers_.insert_or_assign(
            id, std::make_shared<HitIndex::Container>(HitIndex::Container::from(slots)));
        return true;
    }

    // Every container of the pages, deepest first; false on damaged data. A layer is entered only from
    // the parent it names, so a layer met twice (and any cycle) is one listed twice in one list: each
    // list is checked for repeats on its own, and no set of every layer is held beside the index.
    bool build_all() {
        std::vector<NodeId> sorted;
        auto repeats = [&](const auto& ids) {
            sorted.assign(ids.begin(), ids.end());
            std::sort(sorted.begin(), sorted.end());
            return std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
        };
        if (repeats(doc.pages)) return false;
        struct Frame {
            NodeId id;
            const Node* node;
            std::size_t next = 0;
        };
        for (NodeId page : doc.pages) {
            const Node* p = doc.nodes.find(page);
            if (p == nullptr) continue;
            if (repeats(p->children)) return false;
            std::vector<Frame> stack{{page, p}};
            while (!stack.empty()) {
                Frame& f = stack.back();
                if (f.next < f.node->children.size()) {
                    const NodeId c = f.node->children[f.next++];
                    const Node* child = doc.nodes.find(c);
                    if (child == nullptr || child->parent != f.id || is_kind<Page>(child->kind)) return false;
                    if (stack.size() > kMaxIndexedDepth) return false;
                    if (!child->children.empty()) {
                        if (repeats(child->children)) return false;
                        stack.push_back({c, child});
                    }
                    continue;
                }
                // Children before their container: each child's own container is done already.
                std::vector<Slot> slots;
                if (!few_leaves(*f.node, doc.nodes)) {
                    slots.reserve(f.node->children.size());
                    for (NodeId c : f.node->children)
                        slots.push_back(node_slot(c, *doc.nodes.find(c)));
                }
                if (!slots.empty()) {
                    index.containers_.insert_or_assign(
                        f.id, std::make_shared<HitIndex::Container>(HitIndex::Container::from(slots)));
                }
                stack.pop_back();
            }
        }
        return true;
    }
};

std::shared_ptr<const HitIndex> HitIndex::build(const Document& doc) {
    auto index = std::make_shared<HitIndex>();
    index->nodes_ = doc.nodes;
    HitIndexBuilder builder{doc, *index};
    if (!builder.build_all()) {
        index->containers_.clear();
        index->sound_ = false;
    }
    return index;
}

std::shared_ptr<const HitIndex> HitIndex::derive(const std::shared_ptr<const HitIndex>& base,
                                                 const Document& doc) {
    if (base == nullptr || !base->sound_) return build(doc);
    if (base->nodes_.same_as(doc.nodes)) return base;
    // Past this many changes a fresh build costs about as much.
    const std::size_t limit = std::max<std::size_t>(64, doc.nodes.size() / 16);
    std::unordered_set<NodeId> changed;
    bool too_many = false;
    base->nodes_.diff(doc.nodes, [&](std::uint64_t id, const Node*, const Node*) {
        changed.insert(id);
        too_many = changed.size() > limit;
        return !too_many;
    });
    if (too_many) return build(doc);

    auto index = std::make_shared<HitIndex>(*base);
    index->nodes_ = doc.nodes;
    HitIndexBuilder builder{doc, *index, base.get(), &changed};

    // The changed layers and their ancestors, each with its depth below the page.
    std::unordered_map<NodeId, std::size_t> depth_of;
    for (NodeId id : changed) {
        const Node* n = doc.nodes.find(id);
        if (n == nullptr) {
            index->containers_.erase(id);
            continue;
        }
        if (is_kind<Page>(n->kind) && n->parent) return build(doc);
        // A layer that left a container the change did not touch: the tree is damaged.
        if (const Node* before = base->nodes_.find(id);
            before != nullptr && before->parent != n->parent && before->parent &&
            !changed.contains(*before->parent) && doc.nodes.contains(*before->parent)) {
            return build(doc);
        }
        std::vector<NodeId> chain{id};
        const Node* cur = n;
        while (cur->parent && !is_kind<Page>(cur->kind)) {
            if (chain.size() > kMaxIndexedDepth) return build(doc);
            const NodeId up = *cur->parent;
            cur = doc.nodes.find(up);
            if (cur == nullptr) break;
            chain.push_back(up);
        }
        if (cur == nullptr || !is_kind<Page>(cur->kind)) {
            // Off every page: not indexed, and what contained it no longer describes it.
            for (NodeId up : chain)
                index->containers_.erase(up);
            continue;
        }
        for (std::size_t i = 0; i < chain.size(); ++i)
            depth_of.emplace(chain[i], chain.size() - 1 - i);
    }
    std::vector<std::pair<std::size_t, NodeId>> order;
    order.reserve(depth_of.size());
    for (const auto& [id, d] : depth_of)
        order.push_back({d, id});
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });

    // Deepest first, so that every child is measured before its container.
    std::unordered_map<NodeId, std::vector<NodeId>> fresh_children;
    for (const auto& [depth, id] : order) {
        const Node& n = *doc.nodes.find(id);
        const HitIndex::Container* c = index->containers_.find(id);
        if (changed.contains(id) || c == nullptr || !c->indexed()) {
            // A container that keeps no slots, or none at all, is measured again from its few children.
            if (!builder.rebuild_container(id, n)) return build(doc);
        } else {
            // The child list is as before: only the slots of the children measured again change.
            HitIndex::Container updated = *c;
            for (NodeId kid : fresh_children[id]) {
                auto at = std::find(n.children.begin(), n.children.end(), kid);
                if (at == n.children.end()) return build(doc);
                updated.set(static_cast<std::size_t>(at - n.children.begin()), builder.fresh.at(kid));
            }
            index->containers_.insert_or_assign(id,
                                                std::make_shared<HitIndex::Container>(std::move(updated)));
        }
        if (depth > 0) {
            builder.fresh[id] = builder.node_slot(id, n);
            fresh_children[*n.parent].push_back(id);
        }
    }
    return index;
}

bool HitIndex::describes(const Document& doc) const {
    return nodes_.same_as(doc.nodes);
}

bool HitIndex::point_candidates(NodeId container, geom::Point point, double t, bool with_provider,
                                std::vector<std::uint32_t>& out) const {
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !(t >= 0) || !std::isfinite(t)) return false;
    const Container* c = containers_.find(container);
    if (c == nullptr || !c->indexed()) return false;
    out.clear();
    c->candidates([&](const HitBox& b) { return holds(b, point, t, with_provider); }, out);
    return true;
}

bool HitIndex::rect_candidates(NodeId container, const geom::Affine& to_page, const geom::Rect& rect,
                               std::vector<std::uint32_t>& out) const {
    if (!finite(to_page)) return false;
    const Container* c = containers_.find(container);
    if (c == nullptr || !c->indexed()) return false;
    out.clear();
    c->candidates([&](const HitBox& b) { return may_touch(b, to_page, rect); }, out);
    return true;
}

HitIndex::ChildCounts HitIndex::child_counts(NodeId container) const {
    ChildCounts out;
    out.c_ = containers_.find(container);
    if (out.c_ == nullptr && sound_) {
        const Node* n = nodes_.find(container);
        if (n != nullptr && few_leaves(*n, nodes_)) {
            out.leaves_ = n;
            out.index_ = this;
        }
    }
    return out;
}

std::size_t HitIndex::ChildCounts::size() const {
    if (leaves_ != nullptr) return leaves_->children.size();
    return c_ != nullptr ? c_->size : 0;
}

SubtreeCount HitIndex::ChildCounts::child(std::size_t i) const {
    if (leaves_ != nullptr) return leaf_count(*index_->nodes_.find(leaves_->children[i]));
    return c_->count(i);
}

SubtreeCount HitIndex::ChildCounts::run(std::size_t r) const {
    if (leaves_ != nullptr) {
        SubtreeCount sum;
        for (std::size_t i = 0; i < size(); ++i)
            sum = plus(sum, child(i));
        return sum;
    }
    return c_->blocks.empty() ? c_->total : c_->blocks[r]->sum;
}

std::size_t HitIndex::bytes() const {
    std::size_t total = sizeof(HitIndex);
    for (auto it = containers_.begin(); it != containers_.end(); ++it) {
        const Container& c = it.value();
        total += sizeof(Container) + 32 + c.slots.capacity() * sizeof(Container::Slot) +
                 c.block_boxes.capacity() * sizeof(HitBox) + c.blocks.capacity() * sizeof(c.blocks[0]);
        for (const auto& b : c.blocks)
            total += sizeof(Container::Block) + 32 + b->kids.capacity() * sizeof(HitBox) +
                     b->counts.capacity() * sizeof(SubtreeCount);
    }
    return total;
}

namespace {
std::atomic<bool> g_index_enabled{true};
}  // namespace

void set_hit_index_enabled(bool enabled) {
    g_index_enabled.store(enabled, std::memory_order_relaxed);
}

bool hit_index_enabled() {
    return g_index_enabled.load(std::memory_order_relaxed);
}

namespace {

// The snapshots whose index a caller has handed to another thread to build.
struct BuildingAside {
    std::mutex mutex;
    std::unordered_set<const Document*> docs;
};
BuildingAside& building_aside() {
    static BuildingAside* b = new BuildingAside();  // never destroyed: a build may end during exit
    return *b;
}

}  // namespace

bool claim_hit_index_build(const Document& doc) {
    if (doc.lazy.computed<kHitIndex>()) return false;
    BuildingAside& b = building_aside();
    std::lock_guard lock(b.mutex);
    return b.docs.insert(&doc).second;
}

void build_claimed_hit_index(const Document& doc) {
    (void)hit_index(doc);
    BuildingAside& b = building_aside();
    std::lock_guard lock(b.mutex);
    b.docs.erase(&doc);
}

std::shared_ptr<const HitIndex> hit_index_unless_building(const Document& doc) {
    if (!doc.lazy.computed<kHitIndex>()) {
        BuildingAside& b = building_aside();
        std::lock_guard lock(b.mutex);
        if (b.docs.contains(&doc)) return nullptr;
    }
    return hit_index(doc);
}

std::shared_ptr<const HitIndex> hit_index(const Document& doc) {
    std::shared_ptr<const HitIndex> index =
        doc.lazy.get<kHitIndex>([&doc] { return HitIndex::derive(doc.hit_index_base, doc); });
    // A node map replaced without a recorded change: measure it now, keep nothing.
    if (!index->describes(doc)) return HitIndex::derive(index, doc);
    return index;
}

}  // namespace brendosta::model
