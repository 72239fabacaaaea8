/*
 * Checks the rows a menu path resolves to against a real session: order, submenus, separators,
 * labels, checks, shortcuts and whether a command can run. Most tests build an Editor and read
 * rows through rows_of, which returns a fresh list, so a test that changes the session asks again.
 * The recent-files tests need no editor and pass paths and an existence check to open_recent_rows.
 * The language is set without a session and outlives an Editor, so the test that changes it must
 * put English back.
 */
#include "ui/menus/model_menu.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "ui/i18n/interface_language.h"
#include "ui/menus/tests/menus_fixture.h"

namespace brendosta::ui {
namespace {

using testing::Editor;
using Kind = ModelMenuRow::Kind;

// A path is a main menu's English name, with a submenu's name after a slash, as in "Edit/Copy as".
std::vector<ModelMenuRow> rows_of(const Editor& e, std::string_view path, bool native = true) {
    return model_menu_rows(MenuContext{&e.app.session, native}, path);
}

TEST(ModelMenu, EditShowsItsSubmenuWhereTheSubmenusFirstRowStands) {
    Editor e;
    const std::vector<ModelMenuRow> rows = rows_of(e, "Edit");
    // The rows are indexed below, so a shorter list has to end the test here.
    ASSERT_GE(rows.size(), 5u);
    EXPECT_EQ(rows[0].label, "Undo");
    EXPECT_EQ(rows[1].label, "Redo");
    EXPECT_EQ(rows[2].kind, Kind::separator);
    EXPECT_EQ(rows[3].kind, Kind::submenu);
    EXPECT_EQ(rows[3].label, "Copy as");
    // The path is what a caller hands back to get the submenu's own rows, as done below.
    EXPECT_EQ(rows[3].path, "Edit/Copy as");
    EXPECT_EQ(rows[4].label, "Cut");
    EXPECT_EQ(rows[4].command, "edit.cut");
    // The submenu's own rows.
    const std::vector<ModelMenuRow> copy_as = rows_of(e, "Edit/Copy as");
    ASSERT_EQ(copy_as.size(), 5u);
    EXPECT_EQ(copy_as[0].command, "edit.copyAsText");
    EXPECT_TRUE(copy_as[0].enabled);  // an interface command without an engine command
}

TEST(ModelMenu, ViewShowsPanelsOnceBeforeFullScreen) {
    Editor e;
    const std::vector<ModelMenuRow> rows = rows_of(e, "View");
    // Zero doubles as "not found" for full_at, so the later check above zero also proves that the
    // row exists.
    std::size_t panels = 0, panels_at = 0, full_at = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].kind == Kind::submenu && rows[i].english == "Panels") {
            ++panels;
            panels_at = i;
        }
        if (rows[i].english == "Full screen") full_at = i;
    }
    EXPECT_EQ(panels, 1u);
    EXPECT_GT(full_at, 0u);
    EXPECT_LT(panels_at, full_at);
}

TEST(ModelMenu, NoMenuStartsWithASeparatorOrShowsTwoInARow) {
    Editor e;
    for (std::string_view name : main_menu_names()) {
        const std::vector<ModelMenuRow> rows = rows_of(e, name);
        ASSERT_FALSE(rows.empty()) << name;
        EXPECT_NE(rows.front().kind, Kind::separator) << name;
        // Starts at 1 because each row is compared with the one before it. A separator in last
        // place is not checked.
        for (std::size_t i = 1; i < rows.size(); ++i)
            EXPECT_FALSE(rows[i].kind == Kind::separator && rows[i - 1].kind == Kind::separator)
                << name << " " << i;
    }
}

