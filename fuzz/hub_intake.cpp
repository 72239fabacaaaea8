// The first bytes of a hub connection: taken for a health check, for more to come, or for an upgrade,
// which reads them as a request head (answered 400 when they are not one) whose X-Forwarded-For names
// the client when the proxy is trusted.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "collab-net/hub_connection.h"
#include "collab-net/ws_handshake.h"
#include "fuzz/fuzz_check.h"

using namespace brendosta;
using namespace brendosta::collab_net;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const Sniff now = sniff_health_check(bytes, false);
    const Sniff last = sniff_health_check(bytes, true);
    FUZZ_CHECK(last != Sniff::more, "the last look decides");
    if (now == Sniff::health) {
        FUZZ_CHECK(bytes.starts_with("GET ") && bytes.find("\r\n") != std::string_view::npos,
                   "a health check is a whole GET line");
        FUZZ_CHECK(last == Sniff::health, "a decision does not change at the last look");
    }
    if (now == Sniff::more)
        FUZZ_CHECK(bytes.size() < kHealthPeekBytes && bytes.find("\r\n") == std::string_view::npos,
                   "more is wanted only of a short first line");
    if (now == Sniff::other) FUZZ_CHECK(last == Sniff::other, "a decision does not change at the last look");
    // What the upgrade makes of the same bytes, up to the end of the head.
    const std::size_t end = bytes.find("\r\n\r\n");
    if (end != std::string_view::npos && end + 4 <= kMaxHandshakeBytes) {
        auto request = parse_request_head(bytes.substr(0, end + 4));
        if (request) {
            auto client = forwarded_client_address(true, request->headers);
            if (client) FUZZ_CHECK(!address_keys(*client).empty(), "a named client has its address keys");
            FUZZ_CHECK(!forwarded_client_address(false, request->headers),
                       "an untrusted connection is never believed");
        } else {
            FUZZ_CHECK(!request.error().empty(), "a refused head says why");
        }
    }
    return 0;
}
