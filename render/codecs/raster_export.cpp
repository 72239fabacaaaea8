/*
 * Turns premultiplied RGBA pixels into straight ones, puts them on white where the format has no
 * alpha, and passes them to the PNG, JPEG or WebP encoder. export_raster chooses the path by
 * format: PNG is converted row by row inside the encoder's callback, while JPEG and WebP convert
 * the whole pixmap first. export_png_rows follows the same PNG path for a caller that supplies
 * rows and takes the bytes in pieces. Export labels the pixels with a colour profile but does not
 * convert them; convert_pixmap_to_srgb is a separate step.
 */
#include "render/codecs/raster_export.h"

#include <algorithm>
#include <cstring>

#include "base/gcc_warnings.h"
#include "render/codecs/image_encoders.h"

namespace brendosta::render {

namespace {

// `bytes` premultiplied RGBA bytes of s as straight RGBA into d.
void unpremultiply_into(const std::uint8_t* s, std::uint8_t* d, std::size_t bytes) {
    // Stops before an incomplete last pixel, whose bytes in d are left as they were.
    for (std::size_t i = 0; i + 3 < bytes; i += 4) {
        const unsigned a = s[i + 3];
        // There is no colour to recover at zero alpha, and the division below would be by zero.
        if (a == 0) {
            std::memset(d + i, 0, 4);
            continue;
        }
        // The formula below would give the same bytes for opaque pixels; this skips three
        // divisions.
        if (a == 255) {
            std::memcpy(d + i, s + i, 4);
            continue;
        }
        // Adding a / 2 rounds to nearest: c = 64 at a = 128 gives (16320 + 64) / 128 = 128. A
        // colour above its alpha, which premultiplied data should not hold, would pass 255 (200 at
        // a = 100 gives 510), so it is clamped before the cast.
        for (int k = 0; k < 3; ++k)
            d[i + k] = static_cast<std::uint8_t>(std::min(255u, (s[i + k] * 255u + a / 2) / a));
        d[i + 3] = static_cast<std::uint8_t>(a);
    }
}

}  // namespace

std::vector<std::uint8_t> unpremultiply_pixels(const Pixmap& pixmap) {
    std::vector<std::uint8_t> out(pixmap.data.size());
    unpremultiply_into(pixmap.data.data(), out.data(), pixmap.data.size());
    return out;
}

std::vector<std::uint8_t> composite_on_white(std::span<const std::uint8_t> rgba) {
    // Rounds down, so bytes after the last whole pixel are dropped.
    const std::size_t n = rgba.size() / 4;
    std::vector<std::uint8_t> out(n * 3);
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned a = rgba[i * 4 + 3];
        // Adding 127 rounds to nearest: black at a = 128 gives (0 + 127 · 255 + 127) / 255 = 127.
        // The two weights add up to 255, so the result stays within 255 without a clamp, and a = 0
        // gives pure white.
        for (int k = 0; k < 3; ++k) {
            out[i * 3 + k] = static_cast<std::uint8_t>((rgba[i * 4 + k] * a + (255 - a) * 255 + 127) / 255);
        }
    }
    return out;
}

namespace {

// The PNG of the premultiplied rows, with `after_header` right after IHDR when given.
tl::expected<std::vector<std::uint8_t>, std::string> encode_png_with(
    std::uint32_t width, std::uint32_t height, const PremultipliedRows& rows,
    std::optional<std::span<const std::uint8_t>> icc, const PngChunk* after_header) {
    // Row by row: a large image is not held a second time as straight colour.
    const std::size_t stride = std::size_t{width} * 4;
    // The encoder lends a buffer of width · 4 bytes for each row; the callback fills it and hands
    // it back, so rows(y) must point to at least that many bytes.
    return encode_png_rows(
        width, height,
        [&](std::uint32_t y, std::uint8_t* row) {
            unpremultiply_into(rows(y), row, stride);
            return row;
        },
        icc, kPngFastCompression, after_header);
}

tl::expected<std::vector<std::uint8_t>, std::string> encode_png_with(
    const Pixmap& pixmap, std::optional<std::span<const std::uint8_t>> icc, const PngChunk* after_header) {
    // Checked first because the row callback does not look at the buffer's size. A pixmap with a
    // zero side passes here and is refused by encode_png_rows_to with the same message.
    if (pixmap.data.size() < std::size_t{pixmap.width} * pixmap.height * 4)
        return tl::unexpected(std::string("PNG encoding failed: the image is empty"));
    return encode_png_with(
        pixmap.width, pixmap.height, [&](std::uint32_t y) { return pixmap.row(y); }, icc, after_header);
}

std::optional<std::vector<std::uint8_t>> icc_for(bool display_p3) {
    if (display_p3) return model::build_icc_profile(model::ColorProfile::displayP3);
    return std::nullopt;
}

// The colour chunk an exported PNG carries right after IHDR.
PngChunk colour_chunk(bool display_p3) {
    // Static, so that the bytes still exist after the return even if the chunk only refers to
    // them.
    static constexpr std::uint8_t kCicp[] = {0x0C, 0x0D, 0x00, 0x01};
    static constexpr std::uint8_t kSrgb[] = {0x00};
    return display_p3 ? PngChunk{{'c', 'I', 'C', 'P'}, kCicp} : PngChunk{{'s', 'R', 'G', 'B'}, kSrgb};
}

}  // namespace

