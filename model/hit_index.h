#pragma once
// Where hits can land, per container: for each child a box in the container's space holding every point
// at which the child, or anything inside it, can be hit or picked by a marquee. Hit testing and the
// marquee look only at the children whose box holds the point (or touches the rectangle); the exact
// tests then decide as the walk over every child would. The boxes are conservative: float bounds
// rounded outward, stroke and tolerance allowances overestimated, a little slack for rounding in the
// transforms; a child whose geometry cannot be bounded (non-finite numbers, a singular transform) has
// an infinite box.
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

class HitIndex {
  public:
    // Containers with fewer children are walked child by child.
    static constexpr std::size_t kMinIndexedChildren = 8;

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

    // Bytes held, for benchmarks.
    std::size_t bytes() const;

    struct Container;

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

}  // namespace brendosta::model
