/*
 * Finds out the size of an encoded picture from its first bytes. Each format is recognised by its
 * signature, then the width and height are read at fixed offsets, or for JPEG after a walk over
 * the segments. The byte readers do not check the length, so each branch must do so before calling
 * them.
 */
#include "svg/image_size.h"

#include <cstdint>

namespace brendosta::svg {

namespace {

// The casts to unsigned char matter where char is signed: without them a byte of 0x80 or more
// would be sign-extended and spoil the higher bits.
std::uint32_t be16(std::string_view d, std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(d[i])) << 8 |
           static_cast<unsigned char>(d[i + 1]);
}
std::uint32_t be32(std::string_view d, std::size_t i) {
    return be16(d, i) << 16 | be16(d, i + 2);
}
std::uint32_t le16(std::string_view d, std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(d[i + 1])) << 8 |
           static_cast<unsigned char>(d[i]);
}
std::uint32_t le24(std::string_view d, std::size_t i) {
    return le16(d, i) | static_cast<std::uint32_t>(static_cast<unsigned char>(d[i + 2])) << 16;
}

// A side of zero counts as no size.
std::optional<std::pair<double, double>> sized(std::uint32_t w, std::uint32_t h) {
    if (w == 0 || h == 0) return std::nullopt;
    return std::pair{static_cast<double>(w), static_cast<double>(h)};
}

}  // namespace

std::optional<std::pair<double, double>> raster_size(std::string_view d) {
    if (d.size() >= 24 && d.substr(0, 8) == "\x89PNG\r\n\x1a\n" && d.substr(12, 4) == "IHDR")
        return sized(be32(d, 16), be32(d, 20));
    if (d.size() >= 10 && (d.starts_with("GIF87a") || d.starts_with("GIF89a")))
        return sized(le16(d, 6), le16(d, 8));
    if (d.size() >= 30 && d.substr(0, 4) == "RIFF" && d.substr(8, 4) == "WEBP") {
        std::string_view chunk = d.substr(12, 4);
        // The extended form stores each side less one in 24 bits: the bytes 1F 03 00 are 799, a
        // width of 800.
        if (chunk == "VP8X") return sized(le24(d, 24) + 1, le24(d, 27) + 1);
        if (chunk == "VP8L" && static_cast<unsigned char>(d[20]) == 0x2F) {
            // The lossless form packs both sides, less one, into 14 bits each, width lowest.
            std::uint32_t bits = le16(d, 21) | le16(d, 23) << 16;
            return sized((bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
        }
        // The top two bits of each field hold a scaling hint and are masked off.
        if (chunk == "VP8 ") return sized(le16(d, 26) & 0x3FFF, le16(d, 28) & 0x3FFF);
        return std::nullopt;
    }
    if (d.size() >= 4 && static_cast<unsigned char>(d[0]) == 0xFF &&
        static_cast<unsigned char>(d[1]) == 0xD8) {
        // Walks the markers up to the first start-of-frame.
        std::size_t i = 2;
        // The bound keeps the height at i + 5 and the width at i + 7 inside the data.
        while (i + 9 < d.size()) {
            if (static_cast<unsigned char>(d[i]) != 0xFF) return std::nullopt;
            unsigned char marker = static_cast<unsigned char>(d[i + 1]);
            // Extra 0xFF bytes may pad the space before a marker.
            if (marker == 0xFF) {
                ++i;
                continue;
            }
            // These markers stand alone, without a length field.
            if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
                i += 2;
                continue;
            }
            std::uint32_t len = be16(d, i + 2);
            // C4, C8 and CC lie in the same range but do not start a frame.
            bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (sof) return sized(be16(d, i + 7), be16(d, i + 5));
            // The length counts its own two bytes, so a smaller value is invalid. A length of 16
            // moves i by 18.
            if (len < 2) return std::nullopt;
            i += 2 + len;
        }
    }
    return std::nullopt;
}

}  // namespace brendosta::svg
