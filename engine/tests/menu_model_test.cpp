/*
 * Checks the fixed menu table MENU_MODEL and the two lookups that find a command's menu and label
 * in it. A row holds a menu path, a label and a command id; in a separator the command is empty.
 * Row counts and row positions are written out here, so adding, removing or moving a row in the
 * table means updating these numbers too.
 */
#include "engine/menu_model.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace brendosta::engine {
namespace {

TEST(MenuModel, RowsSeparatorsAndCommandsAreWhole) {
    // The total is the sum of the two counts checked at the end: 27 separators and 217 commands.
    ASSERT_EQ(MENU_MODEL.size(), 244u);
    std::size_t separators = 0;
    std::set<std::string_view> commands;
    for (std::size_t i = 0; i < MENU_MODEL.size(); ++i) {
        const MenuModelRow& row = MENU_MODEL[i];
        // A separator and only a separator has no command.
        EXPECT_EQ(row.is_separator(), row.command.empty()) << i;
        if (row.is_separator()) {
            ++separators;
            continue;
        }
        // The insert fails on a command seen before, so a command has one row in the whole table
        // and a lookup by id can't be ambiguous.
        EXPECT_TRUE(commands.insert(row.command).second) << "repeated " << row.command;
        EXPECT_FALSE(row.label.empty()) << i;
        // One level of nesting at most, never an empty part.
        const auto slash = row.menu.find('/');
        // Looks for a second slash after the first. In `Edit/Copy as` the first is at 4, so the
        // search starts at 5 and must find nothing; without a slash it starts at npos and finds
        // nothing either.
        EXPECT_EQ(row.menu.find('/', slash == std::string_view::npos ? slash : slash + 1),
                  std::string_view::npos)
            << row.menu;
        // The empty check has to come first, because front() and back() are undefined on an empty
        // view.
        EXPECT_FALSE(row.menu.empty() || row.menu.front() == '/' || row.menu.back() == '/') << i;
    }
    EXPECT_EQ(separators, 27u);
    EXPECT_EQ(commands.size(), 217u);
}

TEST(MenuModel, TopLevelMenusComeInMenuOrder) {
    std::vector<std::string> tops;
    for (const MenuModelRow& row : MENU_MODEL) {
        // Without a slash, find returns npos and substr keeps the whole path; `View/Panels` is cut
        // to `View`.
        std::string top(row.menu.substr(0, row.menu.find('/')));
        // Adds a name only where it differs from the last one, so a menu split into two runs would
        // be listed twice and fail the comparison.
        if (tops.empty() || tops.back() != top) tops.push_back(top);
    }
    // Submenus interleave with their parents' rows (Edit, Edit/Copy as, Edit, ...); each top-level menu
    // still forms one run.
    const std::vector<std::string> expected = {"File",        "Edit",      "View",   "Object",
                                               "Text",        "Arrange",   "Vector", "Plugins",
                                               "Preferences", "Libraries", "Help",   "Tools"};
    EXPECT_EQ(tops, expected);
}

TEST(MenuModel, RowsAtTheEdgesOfMenusAndSubmenus) {
    struct Case {
        std::size_t index;
        MenuModelRow row;
    };
    // Most rows sit beside a border: 25 ends File and 26 starts Edit, 76 is still in a submenu and
    // 77 back in its parent, and 243 is the last of the 244 rows.
    const Case cases[] = {
        {0, {"File", "New design file", "file.new"}},
        {25, {"File", "Open recent", "file.openRecent"}},
        {26, {"Edit", "Undo", "edit.undo"}},
        {28, {"Edit", "-", ""}},
        {29, {"Edit/Copy as", "Copy as text", "edit.copyAsText"}},
        {34, {"Edit", "Cut", "edit.cut"}},
        {76, {"View/Panels", "Show/Hide UI", "view.toggleUi"}},
        {77, {"View", "Full screen", "view.fullscreen"}},
        {96, {"View/Theme", "Light", "view.themeLight"}},
        {135, {"Object/Boolean groups", "Union", "bool.union"}},
        {184, {"Text", "Missing fonts\u2026", "text.missingFonts"}},
        {208, {"Plugins/Development", "Import plugin from manifest\u2026", "plugin.import"}},
        {226, {"Tools", "Move", "tool.move"}},
        {243, {"Tools", "Actions", "app.actions"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MENU_MODEL[c.index], c.row) << c.index;
}

TEST(MenuModel, MenuAndLabelOfACommandComeFromItsFirstRow) {
    struct Case {
        std::string_view command;
        std::optional<std::string_view> menu;
        std::optional<std::string_view> label;
    };
    const Case cases[] = {
        {"file.openRecent", "File", "Open recent"},
        {"select.sameFill", "Edit/Select all with same", "Fill"},
        {"help.about", "Help", "About Pelto"},
        {"view.outlinesHiddenLayers", "View/Outlines", "Include hidden layers"},
        {"object.rotate180", "Object", "Rotate 180\u00b0"},
        {"view.toggleUi", "View/Panels", "Show/Hide UI"},
        {"node.set", std::nullopt, std::nullopt},
        // Separators carry no command: an empty id names no row.
        {"", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(menu_of_command(c.command), c.menu) << c.command;
        EXPECT_EQ(menu_label_of_command(c.command), c.label) << c.command;
    }
}

}  // namespace
}  // namespace brendosta::engine
