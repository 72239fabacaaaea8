/*
 * Encodes an RGBA buffer as a lossless WebP and returns the bytes in a vector. libwebp imports the
 * pixels, encodes them and appends the result to a memory writer. Without a colour profile those
 * bytes are returned as they are; with one they pass through a mux that adds an ICCP chunk. Each
 * failure comes back as a message in tl::unexpected.
 */
#include <webp/encode.h>
#include <webp/mux.h>

#include "render/codecs/image_encoders.h"

namespace brendosta::render {

EncodeResult encode_webp_lossless(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                  std::uint32_t height, std::optional<std::span<const std::uint8_t>> icc) {
    if (width > kMaxWebpSide || height > kMaxWebpSide) {
        return tl::unexpected(std::string("WebP images are at most 16383 pixels per side"));
    }
    // The sides are checked first, so width * 4 further down fits an int. A buffer that is too
    // short gets the same message as an empty image; surplus bytes are ignored.
    if (width == 0 || height == 0 || rgba.size() < std::size_t{width} * height * 4) {
        return tl::unexpected(std::string("WebP encoding failed: the image is empty"));
    }
    WebPConfig config;
    if (!WebPConfigInit(&config) || !WebPConfigLosslessPreset(&config, 1)) {
        return tl::unexpected(std::string("WebP encoding failed: library mismatch"));
    }
    config.exact = 1;  // keep the colour of transparent pixels as given (they are all zero anyway)
    WebPPicture pic;
    if (!WebPPictureInit(&pic)) return tl::unexpected(std::string("WebP encoding failed: library mismatch"));
    // Set before the import, so the pixels are stored as ARGB and not converted to YUV, which
    // would lose colour.
    pic.use_argb = 1;
    pic.width = static_cast<int>(width);
    pic.height = static_cast<int>(height);
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    pic.writer = WebPMemoryWrite;
    pic.custom_ptr = &writer;
    // Frees the picture and the writer's buffer on every return below, so the results must be
    // copied out of writer.mem first.
    struct Cleanup {
        WebPPicture* pic;
        WebPMemoryWriter* writer;
        ~Cleanup() {
            WebPPictureFree(pic);
            WebPMemoryWriterClear(writer);
        }
    } cleanup{&pic, &writer};
    if (!WebPPictureImportRGBA(&pic, rgba.data(), static_cast<int>(width * 4))) {
        return tl::unexpected(std::string("WebP encoding failed: out of memory"));
    }
    if (!WebPEncode(&config, &pic)) {
        return tl::unexpected("WebP encoding failed: error " +
                              std::to_string(static_cast<int>(pic.error_code)));
    }
    if (!icc) return std::vector<std::uint8_t>(writer.mem, writer.mem + writer.size);

    WebPMux* mux = WebPMuxNew();
    if (mux == nullptr) return tl::unexpected(std::string("WebP encoding failed: out of memory"));
    // Both views borrow their bytes, and the 0 passed to the mux calls means no copy, so
    // writer.mem and the profile must outlive the assembly.
    WebPData image{writer.mem, writer.size};
    WebPData profile{icc->data(), icc->size()};
    WebPData assembled{nullptr, 0};
    EncodeResult out = tl::unexpected(std::string("WebP encoding failed: can't add the colour profile"));
    if (WebPMuxSetImage(mux, &image, 0) == WEBP_MUX_OK &&
        WebPMuxSetChunk(mux, "ICCP", &profile, 0) == WEBP_MUX_OK &&
        WebPMuxAssemble(mux, &assembled) == WEBP_MUX_OK) {
        out = std::vector<std::uint8_t>(assembled.bytes, assembled.bytes + assembled.size);
    }
    WebPDataClear(&assembled);
    WebPMuxDelete(mux);
    return out;
}

}  // namespace brendosta::render
