// Recovery copies and preferences across two runs of the editor in a virtual display: a forced quit
// with an unsaved edit keeps the copy and writes state.json; the next start reopens the copy as an
// unsaved document and brings the panel widths back; a quit with nothing unsaved leaves no session
// folder behind it.

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "base/testing/temp_folder.h"
#include "format/native_archive.h"
#include "format/staging_write.h"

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

// Waits for a staging file of the save machinery to be made in `folder`: inotify reports the creation
// at once, so the kill that follows lands while that file is written, before it replaces its target.
bool wait_for_staging_file(const fs::path& folder, std::chrono::milliseconds limit) {
    const int fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd < 0) return false;
    struct Close {
        int fd;
        ~Close() { ::close(fd); }
    } close_fd{fd};
    if (::inotify_add_watch(fd, folder.c_str(), IN_CREATE | IN_MOVED_TO) < 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    alignas(inotify_event) char buffer[4096];
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            if (e->len > 0 && format::is_staging_name(e->name)) return true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    }
    return false;
}

// A forced end (SIGKILL) the moment an automatic save starts writing: the file keeps its old content
// whole, and the next start brings the edit back under the file's path, marked as recovered changes,
// with the ended save's staging file removed; Save then writes the edit to the file. Ten runs of their
// own, each killed at that moment.
class ForcedEndDuringAutosave : public ::testing::TestWithParam<int> {};

TEST_P(ForcedEndDuringAutosave, TheNextStartBringsTheEditBack) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    base::testing::TempFolder home("pelto-forced-end");
    const fs::path files = home / "files";
    fs::create_directories(files);
    const fs::path plan = files / "plan.pelto";
    fs::copy_file(std::string(PELTO_EXAMPLES) + "/sample.pelto", plan);
    std::ifstream original_in(plan, std::ios::binary);
    std::stringstream original;
    original << original_in.rdbuf();
    const std::vector<std::pair<std::string, std::string>> env = {
        {"XDG_CONFIG_HOME", (home / "config").string()}, {"XDG_STATE_HOME", (home / "state").string()}};
    const std::string edit = "Edit " + std::to_string(GetParam());
    {
        auto started = start_controlled_editor(plan.string(), env);
        ASSERT_TRUE(started);
        auto& c = *started.control;
        const auto child = editor_child(started.editor->pid);
        ASSERT_TRUE(child);
        run(c, "pref.autoSave", json::Json{{"on", true}});
        run(c, "file.rename", json::Json{{"name", edit}});
        ASSERT_TRUE(wait_for_staging_file(files, kPatience)) << "no automatic save started";
        ASSERT_EQ(::kill(*child, SIGKILL), 0);
        started.editor->wait_exit(60s);
    }
    std::ifstream after_in(plan, std::ios::binary);
    std::stringstream after;
    after << after_in.rdbuf();
    // The save was cut off before its rename, or came through whole: the file is never half written.
    ASSERT_TRUE(after.str() == original.str() || format::read_native_document(after.str()))
        << "the file was left half written";

    auto started = start_controlled_editor("", env);
    ASSERT_TRUE(started);
    auto& c = *started.control;
    const json::Json ui = c.call("ui.inspect", json::Json::object())["result"];
    ASSERT_EQ(ui["tabs"].size(), 1u) << ui.dump();
    EXPECT_EQ(ui["tabs"][0]["name"], edit) << ui.dump();
    EXPECT_EQ(ui["status"]["path"], plan.string()) << ui.dump();
    EXPECT_EQ(ui["tabs"][0]["recovered"], true) << ui.dump();
    for (const auto& e : fs::directory_iterator(files))
        EXPECT_FALSE(format::is_staging_name(e.path().filename().string())) << e.path();

    ASSERT_EQ(c.call("ui.key", json::Json{{"key", "S"}, {"ctrl", true}})["ok"], true);
    ASSERT_TRUE(wait_until("the recovered changes to be saved", [&] {
        const json::Json now = c.call("ui.inspect", json::Json::object())["result"];
        return now["status"]["dirty"] == false && now["tabs"][0]["recovered"] == false;
    }));
    std::ifstream saved_in(plan, std::ios::binary);
    std::stringstream saved;
    saved << saved_in.rdbuf();
    const auto written = format::read_native_document(saved.str());
    ASSERT_TRUE(written);
    EXPECT_EQ(written->document.name, edit);
    EXPECT_EQ(c.call("app.quit", json::Json::object())["ok"], true);
    EXPECT_EQ(started.editor->wait_exit(60s), 0) << started.editor->stderr_text();
}

INSTANTIATE_TEST_SUITE_P(TenRuns, ForcedEndDuringAutosave, ::testing::Range(0, 10));

}  // namespace
}  // namespace brendosta::app
