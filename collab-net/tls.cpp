/*
 * Runs a TLS client whose encrypted bytes pass through two memory buffers, while the code here
 * carries them between those buffers and the socket. A connection starts with a check of the host
 * name, takes a configuration and drives the handshake to its end before a session is handed out;
 * reads and writes then share that session between threads. Where both locks are held, the writer
 * lock is taken before the session lock. Output that arises while reading goes out through
 * tls_flush, which is a write of no bytes.
 */
#include "collab-net/tls.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/openssl_library.h"
#include "platform/ip_address.h"

namespace brendosta::collab_net {

namespace {

// What one receive takes from the socket: a TLS record and a bit.
constexpr std::size_t kReceiveChunk = 17 * 1024;

std::string openssl_error_text(unsigned long e) {
    if (e == 0) return "the TLS library gave no reason";
    char buffer[256];
    ERR_error_string_n(e, buffer, sizeof buffer);
    return buffer;
}
// Takes the newest entry of this thread's OpenSSL error queue and empties the queue, so that a
// later failure isn't described by a stale entry.
std::string last_openssl_error() {
    const unsigned long e = ERR_peek_last_error();
    std::string text = openssl_error_text(e);
    ERR_clear_error();
    return text;
}

// A DNS name as certificates name hosts: dot-separated labels of letters, digits, "-" and "_", none
// empty, none starting or ending with "-".
bool is_dns_name(std::string_view name) {
    if (name.empty() || name.size() > 253) return false;
    // One trailing dot is allowed and dropped: "hub.example." is checked as "hub" and "example",
    // while "a..b" fails on its empty middle label. The length check above still counts that dot.
    if (name.back() == '.') name.remove_suffix(1);
    while (true) {
        const std::size_t dot = name.find('.');
        // At the last label `dot` is npos, and substr then takes all that is left.
        const std::string_view label = name.substr(0, dot);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        for (char c : label)
            if (!base::ascii_alnum(c) && c != '-' && c != '_') return false;
        if (dot == std::string_view::npos) return true;
        name.remove_prefix(dot + 1);
    }
}

// Finishes the sentence that tls_connect begins with "the certificate of" and the host, so a new
// text has to start with a verb as these do.
std::string certificate_reason(long code) {
    switch (code) {
        case X509_V_ERR_CERT_HAS_EXPIRED:
            return "has expired";
        case X509_V_ERR_CERT_NOT_YET_VALID:
            return "isn't valid yet (is this computer's clock right?)";
        case X509_V_ERR_CERT_REVOKED:
            return "has been revoked";
        // These codes share one cause for the user: the chain doesn't lead to a known authority,
        // which a CA file can mend.
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
            return fmt::format(
                "isn't signed by an authority this app trusts (for a private or self-signed certificate, set "
                "{} "
                "to its authority's PEM file)",
                kCaFileVariable);
        case X509_V_ERR_HOSTNAME_MISMATCH:
        case X509_V_ERR_IP_ADDRESS_MISMATCH:
            return "is for another name";
        default:
            return fmt::format("isn't valid ({})", X509_verify_cert_error_string(code));
    }
}

struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};

// Returns how many certificates went into the store, at least one on success. PEM blocks of other
// kinds are skipped without an error, and so are certificates that don't parse or aren't an
// authority's.
tl::expected<int, std::string> add_ca_file(X509_STORE* store, const std::string& path) {
    auto unreadable = [&](std::string why) {
        return tl::unexpected(
            fmt::format("can't read the certificates in {} ({}): {}", kCaFileVariable, path, why));
    };
    // Cleared first, so that a nonzero value after the failed open is the reason for this failure
    // and not a leftover.
    errno = 0;
    std::unique_ptr<BIO, BioFree> bio(BIO_new_file(path.c_str(), "r"));
    if (!bio) {
        const int err = errno;
        ERR_clear_error();
        return unreadable(err != 0 ? std::strerror(err) : "the file can't be opened");
    }
    int added = 0;
    for (;;) {
        // A successful PEM_read_bio allocates all three, and the end of the loop body frees them.
        // They are declared inside the loop so that each round starts from null.
        char* name = nullptr;
        char* header = nullptr;
        unsigned char* data = nullptr;
        long length = 0;
        ERR_clear_error();
        if (PEM_read_bio(bio.get(), &name, &header, &data, &length) == 0) {
            const unsigned long e = ERR_peek_last_error();
            ERR_clear_error();
            // Running out of PEM blocks is reported as this error, so it ends the loop normally.
            // Another error, such as a damaged block, makes the whole file fail, even after
            // certificates were added.
            if (ERR_GET_LIB(e) == ERR_LIB_PEM && ERR_GET_REASON(e) == PEM_R_NO_START_LINE) break;  // the end
            return unreadable(openssl_error_text(e));
        }
        if (std::strcmp(name, "CERTIFICATE") == 0 || std::strcmp(name, "TRUSTED CERTIFICATE") == 0) {
            // The d2i functions advance the pointer they are given. They get a copy, so `data`
            // still holds the address to free.
            const unsigned char* p = data;
            X509* cert = std::strcmp(name, "CERTIFICATE") == 0 ? d2i_X509(nullptr, &p, length)
                                                               : d2i_X509_AUX(nullptr, &p, length);
            // The store takes a reference of its own, so the X509_free below drops ours whether or
            // not the certificate was added; it accepts null too.
            if (cert != nullptr && X509_check_ca(cert) > 0 && X509_STORE_add_cert(store, cert) == 1) ++added;
            X509_free(cert);
            ERR_clear_error();
        }
        OPENSSL_free(name);
        OPENSSL_free(header);
        OPENSSL_free(data);
    }
    if (added == 0)
        return tl::unexpected(
            fmt::format("{} ({}) has no certificate this app can use", kCaFileVariable, path));
    return added;
}

// Everything the session's write BIO holds, appended to `out`.
void take_records(SSL* ssl, std::string& out) {
    BIO* wbio = SSL_get_wbio(ssl);
    const std::size_t pending = BIO_ctrl_pending(wbio);
    if (pending == 0) return;
    const std::size_t at = out.size();
    out.resize(at + pending);
    const int n = BIO_read(wbio, out.data() + at, static_cast<int>(pending));
    // Cuts the string back to what was really read. A failed read gives n of zero or less and
    // leaves `out` at its former length.
    out.resize(at + static_cast<std::size_t>(n > 0 ? n : 0));
}

IoResult<void> send_records(platform::TcpStream& socket, std::string_view records) {
    if (records.empty()) return {};
    if (auto sent = socket.send_all(records); !sent) {
        // The kind is chosen by the message text alone, so this string must stay equal to the one
        // the socket reports.
        if (sent.error().message == "failed to write whole buffer")
            return tl::unexpected(IoError{IoError::Kind::write_zero, 0, "failed to write whole buffer"});
        return tl::unexpected(io_error(sent.error()));
    }
    return {};
}

}  // namespace

