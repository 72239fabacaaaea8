// The File and Plugins entries that open a dialog, a field or a form, chosen through the control server in
// the real window with a frame selected: each shows what it opens, and an id nothing handles is an error.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "apps/brendosta/tests/gui/editor_process.h"

namespace brendosta::app {
namespace {

namespace fs = std::filesystem;

// Each call fetches a new report, so a wait has to call this inside its lambda; a report kept from
// before would not change.
json::Json inspect(Connection& c) {
    return c.call("ui.inspect", json::Json::object())["result"];
}

// Sends keys, typed text and pointer events as one batch. An ok answer says that the events were
// accepted, not that their effect is visible, so callers follow with wait_until or frames. A
// failed ASSERT here leaves only this helper, and the test goes on.
void keys(Connection& c, json::Json list) {
    json::Json queued = c.call("ui.input", json::Json{{"events", std::move(list)}});
    ASSERT_EQ(queued["ok"], true) << queued.dump();
}

// Saves a picture for a person to look at; no check depends on it. Without PELTO_MENU_SHOTS it
// returns before asking for a screenshot. The directory must already exist, because ofstream
// doesn't create one and the failure would go unnoticed.
void shot(Connection& c, std::string_view name) {
    const char* dir = std::getenv("PELTO_MENU_SHOTS");
    if (!dir) return;
    json::Json s = c.call("ui.screenshot", json::Json::object());
    if (auto png = base::base64_decode(s["result"]["data"].get<std::string>()))
        std::ofstream(fs::path(dir) / (std::string(name) + ".png"), std::ios::binary) << *png;
}

TEST(MenuEntriesWindow, TheFileEntriesOpenWhatTheySay) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    // The test reads and answers the file dialogs through the editor's own report, which needs the
    // editor to show them itself.
    if (fs::exists("/usr/bin/zenity")) GTEST_SKIP() << "zenity is installed: it would answer";
    // The process id keeps test processes running at the same time apart. A directory left by an
    // earlier process with the same id is removed first, so an old PDF can't satisfy the check for
    // the written one.
    const fs::path home = fs::temp_directory_path() / ("pelto-menu-home-" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
    // The theme matters to the saved pictures only; the checks below don't look at colours.
    const std::string theme = std::getenv("PELTO_MENU_DARK") ? "view.themeDark" : "view.themeLight";
    // HOME points into the temporary directory because the exported PDF is looked for there.
    auto started = start_controlled_editor("", {{"HOME", home.string()}});
    ASSERT_TRUE(started);
    auto& editor = started.editor;
    auto& c = *started.control;
    run(c, "file.new", json::Json::object());
    run(c, theme, json::Json::object());
    const std::uint64_t frame =
        created(run(c, "node.create",
                    json::Json{{"type", "frame"}, {"x", 40}, {"y", 40}, {"width", 390}, {"height", 300}}));
    ASSERT_NE(frame, 0u);

    // Export… and its shortcut open the Export dialog; Escape closes it.
    json::Json answer = c.call("ui.menu.invoke", json::Json{{"id", "file.export"}});
    ASSERT_EQ(answer["ok"], true) << answer.dump();
    EXPECT_TRUE(wait_until(
        "the export dialog", [&] { return inspect(c)["exportDialog"] == true; }, 20s));
    shot(c, "menu_file_export");
    keys(c, json::Json::array({json::Json{{"key", "Escape"}}}));
    // The closing is awaited before the shortcut is sent. Otherwise the next wait for an open
    // dialog could be met by the one that is still open.
    EXPECT_TRUE(wait_until(
        "the export dialog closed", [&] { return inspect(c)["exportDialog"] == false; }, 20s));
    keys(c, json::Json::array({json::Json{{"key", "E"}, {"ctrl", true}, {"shift", true}}}));
    EXPECT_TRUE(wait_until(
        "the export dialog by Ctrl+Shift+E", [&] { return inspect(c)["exportDialog"] == true; }, 20s));
    keys(c, json::Json::array({json::Json{{"key", "Escape"}}}));
    EXPECT_TRUE(wait_until(
        "the export dialog closed", [&] { return inspect(c)["exportDialog"] == false; }, 20s));
    // Only the opening of the dialog is checked for this entry, not which format it shows.
    c.call("ui.menu.invoke", json::Json{{"id", "file.exportSvg"}});
    EXPECT_TRUE(wait_until(
        "the export dialog for SVG", [&] { return inspect(c)["exportDialog"] == true; }, 20s));
    keys(c, json::Json::array({json::Json{{"key", "Escape"}}}));
    EXPECT_TRUE(wait_until(
        "the export dialog closed", [&] { return inspect(c)["exportDialog"] == false; }, 20s));

    // Export frames to PDF… asks where, and Enter writes the file and says so.
    c.call("ui.menu.invoke", json::Json{{"id", "file.exportFramesPdf"}});
    json::Json d;
    EXPECT_TRUE(wait_until(
        "the PDF save dialog",
        [&] {
            // The report is kept in d so that the checks after the wait read the same answer that
            // ended it.
            d = inspect(c)["fileDialog"];
            return !d.is_null();
        },
        20s));
    // The wait above only records a timeout, so this stops the test before the dialog's fields are
    // read from null.
    ASSERT_FALSE(d.is_null()) << editor->stderr_text();
    EXPECT_EQ(d["kind"], "save");
    EXPECT_EQ(d["title"], "Export");
    ASSERT_TRUE(d["name"].is_string());
    // The name is the one the dialog proposes, not one fixed by the test. Both the file and the
    // notice are checked against it: for a proposal of "A.pdf" the test expects A.pdf in the home
    // directory and the notice "Exported A.pdf".
    const std::string pdf = d["name"].get<std::string>();
    EXPECT_TRUE(pdf.ends_with(".pdf")) << pdf;
    shot(c, "menu_file_export_pdf");
    keys(c, json::Json::array({json::Json{{"key", "Enter"}}}));
    EXPECT_TRUE(wait_until(
        "the PDF written", [&] { return fs::exists(home / pdf); }, 30s));
    std::string status;
    EXPECT_TRUE(wait_until(
        "the export's notice",
        [&] {
            const json::Json s = inspect(c)["toast"];
            // While no notice is shown the toast is not a string, and reading it as one would
            // throw, so it counts as empty text.
            status = s.is_string() ? s.get<std::string>() : "";
            return status == "Exported " + pdf;
        },
        20s))
        << status;

    // Import plug-in… asks for a manifest.
    c.call("ui.menu.invoke", json::Json{{"id", "plugin.import"}});
    EXPECT_TRUE(wait_until(
        "the manifest chooser",
        [&] {
            // Overwrites the report of the save dialog; the title and kind below tell the two
            // dialogs apart.
            d = inspect(c)["fileDialog"];
            return !d.is_null();
        },
        20s));
    EXPECT_EQ(d["title"], "Import plugin from manifest");
    EXPECT_EQ(d["kind"], "open");
    keys(c, json::Json::array({json::Json{{"key", "Escape"}}}));
    EXPECT_TRUE(wait_until(
        "the chooser closed", [&] { return inspect(c)["fileDialog"].is_null(); }, 20s));

    // Rename edits the file name in the header: typing and Enter rename the document.
    c.call("ui.menu.invoke", json::Json{{"id", "file.rename"}});
    // No wait on a report shows that the name field is open, so some frames pass before anything
    // is typed into it.
    frames(c);
    shot(c, "menu_file_rename");
    // Ctrl+A selects the present name, so the typed text replaces it instead of being added to it.
    keys(c, json::Json::array({json::Json{{"key", "A"}, {"ctrl", true}}, json::Json{{"text", "Sign-in flow"}},
                               json::Json{{"key", "Enter"}}}));
    EXPECT_TRUE(wait_until(
        "the document renamed",
        [&] { return c.call("window.list", json::Json::object())["result"][0]["active"] == "Sign-in flow"; },
        20s))
        << c.call("window.list", json::Json::object()).dump();

    // Save version and Create branch open the version history's form.
    c.call("ui.menu.invoke", json::Json{{"id", "file.saveVersion"}});
    EXPECT_TRUE(wait_until(
        "the version history", [&] { return inspect(c)["versionHistory"] == true; }, 20s));
    frames(c);
    shot(c, "menu_file_save_version");
    // The version history is already open at this point, so its flag could not show whether this
    // entry did anything. What the form looks like is left to the picture.
    c.call("ui.menu.invoke", json::Json{{"id", "branch.create"}});
    frames(c);
    shot(c, "menu_file_create_branch");

    // An id that reaches nothing answers an error.
    answer = c.call("ui.menu.invoke", json::Json{{"id", "file.noSuchEntry"}});
    // Compared with true, not false, so an answer without an "ok" entry also counts as an error.
    EXPECT_NE(answer["ok"], true) << answer.dump();

    json::Json quit = c.call("app.quit", json::Json{{"force", true}});
    EXPECT_EQ(quit["ok"], true) << quit.dump();
    EXPECT_EQ(editor->wait_exit(30s), 0) << editor->stderr_text();
    // Removed only after the editor has exited, since a running one could still write there. A
    // test that stops at an ASSERT leaves the directory behind.
    fs::remove_all(home);
}

// The selected ids as an array, in the form that ids() builds, so the two can be compared
// directly.
json::Json selection(Connection& c) {
    return c.call("document.inspect", json::Json::object())["result"]["selection"];
}

// One Escape closes the fill picker and nothing else; the next one clears the selection.
TEST(MenuEntriesWindow, EscapeClosesTheOpenPickerOnly) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_controlled_editor("");
    ASSERT_TRUE(started);
    auto& editor = started.editor;
    auto& c = *started.control;
    run(c, "file.new", json::Json::object());
    const std::uint64_t rect = created(
        run(c, "node.create",
            json::Json{{"type", "rectangle"}, {"x", 100}, {"y", 100}, {"width", 80}, {"height", 60}}));
    ASSERT_NE(rect, 0u);
    // Opens the picker for the first fill through the control server, which spares the test from
    // having to find the fill's swatch on the screen.
    ASSERT_EQ(c.call("ui.set", json::Json{{"colorPicker", json::Json{{"index", 0}, {"fills", true}}}})["ok"],
              true);
    EXPECT_TRUE(wait_until(
        "the fill picker", [&] { return inspect(c)["colorPicker"] == true; }, 20s));
    frames(c);
    shot(c, "escape_picker_open");
    keys(c, json::Json::array({json::Json{{"key", "Escape"}}}));
    EXPECT_TRUE(wait_until(
        "the picker closed", [&] { return inspect(c)["colorPicker"] == false; }, 20s));
    // The frames give a selection change that comes late time to show. Compared right after the
    // picker closed, the selection could still look untouched although the same Escape was about
    // to clear it.
    frames(c);
    EXPECT_EQ(selection(c), ids({rect})) << "the Escape that closed the picker left the selection";
    // With the picker gone the same key has to reach the selection, which shows that the first
    // Escape was used up by the picker and that the key still works.
    keys(c, json::Json::array({json::Json{{"key", "Escape"}}}));
    EXPECT_TRUE(wait_until(
        "the selection cleared", [&] { return selection(c).empty(); }, 20s));

