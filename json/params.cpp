/*
 * Looks up optional command parameters and words the error for one that fails to read.
 */
#include "json/params.h"

#include <fmt/format.h>

#include "json/value.h"

namespace brendosta::json {

std::string InvalidParams::to_string() const {
    return fmt::format("invalid parameters for `{}`: {}", command, message);
}

const Json* given_param(const Json& params, std::string_view key) {
    if (!params.is_object()) return nullptr;
    auto it = params.find(key);
    if (it == params.end() || it->is_null()) return nullptr;
    // Points into `params` itself, so the caller must keep that object alive and unchanged
    // meanwhile.
    return &*it;
}

InvalidParams invalid_param(std::string_view command, std::string_view key, const CodecError& error) {
    return InvalidParams{std::string(command), fmt::format("`{}`: {}", key, error.to_string())};
}

}  // namespace brendosta::json
