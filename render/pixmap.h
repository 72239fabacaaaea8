#pragma once
// The raster every drawing pass, decoder and encoder works on.
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace brendosta::render {

// Premultiplied R, G, B, A bytes in that order, rows from the top; on a little-endian machine this is
// pixman's PIXMAN_a8b8g8r8, so pixels go to pixman and to the encoders without a swizzle.
static_assert(std::endian::native == std::endian::little, "pixmaps assume a little-endian machine");

inline constexpr uint32_t kMaxPixmapSide = 16384;

struct Pixmap {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> data;  // width * height * 4 bytes

    Pixmap() = default;
    // A fully transparent pixmap; sides outside 1..kMaxPixmapSide give an empty one (see valid()).
    Pixmap(uint32_t w, uint32_t h) {
        if (w == 0 || h == 0 || w > kMaxPixmapSide || h > kMaxPixmapSide) return;
        width = w;
        height = h;
        data.assign(size_t{w} * h * 4, 0);
    }
    bool valid() const { return width > 0 && height > 0 && data.size() == size_t{width} * height * 4; }
    size_t stride() const { return size_t{width} * 4; }
    uint8_t* row(uint32_t y) { return data.data() + y * stride(); }
    const uint8_t* row(uint32_t y) const { return data.data() + y * stride(); }
    uint8_t* pixel(uint32_t x, uint32_t y) { return row(y) + size_t{x} * 4; }
    const uint8_t* pixel(uint32_t x, uint32_t y) const { return row(y) + size_t{x} * 4; }

    bool operator==(const Pixmap&) const = default;
};

// Decoded images are shared by reference between the image caches and the shaders that sample them.
using SharedPixmap = std::shared_ptr<const Pixmap>;

}  // namespace brendosta::render