tl::expected<std::vector<std::uint8_t>, std::string> encode_png(
    const Pixmap& pixmap, std::optional<std::span<const std::uint8_t>> icc) {
    // No colour chunk here, unlike export_raster: the file carries just the profile the caller
    // gives.
    return encode_png_with(pixmap, icc, nullptr);
}

// g++ 12: an impossible overflow in the inlined vector insert of the signature.
PELTO_GCC12_QUIET_COPIES
std::vector<std::uint8_t> insert_png_chunk(std::span<const std::uint8_t> png, const std::array<char, 4>& type,
                                           std::span<const std::uint8_t> data) {
    // Offset 12 is where the first chunk's type lies, after 8 signature bytes and 4 length bytes.
    // The size test comes first so that the comparison stays inside the data.
    if (png.size() <= 32 || std::memcmp(png.data() + 12, "IHDR", 4) != 0) {
        return std::vector<std::uint8_t>(png.begin(), png.end());
    }
    std::vector<std::uint8_t> out;
    // The 12 bytes are the new chunk's length, type and CRC, 4 each.
    out.reserve(png.size() + 12 + data.size());
    // 33 = 8 of signature + 4 length + 4 type + 13 data + 4 CRC, the end of IHDR.
    out.insert(out.end(), png.begin(), png.begin() + 33);
    append_png_chunk(out, {type, data});
    out.insert(out.end(), png.begin() + 33, png.end());
    return out;
}
PELTO_GCC12_END

std::optional<std::string> export_size_error(model::ExportFormat format, std::uint32_t width,
                                             std::uint32_t height) {
    if (format == model::ExportFormat::webp && (width > kMaxWebpSide || height > kMaxWebpSide))
        return std::string("WebP images are at most 16383 pixels per side");
    return std::nullopt;
}

tl::expected<std::vector<std::uint8_t>, std::string> export_raster(const Pixmap& pixmap,
                                                                   model::ExportFormat format,
                                                                   bool display_p3) {
    // Must stay in scope until the encoder returns, since icc_span only views it.
    const std::optional<std::vector<std::uint8_t>> icc = icc_for(display_p3);
    std::optional<std::span<const std::uint8_t>> icc_span;
    if (icc) icc_span = std::span<const std::uint8_t>(*icc);
    switch (format) {
        case model::ExportFormat::png: {
            // Written in its place as the bytes are made: a large image's file is not copied to make room.
            const PngChunk colour = colour_chunk(display_p3);
            return encode_png_with(pixmap, icc_span, &colour);
        }
        case model::ExportFormat::jpg: {
            // JPEG has no alpha. The pixels are made straight first because composite_on_white
            // multiplies by alpha itself; premultiplied input would be darkened twice.
            const std::vector<std::uint8_t> rgb = composite_on_white(unpremultiply_pixels(pixmap));
            return encode_jpeg_rgb(rgb, pixmap.width, pixmap.height, kJpegExportQuality, icc_span);
        }
        case model::ExportFormat::webp:
            return encode_webp_lossless(unpremultiply_pixels(pixmap), pixmap.width, pixmap.height, icc_span);
        case model::ExportFormat::pdf:
            return tl::unexpected(std::string("PDF is not a pixel format"));
        case model::ExportFormat::svg:
            break;
    }
    return tl::unexpected(std::string("SVG is not a pixel format"));
}

// When out answers false, the encoder stops and an error comes back. The bytes already given to
// out are then an incomplete file, which the caller has to discard.
tl::expected<void, std::string> export_png_rows(const std::function<bool(std::span<const std::uint8_t>)>& out,
                                                std::uint32_t width, std::uint32_t height,
                                                const PremultipliedRows& rows, bool display_p3) {
    const std::optional<std::vector<std::uint8_t>> icc = icc_for(display_p3);
    std::optional<std::span<const std::uint8_t>> icc_span;
    if (icc) icc_span = std::span<const std::uint8_t>(*icc);
    const PngChunk colour = colour_chunk(display_p3);
    const std::size_t stride = std::size_t{width} * 4;
    return encode_png_rows_to(
        out, width, height,
        [&](std::uint32_t y, std::uint8_t* row) {
            unpremultiply_into(rows(y), row, stride);
            return row;
        },
        icc_span, kPngFastCompression, &colour);
}

// Changes the pixel values in place, so a second call with the same profile would convert them
// again.
void convert_pixmap_to_srgb(Pixmap& pixmap, model::ColorProfile profile) {
    if (profile == model::ColorProfile::srgb) return;
    model::convert_pixels_profile(model::profile_conversion_matrix(profile, model::ColorProfile::srgb),
                                  pixmap.data);
}

}  // namespace brendosta::render
