// The JSON pull reader over any UTF-8 text: the tree it reads prints and reads back equal, buffered
// content accepts what the tree reader accepts, and the grammar-only skip accepts at least as much.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/unicode.h"
#include "fuzz/fuzz_check.h"
#include "json/buffered.h"
#include "json/print.h"
#include "json/text_reader.h"
#include "json/value.h"

using namespace brendosta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!base::is_valid_utf8(text)) return 0;  // callers check the encoding before reading

    auto tree = json::json_value_from_text(text);

    json::TextReader content_reader(text);
    auto content = content_reader.read_content();
    const bool content_ok = content && content_reader.finish();
    FUZZ_CHECK(content_ok == tree.has_value(), "buffered content and the tree accept the same texts");

    json::TextReader skip_reader(text);
    const bool skip_ok = skip_reader.skip_value() && skip_reader.finish();
    if (tree) FUZZ_CHECK(skip_ok, "skipping accepts what reading accepts");
    if (!tree) return 0;

    for (const std::string& printed :
         {json::json_to_compact_text(*tree), json::json_to_pretty_text(*tree, "  ")}) {
        auto again = json::json_value_from_text(printed);
        FUZZ_CHECK(again.has_value(), "printed text reads back");
        FUZZ_CHECK(json::json_value_eq(*tree, *again), "printed text reads back equal");
    }
    auto from_tree = json::content_from_json_value(*tree);
    FUZZ_CHECK(from_tree.has_value(), "a tree read from text fits buffered content");
    auto back = json::json_value_from_content(*from_tree);
    FUZZ_CHECK(back.has_value(), "buffered content of a tree gives a tree");
    FUZZ_CHECK(json::json_value_eq(*tree, *back), "tree to content to tree is the same tree");
    return 0;
}
