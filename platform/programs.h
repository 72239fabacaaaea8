#pragma once
// Other programs of the system: finding one on the PATH, running it with a bounded wait and a bounded
// capture of what it prints, and the path of the running program itself.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "platform/app_data.h"

namespace brendosta::platform {

// The executable file of that name in the first PATH folder that has one; none without one (an empty or
// relative PATH entry is skipped, so nothing is run from the current folder).
std::optional<std::string> find_program(std::string_view name, const EnvLookup& env = process_env());

struct ProgramRun {
    int exit_status = -1;  // -1 when it ended by a signal
    std::string output;    // its standard output, cut at the capture limit
};

inline constexpr std::size_t kProgramOutputLimit = 64 * 1024;

// Runs the program at `path` with the arguments (argv[0] is the path), standard input and error on
// /dev/null and standard output captured. A program still running after `timeout_seconds` is killed and
// the run fails; so does a program that could not be started.
tl::expected<ProgramRun, std::string> run_program(const std::string& path,
                                                  const std::vector<std::string>& args,
                                                  double timeout_seconds,
                                                  std::size_t output_limit = kProgramOutputLimit);

// The running program's own file, links resolved; none when the system does not say.
std::optional<std::string> own_program_path();

}  // namespace brendosta::platform
