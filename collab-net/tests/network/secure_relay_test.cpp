// Relay exchanges and a guest connection over wss, against a peer whose certificate a private
// authority signed; the authority is trusted through BRENDOSTA_CA_FILE.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "collab-net/guest.h"
#include "collab-net/relay.h"
#include "collab-net/tests/guest_recorder.h"
#include "collab-net/tests/network/relay_peer.h"
#include "platform/programs.h"

namespace brendosta::collab_net {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::send;

// One openssl configuration serves both certificates: -extensions picks the [ca] or the [ip]
// section, and -subj replaces the CN given here. With prompt = no, openssl takes the name from
// [dn] instead of waiting for input.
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
)";

class SecureRelay : public ::testing::Test {
  protected:
    // Runs once, before the suite's first test. ready_ stays false when openssl can't be found or
    // either run fails, and SetUp() then skips the tests.
    static void SetUpTestSuite() {
        folder_.emplace("pelto-wss");
        dir_ = folder_->path();
        std::ofstream(dir_ / "req.cnf") << kConfig;
        auto openssl = platform::find_program("openssl");
        if (!openssl) return;
        auto file = [](const char* name) { return (dir_ / name).string(); };
        auto req = [&](std::vector<std::string> extra) {
            std::vector<std::string> args = {"req",     "-x509", "-config",  file("req.cnf"),
                                             "-newkey", "ec",    "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                             "-nodes",  "-days", "2"};
            args.insert(args.end(), extra.begin(), extra.end());
            auto run = platform::run_program(*openssl, args, 20);
            return run && run->exit_status == 0;
        };
        // The order matters: the second run signs with the ca.pem and ca.key that the first one
        // writes, and && leaves it out when the first fails.
        ready_ = req({"-extensions", "ca", "-keyout", file("ca.key"), "-out", file("ca.pem"), "-subj",
                      "/CN=Test CA"}) &&
                 req({"-extensions", "ip", "-CA", file("ca.pem"), "-CAkey", file("ca.key"), "-keyout",
                      file("ip.key"), "-out", file("ip.pem"), "-subj", "/CN=127.0.0.1"});
        // The process's client configuration is built at its first use, with this authority.
        if (ready_) ::setenv("BRENDOSTA_CA_FILE", file("ca.pem").c_str(), 1);
    }
    static void TearDownTestSuite() {
        folder_.reset();
        dir_.clear();
    }
    void SetUp() override {
        if (!ready_) GTEST_SKIP() << "needs openssl";
    }
    testing::RelayPeer peer(const std::vector<testing::Connection>& script) {
        return testing::RelayPeer(script, (dir_ / "ip.pem").string(), (dir_ / "ip.key").string());
    }
    static inline std::optional<base::testing::TempFolder> folder_;
    static inline fs::path dir_;
    static inline bool ready_ = false;
};

NetSettings quick() {
    NetSettings s;
    s.read_timeout = 3s;
    s.session_read_timeout = 3s;
    s.write_timeout = 3s;
    return s;
}

TEST_F(SecureRelay, AnExchangeAndAGuestConnectionRunOverTls) {
    server::Welcome w;
    w.session = 1;
    w.client_id = 2;
    w.catch_up = collab::DeltaCatchUp{};
    // The script has one entry for each connection, in order: the first answers the code with file
    // f1 and a token of twenty t's, the second greets the guest with the Welcome above.
    testing::RelayPeer p =
        peer({{{}, {send(server::Resolved{"f1", std::string(20, 't')})}}, {{}, {send(w)}}});
    ASSERT_TRUE(p.started());
    auto resolved = resolve_code(p.address(), "ABCDEFGHJ", quick(), 2s);
    ASSERT_TRUE(resolved) << resolved.error();
    EXPECT_EQ(resolved->file, "f1");
    EXPECT_EQ(p.next().name, "Resolve");

    GuestConfig config;
    config.server = p.address();
    config.file = resolved->file;
    config.token = resolved->token;
    config.display_name = "Ann";
    config.settings = quick();
    testing::GuestRecorder recorder;
    GuestOutbox outbox = recorder.outbox();
    GuestReceiver commands;
    GuestSender sender = commands.sender();
    // The guest gets its own thread so that this one can watch the recorder and send Leave. It
    // refers to config, outbox and commands, so the join has to come before they go out of scope.
    std::thread guest([&] { guest_connect(config, outbox, commands); });
    const bool connected = recorder.wait_for([](const std::vector<engine::LiveEvent>& es) {
        return std::any_of(es.begin(), es.end(), [](const engine::LiveEvent& e) {
            return std::holds_alternative<engine::event::Connected>(e);
        });
    });
    (void)sender.send(guest::Leave{});
    // The join precedes the assertion on connected because a failed ASSERT returns from the test,
    // and destroying a std::thread that is still joinable ends the process.
    guest.join();
    ASSERT_TRUE(connected);
    const auto events = recorder.events();
    const auto& info = std::get<engine::event::Connected>(events[1]).info;
    EXPECT_EQ(info.address, p.url()) << "a secure address shows its whole URL";
    EXPECT_EQ(p.next().name, "Join");
    // Each pair holds the connection's index in the script and its close code. 1005 is WebSocket's
    // value for a close frame without a code, 1000 the normal closure.
    EXPECT_EQ(p.next_close(), (std::pair<int, int>{0, 1005})) << "an exchange closes without a code";
    EXPECT_EQ(p.next_close(), (std::pair<int, int>{1, 1000})) << "a guest that leaves closes normally";
}

TEST_F(SecureRelay, AnUntrustedCertificateFailsTheExchangeWithTheTlsText) {
    testing::RelayPeer p = peer({{{}}});
    ASSERT_TRUE(p.started());
    // Another host name than the certificate names.
    ServerAddress other{"localhost:" + p.address().host_port.substr(p.address().host_port.find(':') + 1), "/",
                        true};
    auto r = resolve_code(other, "ABCDEFGHJ", quick(), 2s);
    ASSERT_FALSE(r);
    EXPECT_FALSE(r.error().empty());
    EXPECT_EQ(r.error().find("doesn't answer as a Pelto server"), std::string::npos)
        << "the failure is the secure connection's: " << r.error();
}

}  // namespace
}  // namespace brendosta::collab_net
