// Batch-rename search patterns from scripts over any bytes: the first byte picks text or regular
// expression, the pattern runs to the first newline and the rest is a layer name to search. A pattern
// is refused or compiled within its limits, and a compiled one searches any name without failing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/unicode.h"
#include "engine/params/rename_options.h"
#include "fuzz/fuzz_check.h"

using namespace brendosta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool use_regex = (data[0] & 1) != 0;
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t cut = rest.find('\n');
    const std::string_view pattern = rest.substr(0, cut);
    const std::string_view name = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);

    engine::RenameRequest request;
    request.find = std::string(pattern);
    request.use_regex = use_regex;
    auto options = engine::rename_options("object.batchRename", request);
    if (base::char_count(pattern) > engine::kMaxRenameMatchChars) {
        FUZZ_CHECK(!options, "an overlong match is refused");
        return 0;
    }
    if (!use_regex) FUZZ_CHECK(options.has_value(), "a plain-text search always builds");
    if (!options) return 0;
    const bool found = engine::rename_matches(*options, name);
    if (!use_regex && !pattern.empty())
        FUZZ_CHECK(found == (name.find(pattern) != std::string_view::npos), "plain text searches as text");
    if (pattern.empty()) FUZZ_CHECK(found, "no search matches every name");
    return 0;
}
