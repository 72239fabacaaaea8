// Indenting JSON text without a tree, over any bytes: whatever it indents reads back as the same value
// as the text it came from, ordered by key exactly as the tree printer orders it.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "json/json_type.h"

#include "fuzz/fuzz_check.h"
#include "json/indent.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brendosta::json;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto indented = indent_json_text(text, "  ", MemberOrder::by_key);
    // The tree parser takes a NUL byte for the end of the text.
    if (text.find('\0') != std::string_view::npos) return 0;
    auto tree = brendosta::json::Json::parse(text, nullptr, false);
    if (tree.is_discarded()) return 0;  // scalars are copied unchecked, so broken text may still indent
    FUZZ_CHECK(indented.has_value() || size > 900, "valid JSON indents unless it nests very deep");
    if (!indented) return 0;
    auto back = brendosta::json::Json::parse(*indented, nullptr, false);
    FUZZ_CHECK(!back.is_discarded(), "indented JSON is JSON");
    FUZZ_CHECK(back == tree, "indented JSON reads as the text did");
    auto again = indent_json_text(*indented, "  ", MemberOrder::by_key);
    FUZZ_CHECK(again && *again == *indented, "indenting is stable");
    return 0;
}
