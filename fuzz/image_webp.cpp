// Any bytes as a WEBP file: the decoder opens them under small limits and never crashes, reads no more
// than the limits allow, and hands out pixels of the size the header declared.

#include <cstddef>
#include <cstdint>

#include "fuzz/image_decode_check.h"
#include "render/codecs/image_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    brendosta::fuzz::check_image_decode(data, size, brendosta::render::ImageFormat::webp);
    return 0;
}
