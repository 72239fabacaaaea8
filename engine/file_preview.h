#pragma once
// Previews of files for the home screen, read from a path without opening the document: the stored
// thumbnail and first page colour of our archives and `.fig` files, or a raster file's own picture,
// decoded by the renderer's raster decoders. Safe on any thread; nothing is kept between calls.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "format/file_preview.h"

namespace brendosta::engine {

// Both parts empty when the file cannot be read, is of a kind without previews or, for the archive
// kinds, is no zip archive.
format::FilePreview read_file_preview(std::string_view path, std::uint32_t max_side);
std::optional<format::PreviewImage> read_file_thumbnail(std::string_view path, std::uint32_t max_side);

// The renderer's decoders in the form the preview readers take.
std::optional<format::DecodedPixels> decode_preview_pixels(std::span<const std::uint8_t> bytes,
                                                           std::uint32_t max_side,
                                                           std::uint64_t memory_limit);

}  // namespace brendosta::engine
