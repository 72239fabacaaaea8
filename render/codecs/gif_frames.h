#pragma once
// GIF frames composited onto the logical screen, record by record (never the whole file into memory
// at once), with the disposal methods applied by us.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <tl/expected.hpp>

namespace brendosta::render {

struct GifCanvasFrame {
    std::vector<std::uint8_t> rgba;  // straight alpha, canvas width × height × 4
    std::uint32_t delay_ms = 0;      // the frame's delay as stored (hundredths × 10)
};

struct GifFrames {
    std::uint32_t width = 0;  // the logical screen
    std::uint32_t height = 0;
    std::vector<GifCanvasFrame> frames;
    bool complete = false;  // false when a decoding error ended the list early
};

// Fails when the file does not open, the screen is empty, over `max_side` per side or over
// `max_pixels`, or no frame could be read. Otherwise reads at most `max_frames` frames; an error after
// the first ends the list and keeps what was read.
tl::expected<GifFrames, std::string> read_gif_frames(std::span<const std::uint8_t> bytes,
                                                     std::size_t max_frames, std::uint32_t max_side,
                                                     std::uint64_t max_pixels);

}  // namespace brendosta::render
