/*
 * Wraps the system's socket calls so that failures come back as values. Text is resolved to socket
 * addresses, connecting to one or accepting from a listener gives a stream, and both classes keep
 * their descriptor in an Fd member that their methods work on. Streams are left in blocking mode,
 * and the receiving calls rely on that: their waiting is bounded by the socket's own time-out
 * options, whose would-block error they report as ETIMEDOUT. Calls interrupted by a signal are
 * repeated in the loops that wait, send or receive.
 */
#include "platform/tcp.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

namespace brendosta::platform {
namespace {

// Reads the current flags first so that only O_NONBLOCK changes and the other status flags
// survive. The second call is skipped when the mode is already the wanted one.
OsResult<void> set_blocking(int fd, bool blocking) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return tl::unexpected(last_os_error());
    const int wanted = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    if (wanted != flags && ::fcntl(fd, F_SETFL, wanted) < 0) return tl::unexpected(last_os_error());
    return {};
}

}  // namespace

// Splits at the last colon, because an IPv6 host has colons of its own: "[::1]:80" gives the host
// "[::1]" and the port "80".
tl::expected<std::vector<SocketAddress>, std::string> resolve_tcp_address(std::string_view address) {
    const std::size_t colon = address.rfind(':');
    if (colon == std::string_view::npos) return tl::unexpected(std::string("invalid socket address"));
    std::string host(address.substr(0, colon));
    const std::string port(address.substr(colon + 1));
    // The resolver takes an IPv6 address without its brackets, so "[::1]" is passed on as "::1".
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    // The order matters: the digit and length checks come before std::stoul, which throws on text
    // that is no number or is too large. "123456" stops at the length, "70000" at the range check.
    if (port.empty() || port.find_first_not_of("0123456789") != std::string::npos || port.size() > 5 ||
        std::stoul(port) > 65535)
        return tl::unexpected(std::string("invalid port value"));

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    // The port is already known to be digits, so no service name has to be looked up.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    // An empty host, as in ":80", is passed as null; without AI_PASSIVE among the hints the
    // resolver then answers with loopback addresses.
    const int rc = ::getaddrinfo(host.empty() ? nullptr : host.c_str(), port.c_str(), &hints, &found);
    if (rc != 0) {
        // EAI_SYSTEM only says that the real error is in errno, so that text is used; other codes
        // have texts of their own.
        std::string text = rc == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(rc);
        return tl::unexpected(std::move(text));
    }
    std::vector<SocketAddress> out;
    for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
        // The length check keeps the copy below inside the fixed-size storage.
        if ((a->ai_family != AF_INET && a->ai_family != AF_INET6) || a->ai_addrlen > sizeof(sockaddr_storage))
            continue;
        SocketAddress s;
        std::memcpy(&s.storage, a->ai_addr, a->ai_addrlen);
        s.length = a->ai_addrlen;
        s.family = a->ai_family;
        out.push_back(s);
    }
    ::freeaddrinfo(found);
    return out;
}

// The socket starts non-blocking so that the connection attempt returns at once and poll can bound
// the wait. It is made blocking again before the stream is handed out.
OsResult<TcpStream> TcpStream::connect(const SocketAddress& address, std::chrono::milliseconds timeout) {
    Fd fd(::socket(address.family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP));
    if (!fd.valid()) return tl::unexpected(last_os_error());
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address.storage), address.length) != 0) {
        // EINPROGRESS is the normal course of a non-blocking connect; another error is final.
        if (errno != EINPROGRESS) return tl::unexpected(last_os_error());
        pollfd p{fd.get(), POLLOUT, 0};
        const auto wait = static_cast<int>(timeout.count());
        int ready = 0;
        do {
            ready = ::poll(&p, 1, wait);
        } while (ready < 0 && errno == EINTR);
        if (ready < 0) return tl::unexpected(last_os_error());
        if (ready == 0) return tl::unexpected(os_error(ETIMEDOUT));
        int err = 0;
        socklen_t len = sizeof err;
        // A refused connection also makes the socket writable, so poll returning does not mean
        // success. SO_ERROR holds the outcome of the attempt, with 0 for connected.
        if (::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &err, &len) != 0)
            return tl::unexpected(last_os_error());
        if (err != 0) return tl::unexpected(os_error(err));
    }
    // Left non-blocking, receive and wait_readable would report a time-out whenever no data is
    // waiting yet.
    if (auto b = set_blocking(fd.get(), true); !b) return tl::unexpected(b.error());
    return TcpStream(std::move(fd));
}

