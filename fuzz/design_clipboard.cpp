// Clipboard HTML and base64 from other apps over any bytes: decoding never fails loudly, and design data
// found in HTML always looks like a .fig file and is the decoding of the text between the markers. Each
// input is also tried between the two markers, so that seeds need not hold them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/cmd/edit/design_clipboard.h"
#include "fuzz/fuzz_check.h"

using namespace brendosta;

namespace {

void check(std::string_view text) {
    auto decoded = engine::decode_clipboard_base64(text);
    if (decoded) FUZZ_CHECK(decoded->size() <= text.size(), "base64 never grows");
    auto found = engine::design_data_from_html(text);
    if (found) {
        FUZZ_CHECK(engine::looks_like_fig_data(*found), "found data looks like a .fig file");
        const std::size_t open =
            text.find(engine::kClipboardOpenMarker) + engine::kClipboardOpenMarker.size();
        const std::size_t close = text.find(engine::kClipboardCloseMarker, open);
        auto again = engine::decode_clipboard_base64(text.substr(open, close - open));
        FUZZ_CHECK(again && *again == *found, "the data is the text between the markers");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    check(text);
    std::string marked(engine::kClipboardOpenMarker);
    marked.append(text).append(engine::kClipboardCloseMarker);
    check(marked);
    return 0;
}
