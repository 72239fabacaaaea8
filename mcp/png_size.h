#pragma once
// The pixel size a PNG's header states.

#include <cstdint>
#include <string_view>

namespace brendosta::mcp {

struct PngSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
// From the IHDR chunk of bytes that start with the PNG signature; (0, 0) for anything else.
PngSize png_size(std::string_view bytes);

}  // namespace brendosta::mcp
