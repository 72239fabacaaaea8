// The console program's option parser and its script reader over any bytes. The first byte picks a
// subcommand's table; the rest, split at NUL bytes, are the arguments. Parsed options account for
// every argument, and the value readers keep to their ranges. The same bytes are read as a `run` script.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "apps/brendosta-cli/entry.h"
#include "apps/brendosta-cli/options.h"
#include "apps/brendosta-cli/run_script.h"
#include "base/unicode.h"
#include "fuzz/fuzz_check.h"

using namespace brendosta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.empty()) return 0;
    constexpr std::string_view kSubcommands[] = {"info",     "export", "convert", "render", "run",
                                                 "commands", "mcp",    "plugin",  "perf"};
    const std::string_view subcommand = kSubcommands[static_cast<unsigned char>(bytes[0]) % 9];
    std::vector<std::string> args;
    std::string_view rest = bytes.substr(1);
    while (!rest.empty()) {
        std::size_t nul = rest.find('\0');
        args.emplace_back(rest.substr(0, nul));
        rest = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
    }

    auto split = cli::split_font_switch(args);
    FUZZ_CHECK(split.args.size() <= args.size(), "the font switch only removes arguments");
    auto parsed = cli::parse_cli_options(split.args, *cli::option_table_for(subcommand));
    if (parsed) {
        std::size_t counted = parsed->positional.size() + parsed->flags.size();
        for (const auto& [name, values] : parsed->values)
            counted += values.size();
        FUZZ_CHECK(counted <= split.args.size(), "every option and value comes from one argument");
        if (auto scale = cli::parse_scale(*parsed))
            FUZZ_CHECK(*scale > 0 && *scale <= 64, "a scale lies in (0, 64]");
        if (auto print = cli::parse_bleed_length(*parsed))
            FUZZ_CHECK(print->bleed >= 0 && print->bleed <= 144, "a bleed lies in [0, 2in]");
        constexpr std::uint64_t kDefaults[] = {1};
        (void)cli::parse_count_list(*parsed, "layers", kDefaults);
        if (subcommand == "perf") (void)cli::perf_counts(*parsed);
    }

    if (base::is_valid_utf8(bytes)) {
        auto steps = cli::parse_script_steps(bytes);
        if (steps)
            for (const auto& step : *steps)
                FUZZ_CHECK(step.params.is_object(), "a step's parameters are an object");
    }
    return 0;
}