IoError io_error(const platform::OsError& e) {
    return IoError{IoError::Kind::os, e.code, e.message};
}

TlsSession::~TlsSession() {
    // Frees both BIOs too, since SSL_set_bio handed them to the SSL. A session whose SSL_new
    // failed holds null, which SSL_free accepts.
    SSL_free(ssl_);
}

tl::expected<SSL_CTX*, std::string> load_tls_roots() {
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    if (ctx == nullptr) return tl::unexpected(last_openssl_error());
    // Without this, a client handshake would succeed even when the certificate fails verification.
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_default_verify_paths(ctx);
    ERR_clear_error();
    // The file adds to the system's authorities and doesn't replace them. When the variable is set
    // but the file is unusable, the configuration fails as a whole. The std::string supplies the
    // terminating null that getenv needs.
    if (const char* path = std::getenv(std::string(kCaFileVariable).c_str())) {
        auto added = add_ca_file(SSL_CTX_get_cert_store(ctx), path);
        if (!added) {
            SSL_CTX_free(ctx);
            return tl::unexpected(std::move(added.error()));
        }
    }
    return ctx;
}

tl::expected<SSL_CTX*, std::string> tls_client_config() {
    static std::once_flag once;
    // Lives on the heap and is never freed, so no destructor runs at exit while another thread
    // still uses it. Callers receive a copy of the pointer and must not free the context.
    static tl::expected<SSL_CTX*, std::string>* config = nullptr;
    std::call_once(once, [] { config = new tl::expected<SSL_CTX*, std::string>(load_tls_roots()); });
    return *config;
}

