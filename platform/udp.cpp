#include "platform/udp.h"

#include <sys/socket.h>

namespace brendosta::platform {

OsResult<UdpSocket> UdpSocket::connect(const SocketAddress& address) {
    UdpSocket s;
    s.fd_ = Fd(::socket(address.family, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!s.fd_.valid()) return tl::unexpected(last_os_error());
    if (::connect(s.fd_.get(), reinterpret_cast<const sockaddr*>(&address.storage), address.length) != 0)
        return tl::unexpected(last_os_error());
    return s;
}

OsResult<SocketAddress> UdpSocket::local_address() const {
    return socket_local_address(fd_.get());
}

}  // namespace brendosta::platform
