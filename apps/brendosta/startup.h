#pragma once
// The start-up of the editor up to its window: the command line read into a plan (or an exit status
// with its text printed), the control port, and the files of the command line opened in the session.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "apps/brendosta/launch_args.h"
#include "engine/file_access.h"
#include "engine/session.h"
#include "platform/app_data.h"

namespace brendosta::app {

inline constexpr int kExitUsage = 2;
inline constexpr int kExitWindowFailure = 1;

struct StartupPlan {
    LaunchArgs args;
    std::optional<std::uint16_t> control;
    engine::SharedAccessGuard guard;  // none without automation roots
};

// Version, options, automation roots and the control port; an int is the exit status, its text already
// written to `out` or `err`.
std::variant<int, StartupPlan> read_command_line(const std::vector<std::string>& args,
                                                 const platform::EnvLookup& env, std::ostream& out,
                                                 std::ostream& err);

// The option's port, else BRENDOSTA_CONTROL_PORT read as a port.
std::optional<std::uint16_t> control_port(const LaunchArgs& args, const platform::EnvLookup& env);

// file.open for each file in order; a failure is logged ("{file}: {error}") and the next one tried.
// Returns the ids of the tabs open afterwards, in tab order.
std::vector<std::uint64_t> open_command_line_files(engine::Session& session,
                                                   const std::vector<std::string>& files);

}  // namespace brendosta::app
