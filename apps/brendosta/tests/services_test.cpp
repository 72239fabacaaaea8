/*
 * Exercises loading and saving of state.json, and the copying of preferences between the stored
 * record and a running session. The file tests put raw bytes in a temporary folder, load them
 * through load_services, and look at the result or at what save_prefs leaves on disk. The session
 * tests need no disk: a stored Prefs is applied to a Session or to plain strings, changed there,
 * and folded back by live_prefs or keep_home_recents. The last test hands such folded records to
 * PrefsWatch, which compares them with its starting record or the one last passed to saved.
 */
#include "apps/brendosta/services.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "apps/brendosta/recovery.h"
#include "model/document.h"

namespace brendosta::app {
namespace {

namespace fs = std::filesystem;

// The folder name joins the process id and the test name, so test processes running side by side
// don't share a state.json.
class StateFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("pelto-state-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that crashed skips TearDown, and process ids come round again, so a stale folder
        // is cleared before use.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // The stream is a temporary, destroyed at the end of the statement; that flushes and closes
    // the file before a test loads it. Opening truncates, so a second put replaces the earlier
    // bytes whole.
    void put(const std::string& bytes) { std::ofstream(dir_ / "state.json", std::ios::binary) << bytes; }
    // A missing file reads as an empty string, since nothing can be copied from the unopened
    // stream.
    std::string read() {
        std::ifstream in(dir_ / "state.json", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Reads the disk anew with a fresh RecoveryCell, so a result can't come from an earlier load.
    // The language callback is fixed, which keeps the tests independent of the machine's locale.
    Services load() {
        return load_services(std::make_shared<RecoveryCell>(), dir_.string(),
                             [] { return tl::expected<std::string, std::string>("de-DE"); });
    }
    fs::path dir_;
};

TEST_F(StateFileTest, WholeFileRulesDecideWhetherPrefsAreRead) {
    struct Case {
        std::string bytes;
        bool read;
    };
    // The number cases sit at the limits of the types: 1e400 is beyond a double (about 1.8e308),
    // while 1e300 fits a double but not the floats panel widths are kept in (about 3.4e38). The
    // last two rows bracket the nesting limit: with the two objects around them, 102 levels are
    // read and 202 are refused. The unknown key x does no harm by itself.
    const Case cases[] = {
        {R"({"prefs":{"theme":"dark"}})", true},
        {" \n{\"prefs\":{}}\n ", true},
        {R"({"prefs":{"theme":"dark"}} x)", false},  // text after the value
        {"\xEF\xBB\xBF"
         R"({"prefs":{}})",
         false},                                             // byte-order mark
        {R"({"prefs":{"user_name":"\xff"}})", false},        // not UTF-8
        {R"([{"prefs":{}}])", false},                        // not an object
        {R"({"prefs":{"theme":3}})", false},                 // the record fails
        {R"({"recents":["a"]})", false},                     // no prefs
        {R"({"prefs":)", false},                             // cut short
        {R"({"prefs":{"nudge_small":1e400}})", false},       // would be written as null
        {R"({"prefs":{"panel_widths":[1e300,1]}})", false},  // beyond single precision
        {R"({"prefs":{"x":)" + std::string(200, '[') + std::string(200, ']') + "}}", false},  // too deep
        {R"({"prefs":{"x":)" + std::string(100, '[') + std::string(100, ']') + "}}", true},
    };
    for (const Case& c : cases) {
        put(c.bytes);
        EXPECT_EQ(load().prefs.has_value(), c.read) << c.bytes;
    }
    // A missing file gives empty prefs, not an error. The language doesn't depend on the file: the
    // last check still gets de-DE with state.json gone.
    fs::remove(dir_ / "state.json");
    EXPECT_FALSE(load().prefs.has_value());
    // No cell, no folder and an empty language callback are all accepted; the results are just
    // left unset.
    Services none = load_services(nullptr, std::nullopt, {});
    EXPECT_FALSE(none.prefs.has_value());
    EXPECT_FALSE(none.system_language.has_value());
    EXPECT_EQ(load().system_language, "de-DE");
}

TEST_F(StateFileTest, RepeatedKeyTakesTheLastAndRecentsFallBackToTheOldList) {
    // recent_files is present but empty, and that is enough to fall back to the top-level recents.
    // The number 1 in that list is skipped without failing the rest, which leaves a, b, c.
    put(R"({"prefs":{"theme":"light","theme":"dark","recent_files":[]},"recents":["a",1,"b","c"]})");
    Services s = load();
    ASSERT_TRUE(s.prefs.has_value());
    EXPECT_EQ(s.prefs->theme, "dark");
    EXPECT_EQ(s.prefs->recent_files, (std::vector<std::string>{"a", "b", "c"}));

    // One entry in recent_files is enough to win; the two lists are not merged.
    put(R"({"prefs":{"recent_files":["x"]},"recents":["a","b"]})");
    EXPECT_EQ(load().prefs->recent_files, (std::vector<std::string>{"x"}));

    // Builds the names 0 to 24, with a comma before each but the first. Loading keeps the first
    // 20, so the last one left is "19". The tests below put a new file at the front, so the cut
    // falls on the oldest.
    std::string many = R"({"prefs":{"recent_files":[)";
    for (int i = 0; i < 25; ++i)
        many += (i ? ",\"" : "\"") + std::to_string(i) + "\"";
    put(many + "]}}");
    auto recent = load().prefs->recent_files;
    ASSERT_EQ(recent.size(), 20U);
    EXPECT_EQ(recent.back(), "19");
}

TEST_F(StateFileTest, SaveWritesOnlyPrefsCompactAndPrivate) {
    // The unknown key and the old recents list are there to be dropped: the saved text is made
    // from the Prefs record, not by editing the old file.
    put(R"({"prefs":{"theme":"dark","bogus":1},"recents":["a"]})");
    Services s = load();
    ASSERT_TRUE(save_prefs(dir_.string(), *s.prefs));
    const std::string text = read();
    EXPECT_EQ(text, state_file_text(*s.prefs));
    EXPECT_TRUE(text.starts_with(R"({"prefs":{"auto_save":false,)")) << text;
    EXPECT_EQ(text.find("recents"), std::string::npos);
    EXPECT_EQ(text.find("bogus"), std::string::npos);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    // Loading the saved text again must give an equal record, so nothing the record holds is lost
    // on the way.
    EXPECT_TRUE(same_prefs(*load().prefs, *s.prefs));

    // Neither level exists yet, so save_prefs has to make both folders.
    const fs::path fresh = dir_ / "new" / "folder";
    ASSERT_TRUE(save_prefs(fresh.string(), default_prefs()));
    struct stat st {};
    ASSERT_EQ(::stat((fresh / "state.json").c_str(), &st), 0);
    // The mask drops the file type bits from st_mode. Under a common umask of 022 a plain stream
    // would leave 0644, readable by other users.
    EXPECT_EQ(st.st_mode & 0777, 0600U);

    // A folder that can't be made: nothing written, the old file kept.
    const std::string before = read();
    // state.json is a regular file, so no folder can be made beneath it.
    EXPECT_FALSE(save_prefs((dir_ / "state.json" / "sub").string(), default_prefs()));
    EXPECT_EQ(read(), before);
    Services no_folder;
    store_prefs(no_folder, default_prefs());  // writes nothing anywhere
}

TEST(LivePrefs, SessionFieldsGoBothWaysAndTheRestIsCarried) {
    Prefs stored = default_prefs();
    stored.theme = "dark";
    stored.recent_files = {"/a.pelto"};
    stored.view = {{"view.rulers", false}};
    stored.plugin_directory = "https://plugins.example/";
    stored.invite_links = true;
    stored.home_sort = "name";
    // The second manifest has no id and can't be read as a plugin. It shows that one bad entry
    // doesn't stop the good one from loading.
    stored.plugins = {
        InstalledPlugin{json::Json{{"id", "a.b"}, {"name", "A"}, {"main", "m.wasm"}}, "/p/a", std::nullopt},
        InstalledPlugin{json::Json{{"name", "no id"}}, std::nullopt, std::nullopt}};
    stored.plugin_settings = {{"a.b", json::Json{{"size", 3}}}, {"c.d", json::Json("not an object")}};
    engine::Session s;
    // Set beforehand so that the clearing can be seen: taking plugins from the stored record is
    // not a change that needs saving.
    s.plugins_changed = true;
    apply_prefs_to_session(stored, s);
    EXPECT_EQ(s.prefs.theme, "dark");
    // A kept manifest that no longer reads is left out; settings that are not an object too.
    ASSERT_EQ(s.plugins.size(), 1U);
    EXPECT_EQ(s.plugins[0].manifest.id, "a.b");
    EXPECT_EQ(s.plugins[0].path, "/p/a");
    EXPECT_EQ(s.plugin_settings.at("a.b").at("size"), 3);
    EXPECT_FALSE(s.plugin_settings.contains("c.d"));
    EXPECT_EQ(s.plugin_directory, "https://plugins.example/");
    EXPECT_FALSE(s.plugins_changed);
    EXPECT_EQ(s.recent_files, stored.recent_files);
    EXPECT_EQ(s.prefs.view_toggles.at("view.rulers"), false);

    // Stands for what a user does while the app runs: one edited field, and one file opened that
    // goes to the front of the list.
    s.prefs.user_name = "Ann";
    s.recent_files.insert(s.recent_files.begin(), "/b.pelto");
    // Fields the session holds come from the session, the widths from the arguments, and the rest
    // from stored, such as invite_links and home_sort. The plugin list is rebuilt from the
    // session, so it comes back with one entry, without the manifest that couldn't be read.
    Prefs live = live_prefs(stored, s, 300, 260);
    EXPECT_EQ(live.user_name, "Ann");
    EXPECT_EQ(live.recent_files, (std::vector<std::string>{"/b.pelto", "/a.pelto"}));
    EXPECT_EQ(live.panel_widths, (std::array<float, 2>{300.0F, 260.0F}));
    EXPECT_EQ(live.plugin_directory, stored.plugin_directory);
    ASSERT_EQ(live.plugins.size(), 1U);
    EXPECT_EQ(live.plugins[0].manifest["id"], "a.b");
    EXPECT_EQ(live.plugins[0].path, "/p/a");
    EXPECT_EQ(live.plugin_settings.at("a.b"), (json::Json{{"size", 3}}));
    EXPECT_EQ(live.invite_links, true);
    EXPECT_EQ(live.home_sort, "name");
}

TEST(LivePrefs, HomeRecentsViewAndSortGoBothWays) {
    struct Case {
        const char* view;
        const char* sort;
        const char* order;
        std::array<const char*, 3> read;  // from defaults grid, modified, desc
    };
    const Case cases[] = {
        {"list", "name", "asc", {"list", "name", "asc"}},
        {"grid", "created", "desc", {"grid", "created", "desc"}},
        {"tiles", "size", "up", {"grid", "modified", "desc"}},  // what doesn't read leaves the defaults
    };
    for (const Case& c : cases) {
        Prefs stored = default_prefs();
        // The templates entry must not be mistaken for the recents one: in the third case it says
        // list, yet the view stays grid.
        stored.home_views = {{"recents", c.view}, {"templates", "list"}};
        stored.home_sort = c.sort;
        stored.home_order = c.order;
        std::string view = "grid", sort = "modified", order = "desc";
        apply_home_recents(stored, view, sort, order);
        // The values are compared as std::string; arrays of const char* would compare addresses.
        EXPECT_EQ((std::array<std::string, 3>{view, sort, order}),
                  (std::array<std::string, 3>{c.read[0], c.read[1], c.read[2]}))
            << c.view;
        Prefs kept = default_prefs();
        kept.home_views = {{"templates", "list"}};
        // Writes back what the strings hold now, so in the third case grid, modified and desc are
        // kept in place of tiles, size and up. The templates entry next to it has to survive.
        keep_home_recents(kept, view, sort, order);
        EXPECT_EQ(kept.home_views.at("recents"), view);
        EXPECT_EQ(kept.home_views.at("templates"), "list");
        EXPECT_EQ(kept.home_sort, sort);
        EXPECT_EQ(kept.home_order, order);
    }
}

TEST(PrefsWatch, AChangedPreferenceOrRecentFileCountsButPanelWidthsDoNot) {
    engine::Session session;
    const Prefs start = live_prefs(default_prefs(), session, 240, 240);
    PrefsWatch watch(start);
    EXPECT_FALSE(watch.changed(live_prefs(default_prefs(), session, 240, 240)));
    // Dragging an edge is saved when the drag ends, not by the watch.
    EXPECT_FALSE(watch.changed(live_prefs(default_prefs(), session, 480, 300)));
    session.prefs.language = "de";
    const Prefs german = live_prefs(default_prefs(), session, 240, 240);
    EXPECT_TRUE(watch.changed(german));
    // From here german is what later records are compared with, so the recent file added next is
    // the one difference left to find.
    watch.saved(german);
    EXPECT_FALSE(watch.changed(german));
    session.recent_files.insert(session.recent_files.begin(), "/d/a.pelto");
    EXPECT_TRUE(watch.changed(live_prefs(default_prefs(), session, 240, 240)));
}

}  // namespace
}  // namespace brendosta::app
