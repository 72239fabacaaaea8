#pragma once
// The tool catalogue that `tools/list` returns: name, title, description, input schema and annotations
// of each of the eighteen tools. It only advertises; every tool checks its own arguments.

#include <string>
#include <string_view>
#include <vector>

#include "json/value.h"

namespace brendosta::mcp {

std::vector<json::Json> build_tool_table();
// "{tool} has no argument `{key}` (it takes {names})" for each key of the arguments that the tool's
// schema does not list, in the order of the keys: told, never refused.
std::vector<std::string> unknown_argument_warnings(std::string_view tool, const json::Json& arguments);

json::Json object_schema(json::Json properties, std::vector<std::string_view> required);
json::Json string_property(std::string_view description);
json::Json number_property(std::string_view description);
json::Json integer_property(std::string_view description);
json::Json boolean_property(std::string_view description);
json::Json layer_id_property(std::string_view description);
json::Json layer_ids_property(std::string_view description);

}  // namespace brendosta::mcp
