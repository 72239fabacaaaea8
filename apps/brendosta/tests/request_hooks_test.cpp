// Every menu entry reaches something that acts on it with the hooks the editor installs, and the ones
// that open a dialog, a field or a form open it.

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "apps/brendosta/request_hooks.h"
#include "engine/dispatcher.h"
#include "engine/menu_model.h"
#include "ui/control/control_methods.h"
#include "ui/menus/interface_dispatch.h"
#include "ui/menus/model_menu.h"

namespace brendosta::app {
namespace {

// A bare session with empty platform services. Tests that reach a file dialog must first install a
// function for it.
ui::AppState editor_state() {
    ui::AppState app = ui::app_state_new(engine::Session{}, ui::PlatformServices{});
    install_request_hooks(app);
    return app;
}

TEST(RequestHooks, EveryMenuModelEntryReachesAHandler) {
    const ui::AppState app = editor_state();
    std::size_t walked = 0;
    for (const engine::MenuModelRow& row : engine::MENU_MODEL) {
        // Separators and rows without a command have nothing to reach.
        if (row.is_separator() || row.command.empty()) continue;
        ++walked;
        EXPECT_TRUE(ui::ui_command_reachable(app, row.command))
            << row.menu << " ▸ " << row.label << " (" << row.command << ") reaches nothing";
    }
    // A floor on the count, so that an empty or mostly skipped menu cannot pass the loop
    // unnoticed.
    EXPECT_GT(walked, 200u);
}

TEST(RequestHooks, MenuInvokeOfAnIdThatReachesNothingIsAnError) {
    ui::AppState app = editor_state();
    auto answer = ui::ui_control(app, "ui.menu.invoke", json::Json{{"id", "file.noSuchEntry"}});
    ASSERT_FALSE(answer);
    // The message names the id, which tells a mistyped entry from a command that ran and failed.
    EXPECT_EQ(answer.error(), "no handler for `file.noSuchEntry`");
    // A hooked id whose hook is gone reaches nothing either.
    app.request_hooks.erase("file.rename");
    EXPECT_FALSE(ui::ui_control(app, "ui.menu.invoke", json::Json{{"id", "file.rename"}}));
    // A command that fails still reached its handler: its error is the answer's.
    auto undo = ui::ui_control(app, "ui.menu.invoke", json::Json{{"id", "edit.undo"}});
    ASSERT_TRUE(undo);
    EXPECT_EQ((*undo)["ok"], true);
}

// The entries whose hooks were missing, each opening what it should with a frame selected.
TEST(RequestHooks, TheFileEntriesOpenTheirDialogsFieldsAndForms) {
    ui::AppState app = editor_state();
    // The export, rename and page entries need a document, and a frame for the frame export to
    // work on.
    ASSERT_TRUE(engine::execute_command(app.session, "file.new", json::Json::object()));
    ASSERT_TRUE(engine::execute_command(app.session, "node.create",
                                        json::Json{{"type", "frame"}, {"width", 100}, {"height", 80}}));
    // The fakes record each request in order instead of opening a window, and return an empty
    // handle.
    std::vector<std::string> dialogs;
    app.platform.save_file_dialog = [&](std::string_view title, std::string_view name,
                                        const std::vector<std::string>&) {
        dialogs.push_back(fmt::format("save {} {}", title, name));
        return ui::DialogHandle{};
    };
    app.platform.pick_file_dialog = [&](std::string_view title, const std::vector<std::string>& extensions) {
        dialogs.push_back(fmt::format("pick {} {}", title, fmt::join(extensions, ",")));
        return ui::DialogHandle{};
    };

    EXPECT_TRUE(ui::dispatch_ui_command(app, "file.export"));
    EXPECT_TRUE(app.export_dialog_open);
    // Cleared so that the SVG entry has to open the dialog itself.
    app.export_dialog_open = false;
    EXPECT_TRUE(ui::dispatch_ui_command(app, "file.exportSvg"));
    EXPECT_TRUE(app.export_dialog_open);

    EXPECT_TRUE(ui::dispatch_ui_command(app, "file.exportFramesPdf"));
    // Clears whatever the export left pending, so the import starts with no dialog open.
    app.pending_dialog.reset();
    EXPECT_TRUE(ui::dispatch_ui_command(app, "plugin.import"));
    app.pending_dialog.reset();
    // The exact list also shows that file.export and file.exportSvg, run earlier, asked for no
    // file dialog.
    EXPECT_EQ(dialogs,
              (std::vector<std::string>{"save Export Untitled.pdf",
                                        "pick Import plugin from manifest json,brendosta-plugin.json"}));

    // Starts on the wrong tab with the panel collapsed, so rename has to put both right before its
    // field can be seen.
    app.left_tab = ui::LeftTab::assets;
    app.left_collapsed = true;
    EXPECT_TRUE(ui::dispatch_ui_command(app, "file.rename"));
    EXPECT_TRUE(app.left_panel.file_rename_requested);
    EXPECT_EQ(app.left_tab, ui::LeftTab::layers);
    EXPECT_FALSE(app.left_collapsed);

    EXPECT_TRUE(ui::dispatch_ui_command(app, "file.saveVersion"));
    EXPECT_TRUE(app.version_history_open);
    EXPECT_TRUE(app.version_form.open);
    // Saving a version and creating a branch share one form, and mode tells them apart: 0 for the
    // version, 1 for the branch.
    EXPECT_EQ(app.version_form.mode, 0);
    EXPECT_TRUE(ui::dispatch_ui_command(app, "branch.create"));
    EXPECT_EQ(app.version_form.mode, 1);

    EXPECT_TRUE(ui::dispatch_ui_command(app, "page.select"));
    // The focus request carries the active tab's id rather than a plain flag.
    EXPECT_EQ(app.left_panel.pages_focus_tab, app.session.tabs[app.session.active].id);
}

}  // namespace
}  // namespace brendosta::app