tl::expected<std::shared_ptr<TlsSession>, std::string> tls_connect(platform::TcpStream& socket,
                                                                   std::string_view host_port) {
    return tls_connect(socket, host_port, nullptr);
}

tl::expected<std::shared_ptr<TlsSession>, std::string> tls_connect(platform::TcpStream& socket,
                                                                   std::string_view host_port,
                                                                   SSL_CTX* config) {
    std::string_view name = host_port;
    // Cuts the port at the last colon, so that an IPv6 address keeps its own: "[::1]:443" becomes
    // "[::1]", and the loops below leave "::1".
    if (const std::size_t colon = name.rfind(':'); colon != std::string_view::npos)
        name = name.substr(0, colon);
    while (name.starts_with('['))
        name.remove_prefix(1);
    while (name.ends_with(']'))
        name.remove_suffix(1);
    const std::string server(name);
    // An address is matched against the certificate's IP entries and no server name is sent for
    // it, as that TLS extension carries host names only.
    const bool is_ip = platform::parse_ip_address(server).has_value();
    if (!is_ip && !is_dns_name(server))
        return tl::unexpected(fmt::format("{} isn't a name a certificate can be for", server));

    auto ctx = config != nullptr ? tl::expected<SSL_CTX*, std::string>(config) : tls_client_config();
    if (!ctx) return tl::unexpected(ctx.error());

    ERR_clear_error();
    std::shared_ptr<TlsSession> session(new TlsSession());
    // SSL_new takes its own reference to the context, so the session doesn't depend on the caller
    // keeping its configuration.
    session->ssl_ = SSL_new(*ctx);
    if (session->ssl_ == nullptr) return tl::unexpected(last_openssl_error());
    SSL* ssl = session->ssl_;
    BIO* rbio = BIO_new(BIO_s_mem());
    BIO* wbio = BIO_new(BIO_s_mem());
    if (rbio == nullptr || wbio == nullptr) {
        // Until SSL_set_bio takes them over, both BIOs have to be freed by hand; BIO_free accepts
        // the one that is null.
        BIO_free(rbio);
        BIO_free(wbio);
        return tl::unexpected(last_openssl_error());
    }
    // An empty input BIO asks for more rather than ending the stream.
    BIO_set_mem_eof_return(rbio, -1);
    SSL_set_bio(ssl, rbio, wbio);
    SSL_set_connect_state(ssl);
    // The name is checked as well as the chain: an accepted chain for another host is no trust.
    const bool named =
        is_ip ? X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), server.c_str()) == 1
              : SSL_set1_host(ssl, server.c_str()) == 1 && SSL_set_tlsext_host_name(ssl, server.c_str()) == 1;
    if (!named) return tl::unexpected(last_openssl_error());

    const std::string host(host_port);
    auto no_connection = [&](std::string_view why) {
        return tl::unexpected(fmt::format("no secure connection to {} ({})", host, why));
    };
    std::string out;
    std::string in(kReceiveChunk, '\0');
    for (;;) {
        ERR_clear_error();
        const int rc = SSL_do_handshake(ssl);
        // Output is sent before the result is looked at. After success it can hold the client's
        // last handshake message, and after a failure the alert that tells the server why.
        out.clear();
        take_records(ssl, out);
        if (auto sent = send_records(socket, out); !sent) return no_connection(sent.error().text);
        if (rc == 1) break;
        const int err = SSL_get_error(ssl, rc);
        if (err == SSL_ERROR_WANT_READ) {
            auto got = socket.receive(in.data(), in.size());
            if (!got) return no_connection(got.error().message);
            if (*got == 0) return no_connection("the server closed the connection");
            // The chunk may reach past the handshake. What is left over stays in the input BIO,
            // where the first tls_read finds it.
            BIO_write(rbio, in.data(), static_cast<int>(*got));
            continue;
        }
        // A refused certificate surfaces as a general handshake error. The verify result tells it
        // apart, as it stays X509_V_OK when something else went wrong.
        const long verified = SSL_get_verify_result(ssl);
        if (verified != X509_V_OK) {
            ERR_clear_error();
            return tl::unexpected(
                fmt::format("the certificate of {} {}", host, certificate_reason(verified)));
        }
        return tl::unexpected(fmt::format("no secure connection to {} ({}); is a TLS server answering there?",
                                          host, last_openssl_error()));
    }
    return session;
}

