/*
 * Exercises the toolbar at the bottom of the canvas, its flyouts and the help menu without a real
 * window. Some tests call the layout and click functions directly; the others draw frames through
 * a headless UI and read back the painted shapes, the widget memory or the access tree. A shared
 * fixture supplies the app state and hooks that record a command before passing it to the engine,
 * so a test can check both what was sent and what it changed. Flyout state and remembered picks
 * live in widget memory, so a test has to use the same memory throughout.
 */
#include "ui/shell/toolbars.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/dispatcher.h"
#include "engine/live/live.h"
#include "ui/a11y/access_tree.h"
#include "ui/testing/headless_ui.h"
#include "ui/widgets/shortcut_label.h"

namespace brendosta::ui {
namespace {

using engine::Tool;

// Owns its id and parameters, because the hook receives the id as a view and later moves the
// parameters away.
struct Sent {
    std::string id;
    json::Json params;
};

// The hooks capture this object's address, so a Bar has to stay where it was built: a copy or a
// move would leave them pointing at the old one.
struct Bar {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    ui_support::WidgetMemory memory;
    std::vector<Sent> sent;
    // While true, commands are still recorded but never reach the engine, so the current tool
    // stays as it was.
    bool fail = false;
    // Read afresh at each block_reason call, so a test can set or clear it between frames.
    std::optional<std::string> reason;
    ToolbarHooks hooks;
    Bar() {
        // Gives the session an open tab; tests that start vector editing index into the tabs and
        // need one there.
        EXPECT_TRUE(engine::execute_command(app.session, "file.new", json::Json::object()));
        hooks.run = [this](AppState& a, std::string_view id, json::Json params) {
            // Copies params before the engine call below moves from it, and records before the
            // failure check so that failed attempts count too.
            sent.push_back({std::string(id), params});
            if (fail) {
                set_error_status(a, "tool.set failed");
                return false;
            }
            return engine::execute_command(a.session, id, std::move(params)).has_value();
        };
        hooks.block_reason = [this](const AppState&) { return reason; };
    }
    // Looks a group up by its id in the shared table. An unknown id yields the first group, so a
    // misspelt one would test the wrong group without an error.
    const ToolGroup& group(std::string_view id) {
        for (const ToolGroup& g : kToolGroups)
            if (g.id == id) return g;
        return kToolGroups.front();
    }
    // Writes the tool straight into the session, past the hooks: nothing is added to sent and no
    // pick is remembered for a flyout group.
    void set_tool(Tool t) { app.session.tools.current = t; }
};

// At full size the bar is 504 by 48, centred and 12 above the bottom: (1000 - 504) / 2 = 248 on
// the left, and 700 - 12 = 688 for the lower edge.
TEST(MainToolbar, SixGroupsTake256AndTheTrackEnds20BeforeTheEdge) {
    const MainToolbarLayout l = main_toolbar_layout({0, 0, 1000, 700});
    EXPECT_EQ(l.bar, (ui_support::Rect{248, 640, 752, 688}));
    // The groups start 8 inside the bar, so they run from 256 to 512 here.
    EXPECT_FLOAT_EQ(l.groups_end - (l.bar.x0 + 8), 256);
    EXPECT_FLOAT_EQ(l.bar.x1 - l.track.x1, 20);
    EXPECT_FLOAT_EQ(l.modes[3].x1, l.track.x0 + 2 + 136);
}

// A narrow canvas (a small window or a large interface zoom) gets the whole bar smaller, in proportion.
TEST(MainToolbar, OnANarrowCanvasTheBarShrinksInProportionAndKeeps8Clear) {
    const MainToolbarLayout l = main_toolbar_layout({100, 0, 352, 700});  // 252 wide: room for 236
    // The scale is the room left after 8 on each side over the full width: (252 - 16) / 504, about
    // 0.468, which makes the bar about 22.5 high.
    const float k = 236.0f / 504;
    EXPECT_FLOAT_EQ(l.scale, k);
    EXPECT_FLOAT_EQ(l.bar.x0, 108);
    EXPECT_FLOAT_EQ(l.bar.x1, 344);
    EXPECT_FLOAT_EQ(l.bar.y1, 688);  // still 12 above the bottom
    EXPECT_FLOAT_EQ(l.bar.height(), 48 * k);
    EXPECT_NEAR(l.groups_end - (l.bar.x0 + 8 * k), 256 * k, 1e-3);
    EXPECT_NEAR(l.bar.x1 - l.track.x1, 20 * k, 1e-3);
    EXPECT_FLOAT_EQ(l.groups[0].height(), 32 * k);
}

// Every bar fits its canvas, down to 0.3 of its size; a canvas with no room for that gets no bar at all,
// which still does what the bar stands for (a view-only file leaves the Pen).
TEST(BottomToolbar, EveryBarFitsItsCanvasAndTheHelpButtonStaysClearOfIt) {
    // The setup puts the app into the state that selects a bar; shown says whether that bar should
    // still fit at the given width.
    struct Case {
        const char* name;
        float width;
        std::function<void(Bar&)> setup;
        bool shown;
    };
    const auto vector_edit = [](Bar& b) { b.app.session.tabs[b.app.session.active].vector_edit.emplace(); };
    // Starts from the Pen so that the switch to Move can be seen, even where the bar itself is
    // left out.
    const auto view_only = [](Bar& b) {
        b.reason = std::string(engine::kViewOnlyReason);
        b.set_tool(Tool::pen);
    };
    // The main bar needs 504 * 0.3 + 16 = 167.2 of width. At 166 the scale would be 150 / 504,
    // about 0.298, so it is left out; the shorter bars last to narrower canvases.
    const std::vector<Case> cases = {
        {"main, wide", 1000, [](Bar&) {}, true},
        {"main, narrow", 260, [](Bar&) {}, true},
        {"main, at its smallest", 504 * 0.3f + 16, [](Bar&) {}, true},
        {"main, tiny", 166, [](Bar&) {}, false},
        {"main, tinier", 90, [](Bar&) {}, false},
        {"vector edit", 240, vector_edit, true},
        {"vector edit, tiny", 120, vector_edit, false},
        {"view only", 120, view_only, true},
        {"view only, tiny", 60, view_only, false},
        {"shape builder", 200, [](Bar& b) { b.set_tool(Tool::shapeBuilder); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh UI and app for each case, since the hidden flag, flyout and recorded rectangles
        // would otherwise carry over in widget memory.
        testing::HeadlessUi ui;
        Bar b;
        c.setup(b);
        // A flyout left open goes with a bar left out.
        if (!c.shown) toggle_flyout(ui.memory, "shape");
        // Starts at x 50 rather than 0, so a position worked out without the canvas's own offset
        // fails.
        const ui_support::Rect canvas{50, 0, 50 + c.width, 600};
        ui.frame([&](ui_support::Ui& u) {
            bottom_toolbar(u, b.app, canvas, false, b.hooks);
            help_button(u, b.app, canvas, b.hooks);
        });
        EXPECT_EQ(bottom_toolbar_hidden(ui.memory), !c.shown);
        const ui_support::Rect area = bottom_toolbar_area(ui.memory, canvas);
        // 8 clear less 1 of shadow is 7; the last hundredth allows for float rounding.
        EXPECT_GE(area.x0, canvas.x0 + 6.99f);  // the shadow reaches one point out
        EXPECT_LE(area.x1, canvas.x1 - 6.99f);
        EXPECT_GT(area.x1, area.x0);  // the window that runs the bar is never empty
        EXPECT_FLOAT_EQ((area.x0 + area.x1) / 2, (canvas.x0 + canvas.x1) / 2);
        const auto rects = ui.painter.of_kind(ui_support::PaintShape::Kind::fill_rect);
        if (c.shown) {
            EXPECT_FALSE(rects.empty());
        } else {
            EXPECT_TRUE(rects.empty()) << "a bar left out draws nothing";
            // A leftover rectangle would let other code treat the missing bar as still on screen.
            EXPECT_FALSE(ui.memory.get<ui_support::Rect>(ui_support::key_id("pill")));
            EXPECT_FALSE(open_flyout(ui.memory));
            // Together with the check above that it is not empty, this holds the area of a missing
            // bar to a speck of at most one square point.
            EXPECT_LE(area.width() * area.height(), 1.0f);
        }
        // Everything drawn by the bar and the button lies inside the canvas's width.
        for (const ui_support::PaintShape* s : rects) {
            EXPECT_GE(s->rect.x0, std::min(area.x0, canvas.x0));
            EXPECT_LE(s->rect.x1, std::max(area.x1, canvas.x1));
        }
        const ui_support::Rect help = help_button_rect(ui.memory, canvas);
        // Two rectangles are apart if one ends before the other starts on either axis, so the
        // button may sit beside the bar or above it.
        EXPECT_TRUE(help.x1 <= area.x0 || help.x0 >= area.x1 || help.y1 <= area.y0 || help.y0 >= area.y1)
            << help.x0 << "," << help.y0 << " bar " << area.x0 << "," << area.y0;
        // Runs for shown and hidden bars alike: the frame has to leave the Pen whether or not
        // anything was drawn.
        if (b.reason) EXPECT_EQ(b.app.session.tools.current, Tool::move);
    }
}

// Takes the click point from the same layout function that places the buttons, so drawing and hit
// testing have to agree on the scale, here 244 / 504 or about 0.484.
TEST(MainToolbar, AShrunkenBarsButtonsTakeClicksWhereTheyAreDrawn) {
    testing::HeadlessUi ui;
    Bar b;
    const ui_support::Rect canvas{0, 0, 260, 600};
    const MainToolbarLayout l = main_toolbar_layout(canvas);
    ASSERT_LT(l.scale, 1);
    auto draw = [&](ui_support::Ui& u) { bottom_toolbar(u, b.app, canvas, false, b.hooks); };
    ui.frame(draw);
    // Index 2 is the shape group. With no pick remembered its button stands for the Rectangle,
    // which is what the click has to set.
    const ui_support::Rect shape = l.groups[2];
    ui.click((shape.x0 + shape.x1) / 2, (shape.y0 + shape.y1) / 2);
    ui.frame(draw);
    ui.frame(draw);
    EXPECT_EQ(b.app.session.tools.current, Tool::rectangle);
    // A flyout keeps its full size and stays on the canvas.
    toggle_flyout(ui.memory, "shape");
    ui.frame(draw);
    std::optional<ui_support::Rect> flyout;
    // The flyout is recognised by its exact width of 220. If it shrank with the bar it would be
    // about 106 wide and the search would find nothing.
    for (const ui_support::PaintShape* s : ui.painter.of_kind(ui_support::PaintShape::Kind::fill_rect))
        if (s->rect.width() == 220) flyout = s->rect;
    ASSERT_TRUE(flyout);
    EXPECT_GE(flyout->x0, canvas.x0 + 8);
    EXPECT_LE(flyout->x1, canvas.x1 - 8);
    EXPECT_LE(flyout->y1, l.bar.y0 - 8);
}

// A click on a group's chevron opens its flyout, at full size and on a shrunken bar alike.
TEST(MainToolbar, AClickOnAChevronOpensItsFlyout) {
    for (float width : {1000.0f, 260.0f}) {
        SCOPED_TRACE(width);
        testing::HeadlessUi ui;
        Bar b;
        const ui_support::Rect canvas{0, 0, width, 600};
        const MainToolbarLayout l = main_toolbar_layout(canvas);
        auto draw = [&](ui_support::Ui& u) { bottom_toolbar(u, b.app, canvas, false, b.hooks); };
        ui.frame(draw);
        const ui_support::Rect shape = l.groups[2];
        // The chevron lies just right of the group's button and shrinks with it, so the offset is
        // scaled: 5 at full size, about 2.4 on the narrow canvas.
        ui.click(shape.x1 + 5 * l.scale, (shape.y0 + shape.y1) / 2);
        ui.frame(draw);
        ui.frame(draw);
        EXPECT_EQ(open_flyout(ui.memory), "shape");
        EXPECT_EQ(b.app.session.tools.current, Tool::move);  // the chevron picks no tool
    }
}

// The window holding the bar covers an open flyout from the frame it is first drawn in, and a flyout
// goes when another bar takes the main one's place.
TEST(MainToolbar, TheBarsAreaTakesInTheOpenFlyoutBeforeItIsDrawn) {
    testing::HeadlessUi ui;
    Bar b;
    const ui_support::Rect canvas{0, 0, 1000, 700};
    auto draw = [&](ui_support::Ui& u) { bottom_toolbar(u, b.app, canvas, false, b.hooks); };
    ui.frame(draw);
    const ui_support::Rect bar_only = bottom_toolbar_area(ui.memory, canvas);
    toggle_flyout(ui.memory, "pen");
    // Asked for after the flyout is opened but before it is drawn, so the answer has to come from
    // the open state and not from a painted rectangle.
    const ui_support::Rect before = bottom_toolbar_area(ui.memory, canvas);
    ui.frame(draw);
    EXPECT_EQ(before, bottom_toolbar_area(ui.memory, canvas));  // as drawn
    // The flyout opens upwards, so the area grows by its top edge moving up.
    EXPECT_LT(before.y0, bar_only.y0);
    // Changes which bar is drawn, which is what has to close the Pen flyout.
    b.set_tool(Tool::shapeBuilder);
    ui.frame(draw);
    EXPECT_FALSE(open_flyout(ui.memory));
}

// Calls the handlers without drawing. The hook passes tool.set on to the engine, so the Star
// really becomes current and the later clicks depend on that.
TEST(MainToolbar, FlyoutPickIsRememberedAndEnterPlacesTheShape) {
    Bar b;
    toggle_flyout(b.memory, "shape");
    toggle_flyout(b.memory, "frame");  // one flyout at a time
    EXPECT_EQ(open_flyout(b.memory), "frame");
    toggle_flyout(b.memory, "shape");
    // One pick does three things: it stores the tool under the group's id, sends tool.set and
    // closes the flyout.
    toolbar_flyout_picked(b.app, b.memory, b.group("shape"), Tool::star, b.hooks);
    EXPECT_EQ(b.memory.get<std::uint8_t>(ui_support::keyed_pair("tb_last", "shape")),
              static_cast<std::uint8_t>(Tool::star));
    ASSERT_EQ(b.sent.size(), 1u);
    EXPECT_EQ(b.sent[0].id, "tool.set");
    EXPECT_EQ(b.sent[0].params, (json::Json{{"tool", "star"}}));
    EXPECT_FALSE(open_flyout(b.memory));
    // Star is current: Enter on its button places one, a click sets the tool again.
    toolbar_group_clicked(b.app, b.memory, b.group("shape"), true, b.hooks);
    // The flag passed to the click says it came from Enter; only with it, and with a placeable
    // shape, is a shape placed.
    EXPECT_EQ(b.sent.back().id, "tool.place");
    toolbar_group_clicked(b.app, b.memory, b.group("shape"), false, b.hooks);
    EXPECT_EQ(b.sent.back().id, "tool.set");
    // Another group's tool current: the shape button shows the last pick.
    b.set_tool(Tool::hand);
    // The Hand belongs to the move group, so that group shows it as current while the shape group
    // falls back to the stored Star.
    EXPECT_EQ(group_shown_tool(b.app, b.memory, b.group("shape")), Tool::star);
    EXPECT_EQ(group_shown_tool(b.app, b.memory, b.group("move")), Tool::hand);
    b.set_tool(Tool::rectangle);
    // The Hand was set directly and never picked from a flyout, so nothing was remembered and the
    // group returns to its default.
    EXPECT_EQ(group_shown_tool(b.app, b.memory, b.group("move")), Tool::move);
    // The Pen group is outside the placeable shapes: Enter sets the tool.
    b.set_tool(Tool::pen);
    toolbar_group_clicked(b.app, b.memory, b.group("pen"), true, b.hooks);
    EXPECT_EQ(b.sent.back().id, "tool.set");
}

// Mode 0 is Draw and mode 1 is Design. Entering Draw also brings the right panel back to its
// design tab.
TEST(MainToolbar, DrawAndDesignSwitchTheTool) {
    Bar b;
    b.set_tool(Tool::rectangle);
    b.app.right_tab = RightTab::prototype;
    toolbar_mode_clicked(b.app, 0, b.hooks);
    EXPECT_EQ(b.app.right_tab, RightTab::design);
    EXPECT_EQ(b.app.session.tools.current, Tool::pencil);
    EXPECT_TRUE(toolbar_mode_selected(b.app, 0));
    toolbar_mode_clicked(b.app, 1, b.hooks);
    EXPECT_EQ(b.app.session.tools.current, Tool::move);
    // The Rectangle already counts as Design, so choosing Design again must send nothing;
    // otherwise the user would lose the tool in hand.
    b.set_tool(Tool::rectangle);
    b.sent.clear();
    toolbar_mode_clicked(b.app, 1, b.hooks);
    EXPECT_TRUE(b.sent.empty());
    EXPECT_TRUE(toolbar_mode_selected(b.app, 1));
}

TEST(MainToolbar, TooltipIsTheLabelTwoSpacesAndTheShortcut) {
    EXPECT_EQ(tool_tooltip(Tool::move), "Move  V");
    // A tool whose command has no key: the label and two spaces.
    const std::string scale = tool_tooltip(Tool::scale);
    // Tests the start only, so it holds whatever follows the two spaces.
    EXPECT_TRUE(scale.starts_with("Scale  "));
}

// Each condition is added without clearing the earlier ones, so every step shows the new one
// winning over those still in force.
TEST(BottomToolbar, BlockReasonOverVectorEditOverShapeBuilder) {
    Bar b;
    b.set_tool(Tool::shapeBuilder);
    EXPECT_EQ(bottom_bar_kind(b.app, b.hooks), BottomBar::shape_builder);
    b.app.session.tabs[0].vector_edit.emplace();
    EXPECT_EQ(bottom_bar_kind(b.app, b.hooks), BottomBar::vector_edit);
    b.reason = std::string(engine::kViewOnlyReason);
    EXPECT_EQ(bottom_bar_kind(b.app, b.hooks), BottomBar::view_only);
    EXPECT_EQ(view_only_chip_label(engine::kPublishingReason), "Publishing\u2026");
    EXPECT_EQ(view_only_chip_label(engine::kViewOnlyReason), "View only");
    // A reason the chip doesn't recognise falls back to the general label instead of showing the
    // raw text.
    EXPECT_EQ(view_only_chip_label("something else"), "View only");
}

// The arguments are the current tool, the button's tool and whether the command key is held.
// Holding it lights Bend in place of Move, so the two are never lit together.
TEST(BottomToolbar, BendShowsWhileTheCommandKeyIsHeldInMove) {
    using V = engine::VectorTool;
    EXPECT_TRUE(vector_tool_active(V::move, V::bend, true));
    EXPECT_FALSE(vector_tool_active(V::move, V::move, true));
    EXPECT_TRUE(vector_tool_active(V::move, V::move, false));
    // The key changes nothing when the current tool is the Pen.
    EXPECT_FALSE(vector_tool_active(V::pen, V::bend, true));
    EXPECT_TRUE(vector_tool_active(V::pen, V::pen, true));
}

TEST(BottomToolbar, ViewOnlyMovesToMoveOnceAndAFailureIsNotRepeated) {
    testing::HeadlessUi ui;
    Bar b;
    b.reason = std::string(engine::kViewOnlyReason);
    b.set_tool(Tool::pen);
    ui.frame([&](ui_support::Ui& u) { bottom_toolbar(u, b.app, {0, 0, 800, 600}, false, b.hooks); });
    // A second entry here would mean the switch was sent more than once for one entry into view
    // only.
    ASSERT_EQ(b.sent.size(), 1u);
    EXPECT_EQ(b.sent[0].params, (json::Json{{"tool", "move"}}));
    EXPECT_EQ(b.app.session.tools.current, Tool::move);
    // Only Move, Hand and the chip.
    std::size_t buttons = 0;
    // A radius of 5 picks out button backgrounds. The Hand is inactive and paints none, so only
    // one is counted.
    for (const ui_support::PaintShape* s : ui.painter.of_kind(ui_support::PaintShape::Kind::fill_rect))
        if (s->radius == 5) ++buttons;
    EXPECT_EQ(buttons, 1u);  // the active Move button

    // Leaving and entering again: a failing tool.set is sent once in 100 frames.
    b.reason.reset();
    // A frame with no reason is needed in between: it ends the view-only state, so that the next
    // entry may send the switch again.
    ui.frame([&](ui_support::Ui& u) { bottom_toolbar(u, b.app, {0, 0, 800, 600}, false, b.hooks); });
    b.reason = std::string(engine::kViewOnlyReason);
    b.set_tool(Tool::pen);
    // The tool now stays on the Pen, so code that compared only the current tool would send the
    // command again in every frame.
    b.fail = true;
    b.sent.clear();
    for (int i = 0; i < 100; ++i)
        ui.frame([&](ui_support::Ui& u) { bottom_toolbar(u, b.app, {0, 0, 800, 600}, false, b.hooks); });
    EXPECT_EQ(b.sent.size(), 1u);
}

// The bar's access nodes of one frame, by role and label.
std::map<std::pair<TreeRole, std::string>, TreeNode> toolbar_nodes(testing::HeadlessUi& ui, Bar& b) {
    // The tree has to be switched on and its frame started before drawing, because the nodes are
    // added while the bar is drawn.
    set_access_tree_active(ui.memory, true);
    start_access_frame(ui.memory);
    ui.frame([&](ui_support::Ui& u) { bottom_toolbar(u, b.app, {0, 0, 1000, 700}, false, b.hooks); });
    std::map<std::pair<TreeRole, std::string>, TreeNode> out;
    // The role is part of the key because one label can name two nodes: Ellipse is both the
    // group's button and a flyout row. If role and label both repeat, the first node stays.
    for (const auto& [id, n] : frame_access_tree(ui.memory).nodes)
        out.emplace(std::pair{n.role, n.label}, n);
    return out;
}

TEST(BottomToolbar, ToolButtonsChevronsRowsAndModesAreAccessNodesWithTheirState) {
    testing::HeadlessUi ui;
    Bar b;
    b.set_tool(Tool::ellipse);
    toggle_flyout(ui.memory, "shape");
    auto nodes = toolbar_nodes(ui, b);
    // Returns a pointer into the nodes map, so a pointer got before nodes is assigned again must
    // not be used afterwards.
    auto node = [&](TreeRole role, const std::string& label) -> const TreeNode* {
        const auto it = nodes.find({role, label});
        return it == nodes.end() ? nullptr : &it->second;
    };
    struct Case {
        TreeRole role;
        const char* label;
        std::optional<Toggled> toggled;
        std::optional<bool> expanded;
    };
    // An empty optional is an expectation too: buttons and rows must not claim to expand, and
    // chevrons must not claim to be pressed.
    const Case cases[] = {
        {TreeRole::button, "Move", Toggled::off, std::nullopt},
        {TreeRole::button, "Ellipse", Toggled::on, std::nullopt},  // the shape group shows the current tool
        {TreeRole::list_option, "Shape tools", std::nullopt, true},
        {TreeRole::list_option, "Frame tools", std::nullopt, false},
        {TreeRole::check_menu_item, "Ellipse", Toggled::on, std::nullopt},
        {TreeRole::check_menu_item, "Rectangle", Toggled::off, std::nullopt},
        {TreeRole::button, "Design", Toggled::on, std::nullopt},
        {TreeRole::button, "Draw", Toggled::off, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const TreeNode* n = node(c.role, c.label);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->toggled, c.toggled);
        EXPECT_EQ(n->expanded, c.expanded);
        EXPECT_GT(n->bounds.width(), 0);
    }
    EXPECT_EQ(node(TreeRole::button, "Move")->shortcut, "V");
    EXPECT_EQ(node(TreeRole::check_menu_item, "Rectangle")->shortcut, "R");
    EXPECT_TRUE(node(TreeRole::list_option, "Shape tools")->has_popup);
    // The chevron counts as selected because its group holds the current tool, the Ellipse.
    EXPECT_EQ(node(TreeRole::list_option, "Shape tools")->selected, std::optional<bool>(true));
    // Closed again: no rows, the chevron collapsed.
    toggle_flyout(ui.memory, "shape");
    nodes = toolbar_nodes(ui, b);
    EXPECT_EQ(node(TreeRole::check_menu_item, "Ellipse"), nullptr);
    EXPECT_EQ(node(TreeRole::list_option, "Shape tools")->expanded, std::optional<bool>(false));

    // View only: Move pressed, Hand not, and the chip as a status carrying the reason.
    b.reason = std::string(engine::kViewOnlyReason);
    // The Ellipse is current until this frame, yet Move is reported as pressed in it, so the
    // switch has to happen before the buttons are built.
    nodes = toolbar_nodes(ui, b);
    ASSERT_NE(node(TreeRole::button, "Move"), nullptr);
    EXPECT_EQ(node(TreeRole::button, "Move")->toggled, Toggled::on);
    ASSERT_NE(node(TreeRole::button, "Hand tool"), nullptr);
    EXPECT_EQ(node(TreeRole::button, "Hand tool")->toggled, Toggled::off);
    EXPECT_EQ(node(TreeRole::button, "Ellipse"), nullptr);
    const TreeNode* chip = node(TreeRole::status, "View only");
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->description, engine::kViewOnlyReason);
}

// Compares the whole list, so the order of the entries is fixed as well as which one carries a
// shortcut.
TEST(HelpMenu, OnlyAnEntryWithABindingShowsAShortcut) {
    std::vector<std::pair<std::string, std::string>> shown;
    for (const HelpMenuEntry& e : help_menu_entries())
        shown.emplace_back(std::string(e.command), e.shortcut);
    // Read from the binding itself, so the test still holds if the key changes; an empty text
    // would make this entry look like the others.
    const std::string keys = shortcut_text("help.shortcuts");
    ASSERT_FALSE(keys.empty()) << "the shortcuts list has a binding";
    EXPECT_EQ(
        shown,
        (std::vector<std::pair<std::string, std::string>>{
            {"help.gettingStarted", ""}, {"help.shortcuts", keys}, {"help.page", ""}, {"help.about", ""}}));
}

}  // namespace
}  // namespace brendosta::ui
