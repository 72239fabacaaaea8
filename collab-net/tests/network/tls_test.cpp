/*
 * Checks the TLS client against a Python peer that uses certificates openssl made for the suite. A
 * typical test starts the peer with server(), opens a socket with connect(), does the handshake in
 * tls_connect() and splits the connection, so that reads and writes can run on separate threads.
 * server() has to come first, because it stores the port that connect() and host() use. Trust
 * comes from BRENDOSTA_CA_FILE, which belongs to the whole process, so config() sets it only while
 * it loads the roots. The last two tests need no peer and look at loading failures.
 */
#include "collab-net/tls.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include "base/testing/temp_folder.h"
#include "collab-net/tests/network/peer_process.h"
#include "platform/programs.h"

namespace brendosta::collab_net {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// -extensions picks a section for each certificate. [ip] matches the address the tests dial;
// [other] comes from the same authority but names another host, so that only the name check can
// refuse it.
constexpr const char* kConfig = R"([req]
distinguished_name = dn
prompt = no
[dn]
CN = test
[ca]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
[ip]
basicConstraints = CA:FALSE
subjectAltName = IP:127.0.0.1
[other]
basicConstraints = CA:FALSE
subjectAltName = DNS:other.test
)";

// A private authority and two server certificates it signed, made once for the suite.
class Tls : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder_.emplace("pelto-tls");
        dir_ = folder_->path();
        std::ofstream(dir_ / "req.cnf") << kConfig;
        auto openssl = platform::find_program("openssl");
        if (!openssl) return;
        auto req = [&](std::vector<std::string> extra) {
            std::vector<std::string> args = {"req",     "-x509", "-config",  (dir_ / "req.cnf").string(),
                                             "-newkey", "ec",    "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                             "-nodes",  "-days", "2"};
            args.insert(args.end(), extra.begin(), extra.end());
            auto run = platform::run_program(*openssl, args, 20);
            return run && run->exit_status == 0;
        };
        auto file = [](const char* name) { return (dir_ / name).string(); };
        // The authority comes first, since the other two runs sign with its ca.pem and ca.key. One
        // failure stops the chain and leaves ready_ false, which skips the suite's tests.
        ready_ = req({"-extensions", "ca", "-keyout", file("ca.key"), "-out", file("ca.pem"), "-subj",
                      "/CN=Test CA"}) &&
                 req({"-extensions", "ip", "-CA", file("ca.pem"), "-CAkey", file("ca.key"), "-keyout",
                      file("ip.key"), "-out", file("ip.pem"), "-subj", "/CN=127.0.0.1"}) &&
                 req({"-extensions", "other", "-CA", file("ca.pem"), "-CAkey", file("ca.key"), "-keyout",
                      file("other.key"), "-out", file("other.pem"), "-subj", "/CN=other.test"});
    }
    static void TearDownTestSuite() {
        folder_.reset();
        dir_.clear();
    }
    void SetUp() override {
        if (!ready_ || !fs::exists(testing::kPython)) GTEST_SKIP() << "needs openssl and /usr/bin/python3";
        ::unsetenv("BRENDOSTA_CA_FILE");
    }
    void TearDown() override {
        ::unsetenv("BRENDOSTA_CA_FILE");
        // config() stores a null after a failed load; SSL_CTX_free ignores null.
        for (SSL_CTX* c : configs_)
            SSL_CTX_free(c);
    }

    // A configuration that trusts the private authority, or only the system's.
    SSL_CTX* config(bool private_ca) {
        // The variable is read while load_tls_roots() runs, so it is set just for that call; a
        // later config(false) in the same test then sees the system's authorities alone.
        if (private_ca) ::setenv("BRENDOSTA_CA_FILE", (dir_ / "ca.pem").c_str(), 1);
        auto c = load_tls_roots();
        ::unsetenv("BRENDOSTA_CA_FILE");
        EXPECT_TRUE(c) << c.error();
        configs_.push_back(c ? *c : nullptr);
        return configs_.back();
    }
    // cert is the stem of a certificate and key pair in dir_, such as "ip" for ip.pem and ip.key;
    // an empty one starts the peer without TLS. The peer's first output line is its port, so
    // reading it also waits for the peer to start.
    std::unique_ptr<testing::PeerProcess> server(const std::string& cert) {
        std::vector<std::string> args = {testing::kPython, std::string(PELTO_TEST_PEERS) + "/tls_echo.py"};
        if (cert.empty()) {
            args.push_back("plain");
        } else {
            args.insert(args.end(),
                        {"tls", (dir_ / (cert + ".pem")).string(), (dir_ / (cert + ".key")).string()});
        }
        auto p = std::make_unique<testing::PeerProcess>(args);
        port_ = p->read_line();
        return p;
    }
    // Both time-outs bound a test whose peer falls silent. The checks are EXPECTs because ASSERT
    // can't be used in a function that returns a value; after a failed connection the caller gets
    // an unconnected stream.
    platform::TcpStream connect() {
        auto addresses = platform::resolve_tcp_address("127.0.0.1:" + port_);
        EXPECT_TRUE(addresses && !addresses->empty());
        auto s = platform::TcpStream::connect(addresses->front(), 2s);
        EXPECT_TRUE(s) << s.error().message;
        if (!s) return {};
        (void)s->set_receive_timeout(3s);
        (void)s->set_send_timeout(3s);
        return std::move(*s);
    }
    std::string host() const { return "127.0.0.1:" + port_; }

    // A static, so that a death test's child, which ends in exit() without the suite's tear-down,
    // removes its own copy too.
    static inline std::optional<base::testing::TempFolder> folder_;
    static inline fs::path dir_;
    static inline bool ready_ = false;
    std::string port_;
    std::vector<SSL_CTX*> configs_;
};

