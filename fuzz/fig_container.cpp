// Any bytes as a `.fig` file: recognising, unpacking, inflating and decoding end with a value or an
// error text that starts with the reader's prefix, under the container's size bounds; the import's
// decode, which leaves members out, fails where the whole one does.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "format/fig/fig_file.h"
#include "fuzz/fuzz_check.h"

using namespace brendosta::format;
using namespace brendosta::format::fig;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)looks_like_fig_file(bytes);
    auto file = decode_fig_file(bytes);
    // The import's decode leaves members out but fails exactly where the whole decode does.
    auto lean = decode_fig_file(bytes, FigDecode::for_import);
    FUZZ_CHECK(lean.has_value() == file.has_value() && (file || lean.error() == file.error()),
               "both decodes fail alike");
    if (!file) {
        FUZZ_CHECK(!load_error_text(file.error()).empty(), "a failure says why");
        return 0;
    }
    for (const auto& [hash, image] : file->images()) {
        FUZZ_CHECK(!hash.empty() && hash.size() <= 2 * kMaxFigImageHashBytes, "image hashes are bounded");
        FUZZ_CHECK(!image.empty(), "images hold bytes");
    }
    FUZZ_CHECK(file->layer_budget >= 200000 && file->layer_budget <= 2000000, "the layer budget is in range");
    return 0;
}
