// The plug-in interface: the directory and installed rows' texts and buttons, the Plugins window's
// actions (Browse, install, close) with the directory commands waiting for a server, the command forms
// and panels, the controls, the Plugins menu rows, and the window drawn headless with its access tree.
#include <gtest/gtest.h>
#include <imgui.h>

#include <fstream>
#include <iterator>

#include "base/base64.h"
#include "base/unicode.h"
#include "engine/dispatcher.h"
#include "engine/live/live_link_fake.h"
#include "engine/registry.h"
#include "ui/a11y/access_tree.h"
#include "ui/control/ui_settings.h"
#include "ui/control/ui_state_report.h"
#include "ui/menus/plugins_menu.h"
#include "ui/panels/plugins/plugins_draw.h"
#include "ui/panels/plugins/plugins_model.h"
#include "ui/state/app_state.h"
#include "ui/state/async_commands.h"
#include "ui/testing/headless_ui.h"

namespace brendosta::ui {
namespace {

using json::Json;
using plugin::InstalledPlugin;
using plugin::Param;
using plugin::ParamKind;

// ---- A registry whose plug-in commands record what they were sent

struct Sent {
    // The registry id. In sent() it is the text the handler was instantiated with; in Rig::async
    // it is the id the deferrable hook was given.
    std::string id;
    Json params;
};
// Shared by the whole test binary, because a registry handler is a plain function with no room for
// a pointer to the test's rig. Building a Rig empties it, so a test that reads it must create its
// rig first, and a second rig in the same test wipes what the first one recorded.
std::vector<Sent>& sent() {
    static std::vector<Sent> s;
    return s;
}
// What the recorded plugin.run returns. Rig's constructor sets it back to an empty object, so
// assign it after the rig exists.
Json& run_answer() {
    static Json a = Json::object();
    return a;
}

// Lets a string literal be a template argument: a class with only public constexpr data may be
// one, a const char* to a literal may not. N counts the closing zero, so "plugin.run" gives N = 11
// and text can be read as an ordinary C string.
template <std::size_t N>
struct Name {
    char text[N]{};
    constexpr Name(const char (&s)[N]) { std::copy_n(s, N, text); }
};
// Each id makes its own instantiation, which is how a handler knows its command: the parameters it
// receives do not name it. The call is recorded before anything is answered, so sent() keeps the
// order of the calls.
template <Name id>
engine::CommandResult record(engine::Session& s, const Json& params) {
    sent().push_back({id.text, params});
    // Only plugin.run has an answer worth setting. The "notice" parameter exists for these tests:
    // it makes the handler write the session's notice, as a command that reports its own result
    // would, so a test can set that against the "output" text.
    if (std::string_view(id.text) == "plugin.run") {
        if (params.contains("notice")) s.notice = params["notice"].get<std::string>();
        return run_answer();
    }
    return Json::object();
}

// The real command list with five recording rows added at its end; the real rows stay in place, so
// other commands can still be run. It is a static because every Rig stores its address in the
// session, and it is built once since the handlers keep their state outside it.
const engine::CommandRegistry& recording_registry() {
    static const engine::CommandRegistry registry([] {
        std::vector<engine::CommandRecord> rows = engine::build_command_list();
        rows.push_back({"plugin.run", "", "{}", record<"plugin.run">, false});
        rows.push_back({"plugin.event", "", "{}", record<"plugin.event">, false});
        rows.push_back({"plugin.close", "", "{}", record<"plugin.close">, false});
        rows.push_back({"plugin.remove", "", "{}", record<"plugin.remove">, false});
        rows.push_back({"widget.insert", "", "{}", record<"widget.insert">, false});
        return rows;
    }());
    return registry;
}

// Ids only, in call order, for tests where the sequence or the absence of further calls matters
// more than the parameters.
std::vector<std::string> sent_ids() {
    std::vector<std::string> out;
    for (const Sent& s : sent())
        out.push_back(s.id);
    return out;
}

// The label stays unset, and then the interface shows the name; tests that want a separate label
// assign it afterwards. Without def the parameter has no default, which is different from a
// default of null.
Param param(std::string name, ParamKind kind, std::optional<Json> def = std::nullopt,
            std::vector<std::string> options = {}) {
    Param p;
    p.name = std::move(name);
    p.type = kind;
    p.default_value = std::move(def);
    p.options = std::move(options);
    return p;
}

// Path, source and permissions keep their defaults, which the details line reads as a plug-in of
// this session only that reads the document. Tests change those fields by hand.
InstalledPlugin installed(std::string id, std::string name, std::vector<plugin::PluginCommand> commands = {},
                          std::string version = "1.0", bool widget = false) {
    InstalledPlugin p;
    p.manifest.id = std::move(id);
    p.manifest.name = std::move(name);
    p.manifest.version = std::move(version);
    p.manifest.commands = std::move(commands);
    p.manifest.widget = widget;
    return p;
}

// A read-only entry with no author, description, command list or widget. The hash is 64 digits
// with a recognisable start, so the shortened line can be checked as its first 16.
engine::PluginEntry entry(std::string id, std::string version, std::string name = "Icons") {
    engine::PluginEntry e;
    e.id = std::move(id);
    e.name = std::move(name);
    e.version = std::move(version);
    e.sha256 = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
    e.access = "read";
    return e;
}

// Async commands are held as a server would hold them; the others run on the recording registry.
struct Rig {
    // An empty session and no platform services: whatever a test needs, such as plug-ins, panels
    // or a listing, it puts in itself.
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    // Everything handed to the deferrable hook since the rig was built. Nothing is taken out when
    // a request is answered, replaced or cancelled; use pending() for what is still waiting.
    std::vector<Sent> async;
    // The shared lists are reset first, so nothing recorded by an earlier test is left. The hook
    // below captures this, so a Rig must stay where it was built: a copy or a move would leave the
    // hook writing to the old object.
    Rig() {
        sent().clear();
        run_answer() = Json::object();
        app.session.registry = &recording_registry();
        app.deferrable = [this](engine::Session&, std::string_view id,
                                const Json& params) -> DeferrableOutcome {
            async.push_back({std::string(id), params});
            return AnswerLater{};
        };
        // With no hook to tell about a cancel, the tests judge one by app.pending_commands alone.
        app.cancel_parked = nullptr;
    }
    // A count and not a yes or no, so that a test can tell a replaced request (1) from two waiting
    // side by side (2).
    std::size_t pending(std::string_view id) const {
        return static_cast<std::size_t>(std::count_if(app.pending_commands.begin(),
                                                      app.pending_commands.end(),
                                                      [&](const PendingCommand& p) { return p.id == id; }));
    }
    // Plays the server's reply. Nothing is answered until a test calls this, which leaves room to
    // check the state while the request is still waiting.
    void answer(std::string_view id, Json value) {
        deliver_finished_command(app, nullptr, id, std::move(value));
    }
};

// ---- Texts and buttons

TEST(PluginRows, SizesAccessAndOrigins) {
    // The pairs sit on the edges. Bytes run up to 1023; kilobytes are rounded up, so 1025 / 1024 =
    // 1.001 shows as 2 KB; from 1048576 on it is megabytes with one decimal, and 5000000 / 1048576
    // = 4.77 shows as 4.8 MB.
    const std::vector<std::pair<std::uint64_t, std::string>> sizes = {
        {0, "0 B"},     {1023, "1023 B"},    {1024, "1 KB"},
        {1025, "2 KB"}, {1048576, "1.0 MB"}, {5000000, "4.8 MB"}};
    for (const auto& [bytes, text] : sizes)
        EXPECT_EQ(plugin_size_text(bytes), text) << bytes;

    // No author yet, so the line starts with the size. "Write" with a capital is not "write" and
    // reads as access to read only.
    engine::PluginEntry e = entry("a", "1.0");
    e.bytes = 2048;
    e.access = "Write";  // compared exactly
    EXPECT_EQ(plugin_listing_meta(e), "2 KB \u00b7 reads the document");
    e.author = "Ann";
    e.access = "write";
    EXPECT_EQ(plugin_listing_meta(e), "by Ann \u00b7 2 KB \u00b7 can edit the document");

    // A server's broken UTF-8 is shown with replacement characters, never as broken text.
    e.author = "A\xC3\xC3";
    // Fifteen letters, a two-byte é and a stray lead byte. The line keeps 16 characters, which are
    // 17 bytes here; cutting after 16 bytes would split the é.
    e.sha256 = std::string(15, 'a') + "\xC3\xA9\xC3";
    EXPECT_TRUE(base::is_valid_utf8(plugin_listing_meta(e)));
    EXPECT_TRUE(base::is_valid_utf8(install_sha_line(e.sha256)));
    EXPECT_EQ(install_sha_line(e.sha256), "SHA-256: aaaaaaaaaaaaaaa\u00e9\u2026");

    // An empty version leaves out its whole part, separator included, so the line starts with the
    // access.
    InstalledPlugin p = installed("a", "A", {}, "");
    EXPECT_EQ(installed_plugin_details(p), "reads the document \u00b7 this session only");
    // A path with no source marks a development plug-in, and the line then names the folder.
    p.path = "/home/me/icons";
    p.manifest.version = "2.1";
    p.manifest.permissions.access = plugin::Access::write;
    EXPECT_EQ(installed_plugin_details(p),
              "2.1 \u00b7 can edit the document \u00b7 development: /home/me/icons");
    // The path is still set here: a source takes its place in the line.
    p.source = "ws://h:47900/";
    EXPECT_EQ(installed_plugin_details(p), "2.1 \u00b7 can edit the document \u00b7 from ws://h:47900/");
}

// Parts are compared as numbers and missing ones count as zero, so "1.2" equals "1.2.0" and "1.10"
// is newer than "1.9", which a comparison of texts would get the other way round.
TEST(PluginRows, TheButtonComparesVersionsNumberByNumber) {
    struct Case {
        std::optional<std::string> installed;
        std::string listed;
        DirectoryButton want;
    };
    // Update appears only when both versions can be read and the listed one is newer. "1.2.3.4.5"
    // has too many parts, "1.a" has a letter and "x" has no number, so those rows fall back to
    // Remove instead of guessing; an older listed version does the same.
    const std::vector<Case> cases = {
        {std::nullopt, "1.0", DirectoryButton::install}, {"1.2", "1.2.0", DirectoryButton::remove},
        {"1.9", "1.10", DirectoryButton::update},        {"2.0", "1.9", DirectoryButton::remove},
        {"1.0", "1.2.3.4.5", DirectoryButton::remove},   {"1.0", "1.a", DirectoryButton::remove},
        {"x", "2.0", DirectoryButton::remove},
    };
    for (const Case& c : cases) {
        std::vector<InstalledPlugin> list;
        // The same id "p" as the listed entry, since that is how the two are matched. Without an
        // installed version the list stays empty and the button is Install.
        if (c.installed) list.push_back(installed("p", "P", {}, *c.installed));
        EXPECT_EQ(directory_entry_button(entry("p", c.listed), list), c.want)
            << c.installed.value_or("-") << " vs " << c.listed;
    }
    // Remove carries the id straight to the removal, while Update goes through the same prompt as
    // a first install.
    EXPECT_EQ(directory_button_action(DirectoryButton::remove, "p"), PluginsAction(PluginsRemove{"p"}));
    EXPECT_EQ(directory_button_action(DirectoryButton::update, "p"),
              PluginsAction(PluginsChooseInstall{"p"}));
}

// The expected lines come in a fixed order: access, then commands, then the widget.
TEST(PluginRows, PromptLinesFormTitlesAndPanelPlaces) {
    engine::PluginEntry e = entry("a", "1.0");
    EXPECT_EQ(install_permission_lines(e),
              (std::vector<std::string>{"read the document", "call any command its access allows"}));
    e.access = "write";
    // A list of commands replaces the general "any command" line, and its patterns are shown as
    // written.
    e.commands = {"node.set", "select.*"};
    e.widget = true;
    EXPECT_EQ(install_permission_lines(e),
              (std::vector<std::string>{"read and edit the document", "call only: node.set, select.*",
                                        "put a widget on the canvas"}));
    EXPECT_EQ(install_sha_line(e.sha256), "SHA-256: 0123456789abcdef\u2026");
    // A hash this short is not shown in part: only the ellipsis is left.
    EXPECT_EQ(install_sha_line("abc"), "SHA-256: \u2026");

    // A title is the plug-in's name, a colon and the label without its closing ellipsis, whether
    // "…" or three dots. The name is not put in front when the label already contains it, as in
    // "Export Icons...", or when it is empty.
    const std::vector<std::array<std::string, 3>> titles = {
        {"Icons", "Export\u2026", "Icons: Export"},
        {"Icons", "Export Icons...", "Export Icons"},
        {"Icons", "  Trim .\u2026. ", "Icons: Trim .\u2026."},  // only the very end is cut
        {"", "Go", "Go"},
    };
    for (const auto& [name, label, want] : titles)
        EXPECT_EQ(plugin_form_title(name, label), want) << label;

    // Traced with 1440: the first column starts at 1440 - 252 = 1188 and each further one 372 to
    // the left, so index 2 is at 1188 - 2 * 372 = 444. Index 3 wraps to the first column, 28
    // lower: 52 + 28 = 80.
    EXPECT_EQ(plugin_panel_position(1440, 0), (PluginPanelPlace{1188, 52}));
    EXPECT_EQ(plugin_panel_position(1440, 2), (PluginPanelPlace{444, 52}));
    EXPECT_EQ(plugin_panel_position(1440, 3), (PluginPanelPlace{1188, 80}));
}

TEST(PluginRows, TheSearchMatchesNameDescriptionAuthorOrId) {
    std::vector<engine::PluginEntry> list = {entry("com.a.grid", "1", "Grid"), entry("b", "1", "Shapes"),
                                             entry("c", "1", "Text")};
    // A letter outside ASCII, so that finding it with "åSA" needs real case folding and not just a
    // to z.
    list[1].author = "Åsa";
    list[2].description = "Lorem IPSUM";
    // The filter returns pointers into list, so the names are copied out while list is alive and
    // unchanged.
    auto names = [&](std::string_view q) {
        std::vector<std::string> out;
        for (const auto* e : filter_directory_entries(list, q))
            out.push_back(e->name);
        return out;
    };
    // The query is trimmed first. A blank one matches everything and keeps the order of the
    // listing.
    EXPECT_EQ(names("  "), (std::vector<std::string>{"Grid", "Shapes", "Text"}));
    EXPECT_EQ(names(" ipsum "), (std::vector<std::string>{"Text"}));
    EXPECT_EQ(names("åSA"), (std::vector<std::string>{"Shapes"}));
    EXPECT_EQ(names("COM.A"), (std::vector<std::string>{"Grid"}));
    EXPECT_TRUE(names("zzz").empty());
}

TEST(PluginRows, OutputKeepsTheFirst200CharactersAsTheyAre) {
    // Blank text and anything but a string give no value at all, which callers can tell from a
    // text to show.
    EXPECT_FALSE(plugin_output_text(Json{{"output", "   \n "}}));
    EXPECT_FALSE(plugin_output_text(Json{{"output", 5}}));
    // Trimming only decides whether there is something to show; the text itself keeps its spaces.
    EXPECT_EQ(plugin_output_text(Json{{"output", "  done  "}}), "  done  ");
    std::string long_text;
    // 300 characters of two bytes each. The limit counts characters, so 200 of them, 400 bytes,
    // must remain; a limit of 200 bytes would leave just 100.
    for (int i = 0; i < 300; ++i)
        long_text += "\u00e9";
    const auto shown = plugin_output_text(Json{{"output", long_text}});
    ASSERT_TRUE(shown);
    EXPECT_EQ(base::char_count(*shown), 200u);
    EXPECT_TRUE(base::is_valid_utf8(*shown));
}

// ---- The window's actions

TEST(PluginsWindow, BrowseTrimsReplacesAndIgnoresBlanks) {
    Rig r;
    // Blank input is tried on both ways in: through browse_action, which takes the field's text,
    // and as a PluginsBrowse built directly. Neither may reach the server.
    act_plugins_action(r.app, browse_action("   "));
    act_plugins_action(r.app, PluginsBrowse{" \t "});
    EXPECT_TRUE(r.async.empty());

    // The spaces around the address must be gone from the request. The second Browse is sent as
    // well, so async holds two, but it takes the place of the first: only one is left waiting.
    act_plugins_action(r.app, browse_action(" ws://h:47900/ "));
    act_plugins_action(r.app, browse_action("ws://h:47900/"));
    ASSERT_EQ(r.async.size(), 2u);
    EXPECT_EQ(r.async[0].id, "plugin.directory.list");
    EXPECT_TRUE(json::json_value_eq(r.async[0].params, Json{{"server", "ws://h:47900/"}}));
    EXPECT_EQ(r.pending("plugin.directory.list"), 1u);

    // Browse with a prompt open closes it and forgets the install in flight first.
    r.app.plugins.install_candidate = "p";
    // Put in by hand: cancelling works on app.pending_commands, so an entry there is enough to
    // stand for an install without going through the prompt.
    r.app.pending_commands.push_back({"plugin.directory.install", nullptr});
    act_plugins_action(r.app, PluginsBrowse{"ws://h:47900/"});
    EXPECT_FALSE(r.app.plugins.install_candidate);
    EXPECT_EQ(r.pending("plugin.directory.install"), 0u);

    // The listing arrives; Cancel forgets a later request.
    r.answer("plugin.directory.list",
             Json{{"server", "ws://h:47900/"},
                  {"plugins", Json::array({engine::plugin_entry_to_value(entry("p", "1.0"))})}});
    // The reply was made from an entry by plugin_entry_to_value, so this also checks that the
    // interface can read back the engine's own form of it.
    ASSERT_TRUE(r.app.plugins.listing);
    EXPECT_EQ(r.app.plugins.listing->entries.size(), 1u);
    // The first request was used up by its answer, so the one Cancel has to forget is this new
    // one.
    act_plugins_action(r.app, PluginsBrowse{"ws://other/"});
    act_plugins_action(r.app, PluginsCancelBrowse{});
    EXPECT_EQ(r.pending("plugin.directory.list"), 0u);
}

TEST(PluginsWindow, ClosingCancelsTheRequestsAndKeepsTheListing) {
    Rig r;
    r.app.plugins.window_open = true;
    r.app.plugins.listing = PluginDirectoryListing{"ws://h/", {entry("p", "1.0")}};
    act_plugins_action(r.app, PluginsBrowse{"ws://h/"});
    // The second kind of request the window can have waiting; closing must drop it along with the
    // Browse above.
    r.app.pending_commands.push_back({"plugin.directory.install", nullptr});
    close_plugins_window(r.app);
    EXPECT_FALSE(r.app.plugins.window_open);
    EXPECT_TRUE(r.app.pending_commands.empty());
    // The listing is state, not a request, so it is still there when the window opens again.
    ASSERT_TRUE(r.app.plugins.listing);
    EXPECT_EQ(r.app.plugins.listing->server, "ws://h/");
}

TEST(PluginsWindow, InstallSendsWhatWasListedAndNamesTheResult) {
    // The update flag changes only the verb in the status; the request sent is the same for both.
    struct Case {
        bool update;
        Json answer;
        std::string status;
    };
    // In the last case the answer's name is a number. It must not be shown or cause an error, so
    // the status falls back to a text without a name.
    const std::vector<Case> cases = {{false, Json{{"name", "Icons"}}, "Installed Icons"},
                                     {true, Json{{"name", "Icons"}}, "Updated Icons"},
                                     {false, Json{{"name", 3}}, "Installed the plugin"}};
    // A new rig for each case, so that async holds exactly the one request being checked.
    for (const Case& c : cases) {
        Rig r;
        r.app.plugins.listing = PluginDirectoryListing{"ws://h:47900/", {entry("p", "1.2.0")}};
        r.app.plugins.install_candidate = "p";
        // The candidate is kept as an id only; the entry is looked up in the current listing each
        // time it is needed.
        const auto candidate = install_candidate_entry(r.app);
        ASSERT_TRUE(candidate);
        // The version and hash go out as listed, with the server the listing came from, so what is
        // asked for is what the prompt showed.
        confirm_plugin_install(r.app, *candidate, c.update);
        ASSERT_EQ(r.async.size(), 1u);
        EXPECT_TRUE(json::json_value_eq(r.async[0].params, Json{{"id", "p"},
                                                                {"version", "1.2.0"},
                                                                {"sha256", candidate->sha256},
                                                                {"server", "ws://h:47900/"},
                                                                {"confirm", true}}));
        EXPECT_TRUE(r.app.plugins.install_candidate);  // the prompt stays while it installs
        r.answer("plugin.directory.install", c.answer);
        EXPECT_FALSE(r.app.plugins.install_candidate);
        EXPECT_EQ(r.app.status.text, c.status);
    }
    // A candidate the listing lost is dropped.
    Rig r;
    // The lookup finds nothing and also clears the stored id. A caller must therefore expect this
    // function to change the state, not merely read it.
    r.app.plugins.listing = PluginDirectoryListing{"ws://h/", {}};
    r.app.plugins.install_candidate = "gone";
    EXPECT_FALSE(install_candidate_entry(r.app));
    EXPECT_FALSE(r.app.plugins.install_candidate);
}

// Automation opens and closes the window, picks the tab and the prompt; the state report reads them back.
TEST(PluginsWindow, UiSetRowsAndTheirReport) {
    Rig r;
    // Takes a new snapshot on each call, so it shows the state at that moment. The value is
    // returned as a copy, because the snapshot it comes from is gone when the lambda ends.
    const auto report = [&](const char* key) { return ui_state_snapshot(r.app)[key]; };
    ASSERT_TRUE(apply_ui_settings(r.app, Json{{"pluginsWindow", true}, {"pluginsTab", "browse"}}));
    EXPECT_TRUE(json::json_value_eq(report("pluginsWindow"), Json(true)));
    EXPECT_TRUE(json::json_value_eq(report("pluginsTab"), Json("browse")));
    EXPECT_TRUE(report("pluginConfirm").is_null());
    ASSERT_TRUE(apply_ui_settings(r.app, Json{{"pluginsTab", "Browse"}}));  // not a tab's name
    // The unknown name was accepted, but the tab went back to installed instead of staying on
    // browse.
    EXPECT_EQ(r.app.plugins.tab, PluginsTab::installed);

    // Leaving the prompt cancels the install in flight; the window stays.
    ASSERT_TRUE(apply_ui_settings(r.app, Json{{"pluginConfirm", "b"}}));
    EXPECT_TRUE(json::json_value_eq(report("pluginConfirm"), Json("b")));
    // Without a waiting install the check below would pass even if leaving the prompt cancelled
    // nothing.
    r.app.pending_commands.push_back({"plugin.directory.install", nullptr});
    ASSERT_TRUE(apply_ui_settings(r.app, Json{{"pluginConfirm", Json()}}));
    EXPECT_FALSE(r.app.plugins.install_candidate);
    EXPECT_EQ(r.pending("plugin.directory.install"), 0u);
    EXPECT_TRUE(r.app.plugins.window_open);

    // Closing cancels a Browse still waiting.
    act_plugins_action(r.app, PluginsBrowse{"ws://h/"});
    // Makes sure a request is really waiting, so that the zero after closing proves a cancel.
    ASSERT_EQ(r.pending("plugin.directory.list"), 1u);
    ASSERT_TRUE(apply_ui_settings(r.app, Json{{"pluginsWindow", false}}));
    EXPECT_FALSE(r.app.plugins.window_open);
    EXPECT_EQ(r.pending("plugin.directory.list"), 0u);
    EXPECT_TRUE(json::json_value_eq(report("pluginsWindow"), Json(false)));
}

// No prompt comes between the click and the removal, and the command runs on the registry at once:
// it shows up in sent(), not in Rig::async.
TEST(PluginsWindow, RemoveActsAtOnce) {
    Rig r;
    act_plugins_action(r.app, PluginsRemove{"p"});
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].id, "plugin.remove");
    EXPECT_TRUE(json::json_value_eq(sent()[0].params, Json{{"id", "p"}}));
}

