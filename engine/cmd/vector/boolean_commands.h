#pragma once
// The four boolean commands: they change the operation of a selected boolean layer, set the own
// operation of children of boolean layers, or wrap the layers into a new boolean layer.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/registry.h"
#include "engine/session.h"
#include "model/node.h"

namespace brendosta::engine {

std::vector<CommandRecord> boolean_commands();

CommandResult apply_boolean_operation(Session& s, std::string_view command, const json::Json& params,
                                      model::BoolOp op);

// A default operation name follows the operation; any other name stays.
std::string boolean_layer_name(std::string_view current, model::BoolOp op);

// The one operation the layers show in the design panel, none when they show several or none.
std::optional<model::BoolOp> selected_boolean_operation(const model::Document& doc,
                                                        std::span<const NodeId> ids);

}  // namespace brendosta::engine
