/*
 * Builds byte strings that begin like PNG, GIF, BMP, JPEG, WebP and TIFF files and carry a chosen
 * width and height, but hold no picture data. The integer helpers append to the string in
 * big-endian or little-endian order, and the builders append field after field, so the order of
 * the calls is the layout of the header.
 */
#pragma once
// Image headers just large enough for the size probe.

#include <cstdint>
#include <string>

namespace brendosta::format::testing_images {

inline void be32(std::string& s, std::uint32_t v) {
    for (int i = 3; i >= 0; --i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
inline void le16(std::string& s, std::uint32_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void le32(std::string& s, std::uint32_t v) {
    le16(s, v & 0xFFFF);
    le16(s, v >> 16);
}

inline std::string png(std::uint32_t w, std::uint32_t h) {
    std::string s("\x89PNG\r\n\x1a\n", 8);
    be32(s, 13);
    s += "IHDR";
    be32(s, w);
    be32(s, h);
    // The length is given because the literal holds zero bytes, at which the plain constructor
    // would stop.
    s += std::string("\x08\x06\x00\x00\x00", 5);
    be32(s, 0);
    return s;
}
inline std::string gif(std::uint32_t w, std::uint32_t h) {
    std::string s = "GIF89a";
    le16(s, w);
    le16(s, h);
    s += std::string(4, '\0');
    return s;
}
inline std::string bmp(std::int32_t w, std::int32_t h) {
    std::string s = "BM";
    le32(s, 0);
    le32(s, 0);
    le32(s, 54);
    le32(s, 40);
    le32(s, static_cast<std::uint32_t>(w));
    le32(s, static_cast<std::uint32_t>(h));
    s += std::string(28, '\0');
    return s;
}
inline std::string jpeg(std::uint32_t w, std::uint32_t h) {
    std::string s("\xFF\xD8\xFF\xE0", 4);
    s += std::string("\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 16);
    s += std::string("\xFF\xC0\x00\x11\x08", 5);
    // JPEG puts the height before the width, each as two bytes with the high one first.
    s.push_back(static_cast<char>(h >> 8));
    s.push_back(static_cast<char>(h & 0xFF));
    s.push_back(static_cast<char>(w >> 8));
    s.push_back(static_cast<char>(w & 0xFF));
    s += std::string(10, '\0');
    return s;
}
inline std::string webp_lossless(std::uint32_t w, std::uint32_t h) {
    std::string s = "RIFF";
    le32(s, 30);
    s += "WEBPVP8L";
    le32(s, 10);
    s.push_back('\x2f');
    // Both sizes are stored less one, in 14 bits each: 3 by 5 gives 2 | (4 << 14) = 65538. A zero
    // size would wrap around and fill the bits.
    le32(s, (w - 1) | ((h - 1) << 14));
    s += std::string(8, '\0');
    return s;
}
inline std::string tiff(std::uint32_t w, std::uint32_t h) {
    std::string s("II*\0", 4);
    le32(s, 8);
    le16(s, 2);
    le16(s, 256);
    le16(s, 4);
    le32(s, 1);
    le32(s, w);
    le16(s, 257);
    le16(s, 3);
    le32(s, 1);
    // The entry's type is 16-bit but its value slot is four bytes. In little-endian order the low
    // half comes first, so a height below 65536 reads right.
    le32(s, h);
    le32(s, 0);
    return s;
}

}  // namespace brendosta::format::testing_images
