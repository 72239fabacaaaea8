#pragma once
// The automation read and write roots of a run: built from the options, installed as the calling
// thread's current guard for exactly the duration of a subcommand body.

#include <functional>
#include <memory>

#include "apps/brendosta-cli/cli_error.h"
#include "apps/brendosta-cli/options.h"

namespace brendosta::engine {
struct AccessGuard;
}

namespace brendosta::cli {

using SharedGuard = std::shared_ptr<const engine::AccessGuard>;

// Null without roots (the run is unconfined); a missing or non-folder root is a `Failed` error with
// the guard constructor's message.
CliResult<SharedGuard> parse_automation_roots(const ParsedOptions& p);

// Runs the body with the guard as the thread's current guard and puts the previous one back, also when
// the body fails; without a guard the body runs as it is.
ExitResult with_access_guard(const SharedGuard& guard, const std::function<ExitResult()>& body);

// The compact JSON text of the guard's roots: {"read":[...],"write":[...]}.
std::string automation_roots_text(const engine::AccessGuard& guard);

}  // namespace brendosta::cli
