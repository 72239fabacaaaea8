#pragma once
// Fallible operations return tl::expected<T, E>; E carries the user-visible text.

#include <string>
#include <utility>

#include <tl/expected.hpp>

namespace brendosta::base {

template <class T, class E = std::string>
using Result = tl::expected<T, E>;

// A plain failure with a message. It converts to its text, so fail() serves Result<T> (text errors)
// as well as Result<T, Error>.
struct Error {
    std::string message;
    bool operator==(const Error&) const = default;
    operator std::string() const& { return message; }
    operator std::string() && { return std::move(message); }
};

inline tl::unexpected<Error> fail(std::string message) {
    return tl::unexpected<Error>(Error{std::move(message)});
}

}  // namespace brendosta::base
