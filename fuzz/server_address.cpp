// Server addresses and invites as people paste them: every text parses or fails with a sentence, and
// what parses prints back to a text that parses to the same address or invite.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "collab-net/address.h"
#include "fuzz/fuzz_check.h"

using namespace brendosta::collab_net;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto a = parse_server_address(text)) {
        FUZZ_CHECK(a->address.path.starts_with('/') && a->address.path.ends_with('/'),
                   "a path ends in a slash");
        FUZZ_CHECK(is_host_with_port(a->address.host_port), "a parsed host has its port");
        auto back = parse_server_address(server_url(a->address));
        FUZZ_CHECK(back && back->address == a->address, "a printed address reads back");
    } else {
        FUZZ_CHECK(!a.error().empty(), "a refusal has its text");
    }
    if (auto i = parse_invite(text)) {
        // A scoped IPv6 host's "%" would read as an escape inside a link's query.
        if (!i->code && i->server.host_port.find('%') == std::string::npos) {
            auto back = parse_invite(invite_link_text(i->server, i->file, i->token, i->size));
            FUZZ_CHECK(back && *back == *i, "a printed invite link reads back");
            // The join address carries no size.
            Invite sizeless = *i;
            sizeless.size.reset();
            auto url = parse_invite(join_url(i->server, i->file, i->token));
            FUZZ_CHECK(url && *url == sizeless, "a printed join address reads back");
        }
    } else {
        FUZZ_CHECK(!i.error().empty(), "a refusal has its text");
    }
    (void)is_loopback(text);
    return 0;
}
