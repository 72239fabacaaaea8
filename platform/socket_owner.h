#pragma once
// Who owns the other end of a loopback connection: the kernel's table of IPv4 TCP sockets
// (/proc/net/tcp) lists every socket with its two addresses and its owner's user id, so the socket whose
// local address is our peer's address and whose remote address is ours belongs to the peer.

#include <cstdint>
#include <optional>
#include <string_view>

#include <sys/types.h>

#include "platform/tcp.h"

namespace brendosta::platform {

// The table is read up to this size; a larger one is not looked through.
inline constexpr std::size_t kMaxSocketTableBytes = std::size_t{64} << 20;

// One IPv4 end: the address as a host-order number, the port.
struct Ipv4End {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    bool operator==(const Ipv4End&) const = default;
};

// The owner of the socket whose local end is `local` and whose remote end is `remote`, from the text of
// /proc/net/tcp; none when no line lists that pair.
std::optional<uid_t> tcp_socket_owner(std::string_view table, const Ipv4End& local, const Ipv4End& remote);

// The user id that owns the peer's socket of a connected IPv4 stream; none when the table has no entry
// for it or cannot be read.
std::optional<uid_t> loopback_peer_uid(const TcpStream& stream);

uid_t current_user_id();

}  // namespace brendosta::platform