// ---- Running commands, forms and panels

plugin::PluginCommand command(std::string id, std::string label, std::vector<Param> params = {}) {
    return {std::move(id), std::move(label), std::move(params)};
}

TEST(PluginCommands, ParametersOpenTheFormOtherwiseTheCommandRuns) {
    Rig r;
    r.app.session.plugins = {
        installed("icons", "Icons",
                  {command("export", "Export\u2026",
                           {param("size", ParamKind::number, Json(24.0)), param("name", ParamKind::text)}),
                   command("plain", "Plain")}),
        installed("solo", "Solo", {command("go", "Go")})};

    // An empty command id stands for the plug-in's first command. That one has parameters, so a
    // form opens and nothing is sent yet.
    run_plugin_command(r.app, "icons", "");  // the first command, which has parameters
    ASSERT_TRUE(r.app.plugins.form);
    EXPECT_EQ(r.app.plugins.form->command, "export");
    // The form starts with a value for each parameter: the default where there is one, and an
    // empty text for a text field without one.
    EXPECT_TRUE(json::json_value_eq(r.app.plugins.form->values.at("size"), Json(24.0)));
    EXPECT_TRUE(json::json_value_eq(r.app.plugins.form->values.at("name"), Json("")));
    EXPECT_TRUE(sent().empty());

    run_plugin_command(r.app, "icons", "plain");
    // A plug-in the session does not know has no parameters to ask for, so the command is sent as
    // it is and the engine is left to answer for it.
    run_plugin_command(r.app, "missing", "x");
    ASSERT_EQ(sent().size(), 2u);
    EXPECT_TRUE(json::json_value_eq(sent()[0].params, Json{{"id", "icons"}, {"command", "plain"}}));
    EXPECT_TRUE(json::json_value_eq(sent()[1].params, Json{{"id", "missing"}, {"command", "x"}}));

    // A second command with parameters replaces the open form.
    r.app.session.plugins.push_back(
        installed("other", "Other", {command("a", "A", {param("on", ParamKind::boolean)})}));
    // There is room for one form. The icons form still open from above gives way without being
    // run, which is why sent() is not touched.
    run_plugin_command(r.app, "other", "a");
    EXPECT_EQ(r.app.plugins.form->plugin, "other");

    // Automation: {id, command?}; a missing id is refused.
    EXPECT_FALSE(apply_ui_settings(r.app, Json{{"pluginForm", Json{{"command", "x"}}}}));
    // With the id alone the first command is meant, as in run_plugin_command with an empty id, so
    // the export form opens again.
    ASSERT_TRUE(apply_ui_settings(r.app, Json{{"pluginForm", Json{{"id", "icons"}}}}));
    EXPECT_EQ(r.app.plugins.form->plugin, "icons");
}

