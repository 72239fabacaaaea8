/*
 * Runs the list commands through a session and checks the resulting layers or the error text. Each
 * test builds a document, prepares its layers before the session is made, then runs commands and
 * reads the nodes back. Commands within one session build on each other, so their order matters;
 * the table tests start from a new document for every case. Lists run bottom first, so the last
 * item is the top one.
 */
#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"

namespace brendosta::engine::testing {
namespace {

// Transparency goes into the paint's opacity and the colour stays at alpha 1, the same split the
// commands make, so whole paints can be compared.
model::Paint solid(float r, float g, float b, float opacity = 1) {
    model::Paint p{model::SolidPaint{model::Color{r, g, b, 1}}};
    p.opacity = opacity;
    return p;
}
// Same float expression as in the command code, which lets the tests compare for exact equality.
const float kGrey = 217.0f / 255.0f;

// The fills are cleared first, so each comparison shows only what the command added: white for the
// frame, grey for the rectangle and the text. The stroke is black even on a frame.
TEST(PaintAdd, DefaultsFollowTheLayerKind) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    NodeId f = b.frame("F", 0, 0, 50, 50);
    NodeId t = b.text("T", "hi");
    for (NodeId id : {r, f, t})
        b.node(id).fills.clear();
    Session s = b.session();
    run(s, "fill.add", Json{{"ids", ids({r, f, t})}});
    EXPECT_EQ(node(s, r)->fills, (std::vector{solid(kGrey, kGrey, kGrey)}));
    EXPECT_EQ(node(s, f)->fills, (std::vector{solid(1, 1, 1)}));
    EXPECT_EQ(node(s, t)->fills, (std::vector{solid(kGrey, kGrey, kGrey)}));
    run(s, "stroke.add", Json{{"ids", ids({f})}});
    EXPECT_EQ(node(s, f)->strokes, (std::vector{solid(0, 0, 0)}));

    // A null `paint` counts as missing, so `color` is used; in the next command both are given and
    // `paint` wins.
    run(s, "fill.add", Json{{"ids", ids({r})}, {"paint", nullptr}, {"color", "#FF0000"}});
    EXPECT_EQ(node(s, r)->fills.back(), solid(1, 0, 0));
    run(s, "fill.add", Json{{"ids", ids({r})}, {"paint", "#00FF00"}, {"color", "#FF0000"}});
    EXPECT_EQ(node(s, r)->fills.back(), solid(0, 1, 0));
    // The number 7 is no paint. The message says `fill` and not `fill.add`, because adding and
    // removing report under the short name.
    expect_error(s, "fill.add", Json{{"ids", ids({r})}, {"paint", 7}},
                 "invalid parameters for `fill`: invalid paint");
    // An empty `ids` falls back to the selection, and nothing is selected in this session.
    expect_error(s, "stroke.add", Json{{"ids", Json::array()}},
                 "command `stroke` is not available right now: nothing is selected (pass `ids`)");
}

TEST(PaintRemove, TopByDefaultAndNothingPastTheEnd) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    b.node(r).fills = {solid(1, 0, 0), solid(0, 1, 0), solid(0, 0, 1)};
    Session s = b.session();
    // No index means the top paint: of red, green and blue, the blue one goes.
    run(s, "fill.remove", Json{{"ids", ids({r})}});
    EXPECT_EQ(node(s, r)->fills, (std::vector{solid(1, 0, 0), solid(0, 1, 0)}));
    // Index 7 is past the end of the two paints left, which is no error and removes nothing.
    run(s, "fill.remove", Json{{"ids", ids({r})}, {"index", 7}});
    EXPECT_EQ(node(s, r)->fills.size(), 2u);
    // A fractional index is refused, not rounded to a neighbouring paint.
    expect_error(s, "fill.remove", Json{{"ids", ids({r})}, {"index", 1.5}},
                 "invalid parameters for `fill`: `index` out of range");
    run(s, "fill.remove", Json{{"ids", ids({r})}, {"index", 0}});
    EXPECT_EQ(node(s, r)->fills, (std::vector{solid(0, 1, 0)}));
}

