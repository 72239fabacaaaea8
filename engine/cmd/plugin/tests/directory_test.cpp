// The local half of the plug-in directory: install status, the checks of a download and its install, and
// the bundle a publish sends.

#include <filesystem>

#include <gtest/gtest.h>

#include "engine/cmd/plugin/directory.h"
#include "engine/cmd/plugin/directory_commands.h"
#include "engine/cmd/plugin/tests/plugin_fixture.h"
#include "engine/live/live_link_fake.h"
#include "json/print.h"
#include "plugin/bundle.h"

namespace brendosta::engine {
namespace {

namespace fs = std::filesystem;
using json::Json;
using namespace testing;

// The version is the part that varies, so bundles of two versions differ in bytes and therefore in
// SHA-256. The manifest id is `t.dir`, which `entry_for` lists too, and the one asset lets the
// install test check that assets reach the disk.
std::string script_bundle(std::string_view version) {
    Json m = script_manifest("t.dir");
    m["version"] = std::string(version);
    return plugin::write_plugin_bundle(
        plugin::PluginBundle{json::json_to_compact_text(m), wasm_fixture("script"), {{"readme.txt", "hi"}}});
}

// Digest and size come from the bytes passed in, so an entry matches its download unless a test
// alters it. The bytes aren't parsed and the version is given separately, which lets a case list
// garbage, or a version that the manifest inside doesn't carry.
PluginEntry entry_for(std::string_view bundle, std::string_view version) {
    PluginEntry e;
    e.id = "t.dir";
    e.name = "Script";
    e.version = std::string(version);
    e.sha256 = plugin::sha256_lower_hex(bundle);
    e.bytes = bundle.size();
    return e;
}

TEST(PluginDirectory, LabelsAndStatus) {
    // The blanks around the address and the query, which carries the key, are dropped, while host,
    // port and path stay.
    EXPECT_EQ(directory_server_label("  ws://h:47900/?key=secret "), "ws://h:47900/");
    EXPECT_EQ(directory_server_label("wss://h/dir/"), "wss://h/dir/");
    Session s = plugin_session();
    // 1.10 is chosen because as text it sorts before 1.9: the update reported further down shows
    // that version parts compare as numbers, 10 against 9.
    PluginEntry e = entry_for("x", "1.10");
    // A plugin that isn't installed has a null `installed` and no update, even though the
    // directory lists a version.
    Json fresh = directory_entry_status(e, s);
    EXPECT_TRUE(fresh["installed"].is_null());
    EXPECT_EQ(fresh["update"], false);
    Json m = script_manifest("t.dir");
    m["version"] = "1.9";
    ASSERT_TRUE(import_script(s, m));
    Json older = directory_entry_status(e, s);
    EXPECT_EQ(older["installed"], "1.9");
    EXPECT_EQ(older["update"], true);
    // A missing part counts as zero, so 1.9.0 in the directory is no update over an installed 1.9.
    e.version = "1.9.0";
    EXPECT_EQ(directory_entry_status(e, s)["update"], false);
}

TEST(PluginDirectory, InstallChecksTheDownload) {
    const std::string bundle = script_bundle("1.0.0");
    const PluginEntry good = entry_for(bundle, "1.0.0");
    // 64 characters is the length of a SHA-256 in hex, so this differs from the real digests in
    // value and not in shape.
    const std::string wrong_sha(64, '0');
    // `asked` is what the user requested: id, version, the SHA-256 they were shown, and the
    // server. `entry` and `bytes` are what the server sent back, and `reason` is the refusal text
    // after the common prefix.
    struct Case {
        DirectoryDownload asked;
        PluginEntry entry;
        std::string bytes;
        std::string reason;
    };
    PluginEntry other = good;
    other.id = "t.other";
    // Just the digest differs from the good entry; id, version and size still fit, so the refusal
    // must come from the hash check.
    PluginEntry listed_wrong = good;
    listed_wrong.sha256 = wrong_sha;
    // The digest is that of the text itself, so the comparison with the listed SHA-256 passes and
    // the install gets as far as reading the bundle.
    PluginEntry garbage = entry_for("garbage", "1.0.0");
    // The digest belongs to the 1.0.1 bundle while the entry says 1.0.0. Hash check and bundle
    // reading both pass, and the version in the manifest is what stops the install.
    PluginEntry newer = entry_for(script_bundle("1.0.1"), "1.0.0");
    // The cases walk through the checks: first id and version of the entry against the request,
    // then the digests, then the bundle format, then the manifest against the entry. Each case is
    // built to pass the checks before the one it names.
    const Case cases[] = {
        {{"t.dir", std::nullopt, std::nullopt, "ws://h/"},
         other,
         bundle,
         "the server sent another plugin than the one asked for"},
        {{"t.dir", "2", std::nullopt, "ws://h/"},
         good,
         bundle,
         "the server sent another plugin than the one asked for"},
        {{"t.dir", std::nullopt, std::nullopt, "ws://h/"},
         listed_wrong,
         bundle,
         "the download doesn't match the SHA-256 the directory lists"},
        // Refused before the bundle is read: garbage would fail later.
        {{"t.dir", std::nullopt, wrong_sha, "ws://h/"},
         garbage,
         "garbage",
         "the download isn't the version that was shown (its SHA-256 differs)"},
        {{"t.dir", std::nullopt, std::nullopt, "ws://h/"},
         garbage,
         "garbage",
         "that isn't a Pelto plugin bundle"},
        {{"t.dir", std::nullopt, std::nullopt, "ws://h/"},
         newer,
         script_bundle("1.0.1"),
         "its manifest doesn't match the directory's entry"},
    };
    for (const auto& c : cases) {
        // Each case gets its own session, so the check for an empty plugin list can't be
        // influenced by the case before.
        Session s = plugin_session();
        auto r = install_directory_download(s, c.asked, c.entry, c.bytes);
        ASSERT_FALSE(r) << c.reason;
        EXPECT_EQ(r.error().text(), "t.dir wasn't installed: " + c.reason);
        EXPECT_TRUE(s.plugins.empty());
    }
}

TEST(PluginDirectory, InstallRegistersAndReplaces) {
    const std::string bundle = script_bundle("1.0.0");
    const PluginEntry entry = entry_for(bundle, "1.0.0");
    std::string upper = entry.sha256;
    // The asked digest is in upper case with blanks around it, while the entry's is in lower case;
    // the install must accept it as equal. The cast to unsigned char is needed because
    // `std::toupper` is undefined for negative values other than EOF.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Asking for 1.0 must accept the listed 1.0.0. The address carries a key here so that the
    // `source` checks below prove it is cut off before being stored or reported.
    const DirectoryDownload asked{"t.dir", "1.0", " " + upper + " ", "ws://h:1/?key=k"};

    // Without a plug-ins folder: kept in memory only, and it runs.
    Session memory = plugin_session();
    auto kept = install_directory_download(memory, asked, entry, bundle);
    ASSERT_TRUE(kept) << kept.error().text();
    EXPECT_TRUE((*kept)["path"].is_null());
    EXPECT_EQ((*kept)["source"], "ws://h:1/");
    EXPECT_EQ((*kept)["replaced"], false);
    // The digest reported is the entry's lower-case one, not the text the caller passed.
    EXPECT_EQ((*kept)["sha256"], entry.sha256);
    ASSERT_TRUE(run_script(memory, "out ran", "t.dir"));

    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    const fs::path folder = fs::temp_directory_path() / ("pelto-dir-test-" + std::to_string(::getpid()));
    Session s = plugin_session();
    // Setting this folder is what turns the in-memory install above into one on disk.
    s.plugins_folder = folder.string();
    auto first = install_directory_download(s, asked, entry, bundle);
    ASSERT_TRUE(first) << first.error().text();
    ASSERT_TRUE((*first)["path"].is_string());
    // The path names a file inside the plugin's own folder, so its parent is the folder that holds
    // the assets and that the removal has to delete.
    const std::string path = (*first)["path"].get<std::string>();
    EXPECT_TRUE(fs::exists(path));
    EXPECT_TRUE(fs::exists(fs::path(path).parent_path() / "assets" / "readme.txt"));
    ASSERT_EQ(s.plugins.size(), 1u);
    EXPECT_EQ(s.plugins[0].manifest.main, "module.wasm");
    EXPECT_EQ(s.plugins[0].source, "ws://h:1/");
    EXPECT_FALSE(s.plugin_modules.contains("t.dir"));  // read from its folder at every run
    ASSERT_TRUE(run_script(s, "out ran", "t.dir"));
    // The second install has the same id, so it takes the place of the first: `replaced` turns
    // true and the list still has one plugin.
    auto again = install_directory_download(s, asked, entry, bundle);
    ASSERT_TRUE(again);
    EXPECT_EQ((*again)["replaced"], true);
    EXPECT_EQ(s.plugins.size(), 1u);
    // Removing it deletes its folder.
    ASSERT_TRUE(execute_command(s, "plugin.remove", Json{{"id", "t.dir"}}));
    EXPECT_FALSE(fs::exists(fs::path(path).parent_path()));
    // With an error code `remove_all` reports a failure instead of throwing, so a cleanup problem
    // doesn't fail the test.
    std::error_code ec;
    fs::remove_all(folder, ec);
}

TEST(PluginDirectory, PublishBundle) {
    Session s = plugin_session();
    EXPECT_EQ(directory_publish_bundle(s, Json::object()).error().text(),
              "invalid parameters for `plugin.directory.publish`: pass `path` (a plugin folder or its "
              "brendosta-plugin.json) or `plugin` (an installed plugin's id)");
    EXPECT_EQ(directory_publish_bundle(s, Json{{"plugin", "t.none"}}).error().text(),
              "invalid parameters for `plugin.directory.publish`: no plugin `t.none` is installed");
    ASSERT_TRUE(import_script(s));
    auto bytes = directory_publish_bundle(s, Json{{"plugin", "t.script"}});
    ASSERT_TRUE(bytes) << bytes.error().text();
    // Reading the bytes back with the bundle reader shows that what a publish sends is a complete
    // bundle within the size limit.
    auto b = plugin::read_plugin_bundle(*bytes, plugin::kMaxBundleBytes);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->module, wasm_fixture("script"));
    EXPECT_TRUE(b->assets.empty());
    // A manifest without a version is no directory's.
    Json m = script_manifest("t.nover");
    // Importing a manifest without a version works; it is the publish that refuses it.
    m.erase("version");
    ASSERT_TRUE(import_script(s, m));
    auto refused = directory_publish_bundle(s, Json{{"plugin", "t.nover"}});
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().text().starts_with(
        "invalid parameters for `plugin.directory.publish`: a plugin in a directory needs a version"));
}

}  // namespace
}  // namespace brendosta::engine

