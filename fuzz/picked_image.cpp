// Bytes picked as an image for a paint: the probe reads them or refuses, and a readable picture is stored
// under a key that the same bytes always give, once.

#include <cstddef>
#include <cstdint>

#include "format/image_intake.h"
#include "fuzz/fuzz_check.h"
#include "model/document.h"

using namespace brendosta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const model::ImageBytes bytes(data, data + size);
    (void)format::probe_image_size(bytes);
    model::Document doc;
    auto first = format::store_image_bytes(doc, bytes);
    auto second = format::store_image_bytes(doc, bytes);
    FUZZ_CHECK(first.has_value() == second.has_value(), "the same bytes are read the same way");
    if (first) {
        FUZZ_CHECK(first->hash == second->hash, "the same bytes give the same key");
        FUZZ_CHECK(doc.images.size() == 1, "one picture is stored once");
        FUZZ_CHECK(doc.images.find(first->hash) != nullptr, "the key names the stored picture");
    } else {
        FUZZ_CHECK(doc.images.size() == 0, "a refused picture leaves the store as it was");
    }
    return 0;
}
