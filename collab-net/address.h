#pragma once
// Server addresses ("ws://host:port/path/", "wss://host/") and invites (pelto://join?host=…&file=…&token=…,
// the same with server=, a ws or wss address naming file and token, or any of them with a join code),
// read from what people paste and printed back canonically. Pure functions over texts; every failure is
// a sentence for the user.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <tl/expected.hpp>

namespace brendosta::collab_net {

struct ServerAddress {
    std::string host_port;   // always with a port
    std::string path = "/";  // starts and ends with "/"
    bool secure = false;     // wss
    bool operator==(const ServerAddress&) const = default;
};

using QueryPairs = std::vector<std::pair<std::string, std::string>>;

struct ParsedAddress {
    ServerAddress address;
    QueryPairs query;
};

struct Invite {
    ServerAddress server;
    std::string file;  // empty in the join-code form
    std::string token;
    std::optional<std::string> code;
    // The encoded size of the host's welcome when it wrote the link; bounds what a joining guest reads.
    std::optional<std::uint64_t> size;
    bool operator==(const Invite&) const = default;
};

inline constexpr std::size_t kMaxAddressBytes = 2048;

// Without surrounding white space, then without the quotes and angle brackets around what remains.
std::string_view trim_address_text(std::string_view text);
tl::expected<ParsedAddress, std::string> parse_server_address(std::string_view text);
bool is_host_with_port(std::string_view text);
// 127.x.y.z, [::1] or localhost (any case), with a port.
bool is_loopback(std::string_view host_port);
tl::expected<QueryPairs, std::string> parse_query_pairs(std::string_view query);
std::optional<std::string> query_param(const QueryPairs& pairs, std::string_view name);
// The value of the first `key` pair; a caller uses it only when it isn't blank.
std::optional<std::string> server_key_param(const QueryPairs& pairs);

std::string server_url(const ServerAddress& a);
// host:port alone for a plain address at the root, else the server URL.
std::string short_server_text(const ServerAddress& a);
std::string join_url(const ServerAddress& a, std::string_view file, std::string_view token);
std::string invite_link_text(const ServerAddress& a, std::string_view file, std::string_view token,
                             std::optional<std::uint64_t> size = std::nullopt);

tl::expected<Invite, std::string> parse_invite(std::string_view text);
// An invite that names a file; a join code is refused.
tl::expected<Invite, std::string> parse_file_invite(std::string_view text);

}  // namespace brendosta::collab_net
