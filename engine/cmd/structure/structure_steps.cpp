#include "engine/cmd/structure/structure_steps.h"

#include <cmath>

#include "engine/support/params.h"
#include "engine/sync/variable_apply.h"

namespace brendosta::engine {

json::Json ids_json(std::span<const NodeId> ids) {
    json::Json out = json::Json::array();
    for (NodeId id : ids)
        out.push_back(id);
    return out;
}

std::optional<NodeId> answer_id(const json::Json& answer) {
    if (!answer.is_object()) return std::nullopt;
    auto it = answer.find("id");
    if (it == answer.end()) return std::nullopt;
    return value_as_node_id(*it);
}

void drop_auto_layout_bindings(model::Node& node) {
    if (node.bound->empty()) return;
    auto& bound = *node.bound;
    for (auto it = bound.begin(); it != bound.end();)
        it = is_auto_layout_key(it->first) ? bound.erase(it) : std::next(it);
}

double round_half_away(double value) {
    return std::round(value);
}

}  // namespace brendosta::engine
