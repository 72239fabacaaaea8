#pragma once
// The error texts that several command modules share, so that every command words the same failure the
// same way. Each builder takes the command's id and the names or values its text shows; unless its name
// says otherwise the error is the command's InvalidParams.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/errors.h"
#include "model/variables.h"

namespace brendosta::engine {

// "{} at line {} column {}" when the reading error has a position, else the message alone.
std::string json_error_text(std::string_view message, std::optional<std::size_t> line = {},
                            std::optional<std::size_t> column = {});

// ---- The node property applier, by the kind of value the property (`key`) needs
EngineError must_be_bool_error(std::string_view command, std::string_view key);
EngineError must_be_number_error(std::string_view command, std::string_view key);
EngineError must_be_number_or_null_error(std::string_view command, std::string_view key);
EngineError must_be_tracks_error(std::string_view command, std::string_view key);
EngineError must_be_index_auto_or_null_error(std::string_view command, std::string_view key);
EngineError must_be_alignment_error(std::string_view command, std::string_view key);
// "layout: {}", "grids: {}", "exports: {}", "interactions: {}": the record given for that key did not read.
EngineError property_record_error(std::string_view command, std::string_view property,
                                  std::string_view json_error);

// ---- Named things that are missing
EngineError no_style_field_error(std::string_view command, std::string_view field);
EngineError no_mode_error(std::string_view command, std::string_view mode);
// "no {} variable `{}` to alias": the type word is "color", "number", "string" or "boolean".
EngineError no_alias_variable_error(std::string_view command, model::VariableType type,
                                    std::string_view variable);
EngineError no_style_error(std::string_view command, std::string_view style);
EngineError no_property_named_error(std::string_view command, std::string_view name);
EngineError unknown_property_error(std::string_view command, std::string_view name,
                                   const std::vector<std::string>& known);

// ---- Refusals and failures
EngineError no_instance_at_point_unavailable(std::string_view command);
EngineError nothing_to_export_unavailable(std::string_view command);
EngineError wrap_failed_message();
EngineError invalid_coordinates_message();
EngineError svg_import_failed_message(std::string_view svg_error);
// The JSON error text of a value that did not read, as the command's InvalidParams or as a plain message.
EngineError json_value_error(std::string_view command, std::string_view json_error);
EngineError json_value_message(std::string_view json_error);

// ---- Prototype actions
EngineError no_interaction_error(std::string_view command, std::size_t index);
EngineError invalid_key_error(std::string_view command, std::string_view key, std::string_view cause);

}  // namespace brendosta::engine
