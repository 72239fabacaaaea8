// `plugin publish` from the command line to a scripted relay on 127.0.0.1: the folder goes up with the
// key from the environment, and the printed line is the entry the server answered.
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "apps/brendosta-cli/tests/cli_fixture.h"
#include "collab-net/tests/network/relay_peer.h"
#include "plugin/bundle.h"

namespace brendosta::cli {
namespace {

using collab_net::testing::RelayPeer;
using collab_net::testing::send;
namespace directory_reply = collab_net::directory_reply;
namespace server = collab_net::server;

// memory and `brendosta_run` answering 0
constexpr unsigned char kModule[] = {
    0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, 0x01, 0x06, 0x01, 0x60, 0x01, 0x7f, 0x01, 0x7f,
    0x03, 0x02, 0x01, 0x00, 0x05, 0x03, 0x01, 0x00, 0x01, 0x07, 0x1a, 0x02, 0x06, 'm',  'e',  'm',
    'o',  'r',  'y',  0x02, 0x00, 0x0d, 'b',  'r',  'e',  'n',  'd',  'o',  's',  't',  'a',  '_',
    'r',  'u',  'n',  0x00, 0x00, 0x0a, 0x06, 0x01, 0x04, 0x00, 0x41, 0x00, 0x0b};

// The same text is written to the folder and put into the expected bundle, and that bundle must
// turn up byte for byte in the upload. `main` has to name the module file the test writes.
constexpr std::string_view kManifest =
    R"({"api":3,"commands":[{"id":"go","label":"Tidy up"}],"id":"t.tidy","main":"module.wasm",)"
    R"("name":"Tidy","permissions":{"access":"write"},"version":"2.0.1"})";

// Holds the server key in the environment for as long as the object lives, so that it does not
// leak into later tests. The destructor removes the variable and does not bring back an earlier
// value.
class ServerKey {
  public:
    explicit ServerKey(const char* key) { ::setenv("BRENDOSTA_SERVER_KEY", key, 1); }
    ~ServerKey() { ::unsetenv("BRENDOSTA_SERVER_KEY"); }
};

// Builds the message a client opens with for the given key, as hex, to be compared with what the
// relay received. The encoded result is dereferenced unchecked, so the key must be one that can be
// encoded.
std::string opening_hex(std::string key) {
    collab_net::client::OpenDirectory open;
    open.key = std::move(key);
    return collab_net::testing::hex(*collab_net::encode_client_message(open));
}

TEST(CliPluginPublish, UploadsTheFolderWithTheEnvironmentsKeyAndPrintsTheEntry) {
    testing::ScratchDir dir;
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the command reads it.
    std::ofstream(dir.file("brendosta-plugin.json"), std::ios::binary) << kManifest;
    std::ofstream(dir.file("module.wasm"), std::ios::binary)
        .write(reinterpret_cast<const char*>(kModule), sizeof kModule);
    const std::string bundle = plugin::write_plugin_bundle(plugin::PluginBundle{
        std::string(kManifest), std::string(reinterpret_cast<const char*>(kModule), sizeof kModule), {}});
    collab_net::PluginEntry entry;
    entry.id = "t.tidy";
    entry.name = "Tidy";
    entry.version = "2.0.1";
    // The scripted answer carries the real size and hash of the expected bundle. The printed line
    // is compared with these same values.
    entry.bytes = bundle.size();
    entry.sha256 = plugin::sha256_lower_hex(bundle);
    const auto ready = send(server::Plugins{directory_reply::Ready{true}});
    // One script for each of the two publish runs, in order: both report ready, then the first
    // accepts the plug-in and the second turns the version down.
    RelayPeer peer({
        {{}, {ready}, {send(server::Plugins{directory_reply::Published{entry}})}},
        {{}, {ready}, {send(server::Plugins{directory_reply::Failed{"version 2.0.1 of t.tidy exists"}})}},
    });
    ASSERT_TRUE(peer.started());
    // The spaces are deliberate: the opening message checked below must carry the key without
    // them.
    ServerKey key(" s3cret ");

    auto ok = testing::run({"plugin", "publish", dir.path().string(), "--server", peer.url()});
    EXPECT_EQ(ok.code, 0u) << ok.err;
    EXPECT_EQ(ok.out, "Published Tidy 2.0.1 (t.tidy) to " + peer.url() + ": " +
                          std::to_string(bundle.size()) + " bytes, SHA-256 " + entry.sha256 + "\n");
    EXPECT_EQ(ok.err, "");
    // Messages come out in the order they arrived, the opening first and then the upload. The
    // check for `mine` at the end relies on the first run having sent just these two.
    EXPECT_EQ(peer.next().hex, opening_hex("s3cret"));
    auto sent = peer.next();
    EXPECT_EQ(sent.name, "Directory");
    EXPECT_NE(sent.hex.find(collab_net::testing::hex(bundle)), std::string::npos) << "the folder as a bundle";

    // A key in the address wins over the environment; the server's refusal is the error.
    auto refused =
        testing::run({"plugin", "publish", dir.path().string(), "--server", peer.url() + "?key=mine"});
    EXPECT_EQ(refused.code, 1u);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "error: version 2.0.1 of t.tidy exists\n");
    EXPECT_EQ(peer.next().hex, opening_hex("mine"));
}

}  // namespace
}  // namespace brendosta::cli