namespace brendosta::engine {
namespace {

using json::Json;
using namespace testing;

// Stands in for a server: it puts a fake link into the session, records each directory request
// with its address, and answers with whatever `reply` holds when the request arrives. The link's
// callback captures `this`, so the object must stay in place and outlive the last request the
// session makes.
struct DirectoryServer {
    std::shared_ptr<FakeLiveLink> link = std::make_shared<FakeLiveLink>();
    std::vector<collab::DirectoryRequest> asked;  // in order
    collab::DirectoryReply reply;
    explicit DirectoryServer(Session& s) {
        s.live.link = link;
        link->answer = [this](const ServerRequest& r) -> ServerAnswer {
            if (const auto* d = std::get_if<DirectoryRequest>(&r)) {
                asked.push_back(d->request);
                servers.push_back(d->server);
            }
            return DirectoryAnswer{reply};
        };
    }
    // Filled together with `asked`, so equal indexes belong to the same request.
    std::vector<std::string> servers;
};

TEST(PluginDirectoryCommands, ListRemembersTheServerWithoutItsKey) {
    Session s = plugin_session();
    EXPECT_EQ(execute_command(s, "plugin.directory.list", Json::object()).error().text(),
              "invalid parameters for `plugin.directory.list`: `server` required: the server's address, like "
              "ws://host:47900/");
    // No live link is set on the session yet, which is why this must run before the
    // `DirectoryServer` is made.
    EXPECT_EQ(execute_command(s, "plugin.directory.list", Json{{"server", "ws://h/"}}).error().text(),
              "plugin directories on a server need the desktop app, brendosta-cli or the MCP server");
    DirectoryServer server(s);
    PluginEntry e = entry_for("x", "2.0");
    server.reply = collab::directory_reply::List{{e}};
    auto r =
        execute_command(s, "plugin.directory.list", Json{{"server", " ws://h:1/?key=k "}, {"query", "tidy"}});
    ASSERT_TRUE(r) << r.error().text();
    EXPECT_EQ((*r)["server"], "ws://h:1/");
    ASSERT_EQ((*r)["plugins"].size(), 1u);
    EXPECT_TRUE((*r)["plugins"][0]["installed"].is_null());
    EXPECT_EQ(server.asked.back(), collab::DirectoryRequest{collab::directory::List{"tidy"}});
    EXPECT_EQ(server.servers.back(), " ws://h:1/?key=k ");  // sent as given
    EXPECT_EQ(s.plugin_directory, "ws://h:1/");

    // A server of blanks counts as none: the remembered one is asked.
    ASSERT_TRUE(execute_command(s, "plugin.directory.list", Json{{"server", "  "}}));
    // The remembered address has lost its key, so the key given with the first call isn't sent
    // again.
    EXPECT_EQ(server.servers.back(), "ws://h:1/");
    // Another kind of reply fails and keeps what was remembered.
    server.reply = collab::directory_reply::Removed{};
    EXPECT_EQ(execute_command(s, "plugin.directory.list", Json{{"server", "ws://other/"}}).error().text(),
              "plugin.directory.list: the server answered something else");
    EXPECT_EQ(s.plugin_directory, "ws://h:1/");
    // The server's own failure text is handed on as it is, without the command's name in front.
    server.reply = collab::directory_reply::Failed{"no directory here"};
    EXPECT_EQ(execute_command(s, "plugin.directory.list", Json::object()).error().text(),
              "no directory here");
}

TEST(PluginDirectoryCommands, InstallPublishUnpublish) {
    Session s = plugin_session();
    DirectoryServer server(s);
    s.plugin_directory = "ws://h:1/";
    const std::string bundle = script_bundle("1.0.0");
    server.reply = collab::directory_reply::Bundle{entry_for(bundle, "1.0.0"), bundle};
    // A null stands for leaving `confirm` out. The text "true" and the number 1 are refused as
    // well: it takes the boolean true.
    for (const Json& confirm : {Json(), Json("true"), Json(1)}) {
        Json p{{"id", "t.dir"}};
        if (!confirm.is_null()) p["confirm"] = confirm;
        auto r = execute_command(s, "plugin.directory.install", p);
        ASSERT_FALSE(r);
        EXPECT_TRUE(
            r.error().text().starts_with("invalid parameters for `plugin.directory.install`: installing a "
                                         "plugin runs its code on this machine"));
    }
    // The confirmation is checked before the server is contacted, so no request has gone out so
    // far.
    EXPECT_TRUE(server.asked.empty());
    auto r = execute_command(s, "plugin.directory.install", Json{{"id", "t.dir"}, {"confirm", true}});
    ASSERT_TRUE(r) << r.error().text();
    EXPECT_EQ((*r)["installed"], "t.dir");
    // No version was given, so the request carries none. The server came from the remembered
    // address.
    EXPECT_EQ(server.asked.back(),
              (collab::DirectoryRequest{collab::directory::Fetch{"t.dir", std::nullopt}}));
    ASSERT_EQ(s.plugins.size(), 1u);
    EXPECT_EQ(s.plugins[0].source, "ws://h:1/");

    // Publishing doesn't fall back to the remembered server, although one is set here: that
    // address has no key, and the caller must pass one.
    EXPECT_EQ(execute_command(s, "plugin.directory.publish", Json{{"plugin", "t.dir"}}).error().text(),
              "invalid parameters for `plugin.directory.publish`: `server` required: ws://host:port/?key=… "
              "(`brendosta-server key` prints it)");
    server.reply = collab::directory_reply::Published{PluginEntry{.id = "t.dir"}};
    auto published = execute_command(s, "plugin.directory.publish",
                                     Json{{"plugin", "t.dir"}, {"server", "ws://h:1/?key=k"}});
    ASSERT_TRUE(published) << published.error().text();
    EXPECT_EQ((*published)["server"], "ws://h:1/");
    const auto* sent = std::get_if<collab::directory::Publish>(&server.asked.back());
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->bundle.substr(0, 8), "KWPLUGB1");

    EXPECT_EQ(execute_command(s, "plugin.directory.unpublish", Json{{"server", "ws://h/"}}).error().text(),
              "invalid parameters for `plugin.directory.unpublish`: `id` required");
    // As with publishing, the remembered server isn't used for a removal.
    EXPECT_EQ(
        execute_command(s, "plugin.directory.unpublish", Json{{"id", "t.dir"}}).error().text(),
        "invalid parameters for `plugin.directory.unpublish`: `server` required: ws://host:port/?key=…");
    server.reply = collab::directory_reply::Removed{{"1.0.0"}};
    auto gone =
        execute_command(s, "plugin.directory.unpublish", Json{{"id", "t.dir"}, {"server", "ws://h/?key=k"}});
    ASSERT_TRUE(gone);
    EXPECT_TRUE(json::json_value_eq(*gone, Json{{"id", "t.dir"}, {"removed", Json::array({"1.0.0"})}}));
}

}  // namespace
}  // namespace brendosta::engine
