#pragma once
// TCP streams: name resolution of "host:port", connecting with a time-out, the no-delay and time-out
// options, blocking sends (never raising SIGPIPE) and receives, a one-byte probe, duplicated handles, and
// listeners on a loopback port or any address. Errors carry the system's error number and its text.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <sys/socket.h>

#include "platform/files.h"
#include "platform/ip_address.h"

namespace brendosta::platform {

// One resolved socket address (IPv4 or IPv6).
struct SocketAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;
    int family = AF_UNSPEC;
};

// An IP address with a port as a socket address, and back.
SocketAddress socket_address(const IpAddress& ip, std::uint16_t port);
IpSocketAddress ip_socket_address(const SocketAddress& address);

// The address a socket is bound to, and the one it is connected to.
OsResult<SocketAddress> socket_local_address(int fd);
OsResult<SocketAddress> socket_peer_address(int fd);

// "host:port" (a bracketed IPv6 host allowed) resolved in the resolver's order; the resolver's text
// when it fails. An address without a colon or with a port that is not a number is refused with a text
// of our own. An empty list is possible (the caller words that case).
tl::expected<std::vector<SocketAddress>, std::string> resolve_tcp_address(std::string_view address);

// What a probe of a connected stream found.
enum class StreamProbe : std::uint8_t { quiet, data, closed, failed };

class TcpStream {
  public:
    TcpStream() = default;
    // Connects within `timeout`; "connection timed out" after it.
    static OsResult<TcpStream> connect(const SocketAddress& address, std::chrono::milliseconds timeout);

    bool is_open() const { return fd_.valid(); }
    void close() { fd_ = Fd(); }
    // For a library that drives the socket itself (a benchmark's TLS peer).
    int native_handle() const { return fd_.get(); }
    // Ends both directions; a receive blocked in another thread returns the end of the stream.
    void shutdown();
    // Ends our direction only: the peer reads the end of the stream, we can still receive.
    void shutdown_write();

    OsResult<void> set_no_delay(bool on);
    // A blocking receive that waits longer fails with ETIMEDOUT.
    OsResult<void> set_receive_timeout(std::chrono::milliseconds timeout);
    // A blocking send that waits longer fails.
    OsResult<void> set_send_timeout(std::chrono::milliseconds timeout);
    // The two ends of a connected stream.
    OsResult<SocketAddress> local_address() const;
    OsResult<SocketAddress> peer_address() const;

    // Every byte, repeating partial and interrupted sends; a send that takes nothing fails with
    // "failed to write whole buffer".
    OsResult<void> send_all(std::string_view bytes);
    // Both parts, in order, without joining them first (a frame's header and its payload).
    OsResult<void> send_all(std::string_view first, std::string_view second);
    // At most `size` bytes; 0 is the end of the stream. Interrupted receives are repeated.
    OsResult<std::size_t> receive(char* buffer, std::size_t size);
    // The same without taking them: they stay for the next receive.
    OsResult<std::size_t> peek(char* buffer, std::size_t size);
    // One byte peeked without waiting: nothing waiting is quiet.
    StreamProbe probe();
    // Waits (up to the receive time-out) until a byte can be read, without taking it: 0 is the end of
    // the stream.
    OsResult<std::size_t> wait_readable();
    // A second handle on the same connection, closed on its own; a shutdown through either ends both.
    OsResult<TcpStream> duplicate() const;

  private:
    explicit TcpStream(Fd fd) : fd_(std::move(fd)) {}
    friend class TcpListener;
    Fd fd_;
};

// A listening socket on 127.0.0.1 (port 0 picks a free one), or on any address.
class TcpListener {
  public:
    static OsResult<TcpListener> bind_loopback(std::uint16_t port);
    static OsResult<TcpListener> bind(const SocketAddress& address);
    OsResult<SocketAddress> local_address() const;
    std::uint16_t port() const { return port_; }
    OsResult<TcpStream> accept();
    void close() { fd_ = Fd(); }
    // Wakes an accept blocked in another thread, which then fails; the socket stays open.
    void shutdown();

  private:
    Fd fd_;
    std::uint16_t port_ = 0;
};

}  // namespace brendosta::platform
