// Developer links from any text, one per line: an accepted link starts with http:// or https:// (any
// ASCII case), holds no white space or control character, and checks again to itself; its default name
// is at most 200 characters and UTF-8 when the link is.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/unicode.h"
#include "engine/dev/dev_resources.h"
#include "fuzz/fuzz_check.h"

using namespace brendosta;

namespace {

bool starts_with_scheme(std::string_view link) {
    auto lowered = [&](std::size_t n) {
        std::string out(link.substr(0, n));
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    };
    return lowered(8) == "https://" || lowered(7) == "http://";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    for (int lines = 0; start <= input.size() && lines < 64; ++lines) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        const std::string_view text = input.substr(start, end - start);
        start = end + 1;
        auto link = engine::validate_dev_resource_url(text);
        if (!link) continue;
        FUZZ_CHECK(starts_with_scheme(*link), "a link starts with its scheme");
        std::size_t pos = 0;
        while (auto c = base::next_char(*link, pos))
            FUZZ_CHECK(!base::is_white_space(*c) && *c > 0x1F && !(*c >= 0x7F && *c <= 0x9F),
                       "no spaces or controls");
        auto again = engine::validate_dev_resource_url(*link);
        FUZZ_CHECK(again && *again == *link, "the check is idempotent");
        const std::string name = engine::default_dev_resource_name(*link);
        FUZZ_CHECK(base::char_count(name) <= engine::kMaxDevResourceNameChars, "names are cut");
        if (base::is_valid_utf8(*link)) FUZZ_CHECK(base::is_valid_utf8(name), "names stay UTF-8");
    }
    return 0;
}
