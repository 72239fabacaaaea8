#pragma once
// Where hits can land, per container: for each child a box in the container's space holding every point
// at which the child, or anything inside it, can be hit or picked by a marquee. Hit testing and the
// marquee look only at the children whose box holds the point (or touches the rectangle); the exact
// tests then decide as the walk over every child would. The boxes are conservative: float bounds
// rounded outward, stroke and tolerance allowances overestimated, a little slack for rounding in the
// transforms; a child whose geometry cannot be bounded (non-finite numbers, a singular transform) has
// an infinite box.
//
// Each child also carries what the depth-first walk over a page (hidden layers skipped with everything
// inside them) meets under it, so such a walk can pass over subtrees, and runs of children, that hold
// nothing it looks for.
//
// An index belongs to one node map. A snapshot derives its index from the one of an earlier snapshot:
// only the changed layers, their containers and their ancestors are measured again.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "base/pmap.h"
#include "geom/geom.h"
#include "model/node.h"

namespace brendosta::model {

struct Document;

// Grown by `k` times the hit tolerance; `booleans` when a boolean operation lies in the subtree, whose
// outline a caller may give from outside (such boxes hold everything while a provider is given).
struct HitBox {
    float x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    float k = 0;
    std::uint32_t booleans = 0;
};

// The layers such a walk steps on at one child (the child, and what lies below it only when it is
// visible) and the visible vector layers among them.
struct SubtreeCount {
    std::uint32_t layers = 0;
    std::uint32_t vectors = 0;
    bool operator==(const SubtreeCount&) const = default;
};

class HitIndex {
  public:
    struct Container;

    // Containers with fewer children are walked child by child.
    static constexpr std::size_t kMinIndexedChildren = 8;

    // The counts of one container's children in child order, also summed over runs of `kRun` children.
    // Empty when the index does not cover the container; valid while the index lives.
    class ChildCounts {
      public:
        static constexpr std::size_t kRun = 64;
        bool covers() const { return c_ != nullptr || leaves_ != nullptr; }
        std::size_t size() const;
        SubtreeCount child(std::size_t i) const;
        // Children [r * kRun, (r + 1) * kRun), or to the last child.
        SubtreeCount run(std::size_t r) const;

      private:
        friend class HitIndex;
        const Container* c_ = nullptr;
        // Or a container of a few plain leaves, counted from the index's nodes.
        const Node* leaves_ = nullptr;
        const HitIndex* index_ = nullptr;
    };

    static std::shared_ptr<const HitIndex> build(const Document& doc);
    // From an index of an earlier snapshot; rebuilds when too much changed.
    static std::shared_ptr<const HitIndex> derive(const std::shared_ptr<const HitIndex>& base,
                                                  const Document& doc);

    // The node map the index describes.
    bool describes(const Document& doc) const;
    // False when the index does not cover this container (the caller walks every child); else `out`
    // gets the indexes of the children that may be hit at `point` (in the container's space) with
    // tolerance `t`, in ascending order.
    bool point_candidates(NodeId container, geom::Point point, double t, bool with_provider,
                          std::vector<std::uint32_t>& out) const;
    // As point_candidates for the children whose page box may touch `rect`; `to_page` is the
    // container's page transform.
    bool rect_candidates(NodeId container, const geom::Affine& to_page, const geom::Rect& rect,
                         std::vector<std::uint32_t>& out) const;

    ChildCounts child_counts(NodeId container) const;

    // Bytes held, for benchmarks.
    std::size_t bytes() const;

  private:
    base::PMap<Container> containers_;
    base::PMap<Node> nodes_;
    bool sound_ = true;  // false for damaged trees (a child listed twice, a cycle): no container is indexed
    friend struct HitIndexBuilder;
};

// Off, hit testing walks every child as it would without an index: the reference that tests and
// benchmarks compare against. On by default.
void set_hit_index_enabled(bool enabled);
bool hit_index_enabled();

// The document's index, computed once per snapshot; derived from the previous snapshot's index when
// there is one.
std::shared_ptr<const HitIndex> hit_index(const Document& doc);
// A large snapshot's index can be built on another thread: claim_hit_index_build marks it (false when
// it is built or claimed already), then that thread calls build_claimed_hit_index, keeping the snapshot
// alive until it returns. Meanwhile hit_index_unless_building gives none, and hit tests walk the
// children rather than wait.
bool claim_hit_index_build(const Document& doc);
void build_claimed_hit_index(const Document& doc);
std::shared_ptr<const HitIndex> hit_index_unless_building(const Document& doc);

}  // namespace brendosta::model
