#pragma once
// Prototype actions and conditions as commands take them: expression texts turned into checked
// expression JSON before anything is read, the action and condition readers with their checks against
// the document, references by name rewritten to ids, the destination check, the duration and delay
// readers and the normalisation every stored interaction gets.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/errors.h"
#include "engine/session.h"
#include "json/value.h"
#include "model/document.h"
#include "model/expr.h"
#include "model/prototype.h"

namespace brendosta::engine {

// The parameters object is level 0; nothing may lie more than this many levels below it.
inline constexpr int kMaxActionParamLevel = 64;
// Levels one conditional adds between an action and the actions of its blocks (its `blocks` list, the
// block, the block's `actions` list, the inner action).
inline constexpr int kLevelsPerConditional = 4;
inline constexpr std::size_t kMaxConditionalBlocks = 50;
// Conditionals are entered by the action check down to this many levels below the action.
inline constexpr int kActionCheckDepth = 16;
inline constexpr std::uint32_t kMaxDurationMs = 60000;
inline constexpr std::uint32_t kMaxDelayMs = 600000;

// Rewrites `expression` texts in place: a setVariable's into `expr` (checked against the variable), any
// other object's into a boolean `condition`.
EngineResult<void> expand_expression_texts(std::string_view command, const model::Variables& vars,
                                           json::Json& value, int level);
EngineResult<json::Json> prepare_action_params(std::string_view command, const model::Variables& vars,
                                               const json::Json& params);

// `action`, prepared and checked. `depth` is the depth of the list the action goes into: its content
// counts as lying that many conditionals further down, so nothing is stored deeper than an action given
// at the top would be allowed to reach.
EngineResult<model::Action> action_param(std::string_view command, const Session& s, const json::Json& params,
                                         std::size_t depth = 0);
// `expression` text, else `condition` JSON; none with neither. The result is a checked condition.
EngineResult<std::optional<model::Expr>> condition_param(std::string_view command, const model::Document& doc,
                                                         const json::Json& params);
// The first boolean variable (else the first variable) equal to its current value; true without variables.
model::Expr default_condition(const model::Document& doc);
// The variable's value in the default modes, or the fallback of its type.
model::VariableValue variable_default_value(const model::Document& doc, const model::Variable& variable);
json::Json expr_json(const model::Expr& expr);

// References to variables, collections and modes given by name become ids where one matches.
void resolve_expr_refs(const model::Variables& vars, model::Expr& expr, int depth = 0);
// References to a variable, collection or mode by id or by name become ids in one action (setVariable with
// its expression, setVariableMode, a conditional's block conditions); texts that match nothing stay.
void resolve_action_variable_refs(const model::Variables& vars, model::Action& action);
void resolve_action_refs(const model::Document& doc, std::vector<model::Action>& actions);
// Every destination the walk reaches names a layer of the document.
EngineResult<void> check_action_destinations(std::string_view command, const model::Document& doc,
                                             const std::vector<model::Action>& actions);

// `durationMs`, else `duration_ms`: clamped to 0..60000 whole milliseconds; never fails.
std::optional<std::uint32_t> duration_ms_param(const json::Json& params);
// `delayMs`, else `delay_ms`: 0 or more, capped at 600000 and rounded.
EngineResult<std::optional<std::uint32_t>> delay_ms_param(std::string_view command, const json::Json& params);
// The delay kept only for the mouse enter, leave, down and up triggers; overlay offsets kept only where
// placed by hand.
void normalize_interaction(model::Interaction& interaction);
void normalize_overlay_offsets(std::vector<model::Action>& actions);

}  // namespace brendosta::engine
