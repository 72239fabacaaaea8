/*
 * Recognises an image format from its first bytes and passes each request to the matching codec.
 * Opening a decoder reads the header and applies the size limits before any pixels are decoded;
 * icc_profile and decode then dispatch on the format found. RasterReducer shrinks an image fed row
 * by row from the top, keeping sums for just one band of blocks at a time. The remaining helpers
 * compute reduced sizes and bring every layout to RGBA.
 */
#include "render/codecs/image_decoder.h"

#include <algorithm>

#include <cstring>

#include "render/codecs/format_decoders.h"
#include "render/codecs/png_chunks.h"

namespace brendosta::render {

std::optional<ImageFormat> guess_image_format(std::span<const std::uint8_t> b) {
    auto starts = [&](const char* sig, std::size_t n, std::size_t at = 0) {
        // The length is passed in because some signatures contain zero bytes, which would end a C
        // string early. It is checked before the comparison, so short or empty input simply does
        // not match.
        return b.size() >= at + n && std::memcmp(b.data() + at, sig, n) == 0;
    };
    if (starts("\x89PNG\r\n\x1a\n", 8)) return ImageFormat::png;
    if (starts("\xFF\xD8\xFF", 3)) return ImageFormat::jpeg;
    if (starts("GIF87a", 6) || starts("GIF89a", 6)) return ImageFormat::gif;
    // RIFF is a container that other kinds of file use too, so the form type at offset 8 must
    // match as well.
    if (starts("RIFF", 4) && starts("WEBP", 4, 8)) return ImageFormat::webp;
    if (starts("II*\0", 4) || starts("MM\0*", 4)) return ImageFormat::tiff;
    // Two letters are the weakest signature here, so they are tried after the longer ones.
    if (starts("BM", 2)) return ImageFormat::bmp;
    return std::nullopt;
}

// Divides by 2^level and rounds up, so a partial block at the edge gets its own output pixel: 1001
// at level 3 gives 1008 / 8 = 126. The result is never below 1. From level 32 on, one block covers
// any 32-bit side. The sum is done in 64 bits so that a large side cannot wrap.
std::uint32_t reduced_side(std::uint32_t side, unsigned level) {
    if (level >= 32) return 1;
    const std::uint64_t f = std::uint64_t{1} << level;
    return static_cast<std::uint32_t>(std::max<std::uint64_t>(1, (std::uint64_t{side} + f - 1) / f));
}

RasterReducer::RasterReducer(std::uint32_t width, std::uint32_t height, RasterLayout layout, unsigned level)
    : width_(width),
      height_(height),
      level_(std::min(level, kMaxImageLevel)),
      channels_(layout_channels(layout)),
      colours_(layout_is_gray(layout) ? 1 : 3),
      alpha_(layout == RasterLayout::gray_alpha || layout == RasterLayout::rgba) {
    out_.width = reduced_side(width, level_);
    out_.height = reduced_side(height, level_);
    out_.layout = layout;
    // Zero-filled, so output rows for which no input arrives stay zero.
    out_.data.assign(std::size_t{out_.width} * out_.height * channels_, 0);
    // The sums cover a single output row and are reused for each band, so the working memory
    // depends on the output width and not on the image height.
    sum_ca_.assign(std::size_t{out_.width} * colours_, 0);
    sum_a_.assign(out_.width, 0);
    count_.assign(out_.width, 0);
}

void RasterReducer::add_row(const std::uint8_t* row) {
    // Rows beyond the stated height are ignored, which keeps finish_block inside the output. Each
    // row passed in must hold width × channels bytes.
    if (rows_seen_ >= height_) return;
    for (std::uint32_t x = 0; x < width_; ++x) {
        const std::uint8_t* p = row + std::size_t{x} * channels_;
        const std::uint32_t ox = x >> level_;
        // Alpha is the last channel when the layout has one. Opaque layouts use 255 throughout,
        // which turns the weighted mean into a plain one.
        const unsigned a = alpha_ ? p[channels_ - 1] : 255;
        sum_a_[ox] += a;
        ++count_[ox];
        // Colour is weighted by alpha so that the hidden colour of transparent pixels does not
        // bleed in. Opaque 255 beside a transparent 0 sums to 65025 over an alpha sum of 255 and
        // stays 255; an unweighted mean would darken it to 128.
        for (unsigned k = 0; k < colours_; ++k)
            sum_ca_[std::size_t{ox} * colours_ + k] += std::uint64_t{p[k]} * a;
    }
    ++rows_seen_;
    // A band ends after each 2^level rows or at the last row. With height 10 and level 2, that is
    // after rows 4, 8 and 10. At level 0 the mask is 0 and every row is a band.
    if ((rows_seen_ & ((1u << level_) - 1)) == 0 || rows_seen_ == height_) finish_block();
}

void RasterReducer::finish_block() {
    // rows_seen_ already includes the band's last row, hence the - 1: after 8 rows at level 2, 7
    // >> 2 selects output row 1.
    const std::uint32_t oy = (rows_seen_ - 1) >> level_;
    std::uint8_t* orow = out_.data.data() + std::size_t{oy} * out_.width * channels_;
    for (std::uint32_t ox = 0; ox < out_.width; ++ox) {
        std::uint8_t* q = orow + std::size_t{ox} * channels_;
        const std::uint64_t n = count_[ox], sa = sum_a_[ox];
        for (unsigned k = 0; k < colours_; ++k)
            q[k] = sa == 0 ? 0
                           : static_cast<std::uint8_t>(std::min<std::uint64_t>(
                                 255, (sum_ca_[std::size_t{ox} * colours_ + k] + sa / 2) / sa));
        // Alpha itself is the plain rounded mean over the pixels seen: 255 and 0 give (255 + 1) /
        // 2 = 128.
        if (alpha_ && n > 0)
            q[channels_ - 1] = static_cast<std::uint8_t>(std::min<std::uint64_t>(255, (sa + n / 2) / n));
    }
    // The next band must start from zero, or this one would be added into it.
    std::fill(sum_ca_.begin(), sum_ca_.end(), 0);
    std::fill(sum_a_.begin(), sum_a_.end(), 0);
    std::fill(count_.begin(), count_.end(), 0);
}

Raster RasterReducer::take() {
    // Flushes a band left open when the rows stopped early: 6 rows at level 2 leave two pending
    // for output row 1. Finished bands must not be flushed again, since the cleared sums would
    // overwrite their colours with 0. The raster is moved out, so take ends the use of the
    // reducer.
    if (rows_seen_ > 0 && rows_seen_ < height_ && (rows_seen_ & ((1u << level_) - 1)) != 0) finish_block();
    return std::move(out_);
}

std::vector<std::uint8_t> raster_to_rgba(const Raster& r) {
    const std::size_t n = std::size_t{r.width} * r.height;
    const unsigned ch = layout_channels(r.layout);
    // The pixels are already in the target layout, so they are copied at once, without any surplus
    // bytes at the end.
    if (r.layout == RasterLayout::rgba && r.data.size() >= n * 4) {
        return std::vector<std::uint8_t>(r.data.begin(), r.data.begin() + static_cast<std::ptrdiff_t>(n * 4));
    }
    std::vector<std::uint8_t> out(n * 4, 0);
    // A buffer too short for its size gives a fully transparent image of the right size, so
    // callers can still rely on n × 4 bytes.
    if (r.data.size() < n * ch) return out;
    const std::uint8_t* s = r.data.data();
    std::uint8_t* d = out.data();
    for (std::size_t i = 0; i < n; ++i, s += ch, d += 4) {
        switch (r.layout) {
            case RasterLayout::gray:
                d[0] = d[1] = d[2] = s[0];
                d[3] = 255;
                break;
            case RasterLayout::gray_alpha:
                d[0] = d[1] = d[2] = s[0];
                d[3] = s[1];
                break;
            case RasterLayout::rgb:
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
                d[3] = 255;
                break;
            case RasterLayout::rgba:
                std::memcpy(d, s, 4);
                break;
        }
    }
    return out;
}

namespace codecs {

Result<void> check_limits(const ImageHeader& h, const DecodeLimits& limits) {
    if (h.width == 0 || h.height == 0) return tl::unexpected(std::string("the image is empty"));
    // A side limit of 0 means no limit on that side. The memory limit has no such exception: 0
    // there refuses every image.
    if ((limits.max_width && h.width > limits.max_width) ||
        (limits.max_height && h.height > limits.max_height)) {
        return tl::unexpected(std::string("the image is larger than we decode"));
    }
    // Counts four bytes per pixel whatever the layout. Exactly reaching the limit passes: 16,384 ×
    // 8,192 × 4 is 512 MiB and fits a limit of 512 MiB.
    if (std::uint64_t{h.width} * h.height * 4 > limits.max_alloc)
        return tl::unexpected(std::string("the image needs too much memory to decode"));
    return {};
}

}  // namespace codecs

namespace {

tl::expected<ImageHeader, std::string> read_header(std::span<const std::uint8_t> bytes) {
    const auto format = guess_image_format(bytes);
    if (!format) return tl::unexpected(std::string("not an image format we read"));
    switch (*format) {
        case ImageFormat::png:
            return codecs::png_header(bytes);
        case ImageFormat::jpeg:
            return codecs::jpeg_header(bytes);
        case ImageFormat::gif:
            return codecs::gif_header(bytes);
        case ImageFormat::webp:
            return codecs::webp_header(bytes);
        case ImageFormat::tiff:
            return codecs::tiff_header(bytes);
        case ImageFormat::bmp:
            return codecs::bmp_header(bytes);
    }
    return tl::unexpected(std::string("not an image format we read"));
}

}  // namespace

// Applies no size limits, so an image too large to decode still reports its size here; open is
// where limits are enforced.
std::optional<ImageHeader> probe_image_header(std::span<const std::uint8_t> bytes) {
    auto h = read_header(bytes);
    if (!h || h->width == 0 || h->height == 0) return std::nullopt;
    return *h;
}

tl::expected<ImageDecoder, std::string> ImageDecoder::open(std::span<const std::uint8_t> bytes,
                                                           const DecodeLimits& limits) {
    auto h = read_header(bytes);
    if (!h) return tl::unexpected(h.error());
    if (auto ok = codecs::check_limits(*h, limits); !ok) return tl::unexpected(ok.error());
    return ImageDecoder(bytes, *h, limits);
}

// Separates two outcomes: an error when the profile data could not be read, and an empty optional
// when there is none to return, as for GIF and BMP here.
tl::expected<std::optional<std::vector<std::uint8_t>>, std::string> ImageDecoder::icc_profile() const {
    switch (header_.format) {
        case ImageFormat::png: {
            auto chunks = read_png_colour_chunks(bytes_);
            if (!chunks) return tl::unexpected(chunks.error());
            return chunks->iccp;
        }
        case ImageFormat::jpeg:
            return codecs::jpeg_icc(bytes_);
        case ImageFormat::webp:
            return codecs::webp_icc(bytes_);
        case ImageFormat::tiff:
            return codecs::tiff_icc(bytes_);
        case ImageFormat::gif:
        case ImageFormat::bmp:
            return std::nullopt;
    }
    return std::nullopt;
}

// Only PNG, JPEG and WebP receive the hint. A caller that asks for a reduction must compare the
// size of the result with the header's and reduce the rest itself, as decode_at does.
tl::expected<Raster, std::string> ImageDecoder::decode(unsigned reduce_hint) const {
    switch (header_.format) {
        case ImageFormat::png:
            return codecs::png_decode(bytes_, limits_, reduce_hint);
        case ImageFormat::jpeg:
            return codecs::jpeg_decode(bytes_, limits_, reduce_hint);
        case ImageFormat::gif:
            return codecs::gif_decode(bytes_, limits_);
        case ImageFormat::webp:
            return codecs::webp_decode(bytes_, limits_, reduce_hint);
        case ImageFormat::tiff:
            return codecs::tiff_decode(bytes_, limits_);
        case ImageFormat::bmp:
            return codecs::bmp_decode(bytes_, limits_);
    }
    return tl::unexpected(std::string("not an image format we read"));
}

}  // namespace brendosta::render