// One connection as two handles on the same socket, one for reading and one inside the writer. A
// read takes the writer too, because TLS can have to send while it reads, such as the answer to a
// key update.
struct Connection {
    platform::TcpStream reading;
    SharedWriter writer;
    std::shared_ptr<TlsSession> tls;

    // Folds the three outcomes into one string to compare: up to 64 bytes of data, "" at the end
    // of the stream, or "error: " and the text.
    std::string read() {
        char buffer[64];
        auto n = tls_read(*tls, reading, writer, buffer, sizeof buffer);
        if (!n) return "error: " + n.error().text;
        return std::string(buffer, *n);
    }
};

std::unique_ptr<Connection> split(platform::TcpStream socket, std::shared_ptr<TlsSession> tls) {
    auto c = std::make_unique<Connection>();
    // The duplicate has to be made before the next line moves the socket away.
    c->reading = std::move(*socket.duplicate());
    c->writer.socket = std::move(socket);
    c->tls = std::move(tls);
    return c;
}

TEST_F(Tls, ThePrivateAuthorityIsTrustedThroughTheVariable) {
    auto peer = server("ip");
    auto socket = connect();
    auto session = tls_connect(socket, host(), config(true));
    ASSERT_TRUE(session) << session.error();
    auto c = split(std::move(socket), *session);
    ASSERT_TRUE(tls_write(*c->tls, c->writer, "hello"));
    EXPECT_EQ(c->read(), "hello");
    // The close notification reads as the end of the stream, and keeps doing so.
    ASSERT_TRUE(tls_write(*c->tls, c->writer, "bye"));
    EXPECT_EQ(c->read(), "");
    EXPECT_EQ(c->read(), "");
}

TEST_F(Tls, AnEndWithoutTheCloseNotificationFailsTheRead) {
    auto peer = server("ip");
    auto socket = connect();
    auto session = tls_connect(socket, host(), config(true));
    ASSERT_TRUE(session) << session.error();
    auto c = split(std::move(socket), *session);
    ASSERT_TRUE(tls_write(*c->tls, c->writer, "drop"));
    char buffer[8];
    // tls_read() is called directly because the test needs the error's kind, which
    // Connection::read() reduces to text. A cut connection must differ from a proper end, or a
    // truncated stream would pass as complete.
    auto n = tls_read(*c->tls, c->reading, c->writer, buffer, sizeof buffer);
    ASSERT_FALSE(n);
    EXPECT_EQ(n.error().kind, IoError::Kind::unexpected_eof);
}

