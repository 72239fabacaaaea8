#pragma once
// The console program's entry: the font switch, the subcommand picked by the first argument, its option
// table and checks, its body, and the exit code with the message of a failure.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "apps/brendosta-cli/cli_error.h"
#include "apps/brendosta-cli/console.h"
#include "apps/brendosta-cli/options.h"

namespace brendosta::engine {
class CommandRegistry;
}

namespace brendosta::cli {

extern const std::string_view kVersionText;
extern const std::string_view kUsageText;

// What a run of the program works with besides its arguments.
struct CliContext {
    Console io;
    // The engine's process-wide table when null; tests hand in a table of their own.
    const engine::CommandRegistry* registry = nullptr;
    // Whether the entry sets the process-wide font switch and starts the indexing thread (the program
    // does; tests leave the process's fonts alone).
    bool manage_fonts = true;
    // Set by the entry: whether installed fonts may be used.
    bool system_fonts = false;
};

// The arguments without every exact "--no-system-fonts", and whether one was there.
struct FontSwitchSplit {
    std::vector<std::string> args;
    bool no_system_fonts = false;
};
FontSwitchSplit split_font_switch(std::span<const std::string> args);
// Whether a run whose first argument is this starts the font-indexing thread at once.
bool starts_font_thread(std::string_view first);
// `export`, `render` and `convert` read their input first: the index is built beside the reading of an
// input of at least this size. A smaller one is read in less time than the index takes, so its run
// builds the index only when a text layer asks for it: a drawing without text never pays for it.
inline constexpr std::uintmax_t kIndexBesideReadingBytes = 64 * 1024;
// Whether such a run, `first` followed by `rest`, starts the thread beside its reading.
bool indexes_beside_reading(std::string_view first, std::span<const std::string> rest);

// The layer and instance counts `perf` runs with, clamped.
struct PerfCounts {
    std::vector<std::uint64_t> layers;
    std::vector<std::uint64_t> instances;
    bool operator==(const PerfCounts&) const = default;
};
CliResult<PerfCounts> perf_counts(const ParsedOptions& p);

// The exit code of a run whose standard output was closed by its reader (128 + SIGPIPE, what a shell
// shows for a tool the closed pipe ended); nothing is printed about it.
inline constexpr std::uint32_t kReaderGoneExit = 141;

// One run over the arguments (without the program name): the exit code, with output and errors written
// to the context's streams. The font-indexing thread it starts is joined before it returns.
std::uint32_t run_cli(std::span<const std::string> args, CliContext& ctx);

// The process entry: reads the process's arguments and standard streams.
std::uint32_t run_cli_main(int argc, char** argv);

}  // namespace brendosta::cli
