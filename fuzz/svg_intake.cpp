// SVG intake: the markup test and the nesting measure take any bytes, the nesting measure never reports
// more than one past its limit, and gzip inflation stays within its limit.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "svg/intake.h"

using namespace brendosta::svg;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)looks_like_svg_markup(bytes);
    const std::size_t depth = measure_nesting_depth(bytes, 16);
    FUZZ_CHECK(depth <= 17, "the measure stops once it passes its limit");
    FUZZ_CHECK(depth <= size, "no deeper than there are bytes");
    constexpr std::uint64_t kLimit = 1 << 20;
    auto plain = decompress_svg_bytes(bytes, kLimit);
    if (plain) FUZZ_CHECK(plain->size() <= kLimit, "inflation stays within its limit");
    if (auto url = decode_data_url(bytes)) FUZZ_CHECK(url->data.size() <= size, "a data URL never grows");
    return 0;
}
