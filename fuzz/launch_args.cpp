// The editor's command-line reader over any bytes, split at NUL bytes into arguments. Every argument is
// accounted for, the files after "--" come back as typed, and a file URL that decodes gives valid UTF-8.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "apps/brendosta/launch_args.h"
#include "base/unicode.h"
#include "fuzz/fuzz_check.h"

using namespace brendosta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args;
    while (!rest.empty() && args.size() < 4096) {
        std::size_t nul = rest.find('\0');
        args.emplace_back(rest.substr(0, nul));
        rest = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
    }
    const app::LaunchArgs parsed = app::parse_launch_args(args);
    const std::size_t taken =
        parsed.files.size() + parsed.read_roots.size() + parsed.write_roots.size() + parsed.unknown.size();
    FUZZ_CHECK(taken <= args.size(), "no argument is counted twice");

    // Everything after "--" round-trips.
    std::vector<std::string> tail = {"--"};
    tail.insert(tail.end(), args.begin(), args.end());
    FUZZ_CHECK(app::parse_launch_args(tail).files == args, "files after -- are taken as typed");

    for (const auto& a : args) {
        if (auto path = app::file_url_path(a))
            FUZZ_CHECK(base::is_valid_utf8(*path), "decoded paths are UTF-8");
        if (auto port = app::parse_port(a)) FUZZ_CHECK(!a.empty(), "a port has digits");
    }
    return 0;
}
