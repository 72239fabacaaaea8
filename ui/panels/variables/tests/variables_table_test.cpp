/*
 * Checks the variables table's helper functions on hand-built models, then the drawn variables
 * window on a real session. The helper tests compare returned names, flags and command parameters
 * without running the commands. The last test builds its document through engine commands, draws
 * frames headless, and finds both the row to touch and the resulting menu by their painted text.
 */
#include "ui/panels/variables/variables_table.h"

#include <gtest/gtest.h>

#include "engine/dispatcher.h"
#include "json/value.h"
#include "ui/panels/variables/variables_window_draw.h"
#include "ui/state/app_state.h"
#include "ui/testing/headless_ui.h"

namespace brendosta::ui {
namespace {

using json::Json;

// Mode ids follow list position: {"Mode", "Light"} gives "VariableCollectionId:1/mode0" and
// "VariableCollectionId:1/mode1". Ids therefore stay distinct even when names repeat.
model::Collection collection_with(std::vector<std::string> names) {
    model::Collection c;
    c.id = "VariableCollectionId:1";
    for (std::size_t i = 0; i < names.size(); ++i)
        c.modes.push_back({c.id + "/mode" + std::to_string(i), names[i]});
    return c;
}

TEST(VariablesTable, NextModeName) {
    EXPECT_EQ(next_mode_name(collection_with({"Mode", "Mode 2", "Light"})), "Mode 3");
    EXPECT_EQ(next_mode_name(collection_with({"Light"})), "Mode");
    // The lowest free number wins, not the count or the highest plus one: with 2 unused, "Mode 3"
    // does not lead to "Mode 4".
    EXPECT_EQ(next_mode_name(collection_with({"Mode", "Mode 3"})), "Mode 2");
    const Command add = add_mode_command(collection_with({"Mode"}));
    EXPECT_TRUE(
        json::json_value_eq(add.params, Json{{"collection", "VariableCollectionId:1"}, {"name", "Mode 2"}}));
}

TEST(VariablesTable, GroupsAndRenames) {
    model::Variable primary;
    primary.name = "color/brand/primary";
    EXPECT_EQ(variable_group(primary.name), "color/brand");
    EXPECT_EQ(variable_group("spacing"), "");
    EXPECT_EQ(rename_variable_command(primary, primary.name).params["name"], "color/brand/primary");
}

TEST(VariablesTable, EditabilityAndCodeSyntax) {
    model::Collection extending = collection_with({"Mode"});
    extending.extends = "VariableCollectionId:0";
    // Either condition alone locks the modes: here the collection extends another while the flag
    // is false; below, a plain collection is locked by the flag.
    EXPECT_FALSE(modes_editable(extending, false));
    EXPECT_TRUE(rows_editable(false));
    EXPECT_FALSE(modes_editable(collection_with({"Mode"}), true));
    model::Variable inherited;
    inherited.extends = "VariableID:1";
    EXPECT_FALSE(variable_renamable(inherited, false));

    model::Variable v;
    v.id = "VariableID:5";
    v.code_syntax["WEB"] = "--brand";
    EXPECT_EQ(code_syntax_value(v, "WEB"), "--brand");
    EXPECT_EQ(code_syntax_value(v, "iOS"), "");
    // An empty value still travels in the command as "WEB": "", so the key must not be dropped.
    EXPECT_TRUE(json::json_value_eq(code_syntax_command(v, "WEB", "").params,
                                    Json{{"variable", "VariableID:5"}, {"codeSyntax", Json{{"WEB", ""}}}}));
}

// A finger held on a variable's row is its secondary click: the row's menu opens; a tap opens none.
TEST(VariablesWindowDrawn, ALongTouchOnAVariableRowOpensItsMenu) {
    struct Case {
        std::string_view what;
        int held_frames;  // 60 a second
        bool menu;
    };
    // A fresh session for each case keeps a menu from one out of the other. At 60 frames a second,
    // 36 frames make 0.6 s.
    for (const Case& c : {Case{"a tap", 6, false}, Case{"held 0.6 s", 36, true}}) {
        AppState app = app_state_new(engine::Session{}, PlatformServices{});
        ASSERT_TRUE(engine::execute_command(app.session, "file.new", Json::object()));
        ASSERT_TRUE(
            engine::execute_command(app.session, "variable.createCollection", Json{{"name", "Theme"}}));
        ASSERT_TRUE(engine::execute_command(
            app.session, "variable.create",
            Json{{"collection", "Theme"}, {"name", "ink"}, {"type", "color"}, {"value", "#FF0000"}}));
        app.variables_window.emplace();
        testing::HeadlessUi h(1400, 900);
        const auto frame = [&] { h.frame([&](ui_support::Ui& ui) { show_variables_window(app, ui); }); };
        frame();
        frame();
        const ui_support::PaintShape* name = nullptr;
        for (const auto* s : h.painter.of_kind(ui_support::PaintShape::Kind::galley))
            if (s->text == "ink") name = s;
        ASSERT_NE(name, nullptr) << c.what;
        // Aims 20 to the right of the name's text, at its mid-height, so the touch lands beside
        // the label.
        h.move(name->rect.x1 + 20, (name->rect.y0 + name->rect.y1) / 2);
        h.touch(true);
        // The inclusive bound draws one frame more than held_frames: 7 for the tap, 37 for the
        // hold.
        for (int i = 0; i <= c.held_frames; ++i)
            frame();
        h.touch(false);
        for (int i = 0; i < 3; ++i)
            frame();
        bool menu = false;
        for (const auto* s : h.painter.of_kind(ui_support::PaintShape::Kind::galley))
            menu = menu || s->text == "Delete variable";
        EXPECT_EQ(menu, c.menu) << c.what;
    }
}

}  // namespace
}  // namespace brendosta::ui