TEST(FillSet, BareLayerGetsTheDefaultFirst) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    b.node(r).fills.clear();
    Session s = b.session();
    // The grey default is added and then recoloured by the same command, so there is one red fill
    // and not a grey one below it.
    run(s, "fill.set", Json{{"ids", ids({r})}, {"color", "#FF0000"}});
    EXPECT_EQ(node(s, r)->fills, (std::vector{solid(1, 0, 0)}));

    DocBuilder b2;
    NodeId bare = b2.rect("R", 0, 0);
    b2.node(bare).fills.clear();
    NodeId two = b2.rect("Two", 0, 0);
    b2.node(two).fills = {solid(1, 0, 0), solid(0, 1, 0)};
    Session s2 = b2.session();
    // The bare layer gets one default paint first, which makes index 0 valid but not 1; the
    // message reports the index asked for.
    expect_error(s2, "fill.set", Json{{"ids", ids({bare})}, {"index", 1}},
                 "invalid parameters for `fill.set`: no paint at index 1");
    expect_error(s2, "fill.set", Json{{"ids", ids({two})}, {"index", 2}},
                 "invalid parameters for `fill.set`: no paint at index 2");
    expect_error(s2, "fill.set", Json{{"ids", ids({two})}, {"paint", 7}},
                 "invalid parameters for `fill.set`: invalid paint");
    // Black at half opacity: the default stroke paint comes first, then the opacity is applied to
    // it.
    run(s2, "stroke.set", Json{{"ids", ids({two})}, {"opacity", 0.5}});
    EXPECT_EQ(node(s2, two)->strokes, (std::vector{solid(0, 0, 0, 0.5f)}));
}

TEST(FillSet, ValuesChangeTheTopPaint) {
    struct Case {
        Json params;
        model::Paint expected;
    };
    // Both expected paints start from the top paint of the loop below, green at 0.8, with one
    // field changed.
    model::Paint burned = solid(0, 1, 0, 0.8f);
    burned.blend = model::BlendMode::colorBurn;
    model::Paint hidden = solid(0, 1, 0, 0.8f);
    hidden.visible = false;
    // Opacity 50 is a percentage and 0.5 a fraction, and both give 0.5; 150 and -3 are held to 1
    // and 0. An opaque colour keeps the 0.8, while the array's alpha of 0.5 replaces it. Values
    // that can't be read (colour 7, blend "sparkle", visible "maybe") leave the paint unchanged
    // and raise no error. In the last case the new paint is put in first and the opacity is
    // applied on top.
    const Case cases[] = {
        {Json{{"opacity", 50}}, solid(0, 1, 0, 0.5f)},
        {Json{{"opacity", 0.5}}, solid(0, 1, 0, 0.5f)},
        {Json{{"opacity", 150}}, solid(0, 1, 0, 1)},
        {Json{{"opacity", -3}}, solid(0, 1, 0, 0)},
        {Json{{"opacity", "40%"}}, solid(0, 1, 0, 0.4f)},
        {Json{{"color", "#0000FF"}}, solid(0, 0, 1, 0.8f)},
        {Json{{"color", Json::array({1, 0, 0, 0.5})}}, solid(1, 0, 0, 0.5f)},
        {Json{{"color", 7}}, solid(0, 1, 0, 0.8f)},
        {Json{{"blend", "color-burn"}}, burned},
        {Json{{"blend", "colorBurn"}}, burned},
        {Json{{"blend", "sparkle"}}, solid(0, 1, 0, 0.8f)},
        {Json{{"visible", "no"}}, hidden},
        {Json{{"visible", "maybe"}}, solid(0, 1, 0, 0.8f)},
        {Json{{"paint", "#FF0000"}, {"opacity", 0.25}}, solid(1, 0, 0, 0.25f)},
    };
    for (const Case& c : cases) {
        DocBuilder b;
        NodeId r = b.rect("R", 0, 0);
        b.node(r).fills = {solid(1, 0, 0), solid(0, 1, 0, 0.8f)};
        Session s = b.session();
        Json params = c.params;
        params["ids"] = ids({r});
        run(s, "fill.set", params);
        // The lower paint must stay red, which shows that only the top one is edited when no index
        // is given.
        EXPECT_EQ(node(s, r)->fills[0], solid(1, 0, 0)) << c.params.dump();
        EXPECT_EQ(node(s, r)->fills[1], c.expected) << c.params.dump();
    }
}

