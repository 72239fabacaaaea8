// The eyedropper's press and what the hover shows: handles under the pointer, the copy cursor and the
// Alt distances.

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"
#include "engine/cmd/tool/canvas_events.h"
#include "engine/cmd/tool/tests/pointer_driver.h"
#include "engine/cmd/tool/tool_report.h"
#include "model/node_geometry.h"

namespace brendosta::engine {
namespace {

using namespace testing;

// Checks what the eyedropper picks and what a plain hover reveals, by sending pointer events to a
// session and reading its tool state or the tool report. Picking colours the selected layers and
// puts the colour at the front of a shared recent list. Hover results depend on the current tool,
// the selection, the text being edited and the Alt key, so the tests change one of these between
// events and look again.
model::Paint solid(float r, float g, float b) {
    return model::Paint{model::SolidPaint{model::Color{r, g, b, 1}}};
}

// Gives nothing for a layer without fills; otherwise it reads the first fill as a solid paint.
std::optional<model::Color> first_fill(const Session& s, NodeId id) {
    const model::NodeRecord n = node(s, id);
    if (n->fills.empty()) return std::nullopt;
    return model::paint_get<model::SolidPaint>(n->fills.front().kind).color;
}

TEST(Eyedropper, PickFillsTheSelectionAndRemembersOnce) {
    DocBuilder b;
    const NodeId red = b.rect("Red", 0, 0, 100, 100);
    const NodeId target = b.rect("Target", 200, 0, 50, 50);
    b.node(red).fills = {solid(1, 0, 0)};
    b.node(target).fills = {solid(0, 0, 1)};
    Session s = b.session();
    s.tabs[0].selection = {target};
    // The tool goes back to move after each pick, so it is set again every time. The second pick
    // of the same red must not add a second entry.
    for (int i = 0; i < 2; ++i) {
        set_tool(s, Tool::eyedropper);
        Pointer p{s, {}};
        p.press(50, 50);
        p.release(50, 50);
        EXPECT_EQ(s.tools.current, Tool::move);
    }
    EXPECT_EQ(first_fill(s, target), (model::Color{1, 0, 0, 1}));
    EXPECT_EQ(s.tools.recent_colors, (std::vector<model::Color>{{1, 0, 0, 1}}));
    EXPECT_EQ(s.tools.status_message, "Picked #FF0000");
}

TEST(Eyedropper, EmptyPageGivesItsBackgroundAndTheListKeepsSixteen) {
    DocBuilder b;
    const model::Color bg{0.2f, 0.4f, 0.6f, 1};
    std::get<model::Page>(b.node(b.page).kind).background = bg;
    Session s = b.session();
    // Starts one entry over the limit, with blues that all differ from each other and from the
    // background, so the pick must both add its colour and trim the list.
    for (int i = 0; i < 17; ++i)
        s.tools.recent_colors.push_back({0, 0, static_cast<float>(i) / 20, 1});
    set_tool(s, Tool::eyedropper);
    Pointer p{s, {}};
    p.press(500, 500);
    p.release(500, 500);
    ASSERT_EQ(s.tools.recent_colors.size(), kMaxRecentColors);
    const model::Color got = s.tools.recent_colors.front();
    // Allows one step of an 8-bit channel, as the picked colour need not match the stored floats
    // exactly.
    EXPECT_NEAR(got.r, bg.r, 1.0 / 255);
    EXPECT_NEAR(got.g, bg.g, 1.0 / 255);
    EXPECT_NEAR(got.b, bg.b, 1.0 / 255);
    EXPECT_TRUE(s.tabs[0].history.undo.empty()) << "nothing selected: nothing changes";
}

TEST(Hover, HandlesUnderThePointerAreReported) {
    DocBuilder b;
    const NodeId r = b.rect("R", 0, 0, 100, 60);
    const NodeId e = b.add(model::Ellipse{0, 3.0, 0}, "E", 300, 0, 200, 100);
    Session s = b.session();
    s.tabs[0].selection = {r};
    Pointer p{s, {}};
    // The handle lies 10 from the top-right corner along the diagonal, which is about 7.07 on each
    // axis: (92.93, 7.07).
    const double h = 10 / std::sqrt(2.0);
    p.send(CanvasPointerEventKind::Hover, 100 - h, h);
    EXPECT_EQ(canvas_tool_report(s)["overlay"]["shape_hover"], (Json{{"corner", 1}, {"kind", "radius"}}));
    p.send(CanvasPointerEventKind::Hover, 50, 30);
    EXPECT_TRUE(canvas_tool_report(s)["overlay"]["shape_hover"].is_null());
    // The ellipse has a sweep of 3.0 radians, less than a full turn, so it has a start handle to
    // hover.
    s.tabs[0].selection = {e};
    p.send(CanvasPointerEventKind::Hover, 490, 50);  // the start handle, pulled 10 in from (500, 50)
    EXPECT_EQ(canvas_tool_report(s)["overlay"]["arc_hover"], "start");
    // The selection and the pointer position stay the same, so the scale tool is what removes the
    // handle.
    set_tool(s, Tool::scale);
    p.send(CanvasPointerEventKind::Hover, 490, 50);
    EXPECT_TRUE(canvas_tool_report(s)["overlay"]["arc_hover"].is_null());
}

TEST(Hover, TextCursorOverTextAndTheTextBeingEdited) {
    DocBuilder b;
    const NodeId t = b.text("T", "Hello");
    b.rect("R", 300, 0, 50, 50);
    Session s = b.session();
    const geom::Rect box = *model::node_page_bounds(doc_of(s), t);
    Pointer p{s, {}};
    set_tool(s, Tool::text);
    p.send(CanvasPointerEventKind::Hover, (box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2);
    EXPECT_EQ(s.tools.cursor.kind, CursorKind::Text);
    p.send(CanvasPointerEventKind::Hover, 320, 20);
    EXPECT_EQ(s.tools.cursor.kind, CursorKind::Crosshair);
    set_tool(s, Tool::move);
    s.tabs[0].text_edit = TextEditState{};
    s.tabs[0].text_edit->node = t;
    p.send(CanvasPointerEventKind::Hover, box.x1 + 3.5, box.y0);  // within the 4-pixel margin
    EXPECT_EQ(s.tools.cursor.kind, CursorKind::Text);
    p.send(CanvasPointerEventKind::Hover, box.x1 + 4.5, box.y0);
    EXPECT_EQ(s.tools.cursor.kind, CursorKind::Default);
}

TEST(Hover, HandleCursorsTurnWithTheSelection) {
    DocBuilder b;
    const NodeId r = b.rect("R", 0, 0, 100, 100);
    // The rotation applies first, about the layer's own origin, and the move second, so the
    // top-left corner ends up exactly at (100, 0) with the square standing on its tip.
    b.node(r).transform = geom::Affine::translate(100, 0) * geom::Affine::rotate(std::numbers::pi / 4);
    Session s = b.session();
    s.tabs[0].selection = {r};
    Pointer p{s, {}};
    struct Case {
        geom::Point at;
        CursorKind kind;
        double angle;
    };
    const double d = 100 / std::sqrt(2.0);
    // The top-left corner is the top of the diamond: its two-headed arrow stands upright.
    for (const Case& c : {Case{{100, 0}, CursorKind::Resize, 90}, Case{{100 + d, d}, CursorKind::Resize, 180},
                          Case{{100, -10}, CursorKind::Rotate, -90}}) {
        p.send(CanvasPointerEventKind::Hover, c.at.x, c.at.y);
        EXPECT_EQ(s.tools.cursor.kind, c.kind) << c.at.x << " " << c.at.y;
        EXPECT_NEAR(s.tools.cursor.angle, c.angle, 1e-9) << c.at.x << " " << c.at.y;
    }
}

TEST(Hover, AltMeasuresToTheHoveredLayerAndShowsCopyOverTheSelection) {
    DocBuilder b;
    const NodeId a = b.rect("A", 0, 0, 20, 20);
    b.rect("B", 50, 0, 20, 20);
    Session s = b.session();
    s.tabs[0].selection = {a};
    CanvasPointerEvent alt_mods;
    alt_mods.alt = true;
    Pointer alt{s, alt_mods};
    alt.send(CanvasPointerEventKind::Hover, 60, 10);
    bool gap = false;
    // A ends at x = 20 and B starts at 50, so one of the guides must carry the distance 30.
    for (const OverlayItem& g : s.tools.overlay.guides)
        gap = gap || (g.label && *g.label == "30");
    EXPECT_TRUE(gap);
    EXPECT_FALSE(canvas_tool_report(s)["overlay"]["measure_box"].is_null());
    alt.send(CanvasPointerEventKind::Hover, 10, 10);
    EXPECT_EQ(s.tools.cursor.kind, CursorKind::Copy);
    // Both pointers act on the same session, so this hover without Alt must clear the distances
    // and the copy cursor left by the earlier ones.
    Pointer plain{s, {}};
    plain.send(CanvasPointerEventKind::Hover, 60, 10);
    EXPECT_TRUE(s.tools.overlay.guides.empty());
    EXPECT_EQ(s.tools.cursor.kind, CursorKind::Default);
}

}  // namespace
}  // namespace brendosta::engine
