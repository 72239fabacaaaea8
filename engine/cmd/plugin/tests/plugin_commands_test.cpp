// Which commands plug-ins reach: the whole catalogue is either placed on the plug-ins' list with the
// access it needs or refused, and a real plug-in cannot get past the list.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/catalogue.h"
#include "engine/cmd/plugin/plugin_commands.h"
#include "engine/cmd/plugin/plugin_host.h"
#include "engine/cmd/plugin/tests/plugin_fixture.h"
#include "json/print.h"

namespace brendosta::engine {
namespace {

using json::Json;
using namespace testing;

plugin::Manifest manifest(plugin::Access access) {
    plugin::Manifest m;
    m.id = "t.m";
    m.name = "Tidy";
    m.permissions = {access, {}};
    return m;
}

std::string refused_text(std::string_view id) {
    return fmt::format("`{}` isn't available to plugins", id);
}

// A session on the process's own command registry.
Session real_session() {
    Session s = session_with_document(doc_with_rects(1));
    s.registry = nullptr;
    return s;
}

TEST(PluginCommands, EveryCatalogueCommandIsPlacedOrRefused) {
    Session s = real_session();
    const auto read = manifest(plugin::Access::read);
    const auto write = manifest(plugin::Access::write);
    std::size_t placed = 0;
    for (const CatalogueEntry& e : command_catalogue()) {
        const PluginUse use = plugin_command_use(e.id);
        // A command that exists to change the document is never open to read-only plug-ins.
        if (e.mutates) EXPECT_NE(use, PluginUse::read) << e.id;
        const CommandRecord* record = find_command(s, e.id);
        if (!record) continue;  // its module is not part of this build
        EXPECT_EQ(record->plugin, use) << e.id;
        const auto as_read = plugin_call_refusal(s, read, e.id, Json::object());
        const auto as_write = plugin_call_refusal(s, write, e.id, Json::object());
        switch (use) {
            case PluginUse::refused:
                EXPECT_EQ(as_read, refused_text(e.id));
                EXPECT_EQ(as_write, refused_text(e.id));
                break;
            case PluginUse::read:
                ++placed;
                EXPECT_EQ(as_read, std::nullopt) << e.id;
                EXPECT_EQ(as_write, std::nullopt) << e.id;
                break;
            case PluginUse::write:
                ++placed;
                EXPECT_EQ(as_read, fmt::format("`{}` edits the document, and Tidy may only read it", e.id));
                EXPECT_EQ(as_write, std::nullopt) << e.id;
                break;
        }
    }
    EXPECT_GT(placed, 0u);
}

TEST(PluginCommands, TheListHoldsOnlyCatalogueCommandsInOrder) {
    const auto list = plugin_command_list();
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end(),
                               [](const PluginCommand& a, const PluginCommand& b) { return a.id < b.id; }));
    for (std::size_t i = 1; i < list.size(); ++i)
        EXPECT_NE(list[i - 1].id, list[i].id);
    for (const PluginCommand& c : list) {
        EXPECT_NE(catalogue_entry(c.id), nullptr) << c.id << " is placed but is no command";
        EXPECT_NE(c.use, PluginUse::refused) << c.id;
    }
}

TEST(PluginCommands, NothingThatLeavesTheDocumentIsPlaced) {
    // Whole areas that open connections, files or windows, host or join, publish or install.
    constexpr std::string_view kOutside[] = {"collab.",  "library.", "libraries.", "file.",   "plugin.",
                                             "plugins.", "pref.",    "app.",       "window.", "widget.",
                                             "help.",    "tool.",    "command."};
    for (const PluginCommand& c : plugin_command_list())
        for (std::string_view prefix : kOutside)
            EXPECT_FALSE(c.id.starts_with(prefix)) << c.id;
    // The ones that did reach the network, disk or another session.
    constexpr std::string_view kNamed[] = {"library.publishToServer",
                                           "library.publish",
                                           "library.usage",
                                           "library.add",
                                           "collab.host",
                                           "collab.join",
                                           "collab.publish",
                                           "collab.share",
                                           "file.open",
                                           "file.import",
                                           "plugin.import",
                                           "plugin.directory.install",
                                           "pref.publishServer",
                                           "window.new"};
    for (std::string_view id : kNamed)
        EXPECT_EQ(plugin_command_use(id), PluginUse::refused) << id;
}