TEST(FillSet, DetachesTheStyleAndDropsChangedBindings) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    b.node(r).fills = {solid(1, 0, 0)};
    b.node(r).styles->fill = "S:1";
    *b.node(r).bound = {{"fills/0/color", "VariableID:1"}, {"fills/0/opacity", "VariableID:2"}};
    Session s = b.session();
    // Only the opacity changes, from 1 to 0.5, so its binding is dropped and the colour's stays.
    // The style link goes whichever property was edited.
    run(s, "fill.set", Json{{"ids", ids({r})}, {"opacity", 0.5}});
    EXPECT_FALSE(node(s, r)->styles->fill.has_value());
    EXPECT_EQ(*node(s, r)->bound, (std::map<std::string, std::string>{{"fills/0/color", "VariableID:1"}}));
}

TEST(FillMove, ItemsBindingsAndStyle) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    const model::Paint A = solid(1, 0, 0), B = solid(0, 1, 0), C = solid(0, 0, 1);
    b.node(r).fills = {A, B, C};
    b.node(r).styles->fill = "S:1";
    *b.node(r).bound = {{"fills/0/color", "VariableID:1"}};
    Session s = b.session();
    // `to` is the place the item has after the move: A ends at index 2, B and C slide down by one,
    // and A's binding is renamed from fills/0 to fills/2.
    run(s, "fill.move", Json{{"ids", ids({r})}, {"from", 0}, {"to", 2}});
    EXPECT_EQ(node(s, r)->fills, (std::vector{B, C, A}));
    EXPECT_EQ(*node(s, r)->bound, (std::map<std::string, std::string>{{"fills/2/color", "VariableID:1"}}));
    EXPECT_FALSE(node(s, r)->styles->fill.has_value());

    const Snapshot before = s.tabs[0].document;
    // Place 3 does not exist in a list of three, so the layer is skipped without an error.
    run(s, "fill.move", Json{{"ids", ids({r})}, {"from", 0}, {"to", 3}});
    EXPECT_EQ(node(s, r)->fills, (std::vector{B, C, A}));
    expect_error(s, "fill.move", Json{{"ids", ids({r})}, {"to", 1}},
                 "invalid parameters for `fill.move`: `from` must be a number");
    // The unknown id is reported before the move loop is reached, since the loop itself passes
    // over ids it can't find.
    expect_error(s, "grid.move", Json{{"ids", ids({r, 999})}, {"from", 0}, {"to", 1}}, "no such node 999");
}

TEST(MoveEqualIndices, ChangesNothing) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    b.node(r).effects = {model::Effect{model::LayerBlur{}}, model::Effect{model::Noise{}}};
    b.node(r).styles->effect = "S:2";
    Session s = b.session();
    const Snapshot before = s.tabs[0].document;
    // Moving an item onto its own place must not count as an edit, so the style link survives; the
    // real move after it clears the link.
    run(s, "effect.move", Json{{"ids", ids({r})}, {"from", 1}, {"to", 1}});
    EXPECT_EQ(node(s, r)->styles->effect, "S:2");
    run(s, "effect.move", Json{{"ids", ids({r})}, {"from", 1}, {"to", 0}});
    EXPECT_TRUE(std::holds_alternative<model::Noise>(node(s, r)->effects[0].kind));
    EXPECT_FALSE(node(s, r)->styles->effect.has_value());
}

