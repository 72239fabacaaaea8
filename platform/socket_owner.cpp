#include "platform/socket_owner.h"

#include <charconv>
#include <cstring>

#include <fcntl.h>
#include <netinet/in.h>
#include <unistd.h>

#include "platform/files.h"

namespace brendosta::platform {
namespace {

std::string_view next_field(std::string_view& line) {
    std::size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        line = {};
        return {};
    }
    line.remove_prefix(start);
    std::size_t end = line.find(' ');
    std::string_view field = line.substr(0, end);
    line.remove_prefix(end == std::string_view::npos ? line.size() : end);
    return field;
}

template <class T>
std::optional<T> hex_number(std::string_view text) {
    T value{};
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (ec != std::errc() || p != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// "0100007F:1F90": the address as the kernel stores it (network order read as a native number), the port.
std::optional<Ipv4End> parse_end(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon != 8) return std::nullopt;
    auto raw = hex_number<std::uint32_t>(text.substr(0, 8));
    auto port = hex_number<std::uint16_t>(text.substr(9));
    if (!raw || !port) return std::nullopt;
    return Ipv4End{ntohl(*raw), *port};
}

std::optional<Ipv4End> ipv4_end(const SocketAddress& a) {
    if (a.family != AF_INET) return std::nullopt;
    sockaddr_in in{};
    std::memcpy(&in, &a.storage, sizeof in);
    return Ipv4End{ntohl(in.sin_addr.s_addr), ntohs(in.sin_port)};
}

}  // namespace

std::optional<uid_t> tcp_socket_owner(std::string_view table, const Ipv4End& local, const Ipv4End& remote) {
    bool header = true;
    while (!table.empty()) {
        const std::size_t lf = table.find('\n');
        std::string_view line = table.substr(0, lf);
        table.remove_prefix(lf == std::string_view::npos ? table.size() : lf + 1);
        if (header) {
            header = false;
            continue;
        }
        next_field(line);  // "sl"
        auto l = parse_end(next_field(line));
        auto r = parse_end(next_field(line));
        if (!l || !r || *l != local || *r != remote) continue;
        for (int i = 0; i < 4; ++i)  // st, queues, timer, retransmits
            next_field(line);
        if (auto uid = std::optional<std::string_view>(next_field(line)); uid && !uid->empty()) {
            uid_t value{};
            auto [p, ec] = std::from_chars(uid->data(), uid->data() + uid->size(), value);
            if (ec == std::errc() && p == uid->data() + uid->size()) return value;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<uid_t> loopback_peer_uid(const TcpStream& stream) {
    auto mine = stream.local_address();
    auto theirs = stream.peer_address();
    if (!mine || !theirs) return std::nullopt;
    auto local = ipv4_end(*mine);
    auto remote = ipv4_end(*theirs);
    if (!local || !remote) return std::nullopt;
    auto fd = open_path("/proc/net/tcp", O_RDONLY | O_CLOEXEC);
    if (!fd) return std::nullopt;
    // The table is a generated file of size 0: read until its end.
    std::string table;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd->get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        table.append(buffer, static_cast<std::size_t>(n));
        if (table.size() > kMaxSocketTableBytes) return std::nullopt;
    }
    // Seen from the peer: its end is local, ours is remote.
    return tcp_socket_owner(table, *remote, *local);
}

uid_t current_user_id() {
    return ::getuid();
}

}  // namespace brendosta::platform
