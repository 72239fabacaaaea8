// What the interface keeps of the stored preferences: the theme the window draws is the one the editor
// knows (its report says so, and a new file under the stored dark theme gets the dark page colour), and
// Home's recents view and sort come back after a restart.

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "apps/brendosta/tests/gui/editor_process.h"

namespace brendosta::app {
namespace {

namespace fs = std::filesystem;

std::string current_page_background(Connection& c) {
    for (const json::Json& page : run(c, "page.list", json::Json::object()))
        if (page["current"] == true)
            return run(c, "node.get", json::Json{{"id", page["id"]}})["background"].get<std::string>();
    return {};
}

TEST(ThemeWindow, AStoredDarkThemeIsKnownAndGivesNewFilesTheDarkPage) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    const fs::path home = fs::temp_directory_path() / ("pelto-theme-gui-" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::create_directories(home / "config" / "pelto");
    std::ofstream(home / "config" / "pelto" / "state.json") << R"({"prefs":{"theme":"dark"}})";
    {
        auto started = start_controlled_editor("", {{"XDG_CONFIG_HOME", (home / "config").string()},
                                                    {"XDG_STATE_HOME", (home / "state").string()}});
        ASSERT_TRUE(started);
        auto& c = *started.control;
        settle(c);
        EXPECT_EQ(c.call("ui.inspect", json::Json::object())["result"]["dark"], true);
        // The new file the editor starts with has the dark page.
        const std::string dark = current_page_background(c);
        EXPECT_EQ(dark.substr(0, 7), "#1E1E1E") << dark;
        // Switched to light, the report follows.
        ASSERT_EQ(c.call("ui.set", json::Json{{"theme", "light"}})["ok"], true);
        settle(c);
        EXPECT_EQ(c.call("ui.inspect", json::Json::object())["result"]["dark"], false);
        EXPECT_EQ(c.call("app.quit", json::Json{{"force", true}})["ok"], true);
        EXPECT_EQ(started.editor->wait_exit(std::chrono::seconds(30)), 0) << started.editor->stderr_text();
    }
    fs::remove_all(home);
}

std::string file_text(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ThemeWindow, HomeRecentsViewAndSortAreKeptInThePreferences) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    const fs::path home = fs::temp_directory_path() / ("pelto-home-gui-" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::create_directories(home / "config" / "pelto");
    const fs::path state = home / "config" / "pelto" / "state.json";
    std::ofstream(state)
        << R"({"prefs":{"home_views":{"recents":"list"},"home_sort":"name","home_order":"asc"}})";
    {
        auto started = start_controlled_editor("", {{"XDG_CONFIG_HOME", (home / "config").string()},
                                                    {"XDG_STATE_HOME", (home / "state").string()}});
        ASSERT_TRUE(started);
        auto& c = *started.control;
        const json::Json recents = c.call("ui.inspect", json::Json::object())["result"]["homeRecents"];
        EXPECT_EQ(recents["view"], "list") << recents.dump();
        EXPECT_EQ(recents["sort"], "name");
        EXPECT_EQ(recents["order"], "asc");
        // A switch of the view reaches the file while the editor runs.
        ASSERT_EQ(
            c.call("ui.set", json::Json{{"homeRecentsView", "grid"}, {"homeRecentsSort", "created"}})["ok"],
            true);
        bool written = false;
        for (int i = 0; i < 100 && !written; ++i) {
            const std::string text = file_text(state);
            written = text.find(R"("recents":"grid")") != std::string::npos &&
                      text.find(R"("home_sort":"created")") != std::string::npos;
            if (!written) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_TRUE(written) << file_text(state);
        EXPECT_EQ(c.call("app.quit", json::Json{{"force", true}})["ok"], true);
        EXPECT_EQ(started.editor->wait_exit(std::chrono::seconds(30)), 0) << started.editor->stderr_text();
    }
    fs::remove_all(home);
}

}  // namespace
}  // namespace brendosta::app
