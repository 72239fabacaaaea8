// A file that another program replaced while it is open in the editor: Save does not write over it but
// asks (Overwrite, Save as..., Cancel). Cancel leaves the other program's file as it is; Overwrite writes
// the document over it.

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "base/testing/temp_folder.h"
#include "format/native_archive.h"

namespace brendosta::app {
namespace {

namespace fs = std::filesystem;

// The test drives a separate editor process through its control connection, polling ui.inspect for
// the state of the question and reading the plan file straight from disk. save_and_ask opens the
// question and press answers it, so the two are called in pairs. Cancel goes first because it
// leaves both the foreign bytes and the unsaved change in place for the second round, which
// Overwrite then ends.
TEST(ChangedOnDiskWindow, SaveAsksBeforeWritingOverAFileAnotherProgramReplaced) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    base::testing::TempFolder dir("pelto-changed-on-disk");
    const fs::path plan = dir / "plan.pelto";
    fs::copy_file(std::string(PELTO_EXAMPLES) + "/sample.pelto", plan);
    auto started = start_controlled_editor(plan.string());
    ASSERT_TRUE(started);
    auto& editor = started.editor;
    auto& c = *started.control;
    const auto report = [&] { return c.call("ui.inspect", json::Json::object())["result"]; };
    // Gives the document an unsaved change, and a name that later identifies the editor's version
    // in the file.
    run(c, "file.rename", json::Json{{"name", "Mine"}});
    // Another program (a sync tool, say) writes the file meanwhile.
    const std::string theirs = "another program's version of the file";
    std::ofstream(plan, std::ios::binary | std::ios::trunc) << theirs;

    const auto save_and_ask = [&] {
        ASSERT_EQ(c.call("ui.key", json::Json{{"key", "S"}, {"ctrl", true}})["ok"], true);
        ASSERT_TRUE(
            wait_until("the changed-on-disk question", [&] { return !report()["changedOnDisk"].is_null(); }));
        EXPECT_EQ(report()["changedOnDisk"]["path"], plan.string());
        EXPECT_EQ(file_bytes(plan), theirs);
    };
    const auto press = [&](const char* button) {
        json::Json rect;
        // A button has to have been drawn with some width before it can be aimed at. A rectangle
        // of 100, 40, 180, 70 gives the point 140, 55.
        ASSERT_TRUE(wait_until("the question's buttons drawn", [&] {
            rect = report()["changedOnDisk"]["buttons"][button];
            return rect.is_array() && rect[2].get<double>() > rect[0].get<double>();
        }));
        const double x = (rect[0].get<double>() + rect[2].get<double>()) / 2;
        const double y = (rect[1].get<double>() + rect[3].get<double>()) / 2;
        // The move is a call of its own, so the pointer is over the button before the press
        // arrives.
        ASSERT_EQ(
            c.call("ui.input", ui_input_events({json::Json{{"move", json::Json::array({x, y})}}}))["ok"],
            true);
        ASSERT_EQ(c.call("ui.input", ui_input_events({json::Json{{"down", json::Json::array({x, y})}},
                                                      json::Json{{"up", json::Json::array({x, y})}}}))["ok"],
                  true);
        ASSERT_TRUE(wait_until("the question to close", [&] { return report()["changedOnDisk"].is_null(); }));
    };

    save_and_ask();
    press("cancel");
    EXPECT_EQ(file_bytes(plan), theirs);
    EXPECT_EQ(report()["status"]["dirty"], true);

    save_and_ask();
    press("overwrite");
    // The question can close before the save is done, so the file is read only once the document
    // is no longer dirty.
    ASSERT_TRUE(wait_until("the save to finish", [&] { return report()["status"]["dirty"] == false; }));
    const auto written = format::read_native_document(file_bytes(plan));
    ASSERT_TRUE(written) << "the file holds no document";
    EXPECT_EQ(written->document.name, "Mine");

    // No force is needed: the save left nothing unsaved to ask about.
    json::Json quit = c.call("app.quit", json::Json::object());
    EXPECT_EQ(quit["ok"], true) << quit.dump();
    EXPECT_EQ(editor->wait_exit(60s), 0) << editor->stderr_text();
}

}  // namespace
}  // namespace brendosta::app
