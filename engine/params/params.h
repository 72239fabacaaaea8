#pragma once
// The readers every command handler uses for its parameters: which JSON forms count as a number, a
// boolean, a node id or a list of target layers, and the exact words of the errors when one is wrong.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/errors.h"
#include "geom/geom.h"
#include "json/value.h"
#include "model/node.h"

namespace brendosta::engine {

struct Session;
using model::NodeId;

// ---- One value

// Booleans are 0 and 1; a text may carry trailing "px" (repeated) and then "%" units; finite only.
std::optional<double> value_as_number(const json::Json& v);
std::optional<bool> value_as_bool(const json::Json& v);
// A JSON number that is a whole number from 0 to `max` (a whole float counts), else none.
std::optional<std::uint64_t> whole_number_up_to(const json::Json& v, std::uint64_t max);
std::optional<NodeId> value_as_node_id(const json::Json& v);
// Compact JSON cut after 40 characters with "…".
std::string value_preview(const json::Json& v);
std::optional<geom::Point> point_field(const json::Json& object, std::string_view key);

// ---- One parameter

const json::Json* param_value(const json::Json& params, std::string_view key);
std::optional<std::string> text_param(const json::Json& params, std::string_view key);
EngineResult<std::string> required_text_param(std::string_view command, const json::Json& params,
                                              std::string_view key);
std::optional<double> number_param(const json::Json& params, std::string_view key);
double number_param_or(const json::Json& params, std::string_view key, double fallback);
EngineResult<double> required_number_param(std::string_view command, const json::Json& params,
                                           std::string_view key);
EngineResult<std::uint64_t> required_count_param(std::string_view command, const json::Json& params,
                                                 std::string_view key);
EngineResult<std::optional<std::uint64_t>> optional_count_param(std::string_view command,
                                                                const json::Json& params,
                                                                std::string_view key);
std::optional<bool> bool_param(const json::Json& params, std::string_view key);
std::optional<NodeId> node_id_param(const json::Json& params, std::string_view key);
EngineResult<std::optional<NodeId>> optional_node_id_param(std::string_view command, const json::Json& params,
                                                           std::string_view key);
EngineResult<NodeId> required_node_id_param(std::string_view command, const json::Json& params,
                                            std::string_view key);

// ---- Target layers

// `ids` entries that are ids, else `id`, else the selection; never fails, may be empty.
std::vector<NodeId> ids_or_selection(const Session& s, const json::Json& params);
// Non-empty, every id naming a node of the current document.
EngineResult<std::vector<NodeId>> target_ids_param(std::string_view command, const Session& s,
                                                   const json::Json& params);

}  // namespace brendosta::engine
