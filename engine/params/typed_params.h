#pragma once
// Optional parameters whose value is a whole document value in its JSON form: a missing or null member
// (or parameters that are no object) is absent; anything else must read as the wanted type, and a
// reading failure is the command's invalid-parameters error "`{key}`: {reader's message}".

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/errors.h"
#include "json/value.h"
#include "model/easing.h"
#include "model/expr.h"
#include "model/paint.h"
#include "model/prototype.h"

namespace brendosta::engine {

EngineResult<std::optional<std::vector<model::Action>>> optional_actions_param(std::string_view command,
                                                                               const json::Json& params,
                                                                               std::string_view key);
EngineResult<std::optional<model::Action>> optional_action_param(std::string_view command,
                                                                 const json::Json& params,
                                                                 std::string_view key);
EngineResult<std::optional<model::Trigger>> optional_trigger_param(std::string_view command,
                                                                   const json::Json& params,
                                                                   std::string_view key);
EngineResult<std::optional<model::Transition>> optional_transition_param(std::string_view command,
                                                                         const json::Json& params,
                                                                         std::string_view key);
EngineResult<std::optional<model::Easing>> optional_easing_param(std::string_view command,
                                                                 const json::Json& params,
                                                                 std::string_view key);
EngineResult<std::optional<model::Interaction>> optional_interaction_param(std::string_view command,
                                                                           const json::Json& params,
                                                                           std::string_view key);
EngineResult<std::optional<model::Expr>> optional_expr_param(std::string_view command,
                                                             const json::Json& params, std::string_view key);

// The pattern fill's own three, under `tile`, `align` and `spacing` of `fill.pattern`.
EngineResult<std::optional<model::PatternTile>> pattern_tile_param(const json::Json& params);
EngineResult<std::optional<model::PatternAlign>> pattern_align_param(const json::Json& params);
EngineResult<std::optional<std::array<double, 2>>> pattern_spacing_param(const json::Json& params);

}  // namespace brendosta::engine
