#pragma once
// The checks before a plug-in runs: its digest, and the refusal when it is not installed.

#include <string_view>

#include "engine/errors.h"

namespace brendosta::engine {

// Unequal once the parameter is trimmed and ASCII letters compared without case.
bool sha256_differs(std::string_view digest, std::string_view param);

EngineError plugin_not_installed_error(std::string_view name, std::string_view reason);

}  // namespace brendosta::engine
