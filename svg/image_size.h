#pragma once
// The pixel size an encoded raster declares in its header (PNG, JPEG, GIF, WebP), without decoding it:
// what an SVG `image` without width or height is sized by.

#include <optional>
#include <string_view>
#include <utility>

namespace brendosta::svg {

std::optional<std::pair<double, double>> raster_size(std::string_view data);

}  // namespace brendosta::svg