    json::Json quit = c.call("app.quit", json::Json{{"force", true}});
    EXPECT_EQ(quit["ok"], true) << quit.dump();
    EXPECT_EQ(editor->wait_exit(30s), 0) << editor->stderr_text();
}

// A text layer placed with the Text tool takes its name from what is typed into it.
TEST(MenuEntriesWindow, ATypedTextLayerIsNamedAfterItsText) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_controlled_editor("");
    ASSERT_TRUE(started);
    auto& editor = started.editor;
    auto& c = *started.control;
    run(c, "file.new", json::Json::object());
    run(c, "tool.text", json::Json::object());
    // The tool must be active before the press arrives, or the click would be handled by the tool
    // that was active before.
    frames(c);
    // Pressed and released at the same point, so this is a click and not a drag that would span a
    // box.
    keys(c, json::Json::array({json::Json{{"down", json::Json::array({640, 400})}},
                               json::Json{{"up", json::Json::array({640, 400})}}}));
    frames(c);
    keys(c, json::Json::array({json::Json{{"text", "Sign in"}}}));
    frames(c);
    // Escape ends the typing and is expected to leave the new layer selected, which is how the
    // test finds its id.
    keys(c, json::Json::array({json::Json{{"key", "Escape"}}}));
    json::Json sel;
    EXPECT_TRUE(wait_until(
        "the text layer selected",
        [&] {
            sel = selection(c);
            return sel.size() == 1;
        },
        20s));
    // Guards sel[0] below, because the wait above lets the test go on after a timeout.
    ASSERT_EQ(sel.size(), 1u);
    const json::Json layer = c.call("node.get", json::Json{{"id", sel[0]}})["result"];
    EXPECT_EQ(layer["name"], "Sign in") << layer.dump();

