#pragma once
// The raw encoders behind raster export: straight-alpha or opaque 8-bit pixels in, file bytes out,
// with an optional ICC profile embedded. Errors are texts for the user.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <tl/expected.hpp>

namespace brendosta::render {

using EncodeResult = tl::expected<std::vector<std::uint8_t>, std::string>;

inline constexpr int kPngFastCompression = 1;  // zlib level: export favours speed over size
inline constexpr int kJpegExportQuality = 90;
inline constexpr std::uint32_t kMaxWebpSide = 16383;

// A PNG chunk: its type and data.
struct PngChunk {
    std::array<char, 4> type{};
    std::span<const std::uint8_t> data;
};
// Appends the chunk's length, type, data and CRC-32.
void append_png_chunk(std::vector<std::uint8_t>& out, const PngChunk& chunk);

// Row y of straight RGBA: a pointer to its width × 4 bytes, which may be the scratch row it is given.
using PngRows = std::function<const std::uint8_t*(std::uint32_t y, std::uint8_t* scratch)>;
// Where an encoder's bytes go as they are made, in order; false stops the encoder with an error (the
// output failed).
using PngBytes = std::function<bool(std::span<const std::uint8_t> bytes)>;
// encode_png_rows's bytes given to `out` as they are made: the file is not held by the encoder.
tl::expected<void, std::string> encode_png_rows_to(const PngBytes& out, std::uint32_t width,
                                                   std::uint32_t height, const PngRows& rows,
                                                   std::optional<std::span<const std::uint8_t>> icc,
                                                   int compression = kPngFastCompression,
                                                   const PngChunk* after_header = nullptr);
// The rows asked for one at a time: adaptive row filtering, the given zlib level, profile as iCCP;
// `after_header`, when given, is written right after IHDR.
EncodeResult encode_png_rows(std::uint32_t width, std::uint32_t height, const PngRows& rows,
                             std::optional<std::span<const std::uint8_t>> icc,
                             int compression = kPngFastCompression, const PngChunk* after_header = nullptr);
// Straight RGBA, adaptive row filtering, the given zlib level, profile as iCCP.
EncodeResult encode_png_rgba(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                             std::optional<std::span<const std::uint8_t>> icc,
                             int compression = kPngFastCompression);

// Opaque RGB, baseline, quality 1..100, profile in APP2 markers.
EncodeResult encode_jpeg_rgb(std::span<const std::uint8_t> rgb, std::uint32_t width, std::uint32_t height,
                             int quality, std::optional<std::span<const std::uint8_t>> icc);

// Straight RGBA, lossless, profile as an ICCP chunk; sides at most kMaxWebpSide.
EncodeResult encode_webp_lossless(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                  std::uint32_t height, std::optional<std::span<const std::uint8_t>> icc);

}  // namespace brendosta::render