TEST(PluginCommands, OutputReachesTheStatusUnlessTheCommandSetIt) {
    Rig r;
    r.app.status.text = "before";
    // Blank output counts as none, so the text already in the status must survive.
    run_answer() = Json{{"output", "   "}};
    run_plugin_ui_command(r.app, "plugin.run", Json{{"id", "p"}, {"command", ""}});
    EXPECT_EQ(r.app.status.text, "before");
    // Longer than the limit, to show that the status gets the shortened text and not the raw
    // output.
    run_answer() = Json{{"output", std::string(300, 'x')}};
    run_plugin_ui_command(r.app, "plugin.run", Json{{"id", "p"}, {"command", ""}});
    EXPECT_EQ(r.app.status.text, std::string(200, 'x'));
    // Both are present in this run: the handler sets a notice and the answer carries output. The
    // notice wins.
    run_answer() = Json{{"output", "ignored"}};
    run_plugin_ui_command(r.app, "plugin.run", Json{{"id", "p"}, {"command", ""}, {"notice", "its own"}});
    EXPECT_EQ(r.app.status.text, "its own");
}

TEST(PluginCommands, RunSendsEveryParameterAndAColourGoesToTheForm) {
    Rig r;
    // One parameter of three kinds: a number to edit, a colour that needs the picker, and a
    // button, which has no value of its own.
    r.app.session.plugins = {installed(
        "icons", "Icons",
        {command("export", "Export",
                 {param("size", ParamKind::number, Json(24.0)),
                  param("tint", ParamKind::color, Json("#FF0000")), param("go", ParamKind::button)})})};
    run_plugin_command(r.app, "icons", "export");
    auto target = plugin_form_target(r.app);
    ASSERT_TRUE(target);

    // A colour request aims the picker; the picked colour changes only the form.
    act_plugin_form(r.app, *target, r.app.plugins.form->values,
                    {true, false, false, PluginColorRequest{"tint"}});
    ASSERT_TRUE(r.app.color_picker_target);
    // The target names the plug-in and the control but not whether a form or a panel asked;
    // send_plugin_event decides that later by looking for an open form.
    EXPECT_EQ(*r.app.color_picker_target,
              ColorPickerTarget(PluginControlTarget{"icons", "tint", std::nullopt}));
    // The form for icons is open, so the colour is written into its values and no event leaves.
    // plugin_control_string then reads the new colour from the form.
    send_plugin_event(r.app, "icons", "tint", "#00FF0080");
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(plugin_control_string(r.app, "icons", "tint"), "#00FF0080");

    // An edit in the same frame as Run goes out with it.
    target = plugin_form_target(r.app);
    act_plugin_form(r.app, *target, r.app.plugins.form->values,
                    {true, true, false, PluginControlChange{"size", Json(32.0)}});
    // Running closes the form. The edit has to be applied before the values are collected,
    // otherwise 24 would be sent instead of 32.
    EXPECT_FALSE(r.app.plugins.form);
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_TRUE(json::json_value_eq(
        sent()[0].params, Json{{"id", "icons"},
                               {"command", "export"},
                               {"params", Json{{"size", 32.0}, {"tint", "#00FF0080"}, {"go", nullptr}}}}));

    // Without the form the colour is an event of the panel.
    send_plugin_event(r.app, "icons", "tint", "#112233");
    // The same call as before, but with the form closed it becomes a plugin.event command.
    ASSERT_EQ(sent().size(), 2u);
    EXPECT_TRUE(json::json_value_eq(sent()[1].params,
                                    Json{{"id", "icons"}, {"control", "tint"}, {"value", "#112233"}}));

    // A removed plug-in closes its form silently.
    run_plugin_command(r.app, "icons", "export");
    // The form refers to its plug-in by id. Once that is gone, asking for the target returns
    // nothing and closes the form, with no command sent.
    r.app.session.plugins.clear();
    EXPECT_FALSE(plugin_form_target(r.app));
    EXPECT_FALSE(r.app.plugins.form);
}

