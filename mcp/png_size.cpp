/*
 * Reads width and height at fixed offsets in the header, without decoding the picture.
 */
#include "mcp/png_size.h"

namespace brendosta::mcp {

PngSize png_size(std::string_view bytes) {
    constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
    if (bytes.size() < 24 || bytes.substr(0, 8) != kSignature || bytes.substr(12, 4) != "IHDR") return {};
    // Big-endian: 00 00 06 40 gives 1600. The cast to unsigned char keeps bytes above 127 from
    // being sign-extended.
    auto be32 = [&](std::size_t at) {
        return (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24) |
               (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
               (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
    };
    return {be32(16), be32(20)};
}

}  // namespace brendosta::mcp
