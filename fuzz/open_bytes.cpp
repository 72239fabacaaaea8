// Any bytes opened under any of the names that choose a reader: the reader never crashes, and an image
// that opens is a document of one page holding one layer.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/document_open.h"
#include "fuzz/fuzz_check.h"

using namespace brendosta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the name; the rest are the file.
    constexpr std::string_view kNames[] = {"a.png",   "a.JPG",  "a.webp", "a.gif", "a.bmp", "a.tiff",
                                           "a.pelto", "a.json", "a",      ".png",  "a.svg", "a.fig"};
    const std::string_view name = kNames[data[0] % std::size(kNames)];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    auto opened = engine::open_bytes(bytes, name);
    if (!opened) return 0;
    if (engine::name_extension(name) == "png" || engine::name_extension(name) == "jpg") {
        FUZZ_CHECK(opened->document.pages.size() == 1, "an image opens on one page");
        FUZZ_CHECK(opened->document.nodes.size() == 2, "an image opens as one layer");
    }
    return 0;
}
