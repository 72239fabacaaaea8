/*
 * Helpers the layout passes build on, tied together by per-thread state: a nesting depth, a write
 * counter, the innermost write log and the current watcher. Writes through layout_node_mut update
 * the last three together, which lets a pass tell whether a nested layout changed something. The
 * guard, log and watcher objects save the outer state and restore it when they end, so they must
 * end in reverse order of creation. The other functions read layers to find flow children,
 * extents, baselines and rotation, or move a layer.
 */
#include "layout/primitives.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "base/pmap.h"
#include "geom/affine.h"
#include "model/outlines.h"
#include "model/tree.h"

namespace brendosta::layout {

namespace {

thread_local std::uint32_t t_depth = 0;
thread_local WriteLog* t_log = nullptr;
thread_local WatchWrites::Seen t_seen = nullptr;
thread_local void* t_seen_ctx = nullptr;
thread_local std::uint64_t t_writes = 0;

}  // namespace

std::uint32_t layout_recursion_depth() {
    return t_depth;
}

DepthGuard::DepthGuard() {
    // At the limit entered_ stays false and the destructor gives nothing back, so callers have to
    // test entered() before going deeper.
    if (t_depth >= kMaxLayoutDepth) return;
    ++t_depth;
    entered_ = true;
}

DepthGuard::~DepthGuard() {
    if (entered_ && t_depth > 0) --t_depth;
}

WriteLog::WriteLog() : outer_(t_log) {
    t_log = this;
}

WriteLog::~WriteLog() {
    t_log = outer_;
    // A write marks only the innermost log at first; the logs around it learn of it here, when the
    // inner one ends.
    if (outer_ != nullptr && wrote_) outer_->wrote_ = true;
}

void WriteLog::note() {
    if (t_log != nullptr) t_log->wrote_ = true;
}

// Unlike logs, watchers do not add up: while an inner one lives, the outer one is not called.
WatchWrites::WatchWrites(Seen seen, void* ctx) : outer_seen_(t_seen), outer_ctx_(t_seen_ctx) {
    t_seen = seen;
    t_seen_ctx = ctx;
}

WatchWrites::~WatchWrites() {
    t_seen = outer_seen_;
    t_seen_ctx = outer_ctx_;
}

std::uint64_t layout_write_count() {
    return t_writes;
}

// Moves the counter alone; logs and the watcher are not told.
void count_layout_write() {
    ++t_writes;
}

Node* layout_node_mut(Document& doc, NodeId id) {
    Node* n = model::node_mut(doc, id);
    if (n == nullptr) return n;
    // Counted on access, whether or not the caller then changes a field, so ask for a record only
    // when about to write.
    ++t_writes;
    if (t_log != nullptr) t_log->wrote_ = true;
    if (t_seen != nullptr) t_seen(t_seen_ctx, id);
    return n;
}

// Records are appended in step with the returned ids, so `records` should come in empty if the two
// are to be indexed together.
std::vector<NodeId> flow_child_ids(const Document& doc, NodeId frame, std::vector<const Node*>* records) {
    std::vector<NodeId> out;
    const Node* f = doc.nodes.find(frame);
    if (f == nullptr) return out;
    out.reserve(f->children.size());
    if (records != nullptr) records->reserve(f->children.size());
    auto take = [&](NodeId c, const Node* n) {
        if (n == nullptr || !n->visible || n->child_layout->absolute) return;
        out.push_back(c);
        if (records != nullptr) records->push_back(n);
    };
    // Children made one after another have ascending ids: many are found stepping along the map.
    constexpr std::size_t kWalkFrom = 8;
    if (f->children.size() >= kWalkFrom) {
        base::PMapWalk<Node> walk(doc.nodes);
        for (NodeId c : f->children)
            take(c, walk.find(c));
    } else {
        for (NodeId c : f->children)
            take(c, doc.nodes.find(c));
    }
    return out;
}

geom::Vec2 node_extent(const Node& node) {
    // Leaves the translation out, so the extent does not depend on where the layer stands.
    const geom::Rect r = geom::box_bounds(geom::linear_part(node.transform), node.width, node.height);
    return {r.x1 - r.x0, r.y1 - r.y0};
}

void place_node_at(Document& doc, NodeId id, double x, double y) {
    (void)place_node_at(doc, id, doc.nodes.find(id), x, y);
}

bool place_node_at(Document& doc, NodeId id, const Node* n, double x, double y) {
    if (n == nullptr) return false;
    const geom::Rect r = geom::box_bounds(geom::linear_part(n->transform), n->width, n->height);
    // The bounds of a turned box need not start at its origin. A 100 by 40 box turned so that it
    // spans x from -40 to 0 needs e = 50 to have its left edge at 10.
    const double e = x - r.x0;
    const double f = y - r.y0;
    // A layer already in place keeps its record (shared with the document before, or not copied again).
    if (std::bit_cast<std::uint64_t>(n->transform.e) == std::bit_cast<std::uint64_t>(e) &&
        std::bit_cast<std::uint64_t>(n->transform.f) == std::bit_cast<std::uint64_t>(f))
        return false;
    // Written through the new pointer, as copy-on-write may leave `n` pointing at the old record.
    Node* w = layout_node_mut(doc, id);
    w->transform.e = e;
    w->transform.f = f;
    return true;
}

std::optional<double> layout_baseline(const Document& doc, NodeId id, const TextMeasure& measure, int depth) {
    const Node* n = doc.nodes.find(id);
    if (n == nullptr) return std::nullopt;
    const geom::Affine& t = n->transform;
    if (std::fabs(t.b) > 1e-9 || std::fabs(t.c) > 1e-9 || t.a < 0 || t.d < 0) return std::nullopt;
    if (model::is_kind<model::Text>(n->kind)) return measure.measure_baseline(doc, id);
    if (!model::is_frame_like(n->kind) || !n->layout || depth > kMaxBaselineDepth) return std::nullopt;
    for (NodeId c : flow_child_ids(doc, id)) {
        const auto b = layout_baseline(doc, c, measure, depth + 1);
        // A child without a baseline is passed over, not taken as the answer.
        if (!b) continue;
        const Node* cn = doc.nodes.find(c);
        // The child's baseline counts from its own top, so its top within the frame is added: 12
        // in a child placed at 8 gives 20.
        return *b + geom::box_bounds(cn->transform, cn->width, cn->height).y0;
    }
    return std::nullopt;
}

bool is_unrotated_on_page(const Document& doc, NodeId id) {
    geom::Vec2 v{1, 0};
    std::optional<NodeId> current = id;
    // Turns along the way can cancel out: 30 degrees in a parent turned by -30 passes. The step
    // limit ends the walk even if the parent links form a loop.
    for (std::size_t applied = 0; current && applied < kMaxRotationWalk; ++applied) {
        const Node* n = doc.nodes.find(*current);
        if (n == nullptr || model::is_kind<model::Page>(n->kind)) break;
        v = n->transform.apply(v);
        current = n->parent;
    }
    return std::fabs(geom::axis_angle_degrees(v)) < 1e-6;
}

}  // namespace brendosta::layout
