/*
 * Holds the digest comparison and the wording of an install refusal.
 */
#include "engine/plugins/plugin_checks.h"

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/unicode.h"

namespace brendosta::engine {

bool sha256_differs(std::string_view digest, std::string_view param) {
    // Only the parameter is trimmed; blanks around the digest itself count as a difference.
    return !base::ascii_iequal(digest, base::trim_white_space(param));
}

EngineError plugin_not_installed_error(std::string_view name, std::string_view reason) {
    return Message{fmt::format("{} wasn't installed: {}", name, reason)};
}

}  // namespace brendosta::engine