TEST(EffectCommands, AddSetRemove) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    Session s = b.session();
    set_selection(s, {r});
    // No `ids` here or in the commands below, so they act on the selection set above.
    run(s, "effect.add");
    ASSERT_EQ(node(s, r)->effects.size(), 1u);
    const auto* shadow = std::get_if<model::DropShadow>(&node(s, r)->effects[0].kind);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->color, (model::Color{0, 0, 0, 0.25f}));
    EXPECT_EQ(shadow->offset.y, 4);
    EXPECT_EQ(shadow->radius, 4);
    // The type name matches in spite of its capitals and hyphen.
    run(s, "effect.add", Json{{"type", "Background-Blur"}});
    EXPECT_TRUE(std::holds_alternative<model::BackgroundBlur>(node(s, r)->effects[1].kind));
    // Type names are not completed: "shadow" does not stand for a drop shadow.
    expect_error(s, "effect.add", Json{{"type", "shadow"}},
                 "invalid parameters for `effect.add`: unknown effect type `shadow`");
    // A misspelt property is refused, not ignored, and the message lists the names this effect
    // type takes.
    expect_error(
        s, "effect.add", Json{{"effect", {{"type", "layerBlur"}, {"radious", 3}}}},
        "invalid parameters for `effect.add`: `effect`: unknown properties: radious (a layerBlur takes "
        "blur_type, end, radius, start, start_radius, type, visible)");

    expect_error(s, "effect.set", Json{{"index", 0}},
                 "invalid parameters for `effect.set`: `effect` required");
    run(s, "effect.set", Json{{"index", 0}, {"effect", {{"type", "noise"}}}});
    EXPECT_TRUE(std::holds_alternative<model::Noise>(node(s, r)->effects[0].kind));
    // An index past the end changes nothing here, unlike `fill.set`, which reports an error.
    run(s, "effect.set", Json{{"index", 5}, {"effect", {{"type", "glass"}}}});
    EXPECT_EQ(node(s, r)->effects.size(), 2u);

    // The index is required, whereas `fill.remove` takes the top item without one.
    expect_error(s, "effect.remove", Json::object(),
                 "invalid parameters for `effect.remove`: `index` must be a number");
    run(s, "effect.remove", Json{{"index", 0}});
    ASSERT_EQ(node(s, r)->effects.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<model::BackgroundBlur>(node(s, r)->effects[0].kind));
}

TEST(GridCommands, DefaultGridAndReaderErrors) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    Session s = b.session();
    run(s, "grid.add", Json{{"ids", ids({r})}});
    ASSERT_EQ(node(s, r)->grids().size(), 1u);
    const model::LayoutGrid& g = node(s, r)->grids()[0];
    EXPECT_EQ(g.kind, model::GridKind::grid);
    EXPECT_EQ(g.size, 10);
    EXPECT_EQ(g.count, 5u);
    EXPECT_EQ(g.gutter, 20);
    EXPECT_EQ(g.color, (model::Color{1, 0, 0, 0.1f}));

    // Calls the dispatcher directly because only the start of the message and the offending word
    // are checked, not the wording between them.
    auto bad = execute_command(s, "grid.add", Json{{"ids", ids({r})}, {"grid", {{"kind", "diagonal"}}}});
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().text().rfind("invalid parameters for `grid.add`: `grid`: ", 0), 0u)
        << bad.error().text();
    EXPECT_NE(bad.error().text().find("diagonal"), std::string::npos) << bad.error().text();

    run(s, "grid.remove", Json{{"ids", ids({r})}, {"index", 0}});
    EXPECT_TRUE(node(s, r)->grids().empty());
}

