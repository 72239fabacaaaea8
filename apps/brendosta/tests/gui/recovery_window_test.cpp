// Recovery copies and preferences across two runs of the editor in a virtual display: a forced quit
// with an unsaved edit keeps the copy and writes state.json; the next start reopens the copy as an
// unsaved document and brings the panel widths back; a quit with nothing unsaved leaves no session
// folder behind it.

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "apps/brendosta/tests/gui/editor_process.h"

namespace brendosta::app {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> session_folders(const fs::path& recovery) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(recovery, ec))
        if (e.is_directory()) out.push_back(e.path());
    return out;
}

std::size_t copies_in(const fs::path& folder) {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".pelto") ++n;
    return n;
}

TEST(RecoveryWindow, AForcedQuitKeepsTheCopyAndTheNextStartReopensIt) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    const fs::path home = fs::temp_directory_path() / ("pelto-recovery-gui-" + std::to_string(::getpid()));
    fs::remove_all(home);
    const std::vector<std::pair<std::string, std::string>> env = {
        {"XDG_CONFIG_HOME", (home / "config").string()}, {"XDG_STATE_HOME", (home / "state").string()}};
    const fs::path recovery = home / "state" / "pelto" / "Recovery";

    {
        auto editor = start_editor(std::string(PELTO_EXAMPLES) + "/sample.pelto", env);
        ASSERT_TRUE(editor);
        auto port = editor->port();
        ASSERT_TRUE(port) << editor->stderr_text();
        auto c = connect_control(*port);
        ASSERT_TRUE(c);
        json::Json widths =
            c->call("engine.execute",
                    json::Json{{"command", "view.panelWidths"}, {"params", {{"left", 300}, {"right", 280}}}});
        ASSERT_EQ(widths["ok"], true) << widths.dump();
        json::Json edit = c->call("engine.execute", json::Json{{"command", "file.rename"},
                                                               {"params", {{"name", "Recovered plan"}}}});
        ASSERT_EQ(edit["ok"], true) << edit.dump();
        json::Json quit = c->call("app.quit", json::Json{{"force", true}});
        EXPECT_EQ(quit["result"]["recoveryKept"], true) << quit.dump();
        EXPECT_EQ(editor->wait_exit(60s), 0) << editor->stderr_text();
    }
    auto folders = session_folders(recovery);
    ASSERT_EQ(folders.size(), 1U);
    EXPECT_EQ(copies_in(folders[0]), 1U);
    std::ifstream state(home / "config" / "pelto" / "state.json");
    std::stringstream text;
    text << state.rdbuf();
    EXPECT_TRUE(text.str().starts_with(R"({"prefs":{)")) << text.str();
    EXPECT_NE(text.str().find(R"("panel_widths":[300.0,280.0])"), std::string::npos) << text.str();

    {
        auto started = start_controlled_editor("", env);
        ASSERT_TRUE(started);
        auto& editor = started.editor;
        auto& c = started.control;
        json::Json ui = c->call("ui.inspect", json::Json::object());
        ASSERT_EQ(ui["ok"], true) << ui.dump();
        ASSERT_EQ(ui["result"]["tabs"].size(), 1U) << ui.dump();
        EXPECT_EQ(ui["result"]["tabs"][0]["name"], "Recovered plan");
        EXPECT_EQ(ui["result"]["panels"]["left"], 300.0);
        // Closing the recovered document discards it: nothing is left unsaved, and nothing is kept.
        json::Json close =
            c->call("engine.execute", json::Json{{"command", "file.close"}, {"params", {{"force", true}}}});
        ASSERT_EQ(close["ok"], true) << close.dump();
        json::Json quit = c->call("app.quit", json::Json::object());
        EXPECT_EQ(quit["ok"], true) << quit.dump();
        EXPECT_EQ(editor->wait_exit(60s), 0) << editor->stderr_text();
    }
    EXPECT_TRUE(session_folders(recovery).empty());
    fs::remove_all(home);
}

TEST(RecoveryWindow, TheSessionEndsSignalWritesTheCopyAndClosesTheEditor) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_controlled_editor(std::string(PELTO_EXAMPLES) + "/sample.pelto");
    ASSERT_TRUE(started);
    auto& editor = started.editor;
    auto& c = started.control;
    json::Json edit =
        c->call("engine.execute", json::Json{{"command", "file.rename"}, {"params", {{"name", "Ended"}}}});
    ASSERT_EQ(edit["ok"], true) << edit.dump();
    auto child = editor_child(editor->pid);
    ASSERT_TRUE(child);
    ASSERT_EQ(::kill(*child, SIGTERM), 0);
    EXPECT_EQ(editor->wait_exit(60s), 0) << editor->stderr_text();
    const fs::path recovery = fs::path(editor->folders) / "state" / "pelto" / "Recovery";
    auto folders = session_folders(recovery);
    ASSERT_EQ(folders.size(), 1U);
    EXPECT_EQ(copies_in(folders[0]), 1U);
    EXPECT_TRUE(fs::exists(fs::path(editor->folders) / "config" / "pelto" / "state.json"));
}

}  // namespace
}  // namespace brendosta::app
