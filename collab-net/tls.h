#pragma once
// TLS for wss connections: OpenSSL over memory BIOs, so that the socket stays ours. One client
// configuration per process (the system's authorities plus the PEM file named by BRENDOSTA_CA_FILE),
// handshake failures in sentences a user can act on, and reads and writes from two threads: the session
// lock guards the TLS state, the writer lock keeps each write's records whole; a reader waits for the
// network holding neither.

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

#include "platform/tcp.h"

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

namespace brendosta::collab_net {

inline constexpr std::string_view kCaFileVariable = "BRENDOSTA_CA_FILE";

// The failure of a read or write: its kind decides what the connection above makes of it.
struct IoError {
    enum class Kind { os, other, write_zero, unexpected_eof, invalid_data };
    Kind kind = Kind::os;
    int code = 0;  // errno for Kind::os
    std::string text;
    bool operator==(const IoError&) const = default;
};
template <class T>
using IoResult = tl::expected<T, IoError>;

IoError io_error(const platform::OsError& e);

// The writing end both halves of a connection share: every write happens under its lock.
struct SharedWriter {
    std::mutex lock;
    platform::TcpStream socket;
};

class TlsSession {
  public:
    ~TlsSession();
    TlsSession(const TlsSession&) = delete;
    TlsSession& operator=(const TlsSession&) = delete;

  private:
    TlsSession() = default;
    friend tl::expected<std::shared_ptr<TlsSession>, std::string> tls_connect(platform::TcpStream&,
                                                                              std::string_view, SSL_CTX*);
    friend IoResult<std::size_t> tls_read(TlsSession&, platform::TcpStream&, SharedWriter&, char*,
                                          std::size_t);
    friend IoResult<void> tls_write(TlsSession&, SharedWriter&, std::string_view);

    std::mutex lock_;
    SSL* ssl_ = nullptr;
    bool close_notify_ = false;  // the peer ended the session: reads give the end of the stream
    bool socket_end_ = false;    // the socket ended without that: reads fail
};

// The process's client configuration, built at the first call; a failure is kept like a success.
tl::expected<SSL_CTX*, std::string> tls_client_config();
// Builds a configuration afresh (the tests' way to look at one without the process-wide one).
tl::expected<SSL_CTX*, std::string> load_tls_roots();

// The handshake over a connected socket (under its time-outs) for the host of `host_port`, with the
// process's configuration.
tl::expected<std::shared_ptr<TlsSession>, std::string> tls_connect(platform::TcpStream& socket,
                                                                   std::string_view host_port);
// The same with a configuration of the caller's (null: the process's).
tl::expected<std::shared_ptr<TlsSession>, std::string> tls_connect(platform::TcpStream& socket,
                                                                   std::string_view host_port,
                                                                   SSL_CTX* config);
// Decrypted bytes (0: the peer closed the session), waiting for the network with no lock held.
IoResult<std::size_t> tls_read(TlsSession& session, platform::TcpStream& reading, SharedWriter& writer,
                               char* buffer, std::size_t size);
// Every byte, or a failure.
IoResult<void> tls_write(TlsSession& session, SharedWriter& writer, std::string_view bytes);
// The records waiting to go out (alerts, key updates).
inline IoResult<void> tls_flush(TlsSession& session, SharedWriter& writer) {
    return tls_write(session, writer, {});
}

}  // namespace brendosta::collab_net