TEST(PluginCommands, PanelsCloseBeforeTheirEventsAndButtonsSendNull) {
    Rig r;
    // Panel "a" reports a close and a change in the same frame. The close goes out and its change
    // is dropped, so that no event reaches a plug-in whose panel has just closed.
    const std::vector<PluginPanelReport> reports = {
        {"a", true, PluginControlChange{"size", Json(3.0)}},
        {"b", false, PluginControlChange{"go", Json(nullptr)}},
        {"c", false, PluginColorRequest{"tint"}},
    };
    act_plugin_panels(r.app, reports);
    ASSERT_EQ(sent_ids(), (std::vector<std::string>{"plugin.close", "plugin.event"}));
    EXPECT_TRUE(json::json_value_eq(sent()[0].params, Json{{"id", "a"}}));
    EXPECT_TRUE(
        json::json_value_eq(sent()[1].params, Json{{"id", "b"}, {"control", "go"}, {"value", nullptr}}));
    // The colour request of "c" sends nothing by itself; it only aims the picker, whose choice
    // would arrive as an event later.
    EXPECT_EQ(*r.app.color_picker_target, ColorPickerTarget(PluginControlTarget{"c", "tint", std::nullopt}));
}

// ---- Controls

TEST(PluginControls, ValuesCoerceOrAreDropped) {
    // Choosing the value already set is no change and gives nothing. With null as the current
    // value, any option is a change.
    EXPECT_FALSE(list_control_choice(Json("a"), "a"));
    EXPECT_EQ(list_control_choice(Json(nullptr), "a"), Json("a"));
    // With no value and no default, a select takes its first option and a colour starts as black,
    // so a control has something valid to show.
    EXPECT_TRUE(json::json_value_eq(
        plugin_control_value(param("s", ParamKind::select, std::nullopt, {"x", "y"}), {}), Json("x")));
    EXPECT_TRUE(json::json_value_eq(plugin_control_value(param("c", ParamKind::color), {}), Json("#000000")));

    // Neighbouring buttons share a row, any other control gets its own. The text field ends the
    // run of a and b, so the button c starts a new row; the numbers are indexes into controls.
    const std::vector<Param> controls = {param("a", ParamKind::button), param("b", ParamKind::button),
                                         param("t", ParamKind::text), param("c", ParamKind::button)};
    EXPECT_EQ(plugin_control_row_groups(controls), (std::vector<std::vector<std::size_t>>{{0, 1}, {2}, {3}}));
}

