// X-Forwarded-For values from a trusted proxy: any bytes give an address or none, and an address
// found prints to a text that is found again.

#include <cstddef>
#include <cstdint>
#include <string>

#include "collab-net/client_address.h"
#include "fuzz/fuzz_check.h"
#include "platform/ip_address.h"

using namespace brendosta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string value(reinterpret_cast<const char*>(data), size);
    auto ip = collab_net::forwarded_client_address(true, {{"X-Forwarded-For", value}});
    if (ip) {
        auto again =
            collab_net::forwarded_client_address(true, {{"x-forwarded-for", platform::ip_address_text(*ip)}});
        FUZZ_CHECK(again && *again == *ip, "a found address reads back from its text");
    }
    FUZZ_CHECK(!collab_net::forwarded_client_address(false, {{"X-Forwarded-For", value}}),
               "an untrusted connection is never believed");
    return 0;
}
