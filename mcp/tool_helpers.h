#pragma once
// What every tool handler shares: the tool result with its text, error, JSON and image forms, the
// readers of tool arguments with their error texts, the modifier flags, the expansion of paint
// shorthands, and the one way a tool runs an engine command.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mcp/backend.h"
#include "mcp/reply_line.h"

namespace brendosta::mcp {

struct ToolResult {
    std::vector<Json> content;
    bool is_error = false;
    // A file whose Base64 belongs in the string `encoded_key` of `content[encoded_item]` before its byte
    // `encoded_offset`, kept apart so that the reply can write it in pieces; none for most results.
    EncodedFile encoded;
    std::size_t encoded_item = 0;
    std::string_view encoded_key = "text";
    std::size_t encoded_offset = 0;
};

ToolResult text_result(std::string text);
ToolResult error_result(std::string text);
// The value as pretty JSON text (two-space indentation).
ToolResult json_result(const Json& value);
// Compact JSON text indented as `json_result` prints its value, without building the value (past the
// indenter's nesting limit the text stays as it is).
std::string pretty_json_text(std::string_view compact);
// An image item (Base64 of the bytes, kept apart until the reply is written) followed by the caption as
// compact JSON text. With `base64` the data is that Base64 text already (see EncodedFile).
ToolResult image_result(std::string data, std::string_view mime_type, const Json& caption,
                        bool base64 = false);
// A file the client asked for without a path: its size, format and Base64 bytes as pretty JSON text, the
// bytes kept apart until the text is written.
ToolResult encoded_file_result(std::shared_ptr<const std::string> bytes, std::string_view format,
                               const Json* warnings);
// The same for a file of `size` bytes, given as bytes or as Base64 text.
ToolResult encoded_file_result(EncodedFile file, std::size_t size, std::string_view format,
                               const Json* warnings);
// The encoding written into its text: the result as one value.
void inline_encoded(ToolResult& result);
// Warnings of the call: a result that is one JSON object takes them in its `warnings` (kept after those it
// has); any other gets a text item of its own, `{"warnings": [...]}`.
void add_tool_warnings(ToolResult& result, std::vector<std::string> warnings);
// The result as the `tools/call` answer. With `part`, bytes kept apart stay apart and `part` says where
// they go (the pointer relative to the answer); without, they are written into their text.
Json tool_result_to_json(ToolResult result, EncodedPart* part = nullptr);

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
Outcome<Json> engine_execute(ControlBackend& backend, std::string_view command, Json params);

}  // namespace brendosta::mcp
