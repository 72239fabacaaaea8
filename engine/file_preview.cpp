/*
 * Chooses a preview route from the kind the path implies: a raster file is read and turned into a
 * small picture, while an archive goes to the format readers, which get `decode_preview_pixels` as
 * their decoder. Reads are capped by kind, and a failed read or decode gives an empty result, not
 * an error.
 */
#include "engine/file_preview.h"

#include <algorithm>

#include "engine/file_access.h"
#include "render/codecs/image_decoder.h"

namespace brendosta::engine {

namespace {

// A view, not a copy: the string must outlive the span.
std::span<const std::uint8_t> bytes_of(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Drops the reason a read failed, since callers here only tell bytes from no bytes.
std::optional<std::string> read_limited(std::string_view path, std::uint64_t cap) {
    auto bytes = read_file_limited(path, cap);
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
}

}  // namespace

std::optional<format::DecodedPixels> decode_preview_pixels(std::span<const std::uint8_t> bytes,
                                                           std::uint32_t max_side,
                                                           std::uint64_t memory_limit) {
    render::DecodeLimits limits;
    limits.max_alloc = memory_limit;
    auto decoder = render::ImageDecoder::open(bytes, limits);
    if (!decoder) return std::nullopt;
    // A JPEG or PNG decodes at a half, quarter or eighth of its size while that still covers the side.
    const std::uint32_t longest = std::max(decoder->width(), decoder->height());
    unsigned hint = 0;
    // Each step halves the longest side, up to three times, and stops before it would fall below
    // `max_side`. With a longest side of 4000 and `max_side` 600, 2000 and 1000 pass but 500 does
    // not, so the hint is 2.
    while (hint < 3 && (longest >> (hint + 1)) >= max_side)
        ++hint;
    auto raster = decoder->decode(hint);
    if (!raster) return std::nullopt;
    format::DecodedPixels out;
    // Taken from the raster, not the decoder, because a reduced decode yields a smaller picture
    // than the size tested above.
    out.width = raster->width;
    out.height = raster->height;
    out.channels = render::layout_channels(raster->layout);
    out.data = std::move(raster->data);
    return out;
}

format::FilePreview read_file_preview(std::string_view path, std::uint32_t max_side) {
    switch (format::file_kind_from_path(path)) {
        case format::FileKind::raster:
            return {read_file_thumbnail(path, max_side), std::nullopt};
        case format::FileKind::native:
        case format::FileKind::fig:
            if (auto bytes = read_limited(path, kMaxReadFileBytes))
                return format::archive_preview(*bytes, max_side, decode_preview_pixels);
            return {};
        default:
            return {};
    }
}

std::optional<format::PreviewImage> read_file_thumbnail(std::string_view path, std::uint32_t max_side) {
    switch (format::file_kind_from_path(path)) {
        case format::FileKind::raster:
            if (auto bytes = read_limited(path, format::kPreviewRasterFileCap))
                return format::preview_image_from_bytes(bytes_of(*bytes), max_side, decode_preview_pixels);
            return std::nullopt;
        case format::FileKind::native:
        case format::FileKind::fig:
            if (auto bytes = read_limited(path, kMaxReadFileBytes))
                return format::archive_thumbnail(*bytes, max_side, decode_preview_pixels);
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

}  // namespace brendosta::engine
