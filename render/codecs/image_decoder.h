#pragma once
// Raster image decoders over bytes: the format is guessed from the leading bytes, the header is read
// first (size, embedded ICC profile) and the pixels only when asked, each side and every allocation
// within the caller's limits.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

namespace brendosta::render {

enum class ImageFormat { png, jpeg, gif, webp, tiff, bmp };
inline constexpr std::string_view kImageFormatNames[] = {"png", "jpeg", "gif", "webp", "tiff", "bmp"};

// None for bytes that start like no format we read.
std::optional<ImageFormat> guess_image_format(std::span<const std::uint8_t> bytes);

inline constexpr std::uint64_t kMaxDecodeBytes = 536'870'912;  // 512 MiB
inline constexpr std::uint32_t kMaxDecodeSide = 16'384;

// One limit for every format: the sides, and the bytes of the decoded RGBA (width × height × 4), so that
// an image any decoder refuses is refused by all of them, from the header alone.
struct DecodeLimits {
    std::uint32_t max_width = kMaxDecodeSide;   // 0: no limit of our own
    std::uint32_t max_height = kMaxDecodeSide;  // 0: no limit of our own
    std::uint64_t max_alloc = kMaxDecodeBytes;  // the largest decoded RGBA, and any one buffer
};

// 8 bits per channel, straight alpha.
enum class RasterLayout { gray, gray_alpha, rgb, rgba };
inline constexpr unsigned layout_channels(RasterLayout l) {
    return l == RasterLayout::gray ? 1 : l == RasterLayout::gray_alpha ? 2 : l == RasterLayout::rgb ? 3 : 4;
}
inline constexpr bool layout_is_gray(RasterLayout l) {
    return l == RasterLayout::gray || l == RasterLayout::gray_alpha;
}

// Decoded pixels in the image's own layout, rows without padding.
struct Raster {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    RasterLayout layout = RasterLayout::rgba;
    std::vector<std::uint8_t> data;
};

// Grey replicated, missing alpha opaque: width × height × 4 bytes.
std::vector<std::uint8_t> raster_to_rgba(const Raster& r);

inline constexpr unsigned kMaxImageLevel = 12;

// Side of an image reduced by 2^level: ceil(side / 2^level), at least 1.
std::uint32_t reduced_side(std::uint32_t side, unsigned level);

// Reduces an image by 2^level while its rows arrive one at a time, so that a decoder never holds the
// full-size image: blocks of 2^level straight pixels, alpha-weighted colour, the layout kept. Holds the
// reduced image and one row of sums.
class RasterReducer {
  public:
    RasterReducer(std::uint32_t width, std::uint32_t height, RasterLayout layout, unsigned level);
    // The next row: width × channels bytes. Rows past the height are ignored.
    void add_row(const std::uint8_t* row);
    // The reduced image; rows never given count as transparent black.
    Raster take();

  private:
    void finish_block();
    std::uint32_t width_, height_;
    unsigned level_, channels_, colours_;
    bool alpha_;
    std::uint32_t rows_seen_ = 0;
    Raster out_;
    std::vector<std::uint64_t> sum_ca_, sum_a_, count_;
};

// What the header declares; nothing decoded yet.
struct ImageHeader {
    ImageFormat format = ImageFormat::png;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Bytes a full decode holds at the most (the output and the decoder's own buffers); the memory
    // the decode is charged, not its limit.
    std::uint64_t decode_bytes = 0;
};

// The size from the header alone; none for bytes that no decoder reads.
std::optional<ImageHeader> probe_image_header(std::span<const std::uint8_t> bytes);

class ImageDecoder {
  public:
    // Reads the header and refuses images over the limits. The bytes must outlive the decoder.
    static tl::expected<ImageDecoder, std::string> open(std::span<const std::uint8_t> bytes,
                                                        const DecodeLimits& limits = {});

    const ImageHeader& header() const { return header_; }
    ImageFormat format() const { return header_.format; }
    std::uint32_t width() const { return header_.width; }
    std::uint32_t height() const { return header_.height; }
    std::span<const std::uint8_t> bytes() const { return bytes_; }

    // The embedded ICC profile: none when the image carries none; an error when it cannot be read.
    // GIF and BMP carry none.
    tl::expected<std::optional<std::vector<std::uint8_t>>, std::string> icc_profile() const;

    // The first frame at full size. `reduce_hint` lets a JPEG decode at 1/2^hint of its size through its
    // own scaling (up to 3), a PNG reduce its rows as they are read and a still WebP decode through its
    // scaler (any level); other formats ignore it. The result's size says what was done.
    tl::expected<Raster, std::string> decode(unsigned reduce_hint = 0) const;

  private:
    ImageDecoder(std::span<const std::uint8_t> bytes, ImageHeader header, DecodeLimits limits)
        : bytes_(bytes), header_(header), limits_(limits) {}
    std::span<const std::uint8_t> bytes_;
    ImageHeader header_;
    DecodeLimits limits_;
};

}  // namespace brendosta::render