TEST_F(Tls, HandshakeFailuresSayWhatToDo) {
    {
        auto peer = server("ip");
        auto socket = connect();
        auto session = tls_connect(socket, host(), config(false));
        ASSERT_FALSE(session);
        EXPECT_EQ(session.error(),
                  "the certificate of " + host() +
                      " isn't signed by an authority this app trusts (for a private or self-signed "
                      "certificate, set BRENDOSTA_CA_FILE to its authority's PEM file)");
    }
    {
        auto peer = server("other");
        auto socket = connect();
        auto session = tls_connect(socket, host(), config(true));
        ASSERT_FALSE(session);
        EXPECT_EQ(session.error(), "the certificate of " + host() + " is for another name");
    }
    {
        auto peer = server("");
        auto socket = connect();
        auto session = tls_connect(socket, host(), config(true));
        ASSERT_FALSE(session);
        EXPECT_TRUE(session.error().starts_with("no secure connection to " + host() + " ("))
            << session.error();
        EXPECT_TRUE(session.error().ends_with("); is a TLS server answering there?")) << session.error();
    }
    // The name is checked before the socket is used, so an unconnected stream is enough to get the
    // name's error.
    platform::TcpStream unconnected;
    EXPECT_EQ(tls_connect(unconnected, "bad_name!:443", config(false)).error(),
              "bad_name! isn't a name a certificate can be for");
    // A bracketed IPv6 host is the address ::1: the name passes and the socket is tried.
    EXPECT_TRUE(tls_connect(unconnected, "[::1]:443", config(false))
                    .error()
                    .starts_with("no secure connection to [::1]:443 ("));
}

TEST_F(Tls, AReaderWaitingForDataNeverHoldsUpAWriter) {
    auto peer = server("ip");
    auto socket = connect();
    auto session = tls_connect(socket, host(), config(true));
    ASSERT_TRUE(session) << session.error();
    auto c = split(std::move(socket), *session);
    std::atomic<bool> reading{false};
    std::string got;
    std::thread reader([&] {
        reading = true;
        got = c->read();  // blocks until the echo comes, or the 3 s time-out
    });
    while (!reading)
        std::this_thread::yield();
    // The flag only shows that the thread has started, hence the pause before the write. If the
    // waiting reader kept the writer out, "ping" couldn't leave until the read's 3 s time-out, and
    // got would hold an error instead of the echo.
    std::this_thread::sleep_for(50ms);  // let the reader reach its wait
    ASSERT_TRUE(tls_write(*c->tls, c->writer, "ping"));
    reader.join();
    EXPECT_EQ(got, "ping");
}

TEST_F(Tls, TheAuthorityFileMustHoldAnAuthority) {
    ::setenv("BRENDOSTA_CA_FILE", (dir_ / "missing.pem").c_str(), 1);
    EXPECT_EQ(load_tls_roots().error(), "can't read the certificates in BRENDOSTA_CA_FILE (" +
                                            (dir_ / "missing.pem").string() + "): No such file or directory");
    ::setenv("BRENDOSTA_CA_FILE", (dir_ / "ca.key").c_str(), 1);
    // The key file can be read but contains no certificate, which gives another message than a
    // missing file.
    EXPECT_EQ(load_tls_roots().error(),
              "BRENDOSTA_CA_FILE (" + (dir_ / "ca.key").string() + ") has no certificate this app can use");
    ::setenv("BRENDOSTA_CA_FILE", (dir_ / "ip.pem").c_str(), 1);  // a server's, not an authority
    EXPECT_FALSE(load_tls_roots());
}

TEST_F(Tls, AnUnreadableAuthorityFileFailsEverySecureConnectionOfTheProcess) {
    // The threadsafe style runs the test program anew for the child, so tls_client_config() builds
    // its configuration there for the first time, whatever this process did before.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string missing = (dir_ / "late.pem").string();
    // The child exits with 0 only if three things hold: the second call repeats the first error
    // although the file now exists, tls_connect() without a configuration reports that same error,
    // and the text speaks of unreadable certificates.
    EXPECT_EXIT(
        {
            ::setenv("BRENDOSTA_CA_FILE", missing.c_str(), 1);
            const std::string first = tls_client_config().error();
            fs::copy_file(dir_ / "ca.pem", missing);  // mended too late: the process keeps its failure
            const bool same = tls_client_config().error() == first;
            platform::TcpStream unconnected;
            const bool connect_fails = tls_connect(unconnected, "127.0.0.1:1").error() == first;
            std::exit(same && connect_fails && first.starts_with("can't read the certificates") ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace brendosta::collab_net
