// Saves in the editor with other programs around: a file replaced while the save thread writes it is
// asked about, never written over, and a file opened through a symbolic link is saved into the file the
// link leads to, the link kept.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "base/testing/temp_folder.h"
#include "format/native_archive.h"
#include "platform/file_lock.h"

namespace brendosta::app {
namespace {

namespace fs = std::filesystem;

TEST(SaveRacesWindow, AFileReplacedWhileTheSaveRunsIsAskedAboutAndALinkIsKept) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    base::testing::TempFolder dir("pelto-save-races");
    fs::create_directories(dir / "real");
    const fs::path plan = dir / "real" / "plan.pelto", link = dir / "plan-link.pelto";
    fs::copy_file(std::string(PELTO_EXAMPLES) + "/sample.pelto", plan);
    fs::create_symlink("real/plan.pelto", link);
    auto started = start_controlled_editor(link.string());
    ASSERT_TRUE(started);
    auto& editor = started.editor;
    auto& c = *started.control;
    const auto report = [&] { return c.call("ui.inspect", json::Json::object())["result"]; };

    // Saved through the link: the link stays, its file holds the document.
    run(c, "file.rename", json::Json{{"name", "Mine"}});
    run(c, "file.save", json::Json{{"background", true}});
    ASSERT_TRUE(wait_until("the save to finish", [&] { return report()["status"]["dirty"] == false; }));
    EXPECT_TRUE(fs::is_symlink(link));
    auto saved = format::read_native_document(file_bytes(plan));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->document.name, "Mine");

    // Another Pelto process holds the file while this save is handed to the save thread; the file is
    // replaced before that writer lets go, so this save finds it changed only once it has written.
    run(c, "file.rename", json::Json{{"name", "Mine again"}});
    auto folder = platform::open_folder((dir / "real").string());
    ASSERT_TRUE(folder);
    auto held = platform::lock_for_writing_at(folder->get(), "plan.pelto", std::chrono::milliseconds(0));
    ASSERT_TRUE(held);
    EXPECT_EQ(run(c, "file.save", json::Json{{"background", true}})["pending"], true);
    const std::string theirs = "another program's version of the file";
    std::ofstream(dir / "real" / "theirs", std::ios::binary) << theirs;
    fs::rename(dir / "real" / "theirs", plan);
    held->release();
    ASSERT_TRUE(
        wait_until("the changed-on-disk question", [&] { return !report()["changedOnDisk"].is_null(); }));
    EXPECT_EQ(report()["changedOnDisk"]["path"], link.string());
    EXPECT_EQ(file_bytes(plan), theirs);
    EXPECT_EQ(report()["status"]["dirty"], true);
    EXPECT_TRUE(fs::is_symlink(link));

    json::Json quit = c.call("app.quit", json::Json{{"force", true}});
    EXPECT_EQ(quit["ok"], true) << quit.dump();
    EXPECT_EQ(editor->wait_exit(60s), 0) << editor->stderr_text();
}

}  // namespace
}  // namespace brendosta::app
