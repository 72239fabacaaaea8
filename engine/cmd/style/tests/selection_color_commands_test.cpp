/*
 * Checks how the colours of a selection are grouped and how the commands change them through the
 * targets that grouping returns. The first two tests call selection_colors on a built document;
 * the other two open a session and run commands by name, with styles and variables made by
 * commands as well. A target names a layer, fills or strokes, a position in that list and perhaps
 * a character range. The steps within a session test build on each other, so their order matters.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"
#include "engine/cmd/style/selection_color_commands.h"
#include "model/style_runs.h"

namespace brendosta::engine::testing {
namespace {

// Opacity is set on the paint while the colour's alpha stays 1, so a half-opaque red differs from
// a full one in the paint, not in the colour.
model::Paint solid(float r, float g, float b, float opacity = 1) {
    model::Paint p{model::SolidPaint{model::Color{r, g, b, 1}}};
    p.opacity = opacity;
    return p;
}

// JSON form of a target as the commands take it; a null range means the whole layer.
Json target(NodeId id, bool fills, int index, Json range = nullptr) {
    return Json{{"id", id}, {"fills", fills}, {"index", index}, {"range", std::move(range)}};
}

TEST(SelectionColors, GroupsByPaintStyleAndVariable) {
    DocBuilder b;
    NodeId frame = b.frame("F", 0, 0, 100, 100);
    NodeId a = b.rect("A", 0, 0, 10, 10, frame);
    NodeId c = b.rect("C", 0, 0);
    NodeId half = b.rect("Half", 0, 0);
    NodeId bound = b.rect("Bound", 0, 0);
    NodeId mask = b.rect("Mask", 0, 0, 10, 10, frame);
    // Five layers share the same red, so any split between them must come from the binding or the
    // mask flag set below, not from the paint.
    for (NodeId id : {frame, a, c, bound, mask})
        b.node(id).fills = {solid(1, 0, 0)};
    b.node(frame).strokes = {solid(1, 0, 0)};
    b.node(half).fills = {solid(1, 0, 0, 0.5f)};
    b.node(bound).bound->insert_or_assign("fills/0/color", "VariableID:1");
    b.node(mask).is_mask = true;
    model::Paint hidden = solid(0, 1, 0);
    hidden.visible = false;
    b.node(c).fills.push_back(hidden);

    // `a` is reached twice, by name and as a child of the frame, yet must be listed once. The
    // three groups are plain red, red at half opacity and red bound to a variable; the hidden
    // green on `c` makes no fourth.
    auto colors = selection_colors(b.doc, std::vector<NodeId>{frame, a, c, half, bound});
    ASSERT_EQ(colors.size(), 3u);
    // A frame and its child each once, fills before strokes; the mask is left out.
    EXPECT_EQ(colors[0].targets,
              (std::vector<PaintTarget>{
                  {frame, true, 0, {}}, {frame, false, 0, {}}, {a, true, 0, {}}, {c, true, 0, {}}}));
    EXPECT_EQ(colors[1].targets, (std::vector<PaintTarget>{{half, true, 0, {}}}));
    EXPECT_EQ(colors[2].variable, "VariableID:1");
}

TEST(SelectionColors, TextWithCharacterFillsGivesRanges) {
    DocBuilder b;
    NodeId t = b.text("T", "Blue rest");
    NodeId plain = b.text("P", "Plain");
    b.node(t).fills = {solid(0, 0, 0)};
    b.node(plain).fills = {solid(0, 0, 0)};
    model::TextStyle blue;
    blue.fills = std::vector{solid(0, 0, 1)};
    // The run covers "Blue", characters 0 to 4, and the other five characters have no fills of
    // their own.
    std::get<model::Text>(b.node(t).kind)->runs = {model::StyleRun{0, 4, blue}};
    auto colors = selection_colors(b.doc, std::vector<NodeId>{t, plain});
    ASSERT_EQ(colors.size(), 2u);
    EXPECT_EQ(colors[0].targets, (std::vector<PaintTarget>{{t, true, 0, CharRange{0, 4}}}));
    // Characters 4 to 9 fall back to the layer's black and join the plain layer, whose target has
    // no range because the whole text shows one paint.
    EXPECT_EQ(colors[1].targets,
              (std::vector<PaintTarget>{{t, true, 0, CharRange{4, 9}}, {plain, true, 0, {}}}));
    EXPECT_FALSE(colors[0].style);
}

TEST(SelectionColorCommands, ApplyStyleAndSelect) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    NodeId t = b.text("T", "Hello world");
    b.node(r).fills = {solid(1, 0, 0)};
    b.node(t).fills = {solid(0, 0, 0)};
    Session s = b.session();
    std::string green =
        run(s, "style.create", Json{{"type", "paint"}, {"name", "Green"}, {"value", "#00FF00"}})["id"];
    // A style of the wrong kind, needed for the "a color style is required" case below.
    std::string title =
        run(s, "style.create", Json{{"type", "text"}, {"name", "Title"}, {"value", Json::object()}})["id"];
    Json listed = run(s, "selection.colors", Json{{"ids", ids({r, t})}});
    ASSERT_EQ(listed["colors"].size(), 2u);
    EXPECT_EQ(listed["colors"][0]["targets"][0], target(r, true, 0));

    // Each case breaks one thing: targets missing, targets empty, a fill position of 3 on a layer
    // with one fill, a text style, and an unknown style.
    const std::pair<Json, std::string> errors[] = {
        {Json{{"style", green}}, "`targets` is required"},
        {Json{{"targets", Json::array()}, {"style", green}}, "`targets` must not be empty"},
        {Json{{"targets", {target(r, true, 3)}}, {"style", green}},
         "a selection color target no longer exists"},
        {Json{{"targets", {target(r, true, 0)}}, {"style", title}}, "a color style is required"},
        {Json{{"targets", {target(r, true, 0)}}, {"style", "nope"}}, "no such color style"},
    };
    for (const auto& [params, text] : errors)
        expect_error(s, "selection.applyColorStyle", params,
                     "invalid parameters for `selection.applyColorStyle`: " + text);

    // The style is given by name here and by id in the error cases. The rectangle is targeted
    // whole, the text only in characters 6 to 11, "world".
    run(s, "selection.applyColorStyle",
        Json{{"targets", {target(r, true, 0), target(t, true, 0, {6, 11})}}, {"style", "Green"}});
    EXPECT_EQ(node(s, r)->styles->fill, green);
    EXPECT_EQ(node(s, r)->fills, (std::vector{solid(0, 1, 0)}));
    const auto& text = *std::get<model::Text>(node(s, t)->kind);
    EXPECT_EQ(model::style_at(text, 6).fills, (std::vector{solid(0, 1, 0)}));
    // "Hello" keeps no fills of its own and the text layer gets no fill style, since a range must
    // not link the layer as a whole.
    EXPECT_FALSE(model::style_at(text, 0).fills);
    EXPECT_FALSE(node(s, t)->styles->fill);

    // The text is given first and twice; the answer holds each layer once, in ascending id order,
    // and the tab's selection follows it.
    Json picked = run(s, "selection.selectColor",
                      Json{{"targets", {target(t, true, 0), target(r, true, 0), target(t, true, 0)}}});
    EXPECT_EQ(picked, (Json{{"ids", {std::min(r, t), std::max(r, t)}}}));
    EXPECT_EQ(s.tabs[0].selection.size(), 2u);
}

TEST(SelectionColorCommands, SetPaintReplacesOneSlotAndEndsItsColourBinding) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    NodeId t = b.text("T", "Hello world");
    b.node(t).fills = {solid(0, 0, 0)};
    b.node(r).fills = {solid(1, 0, 0)};
    b.node(r).strokes = {solid(0, 1, 0)};
    Session s = b.session();
    run(s, "variable.createCollection", Json{{"name", "Theme"}});
    run(s, "variable.create",
        Json{{"collection", "Theme"}, {"name", "ink"}, {"type", "color"}, {"value", "#FF0000"}});
    run(s, "variable.create",
        Json{{"collection", "Theme"}, {"name", "edge"}, {"type", "color"}, {"value", "#00FF00"}});
    std::string red =
        run(s, "style.create", Json{{"type", "paint"}, {"name", "Red"}, {"value", "#FF0000"}})["id"];
    // The style is applied before the variables are bound, so the rectangle starts with a style
    // link and two bindings, and each step below can show which of them survive.
    run(s, "style.apply", Json{{"ids", ids({r})}, {"target", "fill"}, {"style", red}});
    run(s, "variable.bind", Json{{"ids", ids({r})}, {"field", "fills/0/color"}, {"variable", "ink"}});
    run(s, "variable.bind", Json{{"ids", ids({r})}, {"field", "strokes/0/color"}, {"variable", "edge"}});
    ASSERT_EQ(node(s, r)->bound->size(), 2u);

    // The paint it already shows: nothing changes, the style stays.
    const auto before = s.tabs[0].document;
    run(s, "selection.setPaint", Json{{"targets", {target(r, true, 0)}}, {"paint", "#FF0000"}});
    EXPECT_EQ(s.tabs[0].document, before);
    EXPECT_EQ(node(s, r)->styles->fill, red);

    // Only the opacity changes: the colour binding still describes the slot.
    model::Paint faded = solid(1, 0, 0, 0.5f);
    // The paint now differs from the style's, so the style link goes, though the red still matches
    // the variable and the binding stays.
    run(s, "selection.setPaint",
        Json{{"targets", {target(r, true, 0)}},
             {"paint", Json{{"type", "solid"}, {"color", "#FF0000"}, {"opacity", 0.5}}}});
    EXPECT_EQ(node(s, r)->fills, (std::vector{faded}));
    EXPECT_FALSE(node(s, r)->styles->fill);
    EXPECT_EQ(node(s, r)->bound->count("fills/0/color"), 1u);

    // Another colour by hand ends the fill's binding, keeps the stroke's, and is not written over.
    run(s, "selection.setPaint", Json{{"targets", {target(r, true, 0)}}, {"paint", "#0000FF"}});
    EXPECT_EQ(node(s, r)->fills, (std::vector{solid(0, 0, 1)}));
    EXPECT_EQ(node(s, r)->bound->count("fills/0/color"), 0u);
    EXPECT_EQ(node(s, r)->bound->count("strokes/0/color"), 1u);
    // Turning the variable yellow shows that the fill is really free of it: a leftover link would
    // overwrite the blue.
    run(s, "variable.set", Json{{"variable", "ink"}, {"value", "#FFFF00"}});
    EXPECT_EQ(node(s, r)->fills, (std::vector{solid(0, 0, 1)}));

    // A range recolours those characters only.
    run(s, "selection.setPaint", Json{{"targets", {target(t, true, 0, {0, 5})}}, {"paint", "#0000FF"}});
    // "Hello" gets a blue fill of its own, while character 6 has none and the layer's own fill
    // stays black.
    const auto& text = *std::get<model::Text>(node(s, t)->kind);
    EXPECT_EQ(model::style_at(text, 0).fills, (std::vector{solid(0, 0, 1)}));
    EXPECT_FALSE(model::style_at(text, 6).fills);
    EXPECT_EQ(node(s, t)->fills, (std::vector{solid(0, 0, 0)}));

    // The number 7 is refused just like a missing paint, and stroke position 4 is out of range
    // because the rectangle has a single stroke.
    const std::pair<Json, std::string> errors[] = {
        {Json{{"paint", "#FF0000"}}, "`targets` is required"},
        {Json{{"targets", {target(r, true, 0)}}}, "`paint` must be a paint"},
        {Json{{"targets", {target(r, true, 0)}}, {"paint", 7}}, "`paint` must be a paint"},
        {Json{{"targets", {target(r, false, 4)}}, {"paint", "#FF0000"}},
         "a selection color target no longer exists"},
    };
    for (const auto& [params, text] : errors)
        expect_error(s, "selection.setPaint", params, "invalid parameters for `selection.setPaint`: " + text);
}

}  // namespace
}  // namespace brendosta::engine::testing
