#pragma once
// The tools of `tools/call`: the dispatcher, the layer-id rule shared by several tools, and each
// handler. Every handler takes the back end and the argument object and ends in a result or an error
// text; the dispatcher turns the text into an error result.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "mcp/backend.h"
#include "mcp/tool_helpers.h"

namespace brendosta::mcp {

inline constexpr std::array<std::string_view, 18> kToolNames = {
    "list_commands", "run_command", "batch",   "create_node", "set_properties", "inspect_document",
    "get_node",      "select",      "export",  "screenshot",  "open_file",      "save_file",
    "undo",          "redo",        "pointer", "key",         "type_text",      "inspect_ui"};
bool is_tool_name(std::string_view name);

// Null arguments count as an empty object; the name was checked by the caller.
ToolResult call_tool(ControlBackend& backend, std::string_view name, const Json& arguments);

// A non-negative JSON integer or a text `parse_node_id` reads; else "{value} is not a layer id".
Outcome<std::uint64_t> layer_id_from_value(const Json& v);
// `ids` absent or null: none; an array: each element; any other value: a list of one.
Outcome<std::optional<std::vector<std::uint64_t>>> read_layer_ids(const Json& args);
// `node.get` with depth 0.
Outcome<Json> fetch_layer(ControlBackend& backend, std::uint64_t id);
Json id_array(const std::vector<std::uint64_t>& ids);

// The handlers.
ToolOutcome list_commands_tool(ControlBackend& backend, const Json& args);
ToolOutcome run_command_tool(ControlBackend& backend, const Json& args);
ToolOutcome batch_tool(ControlBackend& backend, const Json& args);
ToolOutcome create_node_tool(ControlBackend& backend, const Json& args);
ToolOutcome set_properties_tool(ControlBackend& backend, const Json& args);
ToolOutcome inspect_document_tool(ControlBackend& backend, const Json& args);
ToolOutcome get_node_tool(ControlBackend& backend, const Json& args);
ToolOutcome select_tool(ControlBackend& backend, const Json& args);
ToolOutcome export_tool(ControlBackend& backend, const Json& args);
ToolOutcome screenshot_tool(ControlBackend& backend, const Json& args);
ToolOutcome open_file_tool(ControlBackend& backend, const Json& args);
ToolOutcome save_file_tool(ControlBackend& backend, const Json& args);
ToolOutcome undo_tool(ControlBackend& backend, const Json& args);
ToolOutcome redo_tool(ControlBackend& backend, const Json& args);
ToolOutcome pointer_tool(ControlBackend& backend, const Json& args);
ToolOutcome key_tool(ControlBackend& backend, const Json& args);
ToolOutcome type_text_tool(ControlBackend& backend, const Json& args);
ToolOutcome inspect_ui_tool(ControlBackend& backend, const Json& args);

// The top-level layers of the current page, from `document.inspect` at depth 1.
Outcome<std::vector<std::uint64_t>> current_page_layer_ids(ControlBackend& backend);

}  // namespace brendosta::mcp
