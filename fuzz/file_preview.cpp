// Any bytes as the archive of a recent file: the preview reader ends with a picture that fits the side
// asked for and holds exactly its pixels, or none, and a colour with every channel in 0..1, or none.
// The first byte picks the side.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/file_preview.h"
#include "format/file_preview.h"
#include "fuzz/fuzz_check.h"

using namespace brendosta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint32_t side = data[0] * 4u;
    const std::string_view archive(reinterpret_cast<const char*>(data + 1), size - 1);
    const format::FilePreview p = format::archive_preview(archive, side, engine::decode_preview_pixels);
    if (p.image) {
        const std::uint32_t fit = format::preview_side(side);
        FUZZ_CHECK(p.image->width >= 1 && p.image->height >= 1, "a picture has an area");
        FUZZ_CHECK(p.image->width <= fit && p.image->height <= fit, "the picture fits the side");
        FUZZ_CHECK(p.image->rgba.size() == std::size_t{p.image->width} * p.image->height * 4, "RGBA pixels");
    }
    if (p.background)
        for (float c : *p.background)
            FUZZ_CHECK(c >= 0 && c <= 1, "colour channels in 0..1");
    return 0;
}
