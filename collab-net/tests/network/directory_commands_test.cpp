// The plug-in directory commands of an engine session whose server link runs requests at once, against a
// scripted relay on 127.0.0.1: what goes over the wire for publish, fetch and unpublish, and what each
// command makes of the answers.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "collab-net/link.h"
#include "collab-net/tests/network/relay_peer.h"
#include "engine/dispatcher.h"
#include "engine/session.h"
#include "model/document.h"
#include "plugin/bundle.h"

namespace brendosta::collab_net {
namespace {

using json::Json;
using testing::RelayPeer;
using testing::send;

// The smallest plug-in module: memory, and `brendosta_run` answering 0.
const std::string& module_bytes() {
    // The string is built once, on the first call, and shared by the folder on disk, the bundles
    // and the comparisons.
    static const std::string bytes = [] {
        const unsigned char b[] = {
            0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,                          // magic, version
            0x01, 0x06, 0x01, 0x60, 0x01, 0x7f, 0x01, 0x7f,                          // (i32) -> i32
            0x03, 0x02, 0x01, 0x00,                                                  // one function
            0x05, 0x03, 0x01, 0x00, 0x01,                                            // one page
            0x07, 0x1a, 0x02, 0x06, 'm',  'e',  'm',  'o',  'r',  'y',  0x02, 0x00,  // exports
            0x0d, 'b',  'r',  'e',  'n',  'd',  'o',  's',  't',  'a',  '_',  'r',
            'u',  'n',  0x00, 0x00, 0x0a, 0x06, 0x01, 0x04, 0x00, 0x41, 0x00, 0x0b};  // i32.const 0
        // The length has to be passed along, because the bytes contain zeros and a plain C string
        // would end at the first of them.
        return std::string(reinterpret_cast<const char*>(b), sizeof b);
    }();
    return bytes;
}

// The id, name, version, api, access and command here are repeated by entry_for, so the two have
// to be changed together. The pieces join into one line, and the publish test expects exactly this
// text back from the bundle it reads.
constexpr std::string_view kManifest =
    R"({"api":3,"commands":[{"id":"go","label":"Go"}],"id":"t.pub","main":"module.wasm","name":"Pub",)"
    R"("permissions":{"access":"read"},"version":"1.2.0"})";

// A plug-in folder on disk, removed with the object.
struct PluginFolder {
    // The folder must be declared before the path, whose initialiser asks it for its location.
    base::testing::TempFolder folder{"pelto-publish"};
    std::filesystem::path path = folder.path();
    PluginFolder() {
        std::filesystem::create_directories(path);
        // Each stream is a temporary that closes at the end of its statement, so both files are
        // complete when a command reads the folder. Binary mode keeps the bytes as they are; on
        // Windows text mode would add a carriage return before every newline byte and alter the
        // module.
        std::ofstream(path / "brendosta-plugin.json", std::ios::binary) << kManifest;
        std::ofstream(path / "module.wasm", std::ios::binary) << module_bytes();
    }
};

// The size and hash are taken from the bundle itself, which lets an install that compares the
// download with its entry succeed. A test that wants a mismatch overwrites the hash afterwards.
PluginEntry entry_for(std::string_view bundle) {
    PluginEntry e;
    e.id = "t.pub";
    e.name = "Pub";
    e.version = "1.2.0";
    e.api = 3;
    e.access = "read";
    e.commands = {"go"};
    e.bytes = bundle.size();
    e.sha256 = plugin::sha256_lower_hex(bundle);
    e.published = 1700000000;
    // The older version is listed as well, and it is the one the unpublish test removes.
    e.versions = {"1.2.0", "1.1"};
    return e;
}

engine::Session console_session() {
    model::Document doc = model::new_document("Untitled");
    doc.current_page = model::add_page(doc, "Page 1");
    engine::Session s = engine::session_with_document(std::move(doc));
    LiveOptions o = new_live_options([] {});
    // A peer that stays silent fails a request after three seconds instead of holding up the test.
    o.limits.read_timeout = std::chrono::seconds(3);
    auto net = std::make_shared<LiveNetwork>(std::move(o));
    // With background requests off, the exchange with the server happens inside execute_command,
    // so its return value already holds the server's answer. The flag is set before the link is
    // handed to the session, after which this function no longer has the pointer.
    net->background_requests = false;
    s.live.link = std::move(net);
    return s;
}

// Pass an empty key for a server address that has none: the opening message is still sent, with
// the key left empty.
std::string opening_hex(std::string key) {
    client::OpenDirectory open;
    open.key = std::move(key);
    return testing::hex(*encode_client_message(open));
}

std::string request_hex(DirectoryRequest r) {
    return testing::hex(*encode_client_message(client::Directory{std::move(r)}));
}

// The bundle a publish sent, read back from the hex the peer printed.
tl::expected<plugin::PluginBundle, std::string> sent_bundle(const std::string& hex) {
    std::string frame;
    // Two hex digits give one byte: "6d" becomes 109, the letter m. The condition i + 1 < size
    // leaves out a lone digit at the end, which couldn't form a byte.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        frame += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    // The limit of 2^30 bytes is far above anything sent here, so a failure to decode means a
    // malformed message and not a large one.
    auto m = decode_client_message(frame, std::size_t{1} << 30);
    if (!m) return tl::unexpected(std::string("undecodable"));
    const auto* d = std::get_if<client::Directory>(&*m);
    // A message of another kind leaves d null, and this line then yields null instead of reading
    // through it, so both mismatches end in the same error below.
    const auto* p = d ? std::get_if<directory::Publish>(&d->request) : nullptr;
    if (!p) return tl::unexpected(std::string("not a publish"));
    return plugin::read_plugin_bundle(p->bundle, plugin::kMaxBundleBytes);
}

TEST(DirectoryCommands, PublishSendsTheFolderAsABundleWithTheKeyAndReportsTheEntry) {
    PluginFolder folder;
    // Built from the same manifest and module as the folder on disk, this serves only to make the
    // entry the peer answers with. What the command really sent is read back from the wire further
    // down.
    const std::string bundle =
        plugin::write_plugin_bundle(plugin::PluginBundle{std::string(kManifest), module_bytes(), {}});
    const PluginEntry entry = entry_for(bundle);
    // Each inner list is what the peer sends at one stage of a connection: nothing at first, then
    // Ready once the directory is opened, then the result once the request has come.
    RelayPeer peer({{{},
                     {send(server::Plugins{directory_reply::Ready{true}})},
                     {send(server::Plugins{directory_reply::Published{entry}})}}});
    ASSERT_TRUE(peer.started());
    engine::Session s = console_session();
    auto r =
        engine::execute_command(s, "plugin.directory.publish",
                                Json{{"path", folder.path.string()}, {"server", peer.url() + "?key=k3y"}});
    ASSERT_TRUE(r) << r.error().text();
    // The address went in with ?key=k3y and is reported without it, so the key doesn't end up in
    // the command's result.
    EXPECT_EQ((*r)["server"], peer.url());
    const Json& published = (*r)["published"];
    EXPECT_EQ(published["id"], "t.pub");
    EXPECT_EQ(published["bytes"], bundle.size());
    EXPECT_EQ(published["sha256"], entry.sha256);
    EXPECT_EQ(published["versions"], Json::array({"1.2.0", "1.1"}));

    auto open = peer.next();
    EXPECT_EQ(open.name, "OpenDirectory");
    EXPECT_EQ(open.hex, opening_hex("k3y"));
    auto sent = peer.next();
    EXPECT_EQ(sent.name, "Directory");
    auto read = sent_bundle(sent.hex);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->manifest, kManifest);
    EXPECT_EQ(read->module, module_bytes());
    EXPECT_TRUE(read->assets.empty());
    // The pair is the connection's number and its close code. In WebSocket, 1005 stands for a
    // close that carried no code.
    EXPECT_EQ(peer.next_close(), (std::pair<int, int>{0, 1005})) << "closed once answered";
    EXPECT_TRUE(s.plugins.empty()) << "publishing installs nothing";
}

TEST(DirectoryCommands, FetchAndUnpublishGoOverTheWireAndComeBackAsTheirResults) {
    const std::string bundle =
        plugin::write_plugin_bundle(plugin::PluginBundle{std::string(kManifest), module_bytes(), {}});
    const PluginEntry entry = entry_for(bundle);
    // Each command makes its own connection, so the script has two. The first is opened without a
    // key and answered with Ready{false}, which is still enough for a fetch.
    RelayPeer peer({
        {{},
         {send(server::Plugins{directory_reply::Ready{false}})},
         {send(server::Plugins{directory_reply::Bundle{entry, bundle}})}},
        {{},
         {send(server::Plugins{directory_reply::Ready{true}})},
         {send(server::Plugins{directory_reply::Removed{{"1.1"}}})}},
    });
    ASSERT_TRUE(peer.started());
    engine::Session s = console_session();

    auto installed = engine::execute_command(
        s, "plugin.directory.install", Json{{"id", "t.pub"}, {"confirm", true}, {"server", peer.url()}});
    ASSERT_TRUE(installed) << installed.error().text();
    EXPECT_EQ((*installed)["installed"], "t.pub");
    EXPECT_EQ((*installed)["version"], "1.2.0");
    EXPECT_EQ((*installed)["sha256"], entry.sha256);
    EXPECT_EQ((*installed)["source"], peer.url());
    EXPECT_EQ((*installed)["replaced"], false);
    // This check stops the test if nothing was installed, as reading the first plug-in of an empty
    // list would be undefined.
    ASSERT_EQ(s.plugins.size(), 1u);
    EXPECT_EQ(s.plugins[0].manifest.id, "t.pub");
    EXPECT_EQ(peer.next().hex, opening_hex(""));
    // No version was asked for, so the request carries none and the choice is left to the server.
    EXPECT_EQ(peer.next().hex, request_hex(directory::Fetch{"t.pub", std::nullopt}));

    auto removed = engine::execute_command(
        s, "plugin.directory.unpublish",
        Json{{"id", "t.pub"}, {"version", "1.1"}, {"server", peer.url() + "?key=k3y"}});
    ASSERT_TRUE(removed) << removed.error().text();
    EXPECT_EQ(*removed, (Json{{"id", "t.pub"}, {"removed", Json::array({"1.1"})}}));
    // The peer's messages are read in order across connections: the install took the first two, so
    // this is the opening of the second connection.
    EXPECT_EQ(peer.next().hex, opening_hex("k3y"));
    EXPECT_EQ(peer.next().hex, request_hex(directory::Unpublish{"t.pub", "1.1"}));
}

// After the directory opens, an answer other than the one asked for, or a refusal, is the command's error
// and changes nothing.
TEST(DirectoryCommands, WrongOrFailedAnswersAfterReadyAreTheCommandsErrors) {
    const std::string bundle =
        plugin::write_plugin_bundle(plugin::PluginBundle{std::string(kManifest), module_bytes(), {}});
    // A hash of the right length and alphabet that belongs to other bytes, so it is the comparison
    // that fails and not the form of the entry.
    PluginEntry corrupt = entry_for(bundle);
    corrupt.sha256 = std::string(64, 'a');
    struct Case {
        std::string command;
        Json params;
        std::string answer;
        std::string error;
    };
    PluginFolder folder;
    const std::string keyed = "?key=k";
    // The cases cover three ways to go wrong. A refusal is passed on in the server's words, a
    // reply that belongs to another command is reported under the name of the one that ran, and a
    // close gives its reason. The corrupt bundle is the right kind of reply and fails only when
    // its contents are checked.
    const Case cases[] = {
        {"plugin.directory.publish", Json{{"path", folder.path.string()}},
         send(server::Plugins{directory_reply::Failed{"that key doesn't publish here"}}),
         "that key doesn't publish here"},
        {"plugin.directory.publish", Json{{"path", folder.path.string()}},
         send(server::Plugins{directory_reply::Removed{{}}}),
         "plugin.directory.publish: the server answered something else"},
        {"plugin.directory.unpublish", Json{{"id", "t.pub"}},
         send(server::Plugins{directory_reply::Published{entry_for(bundle)}}),
         "plugin.directory.unpublish: the server answered something else"},
        {"plugin.directory.install", Json{{"id", "t.pub"}, {"confirm", true}},
         send(server::Plugins{directory_reply::Bundle{corrupt, bundle}}),
         "t.pub wasn't installed: the download doesn't match the SHA-256 the directory lists"},
        {"plugin.directory.install", Json{{"id", "t.pub"}, {"confirm", true}},
         testing::close_with(1011, "directory offline"),
         "the server closed the connection: directory offline"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command + " / " + c.error);
        RelayPeer peer({{{}, {send(server::Plugins{directory_reply::Ready{true}})}, {c.answer}}});
        ASSERT_TRUE(peer.started());
        engine::Session s = console_session();
        // The cases are const and the peer's address is known only once it has started, so the
        // server is added to a copy.
        Json params = c.params;
        params["server"] = peer.url() + keyed;
        auto r = engine::execute_command(s, c.command, params);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().text(), c.error);
        EXPECT_TRUE(s.plugins.empty());
        // Seeing both messages shows that the command got past the opening, so the error comes
        // from the answer to the request itself.
        EXPECT_EQ(peer.next().name, "OpenDirectory");
        EXPECT_EQ(peer.next().name, "Directory");
    }
}

}  // namespace
}  // namespace brendosta::collab_net
