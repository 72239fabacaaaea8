// Change batches from a peer on the live-session wire: what decodes encodes back to the same bytes and
// decodes to an equal batch; counts never allocate ahead of the bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "collab/change_ops.h"
#include "fuzz/fuzz_check.h"

using namespace brendosta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto batch = collab::decode_batch(bytes);
    if (!batch) return 0;
    const std::string again = collab::encode_batch(*batch);
    auto back = collab::decode_batch(again);
    FUZZ_CHECK(back.has_value(), "an encoded batch decodes");
    FUZZ_CHECK(collab::batches_equal(*back, *batch), "a batch survives the wire");
    FUZZ_CHECK(collab::encode_batch(*back) == again, "encoding is stable");
    return 0;
}
