/*
 * Words two invalid-parameter errors: one for the command the caller names, with the parser's text
 * inside, the other tied to `variable.addMode`.
 */
#include "engine/params/param_errors.h"

#include <string>

#include <fmt/format.h>

namespace brendosta::engine {

json::InvalidParams variables_json_error(std::string_view command, const json::CodecError& parse_error) {
    return {std::string(command), fmt::format("variables: {}", parse_error.to_string())};
}

json::InvalidParams missing_mode_error(std::string_view mode) {
    return {"variable.addMode", fmt::format("no mode `{}`", mode)};
}

}  // namespace brendosta::engine
