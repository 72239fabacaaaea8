#pragma once
// The one table-driven parser of every subcommand's arguments, and the readers that take typed values
// out of its result: output path, scale, bleed with print marks, lists of counts.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "apps/brendosta-cli/cli_error.h"
#include "model/export_settings.h"

namespace brendosta::cli {

// Option names without dashes, matched exactly.
struct OptionTable {
    std::span<const std::string_view> values;
    std::span<const std::string_view> flags;
};

// The table of a subcommand ("info", "export", ... "perf"); none for help, version and unknown names.
std::optional<OptionTable> option_table_for(std::string_view subcommand);

struct ParsedOptions {
    std::vector<std::string> positional;
    std::vector<std::string> flags;  // in order, repeats kept
    std::map<std::string, std::vector<std::string>, std::less<>> values;
};

CliResult<ParsedOptions> parse_cli_options(std::span<const std::string> args, const OptionTable& table);

CliResult<std::string> expect_one_positional(const ParsedOptions& p, std::string_view usage_line);
bool has_flag(const ParsedOptions& p, std::string_view name);
// The last value given, or none.
std::optional<std::string> option_value(const ParsedOptions& p, std::string_view name);
// `o` wins over `out` whatever their order.
std::optional<std::string> output_path_option(const ParsedOptions& p);
bool any_option_given(const ParsedOptions& p, std::span<const std::string_view> names);

inline constexpr double kMaxCliScale = 64;
inline constexpr double kMaxCliBleed = 144;  // two inches

// 1 without --scale; "2x" reads as 2; (0, 64] only.
CliResult<double> parse_scale(const ParsedOptions& p);
// The bleed (a length up to 2in) and the three print flags.
CliResult<model::PrintSettings> parse_bleed_length(const ParsedOptions& p);
// Comma-separated whole numbers ("1_000,+20"); the defaults when the option is absent.
CliResult<std::vector<std::uint64_t>> parse_count_list(const ParsedOptions& p, std::string_view name,
                                                       std::span<const std::uint64_t> defaults);

}  // namespace brendosta::cli
