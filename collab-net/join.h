#pragma once
// Who a hosted session is: the file id and secret token that its invites carry, chosen from the
// system's secure random numbers, and the host's check of what a joining guest presents.

#include <cstdint>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

namespace brendosta::collab_net {

inline constexpr std::uint16_t kDefaultHostPort = 47900;

struct HostedIdentity {
    std::string file;
    std::string token;
};

// 16 random bytes in the URL-safe base64 alphabet without padding: 22 characters.
tl::expected<std::string, std::string> random_token();
// Shared with a join code: "local" and "local-" with 11 hex digits (the code carries the number);
// otherwise 16 hex digits of 8 random bytes and a random token.
tl::expected<HostedIdentity, std::string> hosted_identity(bool with_join_code);
// The file first, then the token, compared without an early exit.
tl::expected<void, std::string> check_invite(std::string_view file, std::string_view token,
                                             std::string_view session_file, std::string_view session_token);

}  // namespace brendosta::collab_net