IoResult<std::size_t> tls_read(TlsSession& session, platform::TcpStream& reading, SharedWriter& writer,
                               char* buffer, std::size_t size) {
    char in[kReceiveChunk];
    for (;;) {
        bool flush = false;
        {
            std::lock_guard lock(session.lock_);
            // SSL_get_error also looks at the thread's error queue, so a stale entry could turn a
            // plain wish for more input into a failure.
            ERR_clear_error();
            std::size_t got = 0;
            // Decrypting comes before waiting, because records may already lie in the input BIO,
            // and the socket's readiness says nothing of those. A size of zero returns 0 without
            // touching the SSL.
            const int rc = size == 0 ? 1 : SSL_read_ex(session.ssl_, buffer, size, &got);
            if (rc == 1) return got;
            const int err = SSL_get_error(session.ssl_, rc);
            if (err == SSL_ERROR_ZERO_RETURN)
                session.close_notify_ = true;
            else if (err != SSL_ERROR_WANT_READ)
                return tl::unexpected(IoError{IoError::Kind::invalid_data, 0, last_openssl_error()});
            if (session.close_notify_) return std::size_t{0};
            // Looked at after SSL_read_ex, so that data which arrived before the socket ended is
            // still delivered.
            if (session.socket_end_) {
                return tl::unexpected(IoError{IoError::Kind::unexpected_eof, 0,
                                              "peer closed connection without sending TLS close_notify"});
            }
        }
        // Wait outside every lock, so that a writer can go on meanwhile.
        if (auto ready = reading.wait_readable(); !ready) return tl::unexpected(io_error(ready.error()));
        {
            std::lock_guard lock(session.lock_);
            // The lock was free during the wait, so another thread may have seen the session end
            // in the meantime.
            if (!session.close_notify_) {
                auto got = reading.receive(in, sizeof in);
                if (!got) return tl::unexpected(io_error(got.error()));
                if (*got == 0)
                    session.socket_end_ = true;
                else
                    BIO_write(SSL_get_rbio(session.ssl_), in, static_cast<int>(*got));
            }
            flush = BIO_ctrl_pending(SSL_get_wbio(session.ssl_)) > 0;
        }
        // Done after the session lock is released: tls_write takes the writer lock first, and
        // asking for it while holding the session lock could deadlock with a writer.
        if (flush) {
            if (auto sent = tls_flush(session, writer); !sent) return tl::unexpected(sent.error());
        }
    }
}

IoResult<void> tls_write(TlsSession& session, SharedWriter& writer, std::string_view bytes) {
    // Held from encryption to the send, so that records reach the socket in the order they were
    // encrypted, which TLS requires. The session lock covers the encryption alone, so a slow send
    // doesn't keep a reader from decrypting.
    std::lock_guard write_lock(writer.lock);
    std::string records;
    {
        std::lock_guard lock(session.lock_);
        ERR_clear_error();
        // Empty input skips the loop, and take_records below still collects what is pending;
        // tls_flush rests on this.
        while (!bytes.empty()) {
            std::size_t written = 0;
            if (SSL_write_ex(session.ssl_, bytes.data(), bytes.size(), &written) != 1 || written == 0) {
                ERR_clear_error();
                return tl::unexpected(IoError{IoError::Kind::write_zero, 0, "failed to write whole buffer"});
            }
            bytes.remove_prefix(written);
        }
        take_records(session.ssl_, records);
    }
    return send_records(writer.socket, records);
}

}  // namespace brendosta::collab_net
