// 256 MiB over loopback under TLS 1.3: through the memory-BIO stream halves of live connections, and
// through OpenSSL's own socket BIO on the same kind of connection, the cost the memory BIOs add.
#include <benchmark/benchmark.h>

#include <string>
#include <thread>

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "collab-net/net_stream.h"
#include "collab-net/tls.h"

namespace {

using namespace brendosta;
using namespace brendosta::collab_net;
using namespace std::chrono_literals;

// A whole multiple of kChunk: 256 writes of 1 MiB make one round exactly. The senders and the sink
// must agree on it, since the sink's answer is what ends a round.
constexpr std::size_t kTotal = 256u << 20;
constexpr std::size_t kChunk = 1u << 20;

// A self-signed certificate for 127.0.0.1, the server's context, and a client's that trusts it alone.
struct Contexts {
    // Made once and shared by the connections of both benchmarks, so each side of the comparison
    // runs with the same key, certificate and protocol settings.
    SSL_CTX* server = nullptr;
    SSL_CTX* client = nullptr;
    Contexts() {
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* cert = X509_new();
        // The version field counts from zero, so 2 means X.509 v3, the version that allows the
        // extension added below.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), 0);
        X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Issuer and subject are the same name and the key signs its own certificate, so the
        // client can complete the chain with this one certificate in its store.
        X509_set_issuer_name(cert, name);
        X509V3_CTX v3;
        X509V3_set_ctx_nodb(&v3);
        X509V3_set_ctx(&v3, cert, cert, nullptr, nullptr, 0);
        X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &v3, NID_subject_alt_name, "IP:127.0.0.1");
        X509_add_ext(cert, san, -1);
        // X509_add_ext stored a copy, so this one is still ours to free.
        X509_EXTENSION_free(san);
        // Signing comes last because the signature covers every field set above; a later change
        // would invalidate it.
        X509_sign(cert, key, EVP_sha256());
        server = SSL_CTX_new(TLS_server_method());
        SSL_CTX_set_min_proto_version(server, TLS1_3_VERSION);
        SSL_CTX_use_certificate(server, cert);
        SSL_CTX_use_PrivateKey(server, key);
        client = SSL_CTX_new(TLS_client_method());
        SSL_CTX_set_min_proto_version(client, TLS1_3_VERSION);
        SSL_CTX_set_verify(client, SSL_VERIFY_PEER, nullptr);
        X509_STORE_add_cert(SSL_CTX_get_cert_store(client), cert);
        // The contexts and the store hold their own references, so dropping these leaves them
        // usable.
        X509_free(cert);
        EVP_PKEY_free(key);
    }
};
// The sink thread and the benchmark's thread may both get here first; initialisation of a local
// static is thread-safe, so one of them builds it and the other waits.
Contexts& contexts() {
    static Contexts c;
    return c;
}

// Accepts one connection and reads until its end, answering one byte after every kTotal bytes.
std::thread tls_sink(platform::TcpListener& listener) {
    // The listener is captured by reference, so it must outlive the thread. Both benchmarks join
    // the sink before their listener goes out of scope.
    return std::thread([&listener] {
        auto s = listener.accept();
        if (!s) return;
        SSL* ssl = SSL_new(contexts().server);
        SSL_set_fd(ssl, s->native_handle());
        if (SSL_accept(ssl) == 1) {
            std::string buffer(1 << 16, '\0');
            std::size_t got = 0;
            for (;;) {
                const int n = SSL_read(ssl, buffer.data(), static_cast<int>(buffer.size()));
                // Covers the end of the connection as well as errors, so shutting down the
                // sender's socket is what lets this thread finish.
                if (n <= 0) break;
                got += static_cast<std::size_t>(n);
                if (got >= kTotal) {
                    // Subtracts instead of clearing, so bytes read beyond the end of a round count
                    // towards the next one.
                    got -= kTotal;
                    SSL_write(ssl, "k", 1);
                }
            }
        }
        SSL_free(ssl);
    });
}

platform::TcpStream connect_to(const platform::TcpListener& listener) {
    auto addresses = platform::resolve_tcp_address("127.0.0.1:" + std::to_string(listener.port()));
    return std::move(*platform::TcpStream::connect(addresses->front(), 2s));
}

void BM_TlsNetStream256MiB(benchmark::State& state) {
    auto listener = std::move(*platform::TcpListener::bind_loopback(0));
    std::thread sink = tls_sink(listener);
    auto socket = connect_to(listener);
    auto session = tls_connect(socket, "127.0.0.1:" + std::to_string(listener.port()), contexts().client);
    if (!session) {
        state.SkipWithError(session.error().c_str());
        // On this path the socket has not been moved yet. Shutting it down ends the sink's
        // handshake or read; without that the join could wait forever.
        socket.shutdown();
        sink.join();
        return;
    }
    auto halves = std::move(*split_connection(std::move(socket), *session));
    const std::string chunk(kChunk, 'x');
    char ack = 0;
    for (auto _ : state) {
        // A round ends with the one-byte answer, so the time includes the sink receiving and
        // decrypting everything, not just handing the data to the socket.
        for (std::size_t sent = 0; sent < kTotal; sent += kChunk)
            (void)net_write(halves.second, chunk);
        (void)net_read_shed(halves.first, &ack, 1);
    }
    // The socket was moved into the halves, so it is reached through the writer. The shutdown must
    // precede the join, as the sink reads until the connection ends.
    halves.second.writer->socket.shutdown();
    sink.join();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTotal));
}
BENCHMARK(BM_TlsNetStream256MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TlsSocketBio256MiB(benchmark::State& state) {
    auto listener = std::move(*platform::TcpListener::bind_loopback(0));
    std::thread sink = tls_sink(listener);
    auto socket = connect_to(listener);
    SSL* ssl = SSL_new(contexts().client);
    SSL_set_fd(ssl, socket.native_handle());
    // Must be set before SSL_connect, because the address is checked during the handshake.
    X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), "127.0.0.1");
    if (SSL_connect(ssl) != 1) {
        state.SkipWithError("no TLS connection");
    } else {
        const std::string chunk(kChunk, 'x');
        char ack = 0;
        for (auto _ : state) {
            for (std::size_t sent = 0; sent < kTotal; sent += kChunk)
                SSL_write(ssl, chunk.data(), static_cast<int>(chunk.size()));
            SSL_read(ssl, &ack, 1);
        }
    }
    // Reached whether or not the handshake succeeded, so the sink is released and joined in both
    // cases.
    socket.shutdown();
    sink.join();
    SSL_free(ssl);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTotal));
}
BENCHMARK(BM_TlsSocketBio256MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
