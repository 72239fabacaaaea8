#pragma once
// A bounded reader of the PNG chunks before the image data that say how the colours are encoded:
// iCCP, sRGB, gAMA and cHRM. libpng is not asked: it drops iCCP once it has seen sRGB and refuses
// profiles over its own size limit, and either would hide what the file declares.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <tl/expected.hpp>

namespace brendosta::render {

// An inflated profile is cut at this size, one byte over the largest profile we accept, so that a
// larger one is recognised without inflating all of it.
inline constexpr std::size_t kMaxIccInflate = 4 * 1024 * 1024 + 1;
// The ancillary chunk data the reader walks before it gives up.
inline constexpr std::uint64_t kPngChunkMemoryLimit = 64 * 1024 * 1024;

struct PngColourChunks {
    // The first iCCP chunk: none without one, an error text when its data does not inflate.
    tl::expected<std::optional<std::vector<std::uint8_t>>, std::string> iccp = std::nullopt;
    bool srgb = false;
    std::optional<std::uint32_t> gama;  // gamma × 100,000
    std::optional<std::array<std::uint32_t, 8>>
        chrm;  // white x, y; red x, y; green x, y; blue x, y; × 100,000
};

// Walks the chunks from the signature to the first IDAT (or IEND); fails on bytes that are not a PNG, a
// chunk that runs past the end, or more than kPngChunkMemoryLimit bytes of chunk data. Chunks whose CRC
// does not match are skipped, as a decoder does with damaged ancillary chunks.
tl::expected<PngColourChunks, std::string> read_png_colour_chunks(std::span<const std::uint8_t> bytes);

// False when a chunk before the first IDAT (or IEND) declares more bytes than the file has left; true
// where the bytes end inside a chunk's header, which the reader of the file reports. Headers alone are read.
bool png_chunks_before_data_fit(std::span<const std::uint8_t> bytes);

}  // namespace brendosta::render
