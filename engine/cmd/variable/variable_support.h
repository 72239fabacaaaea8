#pragma once
// Routines the variable commands share: values read from parameters, alias targets checked, the scope of
// a binding field, and variables removed with their users kept showing what they showed.

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "engine/errors.h"
#include "json/value.h"
#include "model/document.h"
#include "model/variables.h"

namespace brendosta::engine {

using model::NodeId;

// Color, number (also "float"), string, boolean (also "bool"), any ASCII case.
std::optional<model::VariableType> variable_type_word(std::string_view text);
std::string_view variable_type_name(model::VariableType type);

// An {"alias": text} object is an alias of any type; otherwise the value read for the type.
std::optional<model::VariableValue> parse_variable_value(model::VariableType type, const json::Json& v);

// The first variable whose id or name is `ref`, as a position in the document's list.
std::optional<std::size_t> variable_index(const model::Variables& vars, std::string_view ref);
std::optional<std::size_t> collection_index(const model::Variables& vars, std::string_view ref);

// The id of the variable an alias of `variable` (its id and type) to `text` stores, or the error text.
tl::expected<std::string, std::string> resolve_variable_ref(const model::Variables& vars,
                                                            std::string_view variable_id,
                                                            model::VariableType type, std::string_view text);

// The kind of property a binding field is on the layer ("WIDTH_HEIGHT", "TEXT_FILL", ...), or none.
std::optional<std::string_view> binding_field_scope(const model::Document& doc, NodeId id,
                                                    std::string_view field);

// Removes the variables: those aliasing one take its resolved value, bound layers keep what they show
// (a solid paint's alpha moving into its opacity) and lose the bindings. Styles keep theirs.
EngineResult<void> delete_variables(model::Document& doc, const std::set<std::string>& ids);

// The type's value for a mode that has none: opaque black, 0, empty text, true.
model::VariableValue default_variable_value(model::VariableType type);

}  // namespace brendosta::engine
