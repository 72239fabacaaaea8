#pragma once
// The snap targets of a drag on a page: the object targets around it, explicit points, and the vertices
// and segment midpoints of every visible vector layer (the edited one's own without the vertices being
// dragged).

#include <cstdint>
#include <set>
#include <span>
#include <vector>

#include "engine/tool_state.h"
#include "geom/geom.h"
#include "model/document.h"

namespace brendosta::engine {

inline constexpr std::size_t kMaxSnapTargetPoints = 20000;
inline constexpr std::size_t kMaxSnapTargetVisits = 200000;

// A vector layer's vertices that are not targets.
struct VertexExclusion {
    model::NodeId layer = 0;
    std::set<std::uint64_t> vertices;
};

SnapContext measure_layer_shapes(const model::Document& doc, model::NodeId page, bool editing,
                                 model::NodeId edited, const std::set<std::uint64_t>& edited_excluded,
                                 std::span<const geom::Point> points,
                                 std::span<const VertexExclusion> exclusions);
SnapContext measure_layer_shapes_simple(const model::Document& doc, model::NodeId page, bool editing,
                                        model::NodeId edited, const std::set<std::uint64_t>& edited_excluded,
                                        std::span<const geom::Point> points);

}  // namespace brendosta::engine