// A grid drawn headless: the texts it shows, clicked where they are drawn.
struct GridRig {
    testing::HeadlessUi h{420, 700};
    std::vector<Param> controls;
    // What the grid is given each frame. The rig does not write reported changes back here, so a
    // test sees a change in last only.
    PluginValues values;
    // The latest event that was not empty. Quiet frames after a click do not erase it, and nothing
    // resets it between clicks, so a test that expects no event has to check before the first one
    // happens.
    PluginControlEvent last;
    bool popup_open = false;  // after the last frame
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i)
            h.frame([&](ui_support::Ui& ui) {
                auto e = plugin_controls_grid(ui, "p/c", controls, values);
                if (!std::holds_alternative<std::monostate>(e)) last = e;
                // With a null name and this flag ImGui answers for any popup at the current level.
                // It has to be asked inside the frame, while ImGui's state for it is valid.
                popup_open = ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId);
            });
    }
    // Compares whole texts, so a label drawn as part of a longer string is not found.
    bool shows(std::string_view text) const {
        for (const auto* s : h.painter.of_kind(ui_support::PaintShape::Kind::galley))
            if (s->text == text) return true;
        return false;
    }
    // Where the label of a widget was drawn (a click there reaches the widget).
    std::optional<ui_support::Rect> widget(std::string_view label) const {
        // The first match in drawing order; a test with the same text in two places would click
        // the earlier one.
        for (const auto* s : h.painter.of_kind(ui_support::PaintShape::Kind::galley))
            if (s->text == label) return s->rect;
        return std::nullopt;
    }
    // Clicks the middle of the rectangle. The frames afterwards give the interface time to take in
    // the press and release and to report the event.
    void click(ui_support::Rect r) {
        h.click((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
        frames(3);
    }
};

TEST(PluginControls, ANumberFieldSendsWhatWasTypedAndDropsWhatIsNoNumber) {
    // "1e999" looks like a number but is too large for a double, so it is dropped like "abc".
    // Inside this loop the name sent means the expected value and hides the function sent().
    for (const auto& [typed, sent] : std::vector<std::pair<std::string, std::optional<double>>>{
             {"12", 12.0}, {"abc", std::nullopt}, {"1e999", std::nullopt}}) {
        GridRig g;
        Param size = param("size", ParamKind::number);
        g.controls = {size};
        g.values["size"] = 3.0;
        g.frames(2);
        // The value 3.0 is drawn without decimals, so the field is found by the text "3".
        const auto shown = g.widget("3");
        ASSERT_TRUE(shown);
        g.click(*shown);
        // Selects the old text first, so that typing replaces it; otherwise the new characters
        // would join the "3".
        g.h.key("A", false, false, true);
        g.frames(2);
        g.h.type(typed);
        g.frames(2);
        // Enter ends the edit, and that is when a readable number is reported. Unreadable text
        // reports nothing at all, not even the old value.
        g.h.key("Enter");
        g.frames(3);
        if (sent)
            EXPECT_EQ(g.last, PluginControlEvent(PluginControlChange{"size", Json(*sent)})) << typed;
        else
            EXPECT_TRUE(std::holds_alternative<std::monostate>(g.last)) << typed;
    }
}

TEST(PluginControls, TheGridShowsMixedReportsClicksAndSkipsTheCurrentOption) {
    GridRig g;
    Param size = param("size", ParamKind::number);
    size.label = "Size";
    Param mode = param("mode", ParamKind::list, std::nullopt, {"Fast", "Slow"});
    g.controls = {size, mode, param("go", ParamKind::button), param("stop", ParamKind::button),
                  param("on", ParamKind::boolean)};
    // A text in place of a number: the field cannot show one, so it says "Mixed".
    g.values["size"] = "several";
    g.values["mode"] = "Fast";
    g.frames(2);
    EXPECT_TRUE(g.shows("Size"));
    EXPECT_TRUE(g.shows("Mixed"));
    EXPECT_TRUE(g.shows("go"));
    EXPECT_TRUE(g.shows("stop"));

    auto fast = g.widget("Fast");
    ASSERT_TRUE(fast);
    g.click(*fast);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(g.last));  // already the value
    auto slow = g.widget("Slow");
    ASSERT_TRUE(slow);
    // The first click left last empty, so the event found now can only come from this one.
    g.click(*slow);
    EXPECT_EQ(g.last, PluginControlEvent(PluginControlChange{"mode", Json("Slow")}));
    auto stop = g.widget("stop");
    ASSERT_TRUE(stop);
    g.click(*stop);
    EXPECT_EQ(g.last, PluginControlEvent(PluginControlChange{"stop", Json(nullptr)}));
    auto on = g.widget("on");
    ASSERT_TRUE(on);
    // The switch has no value and starts as off, so the first click reports true.
    g.click(*on);
    EXPECT_EQ(g.last, PluginControlEvent(PluginControlChange{"on", Json(true)}));
}

