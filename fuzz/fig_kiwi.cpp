// The kiwi codec over damaged data: two bytes give the schema's length, the schema follows, the rest is
// a message decoded as each of the first definitions. Every decode ends within its value budget; a
// message that decodes and encodes again is stable from then on (decode -> encode -> decode equal), and
// long lists decoded side by side give the plain decode's value or error.

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/thread_pool.h"
#include "format/fig/kiwi.h"
#include "fuzz/fuzz_check.h"

using namespace brendosta::format::fig;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t schema_size = std::min<std::size_t>(data[0] | (std::size_t{data[1]} << 8), size - 2);
    const std::span<const std::uint8_t> schema_bytes(data + 2, schema_size);
    const std::span<const std::uint8_t> message(data + 2 + schema_size, size - 2 - schema_size);
    auto schema = decode_kiwi_schema(schema_bytes);
    if (!schema) return 0;
    auto again = decode_kiwi_schema(encode_kiwi_schema(*schema));
    FUZZ_CHECK(again && *again == *schema, "a decoded schema encodes to itself");
    static brendosta::base::ThreadPool pool("fuzz-kiwi", 3);
    const std::size_t defs = std::min<std::size_t>(schema->definitions.size(), 8);
    for (std::size_t d = 0; d < defs; ++d) {
        const auto id = static_cast<std::uint32_t>(d);
        auto value = decode_kiwi_message(*schema, id, message, 100000);
        KiwiArena arena(64);
        auto side = decode_kiwi_message(*schema, id, message, 100000, KiwiSideBySide{pool, arena, 4, 3});
        FUZZ_CHECK(
            side.has_value() == value.has_value() &&
                (value ? kiwi_debug_text(*side) == kiwi_debug_text(*value) : side.error() == value.error()),
            "a list decoded side by side is what the plain decode gives");
        if (!value) continue;
        auto bytes = encode_kiwi_message(*schema, id, *value);
        if (!bytes) continue;  // NaN floats, for one, do not encode
        auto back = decode_kiwi_message(*schema, id, *bytes, 1u << 30);
        FUZZ_CHECK(back.has_value(), "an encoded message decodes");
        auto bytes2 = encode_kiwi_message(*schema, id, *back);
        FUZZ_CHECK(bytes2 && *bytes2 == *bytes, "re-encoding is stable");
        auto back2 = decode_kiwi_message(*schema, id, *bytes2, 1u << 30);
        FUZZ_CHECK(back2 && *back2 == *back, "decode -> encode -> decode equal");
    }
    return 0;
}
