// Clicks through the canvas: plug-in widget targets, characters of text layers (pressed and dragged) and
// frame name labels.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"
#include "engine/cmd/text/text_edit_session.h"
#include "engine/cmd/tool/canvas_clicks.h"
#include "engine/cmd/tool/canvas_events.h"
#include "engine/cmd/tool/tests/pointer_driver.h"
#include "engine/plugins/widget_targets.h"
#include "engine/registry.h"
#include "text/caret.h"
#include "text/layout_cache.h"

namespace brendosta::engine {
namespace {

using namespace testing;

LabelQuad label(NodeId id, double x0, double y0, double x1, double y1) {
    return {id, {geom::Point{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
}

// The widget clicks a session sent, by target; the target "broken" fails as a failing plug-in would.
std::vector<std::string>& clicks() {
    static std::vector<std::string> sent;
    return sent;
}
CommandResult fake_widget_click(Session&, const Json& params) {
    const std::string target = params["target"].get<std::string>();
    clicks().push_back(std::to_string(params["id"].get<std::uint64_t>()) + ":" + target);
    if (target == "broken") return fail(Message{"the widget broke"});
    return Json::object();
}
const CommandRegistry& widget_registry() {
    static const CommandRegistry r([] {
        auto rows = build_command_list();
        rows.push_back({"widget.click", "Click widget", "{}", fake_widget_click, true});
        return rows;
    }());
    return r;
}

// A widget frame at (0,0) 200×100 with an "ok" button and a "broken" one, and a plain rectangle.
struct WidgetDoc {
    DocBuilder b;
    NodeId widget = b.frame("Widget", 0, 0, 200, 100);
    NodeId ok = b.rect("Ok", 10, 10, 50, 30, widget);
    NodeId broken = b.rect("Broken", 100, 10, 50, 30, widget);
    NodeId plain = b.rect("Plain", 300, 0, 50, 50);
    Session session() {
        (*b.node(widget).plugin_data)[std::string(kWidgetKey)] = "counter";
        (*b.node(ok).plugin_data)[std::string(kWidgetTargetKey)] = "ok";
        (*b.node(broken).plugin_data)[std::string(kWidgetTargetKey)] = "broken";
        Session s = b.session();
        s.registry = &widget_registry();
        clicks().clear();
        return s;
    }
};

TEST(LabelQuads, TopmostVisibleUnlockedOnThePage) {
    DocBuilder b;
    const NodeId under = b.frame("Under", 0, 0, 100, 100);
    const NodeId hidden = b.frame("Hidden", 0, 0, 100, 100);
    const NodeId locked = b.frame("Locked", 0, 0, 100, 100);
    const NodeId page2 = model::add_page(b.doc, "Page 2");
    const NodeId elsewhere = b.frame("Elsewhere", 0, 0, 100, 100, page2);
    b.node(hidden).visible = false;
    b.node(locked).locked = true;
    // A label turned by 45 degrees about (50, 0): a diamond.
    const LabelQuad turned{under, {geom::Point{50, -10}, {60, 0}, {50, 10}, {40, 0}}};
    struct Case {
        std::vector<LabelQuad> quads;
        geom::Point p;
        std::optional<NodeId> want;
    } cases[] = {
        {{label(under, 0, -20, 60, -4), label(hidden, 0, -20, 60, -4)}, {10, -10}, under},
        {{label(under, 0, -20, 60, -4), label(locked, 0, -20, 60, -4)}, {10, -10}, under},
        {{label(under, 0, -20, 60, -4), label(elsewhere, 0, -20, 60, -4)}, {10, -10}, under},
        {{label(under, 0, -20, 60, -4)}, {0, -4}, under},  // on the edge
        {{label(under, 0, -20, 60, -4)}, {61, -10}, std::nullopt},
        {{turned}, {50, 0}, under},
        {{turned}, {42, -7}, std::nullopt},  // inside the box around the diamond, outside the diamond
        {{label(under, 0, -20, std::nan(""), -4)}, {10, -10}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hit_test_quads(b.doc, b.page, c.quads, c.p), c.want) << c.p.x << "," << c.p.y;
}

TEST(WidgetClick, PlainClicksReachTheWidget) {
    WidgetDoc w;
    Session s = w.session();
    Pointer p{s, {}};
    p.click(20, 20);
    p.click(80, 20);  // off the targets
    p.click(320, 20);
    p.mods.shift = true;
    p.click(20, 20);
    p.mods.shift = false;
    p.mods.alt = true;
    p.click(20, 20);
    p.mods.alt = false;
    // A drag is a move, not a click, also when it comes back.
    p.press(20, 20);
    p.drag(40, 40);
    p.drag(20, 20);
    p.release(20, 20);
    const std::string id = std::to_string(w.widget);
    EXPECT_EQ(clicks(), (std::vector<std::string>{id + ":ok"}));
    EXPECT_FALSE(s.notice);
    // A failing widget leaves a notice; the click itself succeeds (the driver checks it).
    p.click(120, 20);
    EXPECT_EQ(s.notice, "the widget broke");
    // The hover shows the pointing hand over a target only.
    p.send(CanvasPointerEventKind::Hover, 20, 20);
    EXPECT_EQ(s.tools.cursor.kind, CursorKind::Pointer);
    p.send(CanvasPointerEventKind::Hover, 80, 20);
    EXPECT_EQ(s.tools.cursor.kind, CursorKind::Default);
    // A double click on a target clicks it too, and drops the drag its second press began.
    p.press(20, 20);
    p.send(CanvasPointerEventKind::DoubleClick, 20, 20);
    EXPECT_EQ(clicks().back(), id + ":ok");
    EXPECT_TRUE(std::holds_alternative<IdleState>(s.tools.interaction));
}

// A fixed-size, bottom-aligned text of two lines, inside a frame at (100, 50).
struct TextDoc {
    DocBuilder b;
    NodeId frame = b.frame("Frame", 100, 50, 400, 400);
    NodeId text = b.text("T", "ab\ncd", frame);
    Session session() {
        model::Node& n = b.node(text);
        auto& data = *std::get<model::Text>(n.kind);
        data.auto_resize = model::TextAutoResize::none;
        data.align_v = model::TextAlignV::bottom;
        n.height = 200;
        return b.session();
    }
    // The page point of the caret before `index`, halfway down its line.
    static geom::Point caret_point(const Session& s, NodeId id, unsigned index) {
        const model::NodeRecord n = node(s, id);
        const auto laid = text::layout_node_text(*n);
        const text::CaretPlace c = text::caret_position(*laid->layout, index);
        const text::LayoutLine& line = laid->layout->lines[c.line];
        return model::node_transform_to_page(doc_of(s), id)
            .apply(geom::Point{c.x, laid->offset_y + line.top + line.height / 2});
    }
};

TEST(TextOffset, FollowsTheLayoutItsPlaceAndItsAlignment) {
    TextDoc t;
    Session s = t.session();
    for (unsigned i = 0; i <= 5; ++i) {
        const geom::Point at = TextDoc::caret_point(s, t.text, i);
        EXPECT_EQ(text_offset_at_point(s, t.text, at).value(), i) << i;
    }
    // Past the right end of each line: the first line's end lies above the bottom-aligned text's last line.
    const double right = page_x(s, t.text) + 99;
    EXPECT_EQ(text_offset_at_point(s, t.text, {right, TextDoc::caret_point(s, t.text, 0).y}).value(), 2u);
    EXPECT_EQ(text_offset_at_point(s, t.text, {right, TextDoc::caret_point(s, t.text, 3).y}).value(), 5u);
    EXPECT_EQ(text_offset_at_point(s, t.frame, {150, 100}).value(), 0u) << "not a text";
    EXPECT_EQ(text_offset_at_point(s, 999, {0, 0}).error().text(), "no such node 999");
}

TEST(TextEditing, DoubleClickEditsThenSelectsAWord) {
    DocBuilder b;
    const NodeId text = b.text("T", "hello world");
    Session s = b.session();
    Pointer p{s, {}};
    const geom::Point in_world = TextDoc::caret_point(s, text, 8);
    p.send(CanvasPointerEventKind::DoubleClick, in_world.x, in_world.y);
    auto edit = current_text_edit(s);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->id, text);
    EXPECT_EQ(edit->start, 0u);
    EXPECT_EQ(edit->end, 11u) << "a text not yet edited is selected whole";
    p.send(CanvasPointerEventKind::DoubleClick, in_world.x, in_world.y);
    edit = current_text_edit(s);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->start, 6u);
    EXPECT_EQ(edit->end, 11u) << "while editing it, the word";
}

TEST(TextEditing, PressesInsideTheEditedTextPlaceTheCaret) {
    DocBuilder b;
    const NodeId text = b.text("T", "hello world");
    Session s = b.session();
    Pointer p{s, {}};
    const geom::Point at2 = TextDoc::caret_point(s, text, 2), at7 = TextDoc::caret_point(s, text, 7);
    p.send(CanvasPointerEventKind::DoubleClick, at2.x, at2.y);
    p.click(at2.x, at2.y);
    p.mods.shift = true;
    p.click(at7.x, at7.y);
    p.mods.shift = false;
    auto edit = current_text_edit(s);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->start, 2u);
    EXPECT_EQ(edit->end, 7u);
    // A drag selects from the pressed character to the one under the pointer, either way.
    const geom::Point at9 = TextDoc::caret_point(s, text, 9);
    p.press(at9.x, at9.y);
    EXPECT_EQ(std::get<TextSelectState>(s.tools.interaction).layer, text);
    p.drag(at7.x, at7.y);
    p.drag(at2.x, at2.y);
    p.release(at2.x, at2.y);
    edit = current_text_edit(s);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->start, 2u);
    EXPECT_EQ(edit->end, 9u);
    EXPECT_TRUE(std::holds_alternative<IdleState>(s.tools.interaction));
    // The margin is 4 screen pixels: 3 outside the right edge still places the caret, 5 ends the edit.
    const geom::Rect box = *model::node_page_bounds(doc_of(s), text);
    p.mods.zoom = 2;
    p.click(box.x1 + 1.5, at2.y);
    ASSERT_TRUE(current_text_edit(s));
    EXPECT_EQ(current_text_edit(s)->start, 11u);
    p.click(box.x1 + 2.5, at2.y);
    EXPECT_FALSE(current_text_edit(s));
    EXPECT_TRUE(s.tabs[0].history.undo.empty()) << "moving the caret changes nothing";
}

TEST(TextEditing, TheTextToolEditsFromThePressedCharacter) {
    DocBuilder b;
    const NodeId text = b.text("T", "hello world");
    Session s = b.session();
    set_tool(s, Tool::text);
    Pointer p{s, {}};
    const geom::Point at2 = TextDoc::caret_point(s, text, 2), at8 = TextDoc::caret_point(s, text, 8);
    p.click(at8.x, at8.y);
    auto edit = current_text_edit(s);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->start, 8u);
    EXPECT_EQ(edit->end, 8u);
    p.mods.shift = true;
    p.click(at2.x, at2.y);
    p.mods.shift = false;
    edit = current_text_edit(s);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->start, 2u);
    EXPECT_EQ(edit->end, 8u);
    // Dragging from a character selects up to the pointer.
    const geom::Point at5 = TextDoc::caret_point(s, text, 5);
    p.press(at5.x, at5.y);
    p.drag(at8.x, at8.y);
    p.release(at8.x, at8.y);
    edit = current_text_edit(s);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->start, 5u);
    EXPECT_EQ(edit->end, 8u);
    EXPECT_EQ(children(s, b.page).size(), 1u) << "nothing created";
    // Just past the right edge (no margin for this tool): the edit ends and a new text begins there.
    const geom::Rect box = *model::node_page_bounds(doc_of(s), text);
    p.click(box.x1 + 3, at2.y);
    edit = current_text_edit(s);
    ASSERT_TRUE(edit);
    EXPECT_NE(edit->id, text);
    EXPECT_EQ(children(s, b.page).size(), 2u);
}

TEST(SelectAtPoint, AFramesSelectedGuideKeepsTheSearchInside) {
    DocBuilder b;
    const NodeId frame = b.frame("Frame", 0, 0, 100, 100);
    const NodeId inside = b.rect("Inside", 10, 10, 20, 20, frame);
    b.rect("Outside", 200, 0, 50, 50);
    b.node(frame).extras->guides = {model::Guide{true, 50}};
    Session s = b.session();
    const DocumentTab& tab = s.tabs[0];
    EXPECT_TRUE(select_at_point(tab, doc_of(s), {210, 10}, 2));
    s.tabs[0].guide = std::pair{frame, std::size_t{0}};
    EXPECT_FALSE(select_at_point(tab, doc_of(s), {210, 10}, 2));
    EXPECT_EQ(select_at_point(tab, doc_of(s), {15, 15}, 2), inside);
    s.tabs[0].view.outlines = true;
    EXPECT_FALSE(select_at_point(tab, doc_of(s), {210, 10}, 2));
}

}  // namespace
}  // namespace brendosta::engine