    json::Json quit = c.call("app.quit", json::Json{{"force", true}});
    EXPECT_EQ(quit["ok"], true) << quit.dump();
    EXPECT_EQ(editor->wait_exit(30s), 0) << editor->stderr_text();
}

// Tab from the W field goes to H's value, not to its variable button: the typed height lands. The
// window is 1440 × 900, where the Layout section's W field of a selected frame stands at (1254, 537).
TEST(MenuEntriesWindow, TabFromWidthTypesTheHeight) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    // The screen size is fixed because the click below goes to a point in the window, which is
    // right for this layout only.
    auto started = start_controlled_editor("", {}, "-screen 0 1440x900x24");
    ASSERT_TRUE(started);
    auto& editor = started.editor;
    auto& c = *started.control;
    run(c, "file.new", json::Json::object());
    const std::uint64_t frame =
        created(run(c, "node.create",
                    json::Json{{"type", "frame"}, {"x", 40}, {"y", 40}, {"width", 390}, {"height", 300}}));
    // The panel has to be at rest before the click, or the field might not yet stand at its final
    // place.
    settle(c);
    const json::Json at = json::Json::array({1254, 537});
    // The pointer is moved there some frames ahead of the press, so the field is already under it
    // when the button goes down.
    keys(c, json::Json::array({json::Json{{"move", at}}}));
    frames(c);
    keys(c, json::Json::array({json::Json{{"down", at}}, json::Json{{"up", at}}}));
    frames(c);
    // Replaces the 390 of the new frame with 120.
    keys(c, json::Json::array({json::Json{{"key", "A"}, {"ctrl", true}}, json::Json{{"text", "120"}}}));
    frames(c);
    keys(c, json::Json::array({json::Json{{"key", "Tab"}}}));
    frames(c);
    // No Ctrl+A this time: the height becomes 50 only if Tab left the old 300 selected, so that
    // typing replaces it. Had the focus gone to the variable button, the height would stay at 300
    // and the wait below would run out.
    keys(c, json::Json::array({json::Json{{"text", "50"}}}));
    frames(c);
    keys(c, json::Json::array({json::Json{{"key", "Enter"}}}));
    json::Json layer;
    EXPECT_TRUE(wait_until(
        "the height typed",
        [&] {
            layer = c.call("node.get", json::Json{{"id", json::json_uint(frame)}})["result"];
            return layer["height"] == 50.0;
        },
        20s))
        << layer.dump();
    // Read from the report that ended the wait, so both sizes come from one state. It shows that
    // leaving the field with Tab kept the typed width.
    EXPECT_EQ(layer["width"], 120.0);

    json::Json quit = c.call("app.quit", json::Json{{"force", true}});
    EXPECT_EQ(quit["ok"], true) << quit.dump();
    EXPECT_EQ(editor->wait_exit(30s), 0) << editor->stderr_text();
}

}  // namespace
}  // namespace brendosta::app
