// Join codes and local invite links as typed or pasted: what parses prints back to text that parses
// equal, and every refusal says what is wrong.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "collab/join_codes.h"
#include "fuzz/fuzz_check.h"

using namespace brendosta;

// Reads the same text as a join code and as an invite link, independently of each other. Each
// accepted form is printed and parsed again, and the result must equal the first.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    auto decoded = collab::decode_join_code(text);
    if (decoded) {
        FUZZ_CHECK(!decoded->empty(), "a decoded code has characters");
    }
    // Only the lengths of the two kinds of code, 9 for relay and 20 for local, are printed again.
    // A decoded text of another length is left at that.
    if (decoded && (decoded->size() == 9 || decoded->size() == 20)) {
        auto again = collab::decode_join_code(collab::format_join_code(*decoded));
        FUZZ_CHECK(again && *again == *decoded, "a printed code decodes to the same characters");
    } else if (!decoded) {
        FUZZ_CHECK(!decoded.error().empty(), "a refusal has a text");
    }

    auto code = collab::parse_join_code(text);
    if (code) {
        // Parsing must never accept what decoding refused.
        FUZZ_CHECK(decoded.has_value(), "a code that parses decodes");
        std::string printed;
        if (const auto* relay = std::get_if<collab::RelayCode>(&*code)) {
            FUZZ_CHECK(relay->code.size() == 9, "a relay code has 9 characters");
            printed = collab::format_join_code(relay->code);
        } else {
            const auto& local = std::get<collab::LocalCode>(*code);
            // The largest token is 17592186044415, one less than 2 to the 44th.
            FUZZ_CHECK(local.token < (std::uint64_t{1} << 44), "a local token fits its 44 bits");
            const std::string raw = collab::encode_local_join_code(local.address, local.port, local.token);
            FUZZ_CHECK(raw.size() == 20, "a local code has 20 characters");
            printed = collab::format_join_code(raw);
            // A local code can also be written as a link, so both printed forms must lead back to
            // the same address, port and token.
            auto link =
                collab::parse_invite_link(collab::local_invite_link(local.address, local.port, local.token));
            FUZZ_CHECK(link && *link == local, "the invite link of a local code parses to it");
        }
        auto back = collab::parse_join_code(printed);
        FUZZ_CHECK(back && *back == *code, "a printed code parses equal");
    } else {
        FUZZ_CHECK(!code.error().empty(), "a refusal has a text");
    }

    // Runs whether or not the text was a code; a refused link is not checked further.
    if (auto link = collab::parse_invite_link(text)) {
        FUZZ_CHECK(link->port != 0, "a link names a port");
        FUZZ_CHECK(link->token < (std::uint64_t{1} << 44), "a link's token fits its 44 bits");
        auto back =
            collab::parse_invite_link(collab::local_invite_link(link->address, link->port, link->token));
        FUZZ_CHECK(back && *back == *link, "a printed invite link parses equal");
    }
    (void)collab::parse_link_access(text);
    return 0;
}
