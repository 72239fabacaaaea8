#pragma once
// A UDP socket for one question the system answers without sending anything: which local address it
// would use to reach a given address (connecting a UDP socket only chooses the route).

#include "platform/tcp.h"

namespace brendosta::platform {

class UdpSocket {
  public:
    // A socket of the address's family, connected to it.
    static OsResult<UdpSocket> connect(const SocketAddress& address);
    // The local end the system chose for the connection.
    OsResult<SocketAddress> local_address() const;

  private:
    Fd fd_;
};

}  // namespace brendosta::platform
