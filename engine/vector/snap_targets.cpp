/*
 * Builds the snap context for a drag on a page: object targets first, then the given points, the
 * edited layer's own points, and last those of the other visible vector layers. One budget of
 * kMaxSnapTargetPoints runs through the last three, so what goes in early crowds out what comes
 * later. The layers are walked with an explicit stack of levels instead of recursion, and the hit
 * index's child counts, when it is on, let the walk step over parts without vectors.
 */
#include "engine/vector/snap_targets.h"

#include "engine/canvas/snapping.h"
#include "engine/vector/vector_anchors.h"
#include "model/hit_index.h"

namespace brendosta::engine {

SnapContext measure_layer_shapes(const model::Document& doc, model::NodeId page, bool editing,
                                 model::NodeId edited, const std::set<std::uint64_t>& edited_excluded,
                                 std::span<const geom::Point> points,
                                 std::span<const VertexExclusion> exclusions) {
    std::vector<model::NodeId> moving;
    if (editing) moving.push_back(edited);
    SnapContext c = build_snap_context(doc, page, moving, geom::Affine::identity());
    const std::span<const geom::Point> given = points.first(std::min(points.size(), kMaxSnapTargetPoints));
    for (const geom::Point& p : given) {
        c.xs.push_back({p.x, p.y, p.y});
        c.ys.push_back({p.y, p.x, p.x});
        c.points.push_back(p);
    }
    // Sizes are unsigned, so a plain subtraction would wrap: 25,000 given points must leave a
    // budget of 0.
    std::size_t budget = points.size() >= kMaxSnapTargetPoints ? 0 : kMaxSnapTargetPoints - points.size();
    if (editing) vector_anchor_points(doc, edited, edited_excluded, c.xs, c.ys, c.points, budget);

    // Layers are walked in the order their targets go in, so the walk ends once the budget is spent:
    // later layers would add nothing. Children are taken last first, each layer's own children before
    // its earlier siblings. Where the hit index counts what lies under the children, a child or a run
    // of children without a visible vector layer is passed over, its layers counted as steps.
    std::shared_ptr<const model::HitIndex> index;
    if (model::hit_index_enabled()) index = model::hit_index(doc);
    struct Level {
        const model::Node* node;
        model::HitIndex::ChildCounts counts;
        std::size_t left;  // children not taken yet
    };
    const auto level = [&](model::NodeId id, const model::Node* n) {
        Level l{n, {}, n->children.size()};
        if (index) l.counts = index->child_counts(id);
        // Counts that don't match the child list are dropped, since the same position indexes both
        // below.
        if (l.counts.size() != n->children.size()) l.counts = {};
        return l;
    };
    constexpr std::size_t kRun = model::HitIndex::ChildCounts::kRun;
    static const std::set<std::uint64_t> kNone;
    std::vector<Level> levels;
    if (const model::Node* p = doc.nodes.find(page)) levels.push_back(level(page, p));
    std::size_t steps = 0;
    while (!levels.empty() && steps < kMaxSnapTargetVisits && budget > 0) {
        Level& l = levels.back();
        if (l.left == 0) {
            levels.pop_back();
            continue;
        }
        const std::size_t i = l.left - 1;
        if (l.counts.covers()) {
            const std::size_t run = i / kRun;
            // A run is tried as a whole only when i is its last child. The last run may be short,
            // hence the min: with runs of 4 and 10 children, i = 9 falls in run 2, which ends at
            // min(10, 12) = 10, and passing it over leaves 8.
            if (i + 1 == std::min(l.counts.size(), (run + 1) * kRun)) {
                const model::SubtreeCount all = l.counts.run(run);
                if (all.vectors == 0) {
                    steps += all.layers;
                    l.left = run * kRun;
                    continue;
                }
            }
            const model::SubtreeCount one = l.counts.child(i);
            if (one.vectors == 0) {
                steps += one.layers;
                l.left = i;
                continue;
            }
        }
        // Written before the push at the end of the loop, which may move the stack's elements and
        // leave l dangling.
        l.left = i;
        ++steps;
        const model::NodeId id = l.node->children[i];
        const model::Node* n = doc.nodes.find(id);
        if (n == nullptr || !n->visible) continue;
        // The edited layer has already given its points above, with its own exclusions; its
        // children are still walked.
        if (model::is_kind<model::Vector>(n->kind) && !(editing && id == edited)) {
            const std::set<std::uint64_t>* excluded = &kNone;
            for (const VertexExclusion& e : exclusions)
                if (e.layer == id) {
                    excluded = &e.vertices;
                    break;
                }
            vector_anchor_points(doc, id, *excluded, c.xs, c.ys, c.points, budget);
        }
        if (!n->children.empty()) levels.push_back(level(id, n));
    }
    return c;
}

SnapContext measure_layer_shapes_simple(const model::Document& doc, model::NodeId page, bool editing,
                                        model::NodeId edited, const std::set<std::uint64_t>& edited_excluded,
                                        std::span<const geom::Point> points) {
    return measure_layer_shapes(doc, page, editing, edited, edited_excluded, points, {});
}

}  // namespace brendosta::engine