TEST(ExportCommands, ScaleStepsAndSettings) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    Session s = b.session();
    // Each added setting steps on from the one before: scale 1, then 2, then 3. Scale 1 has no
    // suffix.
    for (int i = 0; i < 3; ++i)
        run(s, "export.add", Json{{"ids", ids({r})}});
    const auto& exports = node(s, r)->exports();
    ASSERT_EQ(exports.size(), 3u);
    EXPECT_EQ(exports[0].size, model::ExportSize(model::ExportScale{1}));
    EXPECT_EQ(exports[0].suffix, "");
    EXPECT_EQ(exports[1].size, model::ExportSize(model::ExportScale{2}));
    EXPECT_EQ(exports[1].suffix, "@2x");
    EXPECT_EQ(exports[2].size, model::ExportSize(model::ExportScale{3}));
    EXPECT_EQ(exports[2].suffix, "@3x");

    run(s, "export.add",
        Json{{"ids", ids({r})}, {"setting", {{"size", "512w"}, {"format", "PDF"}, {"bleed", "3mm"}}}});
    const model::ExportSetting& w = node(s, r)->exports()[3];
    EXPECT_EQ(w.size, model::ExportSize(model::ExportWidth{512}));
    EXPECT_EQ(w.format, model::ExportFormat::pdf);
    // 3 mm in points is 3 × 72 / 25.4, about 8.504; the tolerance allows for floating-point
    // rounding.
    EXPECT_NEAR(w.print.bleed, 3 * 72 / 25.4, 1e-9);
    EXPECT_TRUE(w.contentsOnly);
    // The last setting is now a fixed width with no scale to step on from, so the next one starts
    // again at 1.
    run(s, "export.add", Json{{"ids", ids({r})}});
    EXPECT_EQ(node(s, r)->exports()[4].size, model::ExportSize(model::ExportScale{1}));

    expect_error(s, "export.add", Json{{"ids", ids({r})}, {"setting", {{"format", "tiff"}}}},
                 "invalid parameters for `export.add`: format: png|jpg|svg|pdf|webp");

    // The control character is dropped from the suffix and "yes" is read as true. The size is not
    // among the parameters, so it stays at scale 2.
    run(s, "export.update", Json{{"ids", ids({r})}, {"index", 1}, {"suffix", "-big\x01"}, {"cmyk", "yes"}});
    const model::ExportSetting& u = node(s, r)->exports()[1];
    EXPECT_EQ(u.suffix, "-big");
    EXPECT_TRUE(u.print.cmyk);
    EXPECT_EQ(u.size, model::ExportSize(model::ExportScale{2}));
    expect_error(s, "export.update", Json{{"ids", ids({r})}, {"index", 1}, {"size", 65}},
                 "invalid parameters for `export.update`: size: 2x, 512w or 512h (or {by: "
                 "scale|width|height, value})");
    // 2.1 inches are 151.2 points, above the limit of 144.
    expect_error(
        s, "export.update", Json{{"ids", ids({r})}, {"index", 1}, {"bleed", "2.1in"}},
        "invalid parameters for `export.update`: bleed: points, or a length like \"3mm\" or \"0.125in\" "
        "(up to 144 pt, 2 in)");
    // There is no setting at index 9, yet the bad value is still reported, so values are checked
    // whether or not the index exists.
    expect_error(s, "export.update", Json{{"ids", ids({r})}, {"index", 9}, {"svgIdAttribute", "maybe"}},
                 "invalid parameters for `export.update`: svgIdAttribute: true or false");

    // Five settings become four, and the one renamed "-big" moves from index 1 to 0.
    run(s, "export.remove", Json{{"ids", ids({r})}, {"index", 0}});
    EXPECT_EQ(node(s, r)->exports().size(), 4u);
    EXPECT_EQ(node(s, r)->exports()[0].suffix, "-big");
}

TEST(ExportCommands, StepAfterLargeAndFractionalScales) {
    struct Case {
        model::ExportSize last;
        double next;
        std::string suffix;
    };
    // Scale 1.5 steps to the next whole number, 2, not to 2.5. Scale 64 stays at 64 and repeats
    // its suffix, and a fixed width starts again at scale 1 with no suffix.
    const Case cases[] = {
        {model::ExportScale{1.5}, 2, "@2x"},
        {model::ExportScale{64}, 64, "@64x"},
        {model::ExportWidth{512}, 1, ""},
    };
    for (const Case& c : cases) {
        DocBuilder b;
        NodeId r = b.rect("R", 0, 0);
        model::ExportSetting last;
        last.size = c.last;
        b.node(r).extras->exports = {last};
        Session s = b.session();
        run(s, "export.add", Json{{"ids", ids({r})}});
        EXPECT_EQ(node(s, r)->exports()[1].size, model::ExportSize(model::ExportScale{c.next}));
        EXPECT_EQ(node(s, r)->exports()[1].suffix, c.suffix);
    }
}

}  // namespace
}  // namespace brendosta::engine::testing
