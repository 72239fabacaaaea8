#pragma once
// What every tool handler shares: the tool result with its text, error, JSON and image forms, the
// readers of tool arguments with their error texts, the modifier flags, the expansion of paint
// shorthands, and the one way a tool runs an engine command.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mcp/backend.h"

namespace brendosta::mcp {

struct ToolResult {
    std::vector<Json> content;
    bool is_error = false;
};

ToolResult text_result(std::string text);
ToolResult error_result(std::string text);
// The value as pretty JSON text (two-space indentation).
ToolResult json_result(const Json& value);
// An image item (Base64 of the bytes) followed by the caption as compact JSON text.
ToolResult image_result(std::string_view bytes, std::string_view mime_type, const Json& caption);
// A file the client asked for without a path: its size, format and Base64 bytes as JSON text.
ToolResult encoded_file_result(std::string_view bytes, std::string_view format, const Json* warnings);
Json tool_result_to_json(ToolResult result);

// A handler's outcome: a result, or an error text that becomes an error result.
using ToolOutcome = Outcome<ToolResult>;

// "Present" means the key exists with a value other than null.
const Json* present_arg(const Json& args, std::string_view key);
Outcome<std::string> required_string_arg(const Json& args, std::string_view key);
Outcome<std::optional<std::string>> optional_string_arg(const Json& args, std::string_view key);
Outcome<std::optional<double>> optional_number_arg(const Json& args, std::string_view key);

// Copies each present "shift", "alt", "cmd", "ctrl" (a boolean) into the target.
Outcome<void> copy_modifiers(const Json& args, Json& target);

// Paint and effect shorthands rewritten in place: `props.{fills,strokes,effects}`, then
// `{fills,strokes,effects,paint,effect}`.
void normalize_paint_props(Json& params);

// Invalid UTF-8 sequences become U+FFFD.
std::string lossy_utf8(std::string_view bytes);

// "engine.execute" with {"command", "params"}.
Outcome<Json> engine_execute(ControlBackend& backend, std::string_view command, const Json& params);

}  // namespace brendosta::mcp
