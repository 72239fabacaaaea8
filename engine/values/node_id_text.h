#pragma once
// The two text forms of a node id: the plain number of user-facing messages and the debug form of
// diagnostics. Neither splits the id into its client and local halves.

#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "model/node.h"

namespace brendosta::engine {

// The decimal digits of the whole 64-bit id ("0" for zero), with nothing around them.
std::string node_id_display(model::NodeId id);

enum class DebugRadix { decimal, lower_hex, upper_hex };
struct DebugForm {
    bool pretty = false;  // the number on its own indented line
    DebugRadix radix = DebugRadix::decimal;
};

// "NodeId(42)"; pretty: "NodeId(\n    42,\n)".
std::string node_id_debug(model::NodeId id, DebugForm form = {});
// "(NodeId(1), 2)"; pretty: each element on its own indented line, each followed by a comma.
std::string node_id_pair_debug(model::NodeId id, std::int32_t value, DebugForm form = {});
// "[(NodeId(1), 2), (NodeId(3), 4)]", or one pretty pair per indented line; "[]" when empty.
std::string node_id_pairs_debug(std::span<const std::pair<model::NodeId, std::int32_t>> pairs,
                                DebugForm form = {});

}  // namespace brendosta::engine
