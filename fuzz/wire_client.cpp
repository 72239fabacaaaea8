// Client messages as a host receives them: any frame decodes or fails with a text, never reads outside
// it, and what decodes encodes to a frame that decodes to the same message.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "collab-net/wire.h"
#include "fuzz/fuzz_check.h"

using namespace brendosta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view frame(reinterpret_cast<const char*>(data), size);
    auto m = collab_net::decode_client_message(frame, 64u << 20);
    if (!m) {
        FUZZ_CHECK(!collab::fmt_collab_error(m.error()).empty(), "a refusal has its text");
        return 0;
    }
    auto bytes = collab_net::encode_client_message(*m);
    FUZZ_CHECK(bytes.has_value(), "a decoded message encodes");
    auto again = collab_net::decode_client_message(*bytes, bytes->size());
    FUZZ_CHECK(again.has_value() && again->index() == m->index(), "an encoded message decodes to its kind");
    FUZZ_CHECK(*collab_net::encode_client_message(*again) == *bytes, "decode(encode(m)) is m");
    return 0;
}
