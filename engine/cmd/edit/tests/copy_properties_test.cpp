/*
 * Drives the property commands through the dispatcher on small built documents and checks which
 * parts of a layer's look reach which kinds of target. Copying puts a JSON object into the
 * session's `copied_properties`, and pasting applies from there whatever the target's kind can
 * take. A paste therefore needs an earlier copy in the same session, which the failure test shows
 * by trying one without.
 */
#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"

namespace brendosta::engine::testing {
namespace {

model::Paint solid(float r, float g, float b) {
    return model::Paint{model::SolidPaint{model::Color{r, g, b, 1}}};
}

TEST(CopyProperties, RectangleLookOntoTextAndEllipse) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    NodeId t = b.text("T", "hello");
    NodeId e = b.add(model::Ellipse{}, "E", 0, 0, 10, 10);
    model::Node& rect = b.node(r);
    rect.fills = {solid(1, 0, 0)};
    rect.strokes = {solid(0, 0, 1)};
    rect.stroke->weight = 3;
    rect.stroke->align = model::StrokeAlign::outside;
    rect.effects = {model::Effect{model::LayerBlur{}}};
    rect.opacity = 0.5f;
    rect.blend = model::BlendMode::multiply;
    rect.corners.radii = {1, 2, 3, 4};
    // Noted before the paste, so that the last check can show a rectangle's look leaving the
    // text's own typography alone.
    const double text_size = std::get<model::Text>(b.node(t).kind)->style.font_size;
    Session s = b.session();

    // Two layers are passed, and the answer has the rectangle's look without any font key, so the
    // typography of the text given second did not come along.
    const Json copied = run(s, "edit.copyProperties", Json{{"ids", ids({r, t})}});
    ASSERT_TRUE(copied.is_object());
    EXPECT_FALSE(copied.contains("fontFamily"));
    // An exact count: giving rectangles one more copied property makes this fail until the number
    // is raised.
    EXPECT_EQ(copied.size(), 9u);
    EXPECT_EQ(copied["blend"], "multiply");
    EXPECT_EQ(copied["strokeAlign"], "outside");

    run(s, "edit.pasteProperties", Json{{"ids", ids({t, e})}});
    for (NodeId id : {t, e}) {
        auto n = node(s, id);
        EXPECT_EQ(n->fills, (std::vector{solid(1, 0, 0)}));
        EXPECT_EQ(n->strokes, (std::vector{solid(0, 0, 1)}));
        EXPECT_EQ(n->stroke->weight, 3);
        EXPECT_EQ(n->stroke->align, model::StrokeAlign::outside);
        EXPECT_EQ(n->effects.size(), 1u);
        EXPECT_EQ(n->opacity, 0.5f);
        EXPECT_EQ(n->blend, model::BlendMode::multiply);
        EXPECT_EQ(n->corners.radii, (std::array<double, 4>{0, 0, 0, 0}));  // no corners on text or ellipses
    }
    EXPECT_EQ(std::get<model::Text>(node(s, t)->kind)->style.font_size, text_size);
}

TEST(CopyProperties, TextTypographyFollowsOntoTextOnly) {
    DocBuilder b;
    NodeId src = b.text("Src", "abc");
    NodeId dst = b.text("Dst", "xyz");
    NodeId f = b.frame("F", 0, 0, 50, 50);
    model::TextStyle& style = std::get<model::Text>(b.node(src).kind)->style;
    style.font_size = 31;
    style.line_height = model::LineHeightPixels{40};
    style.letter_spacing = model::LetterSpacingPixels{2};
    b.node(src).corners.radii = {5, 5, 5, 5};
    Session s = b.session();
    set_selection(s, {src});
    // Without `ids` the command takes the selected layer. It fills the same store as
    // edit.copyProperties, so the paste below works from it.
    run(s, "edit.setDefaultProperties");
    EXPECT_TRUE(s.copied_properties->contains("lineHeight"));
    run(s, "edit.pasteProperties", Json{{"ids", ids({dst, f})}});
    const model::TextStyle& pasted = std::get<model::Text>(node(s, dst)->kind)->style;
    EXPECT_EQ(pasted.font_size, 31);
    EXPECT_EQ(pasted.line_height, model::LineHeight(model::LineHeightPixels{40}));
    EXPECT_EQ(pasted.letter_spacing, model::LetterSpacing(model::LetterSpacingPixels{2}));
    // The corner keys come from any layer; only the target's kind decides whether they apply.
    EXPECT_EQ(node(s, f)->corners.radii, (std::array<double, 4>{5, 5, 5, 5}));
    EXPECT_EQ(node(s, f)->fills, node(s, src)->fills);
}

TEST(CopyProperties, Failures) {
    // With no open document and no ids, the missing layer is what gets reported; only a call that
    // does name a layer gets as far as the document check.
    Session none;
    expect_error(none, "edit.copyProperties", Json::object(),
                 "invalid parameters for `edit.copyProperties`: select one layer");
    expect_error(none, "edit.copyProperties", Json{{"ids", ids({3})}}, "no open document");
    expect_error(none, "edit.setDefaultProperties", Json::object(),
                 "invalid parameters for `edit.setDefaultProperties`: select a layer");

    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    Session s = b.session();
    expect_error(s, "edit.pasteProperties", Json{{"ids", ids({r})}},
                 "command `edit.pasteProperties` is not available right now: no copied properties");
    // Copying an unknown layer succeeds and answers null. The paste after it is no longer refused
    // for want of copied properties, but it leaves the rectangle equal to what it was.
    EXPECT_TRUE(run(s, "edit.copyProperties", Json{{"id", 999}}).is_null());
    const Snapshot before = s.tabs[0].document;
    run(s, "edit.pasteProperties", Json{{"ids", ids({r})}});
    EXPECT_EQ(*node(s, r), *model::node_by_id(*before, r));
    // An empty list is a valid target list with nothing to do, unlike the unknown id below, which
    // fails the whole paste even though the other id is good.
    EXPECT_TRUE(json::json_value_eq(run(s, "edit.pasteProperties", Json{{"ids", Json::array()}}),
                                    Json{{"ok", true}}));
    expect_error(s, "edit.pasteProperties", Json{{"ids", ids({r, 999})}}, "no such node 999");
}

}  // namespace
}  // namespace brendosta::engine::testing
