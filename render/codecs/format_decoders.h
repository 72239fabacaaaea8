#pragma once
// One reader per format behind ImageDecoder; each checks the limits itself before it allocates.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "render/codecs/image_decoder.h"

namespace brendosta::render::codecs {

using Bytes = std::span<const std::uint8_t>;
template <class T>
using Result = tl::expected<T, std::string>;
using IccResult = Result<std::optional<std::vector<std::uint8_t>>>;

// Fails when the header cannot be read or the image is over the limits.
Result<void> check_limits(const ImageHeader& h, const DecodeLimits& limits);

Result<ImageHeader> png_header(Bytes bytes);
// `reduce` > 0: reduced by 2^reduce as the rows are read (not for interlaced images, which come whole).
Result<Raster> png_decode(Bytes bytes, const DecodeLimits& limits, unsigned reduce = 0);

Result<ImageHeader> jpeg_header(Bytes bytes);
Result<Raster> jpeg_decode(Bytes bytes, const DecodeLimits& limits, unsigned reduce);
IccResult jpeg_icc(Bytes bytes);

Result<ImageHeader> webp_header(Bytes bytes);
// `reduce` > 0: a still image reduced by 2^reduce as it is decoded (an animation's first frame comes whole).
Result<Raster> webp_decode(Bytes bytes, const DecodeLimits& limits, unsigned reduce = 0);
IccResult webp_icc(Bytes bytes);

Result<ImageHeader> gif_header(Bytes bytes);
Result<Raster> gif_decode(Bytes bytes, const DecodeLimits& limits);

Result<ImageHeader> tiff_header(Bytes bytes);
Result<Raster> tiff_decode(Bytes bytes, const DecodeLimits& limits);
IccResult tiff_icc(Bytes bytes);

Result<ImageHeader> bmp_header(Bytes bytes);
Result<Raster> bmp_decode(Bytes bytes, const DecodeLimits& limits);

}  // namespace brendosta::render::codecs
