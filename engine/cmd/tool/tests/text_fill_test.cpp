// The text tool picks white text on a dark backdrop.

#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"
#include "engine/cmd/tool/canvas_events.h"

namespace brendosta::engine {
namespace {

using namespace testing;

model::Paint solid(float r, float g, float b, float opacity = 1) {
    model::Paint p{model::SolidPaint{model::Color{r, g, b, 1}}};
    p.opacity = opacity;
    return p;
}

// The fills of the text layer a Text-tool press at the point creates.
std::vector<model::Paint> text_fills_at(DocBuilder& b, double x, double y) {
    Session s = b.session();
    set_tool(s, Tool::text);
    CanvasPointerEvent e;
    e.kind = CanvasPointerEventKind::Press;
    e.x = e.screen_x = x;
    e.y = e.screen_y = y;
    EXPECT_TRUE(handle_canvas_event(s, e));
    if (!s.tabs[0].text_edit) return {};
    return node(s, s.tabs[0].text_edit->node)->fills;
}

TEST(TextTool, WhiteTextOnDarkBackdrops) {
    const std::vector<model::Paint> white{solid(1, 1, 1)};
    DocBuilder b;
    const NodeId dark = b.frame("Dark", 0, 0, 100, 100);
    b.node(dark).fills = {solid(0.1f, 0.1f, 0.15f)};
    const NodeId light = b.frame("Light", 200, 0, 100, 100);
    b.node(light).fills = {solid(0.95f, 0.95f, 0.9f)};
    // A dark fill under half opaque does not count: the page behind it (light) decides.
    const NodeId faint = b.frame("Faint", 400, 0, 100, 100);
    b.node(faint).fills = {solid(0, 0, 0, 0.4f)};
    std::get<model::Page>(b.node(b.page).kind).background = model::Color{0.9f, 0.9f, 0.9f, 1};
    EXPECT_EQ(text_fills_at(b, 50, 50), white);
    const std::vector<model::Paint> plain = text_fills_at(b, 250, 50);
    EXPECT_FALSE(plain.empty());
    EXPECT_NE(plain, white);
    EXPECT_EQ(text_fills_at(b, 450, 50), plain);
    // On a dark canvas outside every frame.
    std::get<model::Page>(b.node(b.page).kind).background = model::Color{0.05f, 0.05f, 0.05f, 1};
    EXPECT_EQ(text_fills_at(b, 900, 900), white);
}

}  // namespace
}  // namespace brendosta::engine
