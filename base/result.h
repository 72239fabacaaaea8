#pragma once
// Fallible operations return tl::expected<T, E>; E carries the user-visible text.

#include <string>
#include <utility>

#include <tl/expected.hpp>

namespace brendosta::base {

template <class T, class E = std::string>
using Result = tl::expected<T, E>;

// A plain failure with a message.
struct Error {
    std::string message;
    bool operator==(const Error&) const = default;
};

inline tl::unexpected<Error> fail(std::string message) { return tl::unexpected<Error>(Error{std::move(message)}); }

}  // namespace brendosta::base