TEST(PluginCommands, ANewCommandIsRefusedUntilPlaced) {
    std::vector<CommandRecord> rows = build_command_list();
    rows.push_back({"node.brandNew", "Brand new", "{}", query, true});
    place_plugin_commands(rows);
    const CommandRegistry unplaced(rows);
    Session s = real_session();
    s.registry = &unplaced;
    const auto read = manifest(plugin::Access::read);
    const auto write = manifest(plugin::Access::write);
    EXPECT_EQ(plugin_call_refusal(s, write, "node.brandNew", Json::object()), refused_text("node.brandNew"));

    rows.back().plugin = PluginUse::write;
    const CommandRegistry placed(rows);
    s.registry = &placed;
    EXPECT_EQ(plugin_call_refusal(s, write, "node.brandNew", Json::object()), std::nullopt);
    EXPECT_EQ(plugin_call_refusal(s, read, "node.brandNew", Json::object()),
              "`node.brandNew` edits the document, and Tidy may only read it");
}

// A listening socket on the loopback that tells whether anyone knocked.
class Listener {
  public:
    Listener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd_, 4) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            ADD_FAILURE() << "no loopback socket";
        port_ = ntohs(a.sin_port);
    }
    ~Listener() { ::close(fd_); }
    int port() const { return port_; }
    bool knocked(int wait_ms) const {
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, wait_ms) > 0;
    }

  private:
    int fd_ = -1;
    int port_ = 0;
};

TEST(PluginCommands, AReadOnlyPluginCannotPublishToAServer) {
    Listener server;
    Session s = real_session();
    const std::string link = fmt::format("ws://127.0.0.1:{}/?key=x", server.port());
    for (const std::string& access : {std::string("read"), std::string("write")}) {
        SCOPED_TRACE(access);
        ASSERT_TRUE(import_script(s, script_manifest("t.script", access)));
        auto r = run_script(s, "call library.publishToServer " +
                                   json::json_to_compact_text(Json{{"server", link}}) +
                                   "\ncall collab.host {\"port\":0}\n");
        ASSERT_TRUE(r) << r.error().text();
        const auto lines = output_lines(*r);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], "1 " + refused_text("library.publishToServer"));
        EXPECT_EQ(lines[1], "1 " + refused_text("collab.host"));
        // The refusal comes before anything runs; a connection would have been under way by now.
        EXPECT_FALSE(server.knocked(100));
    }
}

// A refused call changes nothing, and a run that fails puts back what its calls made: the branch, its
// tab, the file's unsaved mark.
TEST(PluginCommands, BranchesOfARefusedOrFailedRunAreGone) {
    struct Case {
        std::string access;
        std::string script;
        bool ends;               // the run ends (else it fails)
        std::string first_line;  // of the output, for the runs that end
        std::size_t branches;    // kept afterwards
    };
    const Case cases[] = {
        {"read", "call branch.create {}\n", true,
         "1 `branch.create` edits the document, and Script may only read it", 0},
        {"write", "must branch.create {}\nfail\n", false, "", 0},
        // The same call in a run that ends keeps its branch: the one above was made, then put back.
        {"write", "call branch.create {}\n", true, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.access + " " + c.script);
        Session s = real_session();
        ASSERT_FALSE(has_unsaved_changes(s.tabs[0]));
        ASSERT_TRUE(import_script(s, script_manifest("t.script", c.access)));
        auto r = run_script(s, c.script);
        ASSERT_EQ(static_cast<bool>(r), c.ends) << (r ? "" : r.error().text());
        if (r && !c.first_line.empty()) EXPECT_EQ(output_lines(*r).at(0), c.first_line);
        EXPECT_EQ(s.tabs.size(), 1 + c.branches);
        s.active = 0;
        auto list = execute_command(s, "branch.list", Json::object());
        ASSERT_TRUE(list) << list.error().text();
        EXPECT_EQ(list->size(), c.branches);
        EXPECT_EQ(has_unsaved_changes(s.tabs[0]), c.branches != 0);
    }
}

}  // namespace
}  // namespace brendosta::engine
