// Upgrade requests and responses as peers send them: any head parses or fails with a text, and a parsed
// response prints to a head that parses to the same status and headers.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "collab-net/ws_handshake.h"
#include "fuzz/fuzz_check.h"

using namespace brendosta::collab_net;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view head(reinterpret_cast<const char*>(data), size);
    if (auto r = parse_request_head(head)) {
        (void)header_has_token(r->headers, "Connection", "upgrade");
        (void)header_value(r->headers, "Sec-WebSocket-Key");
    } else {
        FUZZ_CHECK(!r.error().empty(), "a refusal has its text");
    }
    if (auto r = parse_response_head(head)) {
        FUZZ_CHECK(r->status >= 0 && r->status <= 999, "a status has three digits");
        if (r->reason.find('\r') == std::string::npos && r->reason.find('\n') == std::string::npos) {
            auto again = parse_response_head(response_text(*r));
            FUZZ_CHECK(again && again->status == r->status && again->headers == r->headers,
                       "a printed head reads back");
        }
    }
    (void)ws_accept_key(head);
    return 0;
}
