#pragma once
// The failure of a console subcommand: a wrong command line (printed with the usage text, exit 2) or
// work that failed (printed alone, exit 1).

#include <string>
#include <utility>

#include <tl/expected.hpp>

namespace brendosta::cli {

enum class CliErrorKind { Usage, Failed };

struct CliError {
    CliErrorKind kind = CliErrorKind::Failed;
    std::string message;
    bool operator==(const CliError&) const = default;
};

inline tl::unexpected<CliError> usage_error(std::string message) {
    return tl::unexpected(CliError{CliErrorKind::Usage, std::move(message)});
}
inline tl::unexpected<CliError> failed_error(std::string message) {
    return tl::unexpected(CliError{CliErrorKind::Failed, std::move(message)});
}

template <class T>
using CliResult = tl::expected<T, CliError>;
// A subcommand body's outcome: its exit code, or the error the entry prints.
using ExitResult = CliResult<int>;

// The work of the file subcommands fails with a single-line text.
template <class T>
using TextResult = tl::expected<T, std::string>;
inline tl::unexpected<std::string> text_error(std::string message) {
    return tl::unexpected(std::move(message));
}

}  // namespace brendosta::cli
