#pragma once
// Paths of layer ids that name a layer inside an instance the way override records do: starting inside
// the main component and passing through every nested instance on the way.

#include <cstdint>
#include <optional>
#include <vector>

#include "model/document.h"

namespace brendosta::engine {

using model::NodeId;

// Deeper nesting than this gives no path.
inline constexpr std::uint32_t kMaxOverrideDepth = 32;

// The path from `top` (a main component or an instance among the layer's ancestors) down to the layer.
std::optional<std::vector<NodeId>> instance_path_to(const model::Document& doc, NodeId layer, NodeId top,
                                                    std::uint32_t depth = 0);

// The path of a layer inside `instance` (whose main component is `component`) as seen from the main
// component; none when the layer has no source or the chain of sources leaves the component.
std::optional<std::vector<NodeId>> override_path(const model::Document& doc, NodeId layer, NodeId instance,
                                                 NodeId component, std::uint32_t depth = 0);

}  // namespace brendosta::engine
