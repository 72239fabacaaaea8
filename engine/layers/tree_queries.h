#pragma once
// Memoised questions about layers inside nested instances, asked again and again on one document
// snapshot while main components change: which layers a layer mirrors through its sources, whether a
// layer lies inside another, and which instances enclose it. Every walk is bounded, so a damaged document
// with a cycle answers "unknown" (or none) instead of hanging.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "model/document.h"

namespace brendosta::engine {

using model::NodeId;

inline constexpr std::size_t kMaxSourceChain = 16;
inline constexpr std::size_t kMaxContainmentWalk = 512;
// Each cache stops taking entries at this size; answers are still computed.
inline constexpr std::size_t kMaxTreeQueryMemo = 8192;

enum class Containment : std::uint8_t { no, yes, unknown };

struct TreeQueryContext {
    explicit TreeQueryContext(const model::Document& document) : doc(document) {}
    const model::Document& doc;
    std::map<NodeId, std::optional<std::vector<NodeId>>> source_chains;
    std::map<std::pair<NodeId, NodeId>, Containment> containment;
};

// (instance, its main component).
using InstancePair = std::pair<NodeId, NodeId>;

// The layer, its source, the source's source … (at most 16 layers); none on a cycle, a missing layer or a
// longer chain.
std::optional<std::vector<NodeId>> source_chain(TreeQueryContext& ctx, NodeId layer);
// Whether `ancestor` is the layer or one of its ancestors; unknown on a cycle, a missing layer or a walk
// of more than 512 layers.
Containment contains(TreeQueryContext& ctx, NodeId layer, NodeId ancestor);
// The instances above the layer, innermost first, up to a slot boundary; none on a cycle, a missing
// layer or more than 512 ancestors.
std::optional<std::vector<InstancePair>> enclosing_instances(const model::Document& doc, NodeId layer);

// The first layer of the source chain other than `ancestor` that lies inside it; false when the chain is
// unknown, holds `excluded`, or meets an unknown containment first.
std::pair<bool, std::optional<NodeId>> chain_reaches(TreeQueryContext& ctx, NodeId layer, NodeId ancestor,
                                                     NodeId excluded);
// Whether the layer mirrors into the pair's instance: its chain reaches the component, and it lies in the
// component or the innermost instance around it is the pair's instance's source.
bool mirror_in_instance(TreeQueryContext& ctx, NodeId layer, NodeId exclude, const InstancePair& pair,
                        bool check);
// Whether the layer's source (an instance or a frame) mirrors into the first enclosing pair and lies inside
// one of the pairs' components other than itself; with the source's id.
std::pair<bool, std::optional<NodeId>> source_is_enclosed(TreeQueryContext& ctx, NodeId layer,
                                                          const std::vector<InstancePair>& pairs);

}  // namespace brendosta::engine