// With the option on, small writes go out at once instead of being held back to be joined with
// later ones.
OsResult<void> TcpStream::set_no_delay(bool on) {
    const int v = on ? 1 : 0;
    if (::setsockopt(fd_.get(), IPPROTO_TCP, TCP_NODELAY, &v, sizeof v) != 0)
        return tl::unexpected(last_os_error());
    return {};
}

// The time is split into whole seconds and the remaining microseconds: 1500 ms becomes 1 s and
// 500000 us. A zero time-out means to the system that a receive waits without limit.
OsResult<void> TcpStream::set_receive_timeout(std::chrono::milliseconds timeout) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    if (::setsockopt(fd_.get(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0)
        return tl::unexpected(last_os_error());
    return {};
}

// Splits the time as set_receive_timeout does. Unlike there, an expired wait comes out of send_all
// as the system's would-block error, since send_all does not turn it into ETIMEDOUT.
OsResult<void> TcpStream::set_send_timeout(std::chrono::milliseconds timeout) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    if (::setsockopt(fd_.get(), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) != 0)
        return tl::unexpected(last_os_error());
    return {};
}

namespace {

// Shared by the local and the peer lookup, which differ only in the system call passed as `get`.
OsResult<SocketAddress> address_of(int fd, int (*get)(int, sockaddr*, socklen_t*)) {
    SocketAddress a;
    // The length goes in as the room available and comes back as the size of the address written.
    a.length = sizeof a.storage;
    if (get(fd, reinterpret_cast<sockaddr*>(&a.storage), &a.length) != 0)
        return tl::unexpected(last_os_error());
    a.family = a.storage.ss_family;
    return a;
}

}  // namespace

OsResult<SocketAddress> socket_local_address(int fd) {
    return address_of(fd, ::getsockname);
}

OsResult<SocketAddress> socket_peer_address(int fd) {
    return address_of(fd, ::getpeername);
}

OsResult<SocketAddress> TcpStream::local_address() const {
    return socket_local_address(fd_.get());
}

OsResult<SocketAddress> TcpStream::peer_address() const {
    return socket_peer_address(fd_.get());
}

// One call moves at most this much, as the other platforms allow.
constexpr std::size_t kMaxIo = 0x7FFFFFFF;

