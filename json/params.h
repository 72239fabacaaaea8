#pragma once
// Typed command parameters: a parameter that is absent or null, or a parameter object that is no object,
// is not given; a reading failure becomes the invalid-parameters error around "`{key}`: {error}".

#include <optional>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

#include "json/errors.h"
#include "json/json_fwd.h"
#include "json/scalars.h"

namespace brendosta::json {

// The invalid-parameters case of a command's error: "invalid parameters for `{command}`: {message}".
struct InvalidParams {
    std::string command;
    std::string message;
    std::string to_string() const;
    bool operator==(const InvalidParams&) const = default;
};

// The value under `key` when the parameter is given: `params` is an object holding it, not as null.
const Json* given_param(const Json& params, std::string_view key);
// The invalid-parameters error of a parameter that failed to read.
InvalidParams invalid_param(std::string_view command, std::string_view key, const CodecError& error);

template <Codec C>
tl::expected<std::optional<typename C::Value>, InvalidParams> typed_param(std::string_view command,
                                                                          const Json& params,
                                                                          std::string_view key) {
    const Json* v = given_param(params, key);
    if (!v) return std::optional<typename C::Value>();
    auto out = C::from_value(*v);
    if (!out) return tl::unexpected(invalid_param(command, key, out.error()));
    return std::optional<typename C::Value>(std::move(*out));
}

}  // namespace brendosta::json
