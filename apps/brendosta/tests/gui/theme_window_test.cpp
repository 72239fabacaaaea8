// The theme the window draws is the one the editor knows: its report says so, and a new file under the
// stored dark theme gets the dark page colour.

#include <filesystem>
#include <fstream>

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
        run(c, "file.new", json::Json::object());
        const std::string dark = current_page_background(c);
        // Switched to light, the next new file is light again.
        ASSERT_EQ(c.call("ui.set", json::Json{{"theme", "light"}})["ok"], true);
        settle(c);
        EXPECT_EQ(c.call("ui.inspect", json::Json::object())["result"]["dark"], false);
        run(c, "file.new", json::Json::object());
        const std::string light = current_page_background(c);
        EXPECT_EQ(dark.substr(0, 7), "#1E1E1E") << dark;
        EXPECT_EQ(light.substr(0, 7), "#F5F5F5") << light;
        EXPECT_EQ(c.call("app.quit", json::Json{{"force", true}})["ok"], true);
        EXPECT_EQ(started.editor->wait_exit(std::chrono::seconds(30)), 0) << started.editor->stderr_text();
    }
    fs::remove_all(home);
}

}  // namespace
}  // namespace brendosta::app
