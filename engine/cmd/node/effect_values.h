#pragma once
// Effects given to commands, one (`effect.add`, `effect.set`) or a whole list (the `effects` property).
// The codec skips members it does not know; here a member that makes no difference to the effect read is
// refused by name, with the members the effect's kind does take, so a misspelt key is never lost quietly.

#include <optional>
#include <string_view>
#include <vector>

#include "engine/errors.h"
#include "json/value.h"
#include "model/effect.h"

namespace brendosta::engine {

// The effect under `key` of the parameter object; none when the parameters are no object, are empty or
// lack the key (the caller words that case). A bad value is the command's invalid-parameters error.
EngineResult<std::optional<model::Effect>> effect_param(std::string_view command, const json::Json& params,
                                                        std::string_view key);

// The list of effects `value` gives, in its order, or the command's invalid-parameters error.
EngineResult<std::vector<model::Effect>> effect_list_value(std::string_view command, const json::Json& value);

}  // namespace brendosta::engine
