/*
 * Runs the pattern fill, brush and width profile commands against small documents and reads back
 * what they stored. Each test builds its layers with a DocBuilder, takes a session from it and
 * sends several commands to the same layer, so later steps start from the result of earlier ones.
 * The shared pattern is that numbers outside a range are pulled to its nearest end, while unknown
 * preset names and unusable sources are refused with a message.
 */
#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"

namespace brendosta::engine::testing {
namespace {

// Expected refusal for an unknown brush preset. The ranges it lists for scatter and sizeJitter are
// the ones the clamps in the test below hold to.
const std::string_view kBrushMessage =
    "invalid parameters for `stroke.brush`: brush: a preset (taper|ink|ribbon|bristle: stretched; "
    "dots|stars|confetti|leaves: scattered), {preset, spacing? (× weight), sizeJitter? (0-1), "
    "rotationJitter? "
    "(0-1), scatter? (0-4 × weight), seed?}, or null (a plain stroke)";

TEST(PatternFill, TilesAnotherLayer) {
    DocBuilder b;
    NodeId frame = b.frame("F", 0, 0, 100, 100);
    NodeId source = b.rect("Src", 0, 0, 10, 10, frame);
    NodeId sibling = b.rect("Sib", 20, 0, 10, 10, frame);
    // With no fills to begin with, a size of one after the command shows that the pattern was
    // added.
    b.node(sibling).fills.clear();
    Session s = b.session();
    // Scale 1000 is above the limit and must be stored as 100; opacity is given in percent, so 50
    // becomes 0.5.
    run(s, "fill.pattern",
        Json{{"source", source},
             {"ids", ids({sibling})},
             {"scale", 1000},
             {"tile", "verticalHex"},
             {"spacing", {2, 3}},
             {"opacity", 50}});
    ASSERT_EQ(node(s, sibling)->fills.size(), 1u);
    const model::Paint& paint = node(s, sibling)->fills[0];
    const auto* pattern = model::paint_if<model::PatternPaint>(&paint.kind);
    // Fatal, because the pointer is dereferenced in the checks that follow.
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(pattern->source, source);
    EXPECT_EQ(pattern->scale, 100);
    EXPECT_EQ(pattern->tile, model::PatternTile::verticalHex);
    EXPECT_EQ(pattern->spacing.x, 2);
    EXPECT_EQ(pattern->spacing.y, 3);
    EXPECT_EQ(paint.opacity, 0.5f);

    // Zero is raised to the smallest scale, 0.01, so a tile never shrinks to nothing.
    run(s, "fill.pattern", Json{{"source", source}, {"ids", ids({sibling})}, {"scale", 0}});
    EXPECT_EQ(model::paint_get<model::PatternPaint>(node(s, sibling)->fills[0].kind).scale, 0.01);
    // A scale that is not a number falls back to 1 instead of failing the command.
    run(s, "fill.pattern", Json{{"source", source}, {"ids", ids({sibling})}, {"scale", "big"}});
    EXPECT_EQ(model::paint_get<model::PatternPaint>(node(s, sibling)->fills[0].kind).scale, 1);

    // The frame contains the source, so filling it with the source's picture is refused just like
    // filling the source with itself.
    for (NodeId refused : {source, frame})
        expect_error(s, "fill.pattern", Json{{"source", source}, {"ids", ids({refused})}},
                     "invalid parameters for `fill.pattern`: a layer can't be filled with itself or a layer "
                     "inside it");
    // A page has an id too, but it cannot serve as a tile; id 999 below gets the same message.
    expect_error(s, "fill.pattern", Json{{"source", b.page}, {"ids", ids({sibling})}},
                 "invalid parameters for `fill.pattern`: `source` must be a layer");
    expect_error(s, "fill.pattern", Json{{"source", 999}, {"ids", ids({sibling})}},
                 "invalid parameters for `fill.pattern`: `source` must be a layer");
}

TEST(StrokeBrush, PresetsClampsAndPlainStrokes) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    // Removing the strokes first shows that the command gives a bare layer one opaque black stroke
    // for the brush to paint.
    b.node(r).strokes.clear();
    Session s = b.session();
    // Each number is out of range: spacing 0 becomes 0.1, scatter 10 becomes 4 and sizeJitter -1
    // becomes 0.
    run(s, "stroke.brush",
        Json{{"ids", ids({r})}, {"preset", "ink"}, {"spacing", 0}, {"scatter", 10}, {"sizeJitter", -1}});
    ASSERT_EQ(node(s, r)->strokes.size(), 1u);
    EXPECT_EQ(node(s, r)->strokes[0], (model::Paint{model::SolidPaint{model::Color{0, 0, 0, 1}}}));
    const auto& brush = node(s, r)->stroke->brush;
    ASSERT_TRUE(brush);
    EXPECT_EQ(brush->preset, "ink");
    EXPECT_EQ(brush->spacing, 0.1);
    EXPECT_EQ(brush->scatter, 4);
    EXPECT_EQ(brush->size_jitter, 0);

    // A null preset takes the brush off but leaves the stroke paint, so the layer returns to a
    // plain stroke.
    run(s, "stroke.brush", Json{{"ids", ids({r})}, {"preset", nullptr}});
    EXPECT_FALSE(node(s, r)->stroke->brush);
    EXPECT_EQ(node(s, r)->strokes.size(), 1u);
    expect_error(s, "stroke.brush", Json{{"ids", ids({r})}, {"preset", "pencil"}}, kBrushMessage);
}

TEST(StrokeWidthProfile, PresetWinsOverPoints) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    // This layer gets the preset without points, as the reference for what the preset alone
    // produces.
    NodeId other = b.rect("O", 0, 0);
    Session s = b.session();
    // A null preset counts as not given, so the three points are used.
    run(s, "stroke.widthProfile",
        Json{{"ids", ids({r})}, {"preset", nullptr}, {"points", {{0, 1}, {0.5, 3}, {1, 1}}}});
    ASSERT_TRUE(node(s, r)->stroke->width_profile);
    EXPECT_EQ(node(s, r)->stroke->width_profile->points.size(), 3u);
    // Preset and points are both given; the profile must equal that of the other layer, which
    // proves the points were ignored.
    run(s, "stroke.widthProfile",
        Json{{"ids", ids({r})}, {"preset", "taper"}, {"points", {{0, 1}, {0.5, 3}, {1, 1}}}});
    run(s, "stroke.widthProfile", Json{{"ids", ids({other})}, {"preset", "taper"}});
    ASSERT_TRUE(node(s, r)->stroke->width_profile);
    EXPECT_EQ(node(s, r)->stroke->width_profile, node(s, other)->stroke->width_profile);
    // With neither preset nor points the existing profile is cleared.
    run(s, "stroke.widthProfile", Json{{"ids", ids({r})}});
    EXPECT_FALSE(node(s, r)->stroke->width_profile);
    auto bad = execute_command(s, "stroke.widthProfile", Json{{"ids", ids({r})}, {"preset", "zigzag"}});
    ASSERT_FALSE(bad);
    // rfind with position 0 can match only at the start, so a result of 0 means the message begins
    // with this text; the rest of it is not checked.
    EXPECT_EQ(bad.error().text().rfind("invalid parameters for `stroke.widthProfile`: widthProfile: a preset "
                                       "(uniform|wedge|taper|eye|rounded|pinch)",
                                       0),
              0u)
        << bad.error().text();
}

}  // namespace
}  // namespace brendosta::engine::testing
