#pragma once
// Who a hosted session is: the file id and secret token that its invites carry, chosen from the
// system's secure random numbers, and the host's check of what a joining guest presents.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

#include "collab-net/address.h"
#include "engine/live/live_link.h"

namespace brendosta::collab_net {

// The port a hosted session listens on unless the request names one.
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
// A fresh number for each hosted session, from the same generator.
tl::expected<std::uint64_t, std::string> random_session_epoch();
// The file first, then the token, compared without an early exit.
tl::expected<void, std::string> check_invite(std::string_view file, std::string_view token,
                                             std::string_view session_file, std::string_view session_token);

// Where a hosted session listens: this machine, the local network (`lan` is the machine's local-network
// address, none when it has none), or an address given as it is.
tl::expected<std::string, std::string> listen_host(const engine::BindTarget& bind,
                                                   const std::optional<std::string>& lan);
std::uint16_t listen_port(const std::optional<std::uint16_t>& port,
                          std::uint16_t fallback = kDefaultHostPort);

// What the hub says once it listens.
struct HubStarted {
    std::string host;  // the address it listens on
    std::uint16_t port = 0;
    std::uint32_t client_id = 0;
    std::string name;
    std::string color;
    std::optional<std::uint64_t> welcome_bytes;  // written into the invite as its `size`
};
// The address others join a hosted session at: the listening address with its port, IPv6 in brackets.
ServerAddress hosted_address(const HubStarted& hub);
// What the person hosting learns of their own session.
engine::ConnectionInfo hosted_connection_info(const HubStarted& hub, const HostedIdentity& identity,
                                              const model::Document& document);

}  // namespace brendosta::collab_net
