// Whatever a relay server answers to a team-library exchange, the readers end in a reply or an error
// text, and a reply they read writes back to a body that reads as the same reply.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/library/server_exchange.h"
#include "fuzz/fuzz_check.h"
#include "json/text_reader.h"

using namespace brendosta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto body = json::json_value_from_text(text);
    if (!body) return 0;
    if (auto reply = engine::library_reply_from_json(*body)) {
        auto again = engine::library_reply_from_json(engine::library_reply_to_json(*reply));
        FUZZ_CHECK(again && *again == *reply, "a library reply survives writing it back");
    }
    if (auto kept = engine::keep_reply_from_json(*body)) {
        auto again = engine::keep_reply_from_json(engine::keep_reply_to_json(*kept));
        FUZZ_CHECK(again && *again == *kept, "a keep reply survives writing it back");
    }
    return 0;
}
