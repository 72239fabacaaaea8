#pragma once
// `variable.bind`: a layer property tied to a variable, or untied, with the variable's type checked
// against the property.

#include <optional>
#include <string_view>
#include <vector>

#include "engine/registry.h"
#include "model/document.h"

namespace brendosta::engine {

std::vector<CommandRecord> variable_binding_commands();

// The scope a binding field needs on the layer ("WIDTH_HEIGHT", "TEXT_FILL", ...), or none.
std::optional<std::string_view> binding_field_scope(const model::Document& doc, model::NodeId id,
                                                    std::string_view field);

}  // namespace brendosta::engine
