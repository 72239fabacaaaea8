// BMP through stb_image, built here with BMP alone and its own side limit; the size comes from the
// header first so that nothing over our limits is allocated.

#include <cstdlib>

#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
// stb_image itself refuses a width or height above this, whatever limits the caller of bmp_decode
// passes.
#define STBI_MAX_DIMENSIONS 16384
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>  // a system header (render/CMakeLists.txt): its warnings are not ours

#include "render/codecs/format_decoders.h"

namespace brendosta::render::codecs {
namespace {

// stb_image takes the length as an int, so a longer buffer must be refused before the casts below.
bool fits_int(Bytes bytes) {
    return bytes.size() <= 0x7FFFFFFF;
}

}  // namespace

Result<ImageHeader> bmp_header(Bytes bytes) {
    int w = 0, h = 0, comp = 0;
    if (!fits_int(bytes) ||
        !stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &comp) || w <= 0 ||
        h <= 0) {
        return tl::unexpected(std::string("BMP: can't read the file"));
    }
    ImageHeader out;
    out.format = ImageFormat::bmp;
    out.width = static_cast<std::uint32_t>(w);
    out.height = static_cast<std::uint32_t>(h);
    // Four bytes per pixel is the most the decoder can return, so 1000 x 500 counts as 2,000,000
    // bytes even when the file has three channels.
    out.decode_bytes = std::uint64_t{out.width} * out.height * 4;
    return out;
}

Result<Raster> bmp_decode(Bytes bytes, const DecodeLimits& limits) {
    auto header = bmp_header(bytes);
    if (!header) return tl::unexpected(header.error());
    if (auto ok = check_limits(*header, limits); !ok) return tl::unexpected(ok.error());
    int w = 0, h = 0, comp = 0;
    // Asking for 0 channels keeps the file's own count, which comes back in comp and selects the
    // layout.
    stbi_uc* px = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &comp, 0);
    if (px == nullptr) return tl::unexpected(std::string("BMP: ") + stbi_failure_reason());
    // Releases stb_image's buffer on every return below, and also if copying the pixels throws.
    struct Free {
        stbi_uc* p;
        ~Free() { stbi_image_free(p); }
    } free_px{px};
    if (w <= 0 || h <= 0 || comp < 1 || comp > 4)
        return tl::unexpected(std::string("BMP: can't read the file"));
    // Indexed by comp - 1, so 3 channels give rgb; the check above keeps the index within 0 to 3.
    static constexpr RasterLayout kLayouts[] = {RasterLayout::gray, RasterLayout::gray_alpha,
                                                RasterLayout::rgb, RasterLayout::rgba};
    Raster out;
    out.width = static_cast<std::uint32_t>(w);
    out.height = static_cast<std::uint32_t>(h);
    out.layout = kLayouts[comp - 1];
    out.data.assign(px, px + std::size_t{out.width} * out.height * static_cast<unsigned>(comp));
    return out;
}

}  // namespace brendosta::render::codecs
