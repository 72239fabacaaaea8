#pragma once
// The property applier: one object of layer properties written onto one layer, key by key in a fixed
// order, with the document restored when any key fails. Every command that sets layer properties from
// an object (node.set, creation with properties, copied properties) goes through it.

#include <string_view>

#include "engine/errors.h"
#include "json/value.h"
#include "model/document.h"

namespace brendosta::engine {

using model::NodeId;

// Writes `props` onto layer `id`. `command` names the caller in error messages.
EngineResult<void> apply_node_properties(std::string_view command, model::Document& document, NodeId id,
                                         const json::Json& props);

}  // namespace brendosta::engine
