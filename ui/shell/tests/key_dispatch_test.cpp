/*
 * Drives the keyboard dispatcher with made-up events against a real session holding one new
 * document, then reads the results back from the session, its active tab and the app state. A test
 * builds its own fixture, adds nodes through engine commands, sets the selection or tool, and
 * sends keys or text one call at a time. What a key does depends on that state: the tool, the
 * selection, a running text edit, a pending pen path or a selection box. Expected numbers build on
 * what earlier keys in the same test left behind, so the order of presses matters.
 */
#include "ui/shell/key_dispatch.h"

#include <gtest/gtest.h>

#include "engine/cmd/tool/canvas_events.h"
#include "engine/dispatcher.h"
#include "model/document.h"

namespace brendosta::ui {
namespace {

// The constructor runs "file.new" first because `tab()`, and `view()` through it, index the
// session's tabs by the active one. Zoom 2 makes a screen distance half as long on the page, which
// the pen and selection box tests count on.
struct Keys {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    Keys() {
        EXPECT_TRUE(engine::execute_command(app.session, "file.new", json::Json::object()));
        view().zoom = 2;
    }
    engine::DocumentTab& tab() { return app.session.tabs[app.session.active]; }
    engine::ViewState& view() { return tab().view; }
    // Looked up anew on every call, so a read after a key sees the document as that key left it.
    const model::Node* node(model::NodeId id) { return tab().document->nodes.find(id); }
    std::size_t page_children() { return tab().document->nodes.find(tab().page)->children.size(); }
    // Nodes all start at (10, 20) with size 100 by 50; the expected positions and sizes in the
    // tests are counted from there.
    model::NodeId add(std::string type) {
        auto r = engine::execute_command(
            app.session, "node.create",
            json::Json{{"type", type}, {"x", 10}, {"y", 20}, {"width", 100}, {"height", 50}});
        EXPECT_TRUE(r);
        return (*r)["id"].get<model::NodeId>();
    }
    // `mods` is a set of letters: "s" shift, "a" alt, "c" both cmd and ctrl, so a chord matches
    // whichever of the two its binding looks at. "cs" holds shift, cmd and ctrl together. `now` is
    // the time in seconds that digit pairs are measured by.
    void press(std::string key, std::string mods = "", bool repeat = false, double now = 0) {
        KeyboardEvent e;
        e.key = key;
        e.physical = key;
        e.repeat = repeat;
        e.shift = mods.find('s') != std::string::npos;
        e.alt = mods.find('a') != std::string::npos;
        e.cmd = e.ctrl = mods.find('c') != std::string::npos;
        key_dispatch(app, std::span(&e, 1), now, false);
    }
    void type(std::string text) {
        KeyboardEvent e;
        e.kind = KeyboardEvent::Kind::text;
        e.text = std::move(text);
        key_dispatch(app, std::span(&e, 1), 0, false);
    }
};

TEST(KeyDispatch, ToolKeysAndEscapeStepBackToTheMoveToolThenClearTheSelection) {
    Keys k;
    const model::NodeId r = k.add("rectangle");
    engine::set_selection(k.app.session, {r});
    k.press("R");
    EXPECT_EQ(k.app.session.tools.current, engine::Tool::rectangle);
    k.app.context_menu = AppState::ContextMenu{.x = 1, .y = 2, .ids = {r}};
    // One Escape closes the menu and drops the rectangle tool but keeps the selection; it takes
    // the second to clear that.
    k.press("Escape");
    EXPECT_EQ(k.app.session.tools.current, engine::Tool::move);
    EXPECT_EQ(k.tab().selection, std::vector<model::NodeId>{r});
    EXPECT_FALSE(k.app.context_menu);
    k.press("Escape");
    EXPECT_TRUE(k.tab().selection.empty());
    // A shortcut does nothing while a text field has the keyboard focus.
    KeyboardEvent e;
    e.key = "R";
    key_dispatch(k.app, std::span(&e, 1), 0, true);
    EXPECT_EQ(k.app.session.tools.current, engine::Tool::move);
}

TEST(KeyDispatch, ArrowsPanWithoutASelectionAndNudgeOrSizeWithOne) {
    Keys k;
    const double cx = k.view().center_x;
    k.press("Right", "", true);  // repeats pan too
    EXPECT_GT(k.view().center_x, cx);
    const model::NodeId r = k.add("rectangle");
    engine::set_selection(k.app.session, {r});
    struct Case {
        std::string key, mods;
        double x, y, w, h;  // after the key
    };
    // The rows act on one node in turn, each starting from the result of the last: x 10 to 11, y
    // 20 to 30 with shift, width 100 to 99 with ctrl, height 50 to 40 with both.
    const Case cases[] = {
        {"Right", "", 11, 20, 100, 50},
        {"Down", "s", 11, 30, 100, 50},
        {"Left", "c", 11, 30, 99, 50},
        {"Up", "cs", 11, 30, 99, 40},
    };
    for (const Case& c : cases) {
        k.press(c.key, c.mods);
        const model::Node* n = k.node(r);
        EXPECT_DOUBLE_EQ(n->transform.e, c.x) << c.key << c.mods;
        EXPECT_DOUBLE_EQ(n->transform.f, c.y) << c.key << c.mods;
        EXPECT_DOUBLE_EQ(n->width, c.w) << c.key << c.mods;
        EXPECT_DOUBLE_EQ(n->height, c.h) << c.key << c.mods;
    }
}

TEST(KeyDispatch, RepeatsRunOnlyUndoRedoAndZoom) {
    Keys k;
    const model::NodeId r = k.add("rectangle");
    engine::set_selection(k.app.session, {r});
    k.press("D", "c");
    ASSERT_EQ(k.page_children(), 2u);
    k.press("D", "c", true);
    EXPECT_EQ(k.page_children(), 2u);
    // The held undo takes back the one duplicate, from 2 children to 1, and leaves the created
    // rectangle in place.
    k.press("Z", "c", true);
    EXPECT_EQ(k.page_children(), 1u);
    const double zoom = k.view().zoom;
    k.press("Equals", "c", true);
    EXPECT_GT(k.view().zoom, zoom);
}

TEST(KeyDispatch, TwoDigitsWithinSixTenthsOfASecondMakeOneOpacity) {
    struct Case {
        double gap;
        float opacity;
    };
    // After "5" gives 0.5, a "0" that comes 0.5 s later joins it as 50%, while one 0.7 s later
    // stands alone and means 100%.
    for (const Case& c : {Case{0.5, 0.5f}, Case{0.7, 1.0f}}) {
        Keys k;
        const model::NodeId r = k.add("rectangle");
        engine::set_selection(k.app.session, {r});
        k.press("5", "", false, 10);
        EXPECT_FLOAT_EQ(k.node(r)->opacity, 0.5f);
        k.press("0", "", false, 10 + c.gap);
        EXPECT_FLOAT_EQ(k.node(r)->opacity, c.opacity) << c.gap;
    }
}

TEST(KeyDispatch, EnterPlacesWithAShapeToolAndBeginsTheEditOfTheSelection) {
    Keys k;
    ASSERT_TRUE(engine::execute_command(k.app.session, "tool.set", json::Json{{"tool", "rectangle"}}));
    k.press("Enter");
    EXPECT_EQ(k.page_children(), 1u);
    // Back to the move tool, since with a shape tool Enter would place another shape instead of
    // editing the selection.
    ASSERT_TRUE(engine::execute_command(k.app.session, "tool.set", json::Json{{"tool", "move"}}));
    const model::NodeId a = k.add("rectangle"), b = k.add("ellipse");
    engine::set_selection(k.app.session, {a, b});
    k.press("Enter");
    EXPECT_TRUE(k.tab().vector_edit);
}

TEST(KeyDispatch, EnterFinishesAPendingPenPathBeforeItsBinding) {
    Keys k;
    const model::NodeId r = k.add("rectangle");
    // The selection gives Enter's usual binding something to edit, so a missing vector edit at the
    // end shows that finishing the path used up the key.
    engine::set_selection(k.app.session, {r});
    k.app.session.tools.current = engine::Tool::pen;
    for (auto [x, y] : {std::pair{300.0, 300.0}, {400.0, 300.0}, {400.0, 400.0}}) {
        for (auto kind : {engine::CanvasPointerEventKind::Press, engine::CanvasPointerEventKind::Release}) {
            engine::CanvasPointerEvent e;
            e.kind = kind;
            e.x = x;
            e.y = y;
            // Screen coordinates are the page's times the zoom of 2, so both describe the same
            // point.
            e.screen_x = x * 2;
            e.screen_y = y * 2;
            e.zoom = 2;
            ASSERT_TRUE(engine::handle_canvas_event(k.app.session, e));
        }
    }
    ASSERT_TRUE(k.app.session.tools.pen.has_value());
    k.press("Enter");
    EXPECT_FALSE(k.app.session.tools.pen.has_value());
    EXPECT_FALSE(k.tab().vector_edit.has_value()) << "Enter ran its binding on the selection";
    EXPECT_FALSE(k.app.session.tools.overlay.rubber.has_value());
}

// The text goes from "ab" to "xy" by typing over the full selection, then Left puts the caret
// between the letters and "-" makes "x-y". Had the chord's letter been typed, it would read
// "x-by".
TEST(KeyDispatch, TextModeTypesMovesTheCaretAndSwallowsTheLetterOfAChord) {
    Keys k;
    auto made =
        engine::execute_command(k.app.session, "text.create", json::Json{{"text", "ab"}, {"x", 0}, {"y", 0}});
    ASSERT_TRUE(made);
    const model::NodeId t = (*made)["id"].get<model::NodeId>();
    engine::set_selection(k.app.session, {t});
    k.press("Enter");
    ASSERT_TRUE(k.tab().text_edit);
    k.press("A", "c");  // selects everything
    k.type("xy");
    k.press("Left");
    k.type("-");
    // Ctrl+B is a binding; the "b" that may come with it as text is not typed.
    KeyboardEvent chord[2];
    chord[0].key = chord[0].physical = "B";
    chord[0].cmd = chord[0].ctrl = true;
    chord[1].kind = KeyboardEvent::Kind::text;
    chord[1].text = "b";
    key_dispatch(k.app, chord, 0, false);
    k.press("Enter", "c");  // ends the edit
    EXPECT_FALSE(k.tab().text_edit);
    const auto* text = std::get_if<model::Text>(&k.node(t)->kind);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ((*text)->characters, "x-y");
}

// Plain arrows move the box by 10 points, shift moves only its far edge. With ctrl and shift, Down
// takes the bottom from 60 to 85, which is 50 points at zoom 2. The final box, (5, 0) to (110,
// 85), holds the whole rectangle, their right edges meeting at 110, so Enter selects it and
// removes the box.
TEST(KeyDispatch, TheSelectionBoxMovesAndSizesByScreenStepsAndSelectsOnEnter) {
    Keys k;
    const model::NodeId r = k.add("rectangle");  // (10, 20)–(110, 70)
    k.app.selection_box = geom::Rect{0, 0, 100, 60};
    k.press("Right");
    EXPECT_EQ(*k.app.selection_box, (geom::Rect{5, 0, 105, 60}));  // 10 points at zoom 2
    k.press("Right", "s");
    EXPECT_EQ(*k.app.selection_box, (geom::Rect{5, 0, 110, 60}));
    k.press("Down", "cs");
    EXPECT_EQ(*k.app.selection_box, (geom::Rect{5, 0, 110, 85}));
    k.press("Enter");
    EXPECT_FALSE(k.app.selection_box);
    EXPECT_EQ(k.tab().selection, std::vector<model::NodeId>{r});
}

}  // namespace
}  // namespace brendosta::ui
