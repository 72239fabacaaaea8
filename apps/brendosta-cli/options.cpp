/*
 * Sorts a subcommand's arguments into positionals, flags and values, then reads typed settings out
 * of the result. A caller takes the subcommand's table from option_table_for, passes it to
 * parse_cli_options, and gives the ParsedOptions to the readers. Parsing checks only names and the
 * presence of values; numbers and lengths are checked when a reader asks for them, so a bad value
 * goes unnoticed until then.
 */
#include "apps/brendosta-cli/options.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "base/number_text.h"
#include "base/unicode.h"

namespace brendosta::cli {
namespace {

using Names = std::span<const std::string_view>;

constexpr std::string_view kRoots[] = {"automation-read-root", "automation-write-root"};
constexpr std::string_view kInfoValues[] = {"automation-read-root", "automation-write-root"};
constexpr std::string_view kInfoFlags[] = {"json"};
constexpr std::string_view kExportValues[] = {
    "format", "scale", "page", "node", "o", "out", "bleed", "automation-read-root", "automation-write-root"};
constexpr std::string_view kExportFlags[] = {"crop-marks", "bleed-marks", "cmyk"};
constexpr std::string_view kRenderValues[] = {
    "o", "out", "scale", "page", "automation-read-root", "automation-write-root"};
constexpr std::string_view kRunValues[] = {"in", "out", "automation-read-root", "automation-write-root"};
constexpr std::string_view kCommandsValues[] = {"filter"};
constexpr std::string_view kCommandsFlags[] = {"json"};
constexpr std::string_view kMcpValues[] = {"attach", "automation-read-root", "automation-write-root"};
constexpr std::string_view kPluginValues[] = {"server"};
constexpr std::string_view kPerfValues[] = {"layers", "instances"};

struct TableRow {
    std::string_view subcommand;
    OptionTable table;
};

// The array size must match the number of rows: a spare slot would be a blank row that an empty
// subcommand name matches. The tables hold spans over the constant arrays above, so copies of them
// stay valid for the whole run.
const std::array<TableRow, 9> kTables = {{
    {"info", {kInfoValues, kInfoFlags}},
    {"export", {kExportValues, kExportFlags}},
    {"convert", {kRoots, {}}},
    {"render", {kRenderValues, {}}},
    {"run", {kRunValues, {}}},
    {"commands", {kCommandsValues, kCommandsFlags}},
    {"mcp", {kMcpValues, {}}},
    {"plugin", {kPluginValues, {}}},
    {"perf", {kPerfValues, {}}},
}};

bool listed(Names names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The name of an option argument, or none for a positional one.
std::optional<std::string_view> option_name(std::string_view arg) {
    // A lone "-" is positional, and so are "-5", which lets negative numbers through, and "-out",
    // since one dash takes a single character. "-o" and "--o" both give "o". A bare "--" gives an
    // empty name, which the parser then reports as unknown.
    if (arg.size() <= 1) return std::nullopt;
    if (arg.starts_with("--")) return arg.substr(2);
    if (arg.size() == 2 && arg[0] == '-' && !is_digit(arg[1])) return arg.substr(1);
    return std::nullopt;
}

// "+", then digits, as an unsigned 64-bit number.
std::optional<std::uint64_t> parse_count(std::string_view item) {
    if (item.starts_with('+')) item.remove_prefix(1);
    if (item.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : item) {
        if (!is_digit(c)) return std::nullopt;
        std::uint64_t d = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, so v * 10 + d can't wrap. With v at 1844674407370955161, a
        // digit 5 gives exactly UINT64_MAX and passes, while a digit 6 lowers the limit to
        // 1844674407370955160 and is refused.
        if (v > (UINT64_MAX - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

}  // namespace

std::optional<OptionTable> option_table_for(std::string_view subcommand) {
    for (const auto& row : kTables)
        if (row.subcommand == subcommand) return row.table;
    return std::nullopt;
}

CliResult<ParsedOptions> parse_cli_options(std::span<const std::string> args, const OptionTable& table) {
    ParsedOptions out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto name = option_name(arg);
        if (!name) {
            out.positional.push_back(arg);
            continue;
        }
        std::optional<std::string_view> inline_value;
        if (auto eq = name->find('='); eq != std::string_view::npos) {
            // Splits at the first "=", so `--out=a=b` has the value "a=b" and `--out=` an empty
            // one. The value is cut out before the name is shortened, because both come from the
            // same view.
            inline_value = name->substr(eq + 1);
            name = name->substr(0, eq);
        }
        if (listed(table.values, *name)) {
            std::string value;
            if (inline_value) {
                value = std::string(*inline_value);
            } else if (i + 1 < args.size()) {
                // The next argument is taken whatever it looks like: `--out --json` stores
                // "--json" as the path. Advancing i keeps it from being parsed again.
                value = args[++i];
            } else {
                return usage_error(fmt::format("`{}` needs a value", arg));
            }
            auto it = out.values.find(*name);
            if (it == out.values.end())
                it = out.values.emplace(std::string(*name), std::vector<std::string>{}).first;
            it->second.push_back(std::move(value));
        } else if (listed(table.flags, *name) && !inline_value) {
            // A flag written with a value, such as `--json=1`, doesn't get here and is reported as
            // unknown.
            out.flags.emplace_back(*name);
        } else {
            return usage_error(fmt::format("unknown option `{}`", arg));
        }
    }
    return out;
}

CliResult<std::string> expect_one_positional(const ParsedOptions& p, std::string_view usage_line) {
    if (p.positional.size() != 1) return usage_error(fmt::format("expected: {}", usage_line));
    return p.positional.front();
}

bool has_flag(const ParsedOptions& p, std::string_view name) {
    return std::find(p.flags.begin(), p.flags.end(), name) != p.flags.end();
}

std::optional<std::string> option_value(const ParsedOptions& p, std::string_view name) {
    auto it = p.values.find(name);
    if (it == p.values.end() || it->second.empty()) return std::nullopt;
    return it->second.back();
}

std::optional<std::string> output_path_option(const ParsedOptions& p) {
    if (auto o = option_value(p, "o")) return o;
    return option_value(p, "out");
}

bool any_option_given(const ParsedOptions& p, std::span<const std::string_view> names) {
    // Looks among options that take a value; flags are kept elsewhere and don't count.
    return std::any_of(names.begin(), names.end(), [&](std::string_view n) { return p.values.contains(n); });
}

CliResult<double> parse_scale(const ParsedOptions& p) {
    auto given = option_value(p, "scale");
    if (!given) return 1.0;
    std::string_view number = *given;
    // Every trailing "x" is dropped, so "2xx" also reads as 2. The error below quotes the text as
    // typed.
    while (number.ends_with('x'))
        number.remove_suffix(1);
    auto v = base::parse_f64(number);
    if (!v || !std::isfinite(*v) || !(*v > 0) || *v > kMaxCliScale)
        return usage_error(fmt::format("--scale must be a number in (0, 64], got `{}`", *given));
    return *v;
}

CliResult<model::PrintSettings> parse_bleed_length(const ParsedOptions& p) {
    model::PrintSettings print;
    if (auto given = option_value(p, "bleed")) {
        // Lengths arrive in points, 72 to the inch: "2in" is 144 and just allowed, "3mm" is about
        // 8.5. Without `--bleed` the bleed keeps the default of PrintSettings, and the print marks
        // can still be set.
        auto points = model::parse_length_with_unit(*given);
        if (!points || *points > kMaxCliBleed)
            return usage_error(fmt::format(
                "--bleed takes points or a length like 3mm or 0.125in (up to 2in), got `{}`", *given));
        print.bleed = *points;
    }
    print.cropMarks = has_flag(p, "crop-marks");
    print.bleedMarks = has_flag(p, "bleed-marks");
    print.cmyk = has_flag(p, "cmyk");
    return print;
}

CliResult<std::vector<std::uint64_t>> parse_count_list(const ParsedOptions& p, std::string_view name,
                                                       std::span<const std::uint64_t> defaults) {
    auto given = option_value(p, name);
    if (!given) return std::vector<std::uint64_t>(defaults.begin(), defaults.end());
    std::vector<std::uint64_t> out;
    std::string_view rest = *given;
    for (;;) {
        std::size_t comma = rest.find(',');
        // For "1_000, +20" the first pass trims and strips "1_000" to 1000, the second reads "
        // +20" as 20 and finds no further comma. An empty item, as after the comma in "5,", makes
        // the whole list an error instead of being skipped.
        std::string item(base::trim_white_space(rest.substr(0, comma)));
        std::erase(item, '_');
        auto n = parse_count(item);
        if (!n) return usage_error(fmt::format("--{} must be whole numbers, got `{}`", name, *given));
        out.push_back(*n);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return out;
}

}  // namespace brendosta::cli
