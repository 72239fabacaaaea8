#pragma once
// The `variables` parameter of `file.open`, `file.import` and `variable.import`: the local variables JSON
// that goes with REST API file JSON, given as an object, as JSON text or as the path of a file.

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/errors.h"
#include "json/value.h"

namespace brendosta::engine {

// A variables file is read only up to this size.
inline constexpr std::uint64_t kMaxVariablesFileBytes = 256ull << 20;

// The local variables JSON: `variableCollections` under `meta` or at the top level.
bool looks_like_local_variables(const json::Json& value);

// None when absent or null; every failure is the command's InvalidParams ("variables: …"), but for the
// access guard's and the file system's own errors on a path, and a file past the size limit.
EngineResult<std::optional<json::Json>> variables_param(std::string_view command, const json::Json& params);

}  // namespace brendosta::engine
