// Image headers as an archive or a command hands them in: the size probe never reads past the bytes
// (the input is copied to a buffer of exactly its size), a size read stays within what the format's
// fields can hold, and bytes after the header never change it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "format/image_intake.h"
#include "fuzz/fuzz_check.h"

using namespace brendosta;

namespace {

// The largest side each format's header fields can state.
std::uint64_t largest_side(std::string_view b) {
    if (b.starts_with("GIF")) return 0xFFFF;
    if (b.starts_with("\xFF\xD8")) return 0xFFFF;
    if (b.starts_with("RIFF")) return std::uint64_t{1} << 24;
    return 0xFFFFFFFFu;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Heap bytes of exactly this size: a read one past them is reported.
    auto exact = std::make_unique<char[]>(size);
    std::copy(data, data + size, exact.get());
    const std::string_view bytes(exact.get(), size);

    auto read = format::read_image_size(bytes);
    if (!read) {
        FUZZ_CHECK(!read.error().empty(), "a refusal has a text");
        const model::StoredImage probed = format::probe_image_size(model::ImageBytes(data, data + size));
        FUZZ_CHECK(probed.width == 0 && probed.height == 0, "an unreadable header probes as 0 x 0");
        return 0;
    }
    FUZZ_CHECK(read->width <= largest_side(bytes) && read->height <= largest_side(bytes),
               "a side within what the format can state");

    std::string longer(bytes);
    longer.append(64, '\xAB');
    auto again = format::read_image_size(longer);
    FUZZ_CHECK(again && again->width == read->width && again->height == read->height,
               "bytes after the header change nothing");

    const model::StoredImage probed = format::probe_image_size(model::ImageBytes(data, data + size));
    FUZZ_CHECK(probed.width == read->width && probed.height == read->height, "the probe reports the header");
    return 0;
}