TEST(ModelMenu, ChecksOnlyRememberedTogglesOfAnOpenDocument) {
    Editor none(false);
    for (std::string_view name : main_menu_names())
        for (const ModelMenuRow& r : rows_of(none, name))
            EXPECT_FALSE(r.checked) << r.command;

    Editor e;
    // Builds the rows anew at each call, so the second reading sees the toggled state.
    auto rulers = [&] {
        for (const ModelMenuRow& r : rows_of(e, "View"))
            if (r.command == "view.rulers") return r.checked;
        ADD_FAILURE() << "no rulers row";
        return false;
    };
    const bool before = rulers();
    ASSERT_TRUE(engine::execute_command(e.app.session, "view.rulers", json::Json::object()));
    // Compared with the earlier reading, so the test does not depend on whether rulers start on or
    // off.
    EXPECT_NE(rulers(), before);
}

// The rows are kept between frames: a change of language still shows at once.
TEST(ModelMenu, LabelsFollowTheLanguageBetweenCalls) {
    Editor e;
    // Finds the row by command id, since its label is what changes.
    auto union_label = [&] {
        for (const ModelMenuRow& r : rows_of(e, "Object/Boolean groups"))
            if (r.command == "bool.union") return r.label;
        return std::string("no union row");
    };
    EXPECT_EQ(union_label(), "Union");
    // The call above has already built these rows in English, so labels kept along with them would
    // still read "Union" here.
    set_language("de", std::nullopt);
    EXPECT_EQ(union_label(), "Vereinigen");
    set_language("en", std::nullopt);
    EXPECT_EQ(union_label(), "Union");
}

TEST(ModelMenu, EnabledRowsAreEngineOrInterfaceCommands) {
    Editor e;
    // The two contexts share a session and differ in the native flag alone, which is therefore
    // what decides window.new below.
    const MenuContext native{&e.app.session, true}, embedded{&e.app.session, false};
    EXPECT_TRUE(menu_command_enabled(native, "file.new"));
    EXPECT_TRUE(menu_command_enabled(native, "edit.copyAsPng"));  // one of the thirteen
    EXPECT_FALSE(menu_command_enabled(native, "no.such.command"));
    EXPECT_FALSE(menu_command_enabled(native, ""));
    EXPECT_TRUE(menu_command_enabled(native, "window.new"));
    EXPECT_FALSE(menu_command_enabled(embedded, "window.new"));
}

TEST(ModelMenu, ShortcutsAreFormattedForThisPlatform) {
    Editor e;
    for (const ModelMenuRow& r : rows_of(e, "Edit"))
        if (r.command == "edit.undo") {
            EXPECT_EQ(r.shortcut, "Ctrl+Z");
        }
}

TEST(RecentFiles, EmptyListShowsOnlyADisabledClear) {
    const std::vector<OpenRecentRow> rows = open_recent_rows({}, file_exists_now);
    // With no files there is nothing to divide, so the separator is left out too.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].kind, OpenRecentRow::Kind::clear);
    EXPECT_EQ(rows[0].label, "Clear recent");
    EXPECT_FALSE(rows[0].enabled);
}

TEST(RecentFiles, AMissingFileIsListedButCannotBeChosen) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "menus_recent_test";
    std::filesystem::create_directories(dir);
    const std::string here = (dir / "here.pelto").string(), gone = (dir / "gone.pelto").string();
    // The temporary stream closes at the end of this statement, so the file exists before the rows
    // are built.
    std::ofstream(here) << "x";
    // Clears what an earlier run may have left; removing a file that is not there is no error.
    std::filesystem::remove(gone);
    const std::vector<std::string> paths = {gone, here};
    const std::vector<OpenRecentRow> rows = open_recent_rows(paths, file_exists_now);
    // Two files in the order given, a separator, then the clear row.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].label, "gone.pelto");
    EXPECT_FALSE(rows[0].enabled);
    EXPECT_EQ(rows[1].label, "here.pelto");
    EXPECT_TRUE(rows[1].enabled);
    // The label shows the file name alone, so the full path has to travel in the parameters.
    EXPECT_EQ(rows[1].params, (json::Json{{"path", here}}));
    EXPECT_EQ(rows[2].kind, OpenRecentRow::Kind::separator);
    EXPECT_TRUE(rows[3].enabled);
    EXPECT_EQ(rows[3].params, (json::Json{{"clear", true}}));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace brendosta::ui
