// The keyboard's clipboard, focus and Escape rules beside the menus.
#include <gtest/gtest.h>

#include "engine/cmd/text/text_edit_session.h"
#include "model/node_geometry.h"
#include "ui/menus/tests/menus_fixture.h"
#include "ui/shell/key_dispatch.h"

namespace brendosta::ui {
namespace {

// Drives the keyboard the way a frame does: a list of events goes through key_dispatch with the
// fixture's app and clock, and the tests then read the app's state.
struct Keys : testing::Editor {
    // An empty list still makes a dispatch, which is how a pending paste gets its turn. `skip`
    // carries keyboard_skip's answer for the frame.
    void send(std::vector<KeyboardEvent> events, bool skip = false) { key_dispatch(app, events, now, skip); }
    static KeyboardEvent chord(std::string key, bool command = true, bool shift = false) {
        KeyboardEvent e;
        e.key = key;
        // The same name in both fields stands for a layout that types the key without Shift; the
        // German layout test overwrites `physical` for the other case.
        e.physical = key;
        // Setting both modifiers together spares the tests a choice between Cmd and Ctrl.
        e.cmd = e.ctrl = command;
        e.shift = shift;
        return e;
    }
};

TEST(Keyboard, TheFrameAfterAFieldHadTheFocusRunsNoShortcut) {
    Keys k;
    const std::size_t tabs = k.app.session.tabs.size();
    k.app.menus.keyboard_focus_at_frame_end = true;
    k.send({Keys::chord("N")}, keyboard_skip(k.app, false));
    EXPECT_EQ(k.app.session.tabs.size(), tabs);
    // The test does not reset the flag itself, so this identical call passes only if the frame
    // before has used it up.
    k.send({Keys::chord("N")}, keyboard_skip(k.app, false));
    EXPECT_EQ(k.app.session.tabs.size(), tabs + 1);
}

TEST(Keyboard, CopyAndPasteChordsOnTheCanvasUseTheClipboard) {
    Keys k;
    const model::NodeId t = k.text_layer("words");
    k.select({t});
    k.send({Keys::chord("C")});
    ASSERT_EQ(k.clipboard_writes.size(), 1u);
    EXPECT_EQ(k.clipboard_writes[0], "words");
    // Our own copy comes back as the engine's layers.
    const std::size_t before = k.tab().document->nodes.size();
    // `before` was counted after the copy, so this paste must bring the count to before + 1 and
    // the next one to before + 2.
    k.send({Keys::chord("V")});
    EXPECT_EQ(k.tab().document->nodes.size(), before + 1);
    // Another program's text becomes a text layer.
    k.clipboard_text = "from elsewhere";
    k.send({Keys::chord("V")});
    EXPECT_EQ(k.tab().document->nodes.size(), before + 2);
}

TEST(Keyboard, PastingWhileEditingTextInsertsTheClipboardsText) {
    Keys k;
    const model::NodeId t = k.text_layer("ab");
    // The caret starts at 2, behind "ab". The chord inserts "XY" there and leaves the caret at 4,
    // so the paste event's "!" lands last.
    ASSERT_TRUE(engine::begin_text_edit(k.app.session, t, 2, false));
    k.clipboard_text = "XY";
    k.send({Keys::chord("V")});
    KeyboardEvent paste;
    paste.kind = KeyboardEvent::Kind::paste;
    // A paste event brings its own text; the clipboard still holds "XY", which must not be
    // inserted a second time.
    paste.text = "!";
    k.send({paste});
    ASSERT_TRUE(engine::finish_text_edit(k.app.session));
    const auto* text = std::get_if<model::Text>(&k.tab().document->nodes.find(t)->kind);
    ASSERT_TRUE(text);
    EXPECT_EQ((*text)->characters, "abXY!");
}

TEST(Keyboard, EscapeClosesTheInteractionEditorFirst) {
    Keys k;
    const model::NodeId r = k.create("rectangle");
    k.select({r});
    bool editor_open = true;
    // The callback reports whether it closed something. The first Escape gets true and stops
    // there, keeping the selection; the second gets false and goes on to clear the selection.
    k.app.menus.keyboard.close_interaction_editor = [&] { return std::exchange(editor_open, false); };
    KeyboardEvent esc = Keys::chord("Escape", false);
    k.send({esc});
    EXPECT_FALSE(editor_open);
    EXPECT_EQ(k.tab().selection, std::vector<model::NodeId>{r});
    k.send({esc});
    EXPECT_TRUE(k.tab().selection.empty());
}

TEST(Keyboard, APendingPasteCommandRunsOnce) {
    Keys k;
    k.clipboard_text = "pending";
    k.app.menus.pending_paste.command = "edit.paste";
    const std::size_t before = k.tab().document->nodes.size();
    // No event is needed: the waiting command runs from the dispatch itself. The second dispatch
    // must find it gone, or the count would reach before + 2.
    k.send({});
    k.send({});
    EXPECT_EQ(k.tab().document->nodes.size(), before + 1);
}

TEST(Keyboard, TheLayerTreeTakesArrowsWhileItHasTheFocus) {
    Keys k;
    const model::NodeId a = k.create("rectangle");
    const model::NodeId b = k.create("rectangle", 20);  // above a: the first row
    k.select({b});
    k.app.left_panel.layer_tree_focused = true;
    const double x = k.tab().view.center_x, y = k.tab().view.center_y;
    const geom::Affine where = k.tab().document->nodes.find(b)->transform;
    // Down moves the tree's selection: nothing pans, nothing is nudged.
    k.send({Keys::chord("Down", false)});
    EXPECT_EQ(k.tab().selection, (std::vector<model::NodeId>{a}));
    EXPECT_EQ(k.tab().view.center_y, y);
    EXPECT_EQ(k.tab().document->nodes.find(b)->transform, where);
    k.app.left_panel.layer_tree_focused = false;
    k.select({});
    // With the tree's focus off and nothing selected to nudge, the arrow is left to pan the
    // canvas.
    k.send({Keys::chord("Right", false)});
    EXPECT_NE(k.tab().view.center_x, x);
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

// The view shows page point (0, 0) at the canvas's top-left corner (100, 0) at zoom 1.
struct Editing : testing::Editor {
    model::NodeId t = 0;
    Editing() {
        engine::ViewState& v = tab().view;
        v.zoom = 1;
        v.width = 1000;
        v.height = 800;
        v.center_x = 500;
        v.center_y = 400;
        t = text_layer("one\ntwo");
        // EXPECT rather than ASSERT, because a fatal gtest assertion returns from its function and
        // cannot be used in a constructor.
        EXPECT_TRUE(engine::begin_text_edit(app.session, t, 0, false));
    }
    // Holds only for the view set above: at zoom 1 with the centre at half the canvas size, page
    // point (5, 7) is at screen (105, 7).
    std::pair<float, float> screen_of_page(double x, double y) {
        return {static_cast<float>(100 + x), static_cast<float>(y)};
    }
};

TEST(Keyboard, ATripleClickOnTheEditedLayerSelectsTheLineUnderIt) {
    Editing e;
    const auto b = model::node_page_bounds(*e.tab().document, e.t);
    ASSERT_TRUE(b);
    const auto [x, y] = e.screen_of_page(b->x0 + 2, b->y1 - 2);  // on the second line
    text_triple_click(e.app, x, y);
    ASSERT_TRUE(e.tab().text_edit);
    // In "one\ntwo" the line break is character 3, so "two" runs from 4 to 7. Taking min and max
    // leaves open which end holds the caret.
    EXPECT_EQ(std::min(e.tab().text_edit->anchor, e.tab().text_edit->caret), 4u);
    EXPECT_EQ(std::max(e.tab().text_edit->anchor, e.tab().text_edit->caret), 7u);
    // Outside the layer nothing changes.
    const auto before = *e.tab().text_edit;
    text_triple_click(e.app, 1000, 700);
    EXPECT_EQ(e.tab().text_edit->caret, before.caret);
}

TEST(Keyboard, TheInputMethodAreaFollowsTheCaretOnScreen) {
    Editing e;
    const std::optional<geom::Rect> r = text_input_area(e.app);
    ASSERT_TRUE(r);
    const auto b = model::node_page_bounds(*e.tab().document, e.t);
    // The edit began with the caret at 0, so the area's left edge is the layer's own, moved by the
    // canvas's 100.
    EXPECT_NEAR(r->x0, 100 + b->x0, 0.01);
    EXPECT_NEAR(r->x1 - r->x0, 1, 0.01);
    EXPECT_NEAR(r->y0, b->y0, 0.01);
    EXPECT_GT(r->y1, r->y0);
    ASSERT_TRUE(engine::finish_text_edit(e.app.session));
    EXPECT_FALSE(text_input_area(e.app));
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

TEST(Keyboard, AGermanLayoutsShiftedSlashMatchesTheSlashBinding) {
    Keys k;
    KeyboardEvent e = Keys::chord("Slash", true, true);
    e.physical = "7";  // the layout needed Shift+7 to type "/"
    k.send({e});
    EXPECT_TRUE(k.app.palette_open);
    // On a layout where "/" needs no Shift, Shift stays part of the chord.
    Keys plain;
    // Key and modifiers equal those of the first event; only `physical` differs, so it alone
    // decides whether Shift counts. A fresh editor keeps the first palette out of the result.
    KeyboardEvent us = Keys::chord("Slash", true, true);
    plain.send({us});
    EXPECT_FALSE(plain.app.palette_open);
}

}  // namespace
}  // namespace brendosta::ui
