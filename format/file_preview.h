#pragma once
// Previews of recent files drawn before they are opened: the stored thumbnail of our archives and of
// `.fig` files with the colour of their first page, or a raster file's own picture. Nothing here fails:
// what cannot be read gives no picture or no colour. The pixels are decoded by the caller's decoder
// (the raster decoders live above this layer); here the bytes are found, checked, scaled and converted.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "json/json_type.h"

namespace brendosta::format {

enum class FileKind { native, fig, svg, raster, other };

// By the lower-cased extension: ".pelto", ".fig", ".svg", the raster extensions, anything else.
FileKind file_kind_from_path(std::string_view path);

struct PreviewImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;  // 8-bit straight RGBA, row by row
    bool operator==(const PreviewImage&) const = default;
};

using PreviewColor = std::array<float, 4>;  // r, g, b, a in 0..1

struct FilePreview {
    std::optional<PreviewImage> image;
    std::optional<PreviewColor> background;
};

// Pixels as a decoder gives them: 1 (grey), 2 (grey, alpha), 3 (RGB) or 4 (RGBA) 8-bit channels, rows
// without padding.
struct DecodedPixels {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    unsigned channels = 4;
    std::vector<std::uint8_t> data;
};

// Decodes the first picture of any raster format the decoder knows, asking for at most `memory_limit`
// bytes; it may give a smaller picture than stored when `max_side` allows (a decoder's own scaling).
using PreviewDecoder = std::function<std::optional<DecodedPixels>(
    std::span<const std::uint8_t> bytes, std::uint32_t max_side, std::uint64_t memory_limit)>;

inline constexpr std::uint64_t kPreviewThumbnailCap = 8'388'608;    // thumbnail.png
inline constexpr std::uint64_t kPreviewDocumentCap = 67'108'864;    // document.json
inline constexpr std::uint64_t kPreviewMetaCap = 1'048'576;         // meta.json
inline constexpr std::uint64_t kPreviewRasterFileCap = 33'554'432;  // a raster file read whole
inline constexpr std::uint64_t kPreviewDecodeMemory = 536'870'912;  // asked of the decoder
inline constexpr std::uint32_t kPreviewLargestSide = 8192;

// The side asked for as the preview uses it: 0 counts as 1, above 8192 as 8192.
std::uint32_t preview_side(std::uint32_t requested);

// Decoded, scaled down to fit a square of the side (proportions kept) and made RGBA; none for bytes
// the decoder refuses, a picture of no area or pixels that do not match their size.
std::optional<PreviewImage> preview_image_from_bytes(std::span<const std::uint8_t> bytes,
                                                     std::uint32_t max_side, const PreviewDecoder& decode);

// {r, g, b, a?}: numbers, finite, each clamped to 0..1, `a` 1 when absent; none otherwise.
std::optional<PreviewColor> preview_color(const brendosta::json::Json& value);

// An archive's thumbnail and the colour of its first page (`document.json`, else `meta.json`'s
// `client_meta`.`background_color`); empty for bytes that are no zip archive.
FilePreview archive_preview(std::string_view archive, std::uint32_t max_side, const PreviewDecoder& decode);
std::optional<PreviewImage> archive_thumbnail(std::string_view archive, std::uint32_t max_side,
                                              const PreviewDecoder& decode);

}  // namespace brendosta::format