// Each pass drops the bytes the system took and sends the rest. After an error some bytes may
// already be on their way, and the caller is not told how many. Empty input succeeds without a
// system call.
OsResult<void> TcpStream::send_all(std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL makes a connection closed by the peer an EPIPE error instead of a SIGPIPE,
        // which would end the process by default.
        const ssize_t n = ::send(fd_.get(), bytes.data(), std::min(bytes.size(), kMaxIo), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return tl::unexpected(last_os_error());
        }
        if (n == 0) return tl::unexpected(OsError{EIO, "failed to write whole buffer"});
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

// Hands both parts to the system in one call, so a short header need not leave in a packet of its
// own. The loop runs until `first` is gone; what is left of `second` goes through the one-part
// send_all.
OsResult<void> TcpStream::send_all(std::string_view first, std::string_view second) {
    while (!first.empty()) {
        const std::size_t first_len = std::min(first.size(), kMaxIo);
        // The second part gets only the room the first leaves under kMaxIo, so the sum stays
        // within the limit. The const_cast is needed because iovec has no const form; sending does
        // not write to the bytes.
        iovec parts[2] = {{const_cast<char*>(first.data()), first_len},
                          {const_cast<char*>(second.data()), std::min(second.size(), kMaxIo - first_len)}};
        msghdr m{};
        m.msg_iov = parts;
        m.msg_iovlen = second.empty() ? 1 : 2;
        const ssize_t n = ::sendmsg(fd_.get(), &m, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return tl::unexpected(last_os_error());
        }
        if (n == 0) return tl::unexpected(OsError{EIO, "failed to write whole buffer"});
        auto sent = static_cast<std::size_t>(n);
        // A partial send may end inside either part. With 10 and 100 bytes and 40 sent, 10 come
        // off `first` and 30 off `second`, leaving 70 for the final call.
        const std::size_t from_first = std::min(sent, first.size());
        first.remove_prefix(from_first);
        second.remove_prefix(sent - from_first);
    }
    return send_all(second);
}

// Returns as soon as some bytes are there, so fewer than `size` is normal and callers that need an
// exact count must loop. A `size` of 0 can also return 0, which then does not mean the end of the
// stream.
OsResult<std::size_t> TcpStream::receive(char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t n = ::recv(fd_.get(), buffer, std::min(size, kMaxIo), 0);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno == EINTR) continue;
        // The receive time-out shows as a would-block error.
        if (errno == EAGAIN || errno == EWOULDBLOCK) return tl::unexpected(os_error(ETIMEDOUT));
        return tl::unexpected(last_os_error());
    }
}

// Repeated peeks start at the same byte, so a larger result comes only from more data having
// arrived, not from calling again.
OsResult<std::size_t> TcpStream::peek(char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t n = ::recv(fd_.get(), buffer, std::min(size, kMaxIo), MSG_PEEK);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return tl::unexpected(os_error(ETIMEDOUT));
        return tl::unexpected(last_os_error());
    }
}

// Fills the structure of the address family and copies it into the general storage. The port is
// turned into network byte order, while the address bytes are copied as they are and so must
// already be in that order.
SocketAddress socket_address(const IpAddress& ip, std::uint16_t port) {
    SocketAddress a;
    if (ip.v6) {
        sockaddr_in6 in{};
        in.sin6_family = AF_INET6;
        in.sin6_port = htons(port);
        std::memcpy(&in.sin6_addr, ip.bytes.data(), 16);
        std::memcpy(&a.storage, &in, sizeof in);
        a.length = sizeof in;
        a.family = AF_INET6;
    } else {
        sockaddr_in in{};
        in.sin_family = AF_INET;
        in.sin_port = htons(port);
        std::memcpy(&in.sin_addr, ip.bytes.data(), 4);
        std::memcpy(&a.storage, &in, sizeof in);
        a.length = sizeof in;
        a.family = AF_INET;
    }
    return a;
}

// The reverse of socket_address, copying out of the storage rather than casting into it. An IPv6
// scope id is not carried over, and a family other than the two gives a default-constructed
// result.
IpSocketAddress ip_socket_address(const SocketAddress& address) {
    IpSocketAddress out;
    if (address.family == AF_INET6) {
        sockaddr_in6 in{};
        std::memcpy(&in, &address.storage, sizeof in);
        out.ip.v6 = true;
        std::memcpy(out.ip.bytes.data(), &in.sin6_addr, 16);
        out.port = ntohs(in.sin6_port);
    } else if (address.family == AF_INET) {
        sockaddr_in in{};
        std::memcpy(&in, &address.storage, sizeof in);
        std::memcpy(out.ip.bytes.data(), &in.sin_addr, 4);
        out.port = ntohs(in.sin_port);
    }
    return out;
}

// The descriptor stays held, so its number cannot be reused while another thread is still blocked
// on it; close is a separate step.
void TcpStream::shutdown() {
    if (fd_.valid()) ::shutdown(fd_.get(), SHUT_RDWR);
}

void TcpStream::shutdown_write() {
    if (fd_.valid()) ::shutdown(fd_.get(), SHUT_WR);
}

