#pragma once
// Join codes and local-network invite links. A relay code (9 characters) is opaque; a local code (20
// characters) carries the host's IPv4 address and port, the session's local token and a check byte
// against typing mistakes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <tl/expected.hpp>

#include "model/json/join_code.h"

namespace brendosta::collab {

using model::json::kJoinCodeAlphabet;

struct RelayCode {
    std::string code;
    bool operator==(const RelayCode&) const = default;
};
struct LocalCode {
    std::uint32_t address = 0;  // first octet in the most significant byte
    std::uint16_t port = 0;
    std::uint64_t token = 0;  // below 2^44
    bool operator==(const LocalCode&) const = default;
};
using JoinCode = std::variant<RelayCode, LocalCode>;

enum class LinkAccess { none, edit, view };

// What a person typed, reduced to alphabet characters; or the text that says what is wrong.
tl::expected<std::string, std::string> decode_join_code(std::string_view typed);
tl::expected<JoinCode, std::string> parse_join_code(std::string_view typed);
// Groups of 3 for a 9-character code, else of 5, joined by "-".
std::string format_join_code(std::string_view code);

// `count` characters of the 128-bit value high·2^64 + low, the most significant 5 bits first.
std::string encode_base32(std::uint64_t high, std::uint64_t low, std::size_t count);
std::uint8_t local_code_check(std::uint32_t address, std::uint16_t port, std::uint64_t token);
std::string encode_local_join_code(std::uint32_t address, std::uint16_t port, std::uint64_t token);

std::string local_token_text(std::uint64_t token);
std::string local_invite_link(std::uint32_t address, std::uint16_t port, std::uint64_t token);
// None when the text is not exactly a local invite link.
std::optional<LocalCode> parse_invite_link(std::string_view text);
// The raw value of the first parameter named `name` (no decoding).
std::optional<std::string_view> query_value(std::string_view query, std::string_view name);
LinkAccess parse_link_access(std::string_view text);

}  // namespace brendosta::collab
