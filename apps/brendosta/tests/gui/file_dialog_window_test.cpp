// The editor's own file dialog in the real window: with no portal on the bus and no zenity, File ›
// Open shows it over the frame, and keys queued like the system's choose and open a file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "json/value.h"

namespace brendosta::app {
namespace {

namespace fs = std::filesystem;

// Runs the editor under a virtual display with a temporary home folder and drives its built-in
// file dialog through the control connection. Each test fills the folder, starts the editor, sends
// Ctrl+O and polls ui.inspect until its fileDialog value is no longer null; that value is the
// tests' only view of the dialog. The first test follows keys through to an opened file, the
// second closes the dialog, adds files and opens it again. Both end with a forced quit, wait for
// the process to exit and then delete the folder.
json::Json file_dialog(Connection& c) {
    return c.call("ui.inspect", json::Json::object())["result"]["fileDialog"];
}

TEST(FileDialogWindow, WithoutAHostDialogTheEditorsOwnOpensAFileByTheKeys) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    if (fs::exists("/usr/bin/zenity")) GTEST_SKIP() << "zenity is installed: it would answer";
    // The process id keeps parallel runs apart. Clearing the folder first matters because a failed
    // ASSERT returns before the cleanup at the end, and leftovers would change the entry count.
    const fs::path home = fs::temp_directory_path() / ("pelto-dialog-home-" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::create_directories(home / "Drafts");
    fs::copy_file(std::string(PELTO_EXAMPLES) + "/sample.pelto", home / "Plan.pelto");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the editor starts.
    std::ofstream(home / "notes.txt") << "not a design";
    // The tests' session bus is an address nobody listens on: the portal fails at once.
    auto started = start_controlled_editor("", {{"HOME", home.string()}});
    ASSERT_TRUE(started);
    auto& editor = started.editor;
    auto& c = started.control;

    ASSERT_EQ(c->call("ui.key", json::Json{{"key", "O"}, {"ctrl", true}})["ok"], true);
    // Declared outside the lambda so that the last polled report is still there for the checks
    // below.
    json::Json d;
    EXPECT_TRUE(wait_until("the file dialog", [&] {
        d = file_dialog(*c);
        return !d.is_null();
    }));
    ASSERT_FALSE(d.is_null()) << editor->stderr_text();
    EXPECT_EQ(d["kind"], "openMany");
    EXPECT_EQ(d["title"], "Open");
    EXPECT_EQ(d["folder"], home.string());
    EXPECT_EQ(d["entries"], 2u) << "the folder and the design, not the text file";
    if (const char* dir = std::getenv("PELTO_DIALOG_SHOTS")) {
        json::Json shot = c->call("ui.screenshot", json::Json::object());
        if (auto png = base::base64_decode(shot["result"]["data"].get<std::string>()))
            std::ofstream(fs::path(dir) / "file_dialog_window.png", std::ios::binary) << *png;
    }

    // Sends all the names as one ui.input request, in order. A failed ASSERT in here leaves only
    // the lambda, and the test itself goes on.
    auto keys = [&](std::initializer_list<const char*> names) {
        json::Json list = json::Json::array();
        for (const char* n : names)
            list.push_back(json::Json{{"key", n}});
        json::Json queued = c->call("ui.input", json::Json{{"events", list}});
        ASSERT_EQ(queued["ok"], true) << queued.dump();
    };
    // Of the two entries, Drafts and Plan.pelto, the second press must end on the design, so that
    // Enter opens a file.
    keys({"Down", "Down"});
    EXPECT_EQ(file_dialog(*c)["selected"], "Plan.pelto");
    keys({"Enter"});
    json::Json files;
    EXPECT_TRUE(wait_until("the chosen file open", [&] {
        files = c->call("window.list", json::Json::object())["result"][0]["files"];
        return files.size() == 1;
    }));
    ASSERT_EQ(files.size(), 1u) << files.dump() << editor->stderr_text();
    EXPECT_TRUE(file_dialog(*c).is_null());

    json::Json quit = c->call("app.quit", json::Json{{"force", true}});
    EXPECT_EQ(quit["ok"], true) << quit.dump();
    EXPECT_EQ(editor->wait_exit(30s), 0) << editor->stderr_text();
    fs::remove_all(home);
}

TEST(FileDialogWindow, ASecondDialogOverAFolderThatGainedFilesListsThemAndTheEditorGoesOn) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    if (fs::exists("/usr/bin/zenity")) GTEST_SKIP() << "zenity is installed: it would answer";
    // Two exports in a row into one folder: the second dialog finds the file the first one wrote.
    const fs::path home = fs::temp_directory_path() / ("pelto-dialog-again-" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
    fs::copy_file(std::string(PELTO_EXAMPLES) + "/sample.pelto", home / "Plan.pelto");
    auto started = start_controlled_editor("", {{"HOME", home.string()}});
    ASSERT_TRUE(started);
    auto& editor = started.editor;
    auto& c = started.control;
    // Waits for the count as well as the dialog, so a list that is still short or stale keeps the
    // poll going until it times out.
    auto open_dialog = [&](std::size_t entries) {
        ASSERT_EQ(c->call("ui.key", json::Json{{"key", "O"}, {"ctrl", true}})["ok"], true);
        json::Json d;
        EXPECT_TRUE(wait_until("the file dialog",
                               [&] {
                                   d = file_dialog(*c);
                                   return !d.is_null() && d["entries"] == entries;
                               }))
            << d.dump() << editor->stderr_text();
        // Drawn at least once with its rows.
        EXPECT_EQ(c->call("ui.screenshot", json::Json::object())["ok"], true) << editor->stderr_text();
    };
    auto escape = [&] {
        json::Json queued =
            c->call("ui.input", json::Json{{"events", json::Json::array({{{"key", "Escape"}}})}});
        ASSERT_EQ(queued["ok"], true) << queued.dump();
    };
    open_dialog(1);
    escape();
    // The first dialog must be gone before the next Ctrl+O, or that key would meet the old one.
    EXPECT_TRUE(wait_until("the dialog closed", [&] { return file_dialog(*c).is_null(); }));
    for (const char* name : {"Plan card.pelto", "Pricing.pelto", "Row.pelto"})
        fs::copy_file(home / "Plan.pelto", home / name);
    // Plan.pelto and its three copies make 4.
    open_dialog(4);
    escape();
    // An answer here shows that the editor still serves requests after the second dialog.
    json::Json inspected = c->call("document.inspect", json::Json::object());
    EXPECT_EQ(inspected["ok"], true) << inspected.dump() << editor->stderr_text();

    json::Json quit = c->call("app.quit", json::Json{{"force", true}});
    EXPECT_EQ(quit["ok"], true) << quit.dump();
    EXPECT_EQ(editor->wait_exit(30s), 0) << editor->stderr_text();
    fs::remove_all(home);
}

}  // namespace
}  // namespace brendosta::app