TEST(PluginControls, ASelectWithoutOptionsOpensAnEmptyPopup) {
    // The run with options is the comparison: it shows that the click lands on the field and that
    // a popup there lists its choices, so the run without options fails only for the right reason.
    for (const bool with_options : {false, true}) {
        GridRig g;
        Param pick =
            param("pick", ParamKind::select, std::nullopt,
                  with_options ? std::vector<std::string>{"Red", "Blue"} : std::vector<std::string>{});
        pick.label = "Pick";
        g.controls = {pick};
        g.frames(2);
        EXPECT_FALSE(g.popup_open);
        // The label is the first text drawn. The field itself has no text to search for when there
        // are no options, so its place is worked out from the label.
        const auto* field = g.h.painter.of_kind(ui_support::PaintShape::Kind::galley).front();
        ASSERT_EQ(field->text, "Pick");
        // The field lies under its label line.
        g.click({field->rect.x0 + 40, field->rect.y1 + 12, field->rect.x0 + 40, field->rect.y1 + 20});
        EXPECT_TRUE(g.popup_open) << with_options;
        EXPECT_EQ(g.shows("Blue"), with_options);
        // Opening the list is not a choice, so no event may have been reported yet.
        EXPECT_TRUE(std::holds_alternative<std::monostate>(g.last));
        if (!with_options) continue;
        g.click(*g.widget("Blue"));
        EXPECT_EQ(g.last, PluginControlEvent(PluginControlChange{"pick", Json("Blue")}));
    }
}

// ---- The Plugins menu

