#pragma once
// A document's variables as the variable commands change them: type names and default values, the
// look-up by id or name, alias targets checked, and variables removed with their users kept showing what
// they showed.

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "engine/errors.h"
#include "model/document.h"
#include "model/variables.h"

namespace brendosta::engine {

using model::NodeId;

std::string_view variable_type_name(model::VariableType type);

// The first variable whose id or name is `ref`, as a position in the document's list.
std::optional<std::size_t> variable_index(const model::Variables& vars, std::string_view ref);

// The id of the variable an alias of `variable` (its id and type) to `text` stores, or the error text.
tl::expected<std::string, std::string> resolve_variable_ref(const model::Variables& vars,
                                                            std::string_view variable_id,
                                                            model::VariableType type, std::string_view text);

// Removes the variables: those aliasing one take its resolved value, bound layers keep what they show
// (a solid paint's alpha moving into its opacity) and lose the bindings. Styles keep theirs.
EngineResult<void> delete_variables(model::Document& doc, const std::set<std::string>& ids);

// The type's value for a mode that has none: opaque black, 0, empty text, true.
model::VariableValue default_variable_value(model::VariableType type);

}  // namespace brendosta::engine