// MSG_DONTWAIT makes this one call non-blocking without changing the socket's mode. Bytes still
// unread are reported as data even if the peer has already closed; closed shows only once they are
// consumed.
StreamProbe TcpStream::probe() {
    if (!fd_.valid()) return StreamProbe::failed;
    char byte = 0;
    const ssize_t n = ::recv(fd_.get(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0) return StreamProbe::data;
    if (n == 0) return StreamProbe::closed;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return StreamProbe::quiet;
    return StreamProbe::failed;
}

// Peeks a single byte in blocking mode, so success is 1 for data or 0 for the end. Unlike probe,
// it waits.
OsResult<std::size_t> TcpStream::wait_readable() {
    for (;;) {
        char byte = 0;
        const ssize_t n = ::recv(fd_.get(), &byte, 1, MSG_PEEK);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return tl::unexpected(os_error(ETIMEDOUT));
        return tl::unexpected(last_os_error());
    }
}

// Both descriptors refer to one open socket, so options such as the time-outs and the blocking
// mode are shared too, and bytes read through one are gone for the other.
OsResult<TcpStream> TcpStream::duplicate() const {
    Fd fd(::fcntl(fd_.get(), F_DUPFD_CLOEXEC, 0));
    if (!fd.valid()) return tl::unexpected(last_os_error());
    return TcpStream(std::move(fd));
}

// Binds and listens, then asks the system for the address it got, because a requested port of 0 is
// replaced by a free one and port() must return the real number.
OsResult<TcpListener> TcpListener::bind(const SocketAddress& address) {
    Fd fd(::socket(address.family, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP));
    if (!fd.valid()) return tl::unexpected(last_os_error());
    // Lets a restarted program bind its port again while old connections linger in TIME_WAIT. The
    // result is not checked, as binding can work without the option.
    const int one = 1;
    ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address.storage), address.length) != 0)
        return tl::unexpected(last_os_error());
    if (::listen(fd.get(), SOMAXCONN) != 0) return tl::unexpected(last_os_error());
    TcpListener l;
    l.fd_ = std::move(fd);
    auto local = l.local_address();
    if (!local) return tl::unexpected(local.error());
    const auto* in = reinterpret_cast<const sockaddr_in*>(&local->storage);
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&local->storage);
    // The port is stored in network byte order, and the family tells which of the two views of the
    // storage applies.
    l.port_ = ntohs(local->family == AF_INET6 ? in6->sin6_port : in->sin_port);
    return l;
}

OsResult<SocketAddress> TcpListener::local_address() const {
    return socket_local_address(fd_.get());
}

// Does the same as bind for a fixed IPv4 address, so only programs on this machine can connect.
OsResult<TcpListener> TcpListener::bind_loopback(std::uint16_t port) {
    Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP));
    if (!fd.valid()) return tl::unexpected(last_os_error());
    const int one = 1;
    ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0)
        return tl::unexpected(last_os_error());
    // The system's longest queue: a burst of clients waits to be accepted instead of having its
    // connection attempts dropped and retried seconds later.
    if (::listen(fd.get(), SOMAXCONN) != 0) return tl::unexpected(last_os_error());
    // Overwrites `a` with the bound address, from which the port is read below.
    socklen_t len = sizeof a;
    if (::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return tl::unexpected(last_os_error());
    TcpListener l;
    l.fd_ = std::move(fd);
    l.port_ = ntohs(a.sin_port);
    return l;
}

void TcpListener::shutdown() {
    if (fd_.valid()) ::shutdown(fd_.get(), SHUT_RDWR);
}

// Blocks until a client arrives and retries only when a signal interrupts the wait. Other errors
// go to the caller, including the one that follows shutdown from another thread.
OsResult<TcpStream> TcpListener::accept() {
    for (;;) {
        // The close-on-exec flag is not inherited from the listener, so it is asked for on each
        // accepted socket.
        const int fd = ::accept4(fd_.get(), nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) return TcpStream(Fd(fd));
        if (errno == EINTR) continue;
        return tl::unexpected(last_os_error());
    }
}

}  // namespace brendosta::platform
