#pragma once
// The editor's command line: options, files to open (file:// URLs turned into local paths), the texts
// printed for the version and for a bad option.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brendosta::app {

inline constexpr std::string_view kVersionLine = "Pelto 1.6.14 (2611120743)\n";
inline constexpr std::string_view kUsageLine =
    "Usage: pelto [--control PORT] [--automation-read-root DIR]... [--automation-write-root DIR]... "
    "[FILE | pelto://join?...]...";

struct LaunchArgs {
    std::vector<std::string> files;
    std::vector<std::string> read_roots;
    std::vector<std::string> write_roots;
    std::vector<std::string> unknown;
    std::optional<std::uint16_t> control;
    bool operator==(const LaunchArgs&) const = default;
};

// "--version" or "-V" anywhere, even after "--".
bool wants_version(const std::vector<std::string>& args);

LaunchArgs parse_launch_args(const std::vector<std::string>& args);

// Decimal digits with an optional leading "+", at most 65535.
std::optional<std::uint16_t> parse_port(std::string_view text);

// The local path a file:// URL names; none when `arg` is not such a URL or does not decode.
std::optional<std::string> file_url_path(std::string_view arg);

// The two lines printed for an unknown option.
std::string unknown_option_text(std::string_view arg);

}  // namespace brendosta::app
