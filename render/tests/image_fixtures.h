#pragma once
// Small real image files made in the tests: PNG chunk by chunk (any bit depth and colour type, extra
// chunks), GIF frames through giflib, TIFF through libtiff, BMP by hand, ICC profiles through lcms2.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brendosta::render::testing {

using Bytes = std::vector<std::uint8_t>;

struct PngChunk {
    std::string type;  // four letters
    Bytes data;
};

// Rows are the raw samples of each row (no filter byte); placed after IHDR are `before_data` chunks.
Bytes make_png(std::uint32_t width, std::uint32_t height, int bit_depth, int colour_type,
               const Bytes& samples, const std::vector<PngChunk>& before_data = {});
Bytes png_rgba8(std::uint32_t width, std::uint32_t height, const Bytes& rgba,
                const std::vector<PngChunk>& chunks = {});

PngChunk iccp_chunk(const Bytes& profile);
PngChunk gama_chunk(std::uint32_t gamma);
PngChunk chrm_chunk(const std::array<std::uint32_t, 8>& values);
PngChunk srgb_chunk();

// The chunk types of a PNG in file order, and the data of the first chunk of a type.
std::vector<std::string> png_chunk_types(const Bytes& png);
std::optional<Bytes> png_chunk_data(const Bytes& png, const std::string& type);

struct GifFrameSpec {
    std::uint32_t left = 0, top = 0, width = 0, height = 0;
    Bytes indices;  // width × height palette indices
    int delay_hundredths = 0;
    int disposal = 0;  // 0..3
    int transparent = -1;
};
// A palette of up to 256 RGB colours.
Bytes make_gif(std::uint32_t width, std::uint32_t height,
               const std::vector<std::array<std::uint8_t, 3>>& palette,
               const std::vector<GifFrameSpec>& frames);

// 8-bit RGBA with unassociated alpha, or grey when `gray`; an optional ICC profile.
Bytes make_tiff(std::uint32_t width, std::uint32_t height, const Bytes& samples, bool gray,
                const std::optional<Bytes>& icc = std::nullopt);

// 24-bit bottom-up BMP of RGB samples.
Bytes make_bmp(std::uint32_t width, std::uint32_t height, const Bytes& rgb);

// A grey JPEG or a CMYK JPEG (Adobe-inverted ink values when `adobe`), quality 95.
Bytes make_gray_jpeg(std::uint32_t width, std::uint32_t height, const Bytes& gray,
                     const std::optional<Bytes>& icc);
Bytes make_cmyk_jpeg(std::uint32_t width, std::uint32_t height, const Bytes& cmyk);

// ICC profiles: sRGB with a localised description, grey with gamma 2.2, and a profile whose header
// claims CMYK data.
Bytes srgb_profile_with_descriptions(const std::vector<std::pair<std::string, std::string>>& lang_text);
Bytes gray_profile();
Bytes cmyk_claiming_profile();

}  // namespace brendosta::render::testing