TEST(PluginsMenu, RowsBySizeOfPlugin) {
    EXPECT_TRUE(plugins_menu_entries({}, "Plugins").empty());
    // One plug-in for each shape a row can take: a single command, a single command with a form,
    // several commands, and two widgets without commands.
    const std::vector<InstalledPlugin> list = {
        installed("plain", "Plain", {command("go", "Go")}),
        installed("form", "Form", {command("go", "Go", {param("n", ParamKind::number)})}),
        installed("many", "Many", {command("a", "A"), command("b", ""), command("c", "C")}),
        installed("w1", "Button widget", {}, "1", true),
        installed("w2", "Chart widget", {}, "1", true),
    };
    // Five rows from five plug-ins: a single command sits directly in the menu under the plug-in's
    // name, with "…" when it opens a form; several commands get a submenu; both widgets share one
    // submenu; a separator closes the list.
    const auto rows = plugins_menu_entries(list, "Plugins");
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].label, "Plain");
    EXPECT_EQ(rows[0].command, "plugin:plain/go");
    EXPECT_EQ(rows[1].label, "Form\u2026");
    EXPECT_EQ(rows[2].kind, ModelMenuRow::Kind::submenu);
    EXPECT_EQ(rows[2].path, "Plugins/plugin:many");
    EXPECT_EQ(rows[3].path, "Plugins/widgets");
    EXPECT_EQ(rows[4].kind, ModelMenuRow::Kind::separator);
    // The path of a submenu row is passed back to the same function to get what is inside it.
    const auto many = plugins_menu_entries(list, "Plugins/plugin:many");
    ASSERT_EQ(many.size(), 3u);
    // The command has an empty label, so its id is shown instead of a blank row.
    EXPECT_EQ(many[1].label, "b");
    EXPECT_EQ(many[2].command, "plugin:many/c");
    const auto widgets = plugins_menu_entries(list, "Plugins/widgets");
    ASSERT_EQ(widgets.size(), 2u);
    EXPECT_EQ(widgets[1].command, "widget:w2");
    // Other menus ask with their own path and must get no plug-in rows.
    EXPECT_TRUE(plugins_menu_entries(list, "File").empty());

    Rig r;
    r.app.session.plugins = list;
    // The result says whether the action belongs to this menu, not whether something ran.
    // "plugin:nothing" is therefore taken and does nothing, while "file.open" is refused so that
    // the caller can pass it on.
    EXPECT_TRUE(run_plugin_menu_action(r.app, "widget:w2"));
    EXPECT_TRUE(run_plugin_menu_action(r.app, "plugin:nothing"));  // no "/": nothing runs
    EXPECT_TRUE(run_plugin_menu_action(r.app, "plugin:many/c"));
    EXPECT_FALSE(run_plugin_menu_action(r.app, "file.open"));
    // Three actions were taken, but only two led to a command.
    ASSERT_EQ(sent_ids(), (std::vector<std::string>{"widget.insert", "plugin.run"}));
    EXPECT_TRUE(json::json_value_eq(sent()[0].params, Json{{"plugin", "w2"}}));
    EXPECT_TRUE(json::json_value_eq(sent()[1].params, Json{{"id", "many"}, {"command", "c"}}));
}

// ---- The window drawn

struct WindowRig {
    Rig r;
    testing::HeadlessUi h{1400, 800};
    // The tree has to be switched on before the first frame, since node() and click() find the
    // widgets through it.
    WindowRig() {
        set_access_tree_active(h.memory, true);
        r.app.plugins.window_open = true;
    }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i)
            h.frame([&](ui_support::Ui& ui) {
                // Begins the tree of this frame before any window is drawn, so that the windows'
                // nodes go into it and not those of the frame before.
                start_access_frame(ui.memory());
                show_plugin_windows(r.app, ui);
            });
    }
    // The pointer leads into the tree of the last frame, which the next frame builds anew. Use it
    // before calling frames() or click() again, and look the node up once more afterwards.
    const TreeNode* node(std::string_view label, TreeRole role) {
        for (const auto& [id, n] : frame_access_tree(h.memory).nodes)
            if (n.label == label && n.role == role) return &n;
        return nullptr;
    }
    bool shows(std::string_view text) const {
        for (const auto* s : h.painter.of_kind(ui_support::PaintShape::Kind::galley))
            if (s->text == text) return true;
        return false;
    }
    // Reads the bounds before any new frame runs, so a node found just before the call is still
    // good. The node must not be null.
    void click(const TreeNode* n) {
        h.click((n->bounds.x0 + n->bounds.x1) / 2, (n->bounds.y0 + n->bounds.y1) / 2);
        frames(3);
    }
};

TEST(PluginsWindowDrawn, TabsRowsPromptAndBusyButtons) {
    WindowRig w;
    w.frames(2);
    EXPECT_TRUE(w.shows("No plugins yet. Import a development plugin from its brendosta-plugin.json."));
    const TreeNode* browse = w.node("Browse", TreeRole::tab);
    ASSERT_TRUE(browse);
    ASSERT_TRUE(w.node("Installed", TreeRole::tab));
    w.click(browse);
    EXPECT_EQ(w.r.app.plugins.tab, PluginsTab::browse);
    EXPECT_TRUE(
        w.shows("Enter the address of a brendosta-server and press Browse to see the plugins it offers."));

    // A listing with one installed-and-current entry and one to install.
    w.r.app.session.plugins = {installed("a", "Alpha", {}, "1.2")};
    w.r.app.plugins.listing =
        PluginDirectoryListing{"ws://h/", {entry("a", "1.2.0", "Alpha"), entry("b", "1.0", "Beta")}};
    w.frames(2);
    ASSERT_TRUE(w.node("Remove", TreeRole::button));
    const TreeNode* install = w.node("Install", TreeRole::button);
    ASSERT_TRUE(install);
    w.click(install);
    // The click only opens the prompt; the install itself waits for a confirmation there.
    EXPECT_EQ(w.r.app.plugins.install_candidate, "b");
    w.frames(2);
    EXPECT_TRUE(w.shows("Beta 1.0"));
    EXPECT_TRUE(w.shows("It asks permission to:"));
    ASSERT_TRUE(w.node("Cancel", TreeRole::button));

    // While it installs every row's button is disabled and the prompt shows "Installing…".
    w.r.app.pending_commands.push_back({"plugin.directory.install", nullptr});
    w.frames(2);
    EXPECT_TRUE(w.shows("Installing\u2026"));
    // This is Alpha's button, although Beta is the one being installed: one install at a time
    // blocks every row.
    const TreeNode* busy = w.node("Remove", TreeRole::button);
    ASSERT_TRUE(busy);
    EXPECT_TRUE(busy->disabled);

    // Closing the prompt forgets the install.
    const TreeNode* cancel = nullptr;
    // Goes through the whole tree and keeps the last Cancel button, whereas node() would return
    // the first.
    for (const auto& [id, n] : frame_access_tree(w.h.memory).nodes)
        if (n.label == "Cancel" && n.role == TreeRole::button) cancel = &n;
    ASSERT_TRUE(cancel);
    w.click(cancel);
    EXPECT_FALSE(w.r.app.plugins.install_candidate);
    EXPECT_EQ(w.r.pending("plugin.directory.install"), 0u);
}

