/*
 * Builds error values from fixed wordings and the names passed in. Most builders format a text and
 * hand it to params_error, which pairs it with the command's id; the others construct Unavailable
 * or Message directly. Nothing is checked here: the caller has already found the failure and picks
 * the builder that fits. The views passed in are copied into owned strings, so an error may
 * outlive its arguments.
 */
#include "engine/params/command_errors.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/enum_names.h"

namespace brendosta::engine {

namespace {
// The one place where InvalidParams is made in this namespace, so the kind of error and the copy
// of the command id stay the same for all the builders that use it.
EngineError params_error(std::string_view command, std::string message) {
    return InvalidParams{std::string(command), std::move(message)};
}
}  // namespace

std::string json_error_text(std::string_view message, std::optional<std::size_t> line,
                            std::optional<std::size_t> column) {
    // Both parts of the position are needed; a line without a column, or the reverse, falls back
    // to the bare message.
    if (line && column) return fmt::format("{} at line {} column {}", message, *line, *column);
    return std::string(message);
}

EngineError must_be_bool_error(std::string_view command, std::string_view key) {
    return params_error(command, fmt::format("`{}` must be true or false", key));
}
EngineError must_be_number_error(std::string_view command, std::string_view key) {
    return params_error(command, fmt::format("`{}` must be a number", key));
}
// Separate from must_be_number_error because the text must tell the caller that null is accepted
// for this key.
EngineError must_be_number_or_null_error(std::string_view command, std::string_view key) {
    return params_error(command, fmt::format("`{}` must be a number or null", key));
}
EngineError must_be_tracks_error(std::string_view command, std::string_view key) {
    return params_error(command, fmt::format("`{}` must be an array of tracks", key));
}
EngineError must_be_index_auto_or_null_error(std::string_view command, std::string_view key) {
    return params_error(command, fmt::format("`{}` must be a 0-based index, \"auto\" or null", key));
}
EngineError must_be_alignment_error(std::string_view command, std::string_view key) {
    return params_error(command, fmt::format("`{}`: min|center|max|auto", key));
}
// The property stands without backticks, as a prefix to the reader's own message, which is passed
// on unchanged.
EngineError property_record_error(std::string_view command, std::string_view property,
                                  std::string_view json_error) {
    return params_error(command, fmt::format("{}: {}", property, json_error));
}

EngineError no_style_field_error(std::string_view command, std::string_view field) {
    return params_error(command, fmt::format("the style has no field `{}` to bind", field));
}
EngineError no_mode_error(std::string_view command, std::string_view mode) {
    return params_error(command, fmt::format("no mode `{}`", mode));
}
EngineError no_alias_variable_error(std::string_view command, model::VariableType type,
                                    std::string_view variable) {
    // The enumerator's value is the index into the name table, so the table must list its names in
    // the order of model::VariableType. Reordering or extending one without the other gives wrong
    // words or reads past the end.
    return params_error(command,
                        fmt::format("no {} variable `{}` to alias",
                                    model::kVariableTypeNames[static_cast<std::size_t>(type)], variable));
}
EngineError no_style_error(std::string_view command, std::string_view style) {
    return params_error(command, fmt::format("no style `{}`", style));
}
EngineError no_property_named_error(std::string_view command, std::string_view name) {
    return params_error(command, fmt::format("no property named `{}`", name));
}
EngineError unknown_property_error(std::string_view command, std::string_view name,
                                   const std::vector<std::string>& known) {
    // The known names are joined in the order given: "x" and "y" show as "(known: x, y)". An empty
    // list still prints the brackets, as "(known: )".
    return params_error(command,
                        fmt::format("unknown property `{}` (known: {})", name, fmt::join(known, ", ")));
}

// Unavailable, not InvalidParams: the parameters may be well formed while the command has nothing
// to act on.
EngineError no_instance_at_point_unavailable(std::string_view command) {
    return Unavailable{std::string(command), "there is no instance at that point to swap"};
}
EngineError nothing_to_export_unavailable(std::string_view command) {
    return Unavailable{std::string(command), "nothing to export"};
}
// A Message carries text alone, which is why this builder and the other *_message ones take no
// command id.
EngineError wrap_failed_message() {
    return Message{"wrap failed"};
}
EngineError invalid_coordinates_message() {
    return Message{"path contains invalid coordinates"};
}
EngineError svg_import_failed_message(std::string_view svg_error) {
    return Message{fmt::format("SVG import failed: {}", svg_error)};
}
// Passes the reader's text on without a prefix. Use it where the command is known, and
// json_value_message where the error should not name one.
EngineError json_value_error(std::string_view command, std::string_view json_error) {
    return params_error(command, std::string(json_error));
}
EngineError json_value_message(std::string_view json_error) {
    return Message{std::string(json_error)};
}

// The index is printed as passed, with no shift, so the caller sees the same number that was
// looked up.
EngineError no_interaction_error(std::string_view command, std::size_t index) {
    return params_error(command, fmt::format("no interaction {}", index));
}
// Unlike property_record_error this one quotes the key in backticks, so the two are not
// interchangeable in the text they give.
EngineError invalid_key_error(std::string_view command, std::string_view key, std::string_view cause) {
    return params_error(command, fmt::format("`{}`: {}", key, cause));
}

}  // namespace brendosta::engine