// The prompt for a plug-in already installed is an update, whatever the listed version.
TEST(PluginsWindowDrawn, ThePromptOfAnInstalledPluginIsAnUpdate) {
    for (const bool is_installed : {false, true}) {
        WindowRig w;
        // The installed version is newer than the listed one. Its row would offer Remove, so the
        // candidate is set directly here; the title must depend on the plug-in being installed and
        // not on the versions.
        if (is_installed) w.r.app.session.plugins = {installed("b", "Beta", {}, "2.0")};
        w.r.app.plugins.listing = PluginDirectoryListing{"ws://h/", {entry("b", "1.0", "Beta")}};
        w.r.app.plugins.install_candidate = "b";
        w.frames(2);
        EXPECT_EQ(w.shows("Update plugin"), is_installed);
        EXPECT_EQ(w.shows("Install plugin"), !is_installed);
    }
}

TEST(PluginsWindowDrawn, TheFormRunsWithItsValues) {
    WindowRig w;
    // The form is a window of its own and has to appear while the Plugins window is closed.
    w.r.app.plugins.window_open = false;
    w.r.app.session.plugins = {
        installed("icons", "Icons",
                  {
                      command("export", "Export\u2026", {param("size", ParamKind::number, Json(24.0))}),
                  })};
    run_plugin_command(w.r.app, "icons", "export");
    w.frames(2);
    EXPECT_TRUE(w.shows("Icons: Export"));
    const TreeNode* run = w.node("Run", TreeRole::button);
    ASSERT_TRUE(run);
    w.click(run);
    EXPECT_FALSE(w.r.app.plugins.form);
    ASSERT_EQ(sent_ids(), (std::vector<std::string>{"plugin.run"}));
    // Nothing was edited, so the default from the manifest is what goes out.
    EXPECT_TRUE(json::json_value_eq(sent()[0].params["params"], Json{{"size", 24.0}}));
}

// Four panels: three columns from the right, the first ending 12 points before the right panel, the
// fourth in the first column one row lower; their controls and close buttons reach the plug-ins.
TEST(PluginPanelsDrawn, ColumnsFromTheRightAndTheirEvents) {
    Rig r;
    testing::HeadlessUi h{1800, 900};
    // The right panel starts at 1440 on a screen 1800 wide. The plug-in panels are placed from
    // that edge, not from the edge of the screen.
    r.app.right_region_rect = geom::Rect{1440, 0, 1800, 900};
    for (int i = 0; i < 4; ++i) {
        engine::OpenPanel panel;
        panel.manifest.id = "p" + std::to_string(i);
        panel.manifest.name = "Panel " + std::to_string(i);
        panel.controls = {param("go" + std::to_string(i), ParamKind::button)};
        r.app.session.plugin_panels.push_back(std::move(panel));
    }
    std::vector<std::optional<ui_support::Rect>> rects(4);
    // The rectangles are read in the same frame, after the windows are drawn, so they belong to
    // the layout just shown.
    const auto frames = [&](int n) {
        for (int k = 0; k < n; ++k)
            h.frame([&](ui_support::Ui& ui) {
                show_plugin_panel_windows(r.app, ui);
                for (int i = 0; i < 4; ++i)
                    rects[i] = plugin_window_rect(r.app, ui, "p" + std::to_string(i));
            });
    };
    frames(2);
    // A panel is 360 wide with gaps of 12: 1440 - 12 - 360 = 1068, then 372 further left each
    // time, 696 and 324. The fourth wraps to the first column and sits 28 lower, at 80.
    const std::vector<std::array<float, 2>> want = {{1068, 52}, {696, 52}, {324, 52}, {1068, 80}};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(rects[i]) << i;
        EXPECT_EQ(rects[i]->x0, want[i][0]) << i;
        EXPECT_EQ(rects[i]->y0, want[i][1]) << i;
    }
    EXPECT_EQ(rects[0]->x1, 1440 - 12);
    const auto drawn = [&](std::string_view text) -> std::optional<ui_support::Rect> {
        for (const auto* s : h.painter.of_kind(ui_support::PaintShape::Kind::galley))
            if (s->text == text) return s->rect;
        return std::nullopt;
    };
    ASSERT_TRUE(drawn("Panel 2"));
    const auto go = drawn("go1");
    ASSERT_TRUE(go);
    // The body inside its own panel.
    EXPECT_GE(go->x0, rects[1]->x0 + 20);
    EXPECT_LE(go->x1, rects[1]->x1 - 20);
    h.click((go->x0 + go->x1) / 2, (go->y0 + go->y1) / 2);
    frames(3);
    // One event only: the click reached the button of panel 1 and no other panel.
    ASSERT_EQ(sent_ids(), (std::vector<std::string>{"plugin.event"}));
    EXPECT_TRUE(
        json::json_value_eq(sent()[0].params, Json{{"id", "p1"}, {"control", "go1"}, {"value", nullptr}}));
    // The close button at the title's right end.
    h.click(rects[3]->x1 - 30, rects[3]->y0 + 27);
    // The recording handler does not remove the panel, so closing shows as a command sent and not
    // as a window that is gone.
    frames(3);
    ASSERT_EQ(sent_ids(), (std::vector<std::string>{"plugin.event", "plugin.close"}));
    EXPECT_TRUE(json::json_value_eq(sent()[1].params, Json{{"id", "p3"}}));
}

// ---- The real engine: an imported plug-in runs from the interface

TEST(PluginsEngine, AnImportedPluginRunsAndAJsonOutputLeavesTheStatus) {
    std::ifstream in(std::string(PELTO_WASM_FIXTURES) + "/echo.wasm", std::ios::binary);
    // Reads the file as raw bytes; the empty braces are the end-of-stream iterator. A file that
    // cannot be opened gives an empty string, which the next line reports before the import could
    // fail in a less obvious way.
    const std::string wasm{std::istreambuf_iterator<char>(in), {}};
    ASSERT_FALSE(wasm.empty());
    // No Rig here: the recording registry and the holding hook would keep the commands from
    // reaching the real engine.
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    ASSERT_TRUE(run_ui_command(app, "file.new", Json::object()));
    const Json manifest{
        {"api", 1u},      {"commands", Json::array({Json{{"id", "echo"}, {"label", "Echo"}}})},
        {"id", "t.echo"}, {"main", "echo.wasm"},
        {"name", "Echo"}, {"version", "1.0"}};
    ASSERT_TRUE(run_ui_command(app, "plugin.import",
                               Json{{"manifest", manifest}, {"wasm", base::base64_encode(wasm)}}))
        << app.status.text;
    ASSERT_EQ(app.session.plugins.size(), 1u);
    // Clears whatever the earlier commands left, so that an empty status at the end is the result
    // of the run alone.
    app.status = {};
    run_plugin_command(app, "t.echo", "echo");
    EXPECT_FALSE(app.plugins.form);
    // Proof that the command ran. An empty status would look the same if nothing had happened.
    ASSERT_TRUE(app.session.last_plugin_run);
    EXPECT_EQ(app.session.last_plugin_run->command, "echo");
    // The echo answers its input, which the engine reads as JSON: no text, so the status stays.
    EXPECT_EQ(app.status.text, "");
}

}  // namespace
}  // namespace brendosta::ui
