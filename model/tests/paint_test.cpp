/*
 * Exercises paint values and the functions that work on them: solid colours, gradients, image
 * filters and placement, pattern tiling, and blend mode names. Much of it feeds in NaN,
 * infinities, out-of-range numbers or unsorted stops and checks that the result is cleaned up or
 * reported as empty. The helper at the top builds a gradient from a list of stops exactly as
 * given, which lets the sorting and interpolation tests supply disorder on purpose. Expected
 * colours and matrices are compared exactly, so the inputs are mostly numbers whose arithmetic has
 * no rounding, such as halves and quarters.
 */
#include "model/paint.h"

#include <cmath>
#include <limits>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

namespace brendosta::model {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kBlack{0, 0, 0, 1};

// Keeps the stops in the given order and unclamped, and leaves the gradient's other fields at
// their defaults.
Gradient gradient_of(std::vector<ColorStop> stops) {
    Gradient g;
    g.stops = std::move(stops);
    return g;
}

TEST(PaintRecord, Defaults) {
    const Paint p;
    EXPECT_EQ(p.kind.index(), 0u);
    EXPECT_EQ(p.opacity, 1.0f);
    EXPECT_TRUE(p.visible);
    EXPECT_EQ(p.blend, BlendMode::normal);
    const ImagePaint img;
    EXPECT_EQ(img.scale_mode, ImageScaleMode::fill);
    EXPECT_EQ(img.scale, 1.0);
    EXPECT_FALSE(img.crop);
    EXPECT_TRUE(filters_are_identity(img.filters));
    const PatternPaint pat;
    EXPECT_EQ(pat.tile, PatternTile::grid);
    EXPECT_EQ(pat.align, PatternAlign::start);
    EXPECT_EQ(pat.scale, 1.0);
    // The name and label arrays are indexed by the enumerator's value, so reordering the enum
    // means reordering both arrays with it.
    EXPECT_EQ(kBlendModeNames[static_cast<int>(BlendMode::luminosity)], "luminosity");
    EXPECT_EQ(kBlendModeLabels[static_cast<int>(BlendMode::plusDarker)], "Plus darker");
}

// Gradients, images and patterns live out of line and are shared between copies: a write through one
// copy must never show in another, and equality compares what they hold.
TEST(PaintRecord, BoxedKindsActAsValues) {
    ImagePaint image;
    // A string this long is normally kept on the heap, so the copies below also exercise a member
    // that owns memory.
    image.image = "a-key-longer-than-the-short-string-buffer";
    image.crop = geom::Affine{2, 0, 0, 2, 0.5, 0.5};
    PatternPaint pattern;
    pattern.source = 7;
    // The edit is a plain function pointer; the lambdas below convert to it because they capture
    // nothing.
    struct Case {
        const char* name;
        Paint paint;
        void (*edit)(Paint&);
    };
    // Each edit assigns a fixed value instead of adding to the old one. The loop relies on that,
    // since it applies the same edit twice and expects the same paint.
    const Case cases[] = {
        {"gradient", Paint{gradient_of({{0, kRed}, {1, kBlue}})},
         [](Paint& p) { paint_if<Gradient>(&p.kind)->stops[0].color = kGreen; }},
        {"image", Paint{image}, [](Paint& p) { paint_if<ImagePaint>(&p.kind)->filters.exposure = 0.5f; }},
        {"pattern", Paint{pattern}, [](Paint& p) { paint_get<PatternPaint>(p.kind).scale = 3; }},
    };
    for (const Case& c : cases) {
        const std::vector<Paint> fills = {c.paint};
        std::vector<Paint> copy = fills;
        EXPECT_EQ(copy, fills) << c.name;
        // Changes one copy; the list it came from and the case's own paint must both stay as they
        // were.
        c.edit(copy[0]);
        EXPECT_NE(copy, fills) << c.name;
        EXPECT_EQ(fills[0], c.paint) << c.name;
        Paint back = copy[0];
        // The copy being edited already carries this edit, so repeating it writes the same value
        // and the two must compare equal even though one was written again.
        c.edit(back);
        EXPECT_EQ(back, copy[0]) << c.name;
        // Assigning the untouched paint over the edited one must bring back full equality with the
        // original list.
        copy[0] = c.paint;
        EXPECT_EQ(copy, fills) << c.name;
    }
    // A kind made empty (as a reader does before filling it) holds the kind's defaults.
    Paint made;
    // Creates the kind by its position in the variant, and position 2 has to be ImagePaint.
    // Inserting a kind before it would make this build a different paint.
    made.kind.emplace<2>();
    EXPECT_EQ(made, Paint{ImagePaint{}});
    EXPECT_EQ(paint_get<ImagePaint>(made.kind).scale, 1.0);
    EXPECT_EQ(paint_if<Gradient>(&made.kind), nullptr);
    EXPECT_FALSE(paint_is<SolidPaint>(made.kind));
    // std::as_const selects read access, so the throw on a kind mismatch is checked for reading.
    // The pointer form above returns null for the same mismatch.
    EXPECT_THROW((void)paint_get<Gradient>(std::as_const(made).kind), std::bad_variant_access);
}

// The alpha of 0.4 moves to the paint's opacity and the stored colour becomes opaque. Reading the
// colour back multiplies them, 1 * 0.4, and gives the original alpha again.
TEST(PaintSolid, AlphaBecomesOpacity) {
    const Paint p = paint_solid(Color{1, 0, 0, 0.4f});
    ASSERT_TRUE(paint_is<SolidPaint>(p.kind));
    EXPECT_EQ(paint_get<SolidPaint>(p.kind).color, kRed);
    EXPECT_EQ(p.opacity, 0.4f);
    EXPECT_TRUE(p.visible);
    EXPECT_EQ(p.blend, BlendMode::normal);
    EXPECT_EQ(paint_solid_color(p), (Color{1, 0, 0, 0.4f}));
}

TEST(PaintSolid, SolidColorMultipliesAndClampsAlpha) {
    Paint p;
    p.kind = SolidPaint{Color{0, 1, 0, 0.5f}};
    // Alpha is the product of both values, 0.5 * 0.5 = 0.25. With opacity 4 the product is 2 and
    // is cut to 1; a NaN opacity gives 0.
    p.opacity = 0.5f;
    EXPECT_EQ(paint_solid_color(p), (Color{0, 1, 0, 0.25f}));
    p.opacity = 4;
    EXPECT_EQ(paint_solid_color(p)->a, 1.0f);
    p.opacity = kNaN;
    EXPECT_EQ(paint_solid_color(p)->a, 0.0f);
    p.kind = ImagePaint{};
    // An image has no single colour, so the result is empty instead of black.
    EXPECT_FALSE(paint_solid_color(p));
}

TEST(PaintLabels, KindLabelAndPreview) {
    Paint p = paint_solid(Color{1, 0.5f, 0, 1});
    // The label is the colour in hex: 0.5 * 255 = 127.5 rounds up to 128, which is 80.
    EXPECT_EQ(paint_kind_label(p), "FF8000");
    p.kind = new_gradient(GradientKind::diamond, kRed);
    EXPECT_EQ(paint_kind_label(p), "Diamond");
    p.opacity = 0.1f;
    EXPECT_EQ(paint_preview_color(p), kRed);  // opacity not applied to a gradient's preview
    p.kind = ImagePaint{};
    EXPECT_EQ(paint_kind_label(p), "Image");
    // Images and patterns have no colour of their own to show, so both share this fixed grey.
    const Color grey{179 / 255.0f, 179 / 255.0f, 179 / 255.0f, 1};
    EXPECT_EQ(paint_preview_color(p), grey);
    p.kind = PatternPaint{};
    EXPECT_EQ(paint_kind_label(p), "Pattern");
    EXPECT_EQ(paint_preview_color(p), grey);
}

// The visitor receives references into the paint, so what it assigns stays: red with green raised
// to 1 is stored as yellow.
TEST(PaintLabels, VisitColorsReachesSolidAndEveryStop) {
    Paint solid = paint_solid(kRed);
    int calls = 0;
    paint_visit_colors(solid, [&](Color& c) {
        c.g = 1;
        ++calls;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(paint_get<SolidPaint>(solid.kind).color, (Color{1, 1, 0, 1}));

    Paint grad;
    grad.kind = gradient_of({{0.9f, kRed}, {0.1f, kBlue}});
    std::vector<Color> seen;
    paint_visit_colors(grad, [&](Color& c) {
        seen.push_back(c);
        c = kWhite;
    });
    EXPECT_EQ(seen, (std::vector<Color>{kRed, kBlue}));  // list order, not position order
    for (const ColorStop& s : paint_get<Gradient>(grad.kind).stops)
        EXPECT_EQ(s.color, kWhite);

    Paint image;
    image.kind = ImagePaint{};
    // The counter still holds 1 from the solid paint above and has to start again at 0.
    calls = 0;
    paint_visit_colors(image, [&](Color&) { ++calls; });
    EXPECT_EQ(calls, 0);
}

// The alpha of 0.3 is not carried over: the first stop is fully opaque and the second fully
// transparent in the same colour. In both shapes the width point lies as far from the start as the
// end point does, at right angles to it: 0.5 away for radial and 1 for linear.
TEST(PaintGradient, NewGradient) {
    const Color c{0.2f, 0.4f, 0.6f, 0.3f};
    const Gradient radial = new_gradient(GradientKind::radial, c);
    EXPECT_EQ(radial.kind, GradientKind::radial);
    EXPECT_EQ(radial.from, (geom::Point{0.5, 0.5}));
    EXPECT_EQ(radial.to, (geom::Point{0.5, 1}));
    EXPECT_EQ(radial.width, (geom::Point{1, 0.5}));
    ASSERT_EQ(radial.stops.size(), 2u);
    EXPECT_EQ(radial.stops[0], (ColorStop{0, Color{0.2f, 0.4f, 0.6f, 1}}));
    EXPECT_EQ(radial.stops[1], (ColorStop{1, Color{0.2f, 0.4f, 0.6f, 0}}));

    const Gradient linear = new_gradient(GradientKind::linear, c);
    EXPECT_EQ(linear.from, (geom::Point{0.5, 0}));
    EXPECT_EQ(linear.to, (geom::Point{0.5, 1}));
    EXPECT_EQ(linear.width, (geom::Point{-0.5, 0}));
}

TEST(PaintGradient, SortedStopsCleanAndSortStably) {
    // The NaN stop is dropped, leaving three of four. Blue and white share position 0.2 and must
    // keep their list order, which an unstable sort would not guarantee.
    const Gradient g = gradient_of({{0.8f, kRed}, {kNaN, kGreen}, {0.2f, kBlue}, {0.2f, kWhite}});
    const auto stops = sorted_gradient_stops(g);
    ASSERT_EQ(stops.size(), 3u);
    EXPECT_EQ(stops[0].color, kBlue);
    EXPECT_EQ(stops[1].color, kWhite);
    EXPECT_EQ(stops[2].color, kRed);

    const auto clamped = sorted_gradient_stops(
        gradient_of({{1.5f, Color{2, 0, 0, 1}}, {-std::numeric_limits<float>::infinity(), kRed}}));
    // Position 1.5 is clamped to 1 and its red channel 2 to 1, but the stop at minus infinity is
    // removed instead of being clamped to 0.
    ASSERT_EQ(clamped.size(), 1u);
    EXPECT_EQ(clamped[0], (ColorStop{1, Color{1, 0, 0, 1}}));

    // A gradient without stops still yields one opaque black stop, so the result has a first
    // element to read.
    const auto empty = sorted_gradient_stops(Gradient{});
    EXPECT_EQ(empty, (std::vector<ColorStop>{{0, kBlack}}));
}

TEST(PaintGradient, ColorAt) {
    // The stops are listed end first, so the expected colours come out right only if they are
    // sorted before use.
    const Gradient bw = gradient_of({{1, kWhite}, {0, kBlack}});
    EXPECT_EQ(gradient_color_at(bw, 0.25f), (Color{0.25f, 0.25f, 0.25f, 1}));
    EXPECT_EQ(gradient_color_at(bw, -1), kBlack);
    // NaN is treated like a position before the start and gives the first colour.
    EXPECT_EQ(gradient_color_at(bw, kNaN), kBlack);
    EXPECT_EQ(gradient_color_at(bw, 7), kWhite);

    // Three stops: t in the second span interpolates from the passed stop.
    const Gradient three = gradient_of({{0, kBlack}, {0.5f, kRed}, {1, Color{1, 1, 0, 0}}});
    // 0.75 lies halfway between 0.5 and 1, so green goes from 0 to 0.5 and alpha from 1 to 0.5.
    EXPECT_EQ(gradient_color_at(three, 0.75f), (Color{1, 0.5f, 0, 0.5f}));
    // Beyond the last stop holds the last colour.
    const Gradient inner = gradient_of({{0.2f, kRed}, {0.6f, kBlue}});
    EXPECT_EQ(gradient_color_at(inner, 0.9f), kBlue);
    EXPECT_EQ(gradient_color_at(inner, 0.1f), kRed);
    // Stops in order but with a channel out of range are cleaned before interpolating.
    const Gradient hot = gradient_of({{0, Color{2, 0, 0, 1}}, {1, kBlack}});
    // Red 2 is first cut to 1, and halfway to black that is 0.5. Interpolating before cleaning
    // would give 1.
    EXPECT_EQ(gradient_color_at(hot, 0.5f), (Color{0.5f, 0, 0, 1}));
}

TEST(PaintGradient, CloseStopsGiveTheLaterColour) {
    // The gap is about two float steps at 0.5, and 0.50000005f lands strictly between the stops.
    // Blending would give a purple there; the expected result is the later colour outright, while
    // exactly 0.5 still gives the first.
    const Gradient g = gradient_of({{0.5f, kRed}, {0.5f + 1e-7f, kBlue}});
    EXPECT_EQ(gradient_color_at(g, 0.5f), kRed);
    EXPECT_EQ(gradient_color_at(g, 0.50000005f), kBlue);
}

TEST(PaintFilters, IdentityAndClamp) {
    ImageFilters f;
    EXPECT_TRUE(filters_are_identity(f));
    f.contrast = -0.0f;
    EXPECT_TRUE(filters_are_identity(f));
    f.exposure = kNaN;
    EXPECT_FALSE(filters_are_identity(f));
    f.saturation = 3;
    f.shadows = -std::numeric_limits<float>::infinity();
    f.tint = -0.5f;
    const ImageFilters c = clamp_filters(f);
    // Saturation 3 is cut to 1 and tint -0.5 is in range, so it stays. NaN exposure and the
    // infinite shadows both become 0; the infinity is not pulled to the lower limit.
    EXPECT_EQ(c, (ImageFilters{0, 0, 1, 0, -0.5f, 0, 0}));
}

TEST(PaintFilters, Presets) {
    EXPECT_EQ(image_filter_preset("Vivid"), (ImageFilters{0, 0.2f, 0.45f, 0, 0, -0.1f, 0.1f}));
    // "reset" is a preset with default filters, which differs from the empty result that unknown
    // names give.
    EXPECT_EQ(image_filter_preset("reset"), ImageFilters{});
    const ImageFilters bw{0, 0.15f, -1, 0, 0, 0, 0};
    // Case, spaces, hyphens, the ampersand and the word "and" make no difference, so these four
    // spellings must find the same preset.
    for (const char* name : {"blackAndWhite", "Black & white", "black-and-white", "BLACK WHITE"}) {
        EXPECT_EQ(image_filter_preset(name), bw) << name;
    }
    EXPECT_FALSE(image_filter_preset("sepia"));
    EXPECT_FALSE(image_filter_preset(""));
}

// The 200 by 100 image fills a 100 by 100 box at scale 1, so half its width shows: factor 0.5,
// with (1 - 0.5) / 2 = 0.25 cut from the left. An odd rotation swaps the image's sides, which
// moves the crop to the vertical axis.
TEST(PaintImage, CoverPlacementWithoutCrop) {
    ImagePaint p;
    EXPECT_EQ(image_crop_transform(p, 200, 100, 100, 100), (geom::Affine{0.5, 0, 0, 1, 0.25, 0}));
    p.rotation = 1;
    EXPECT_EQ(image_crop_transform(p, 200, 100, 100, 100), (geom::Affine{1, 0, 0, 0.5, 0, 0.25}));
    p.rotation = -3;  // odd too
    EXPECT_EQ(image_crop_transform(p, 200, 100, 100, 100), (geom::Affine{1, 0, 0, 0.5, 0, 0.25}));
    p.rotation = 2;
    EXPECT_EQ(image_crop_transform(p, 200, 100, 100, 100), (geom::Affine{0.5, 0, 0, 1, 0.25, 0}));
    // Degenerate sizes are floored instead of dividing by zero.
    const geom::Affine t = image_crop_transform(ImagePaint{}, 0, std::nan(""), 0, 0);
    for (double v : {t.a, t.b, t.c, t.d, t.e, t.f})
        EXPECT_TRUE(std::isfinite(v));
}

TEST(PaintImage, CropUsedOnlyWhenUsable) {
    ImagePaint p;
    p.crop = geom::Affine{0.5, 0, 0, 0.5, 0.1, 0.2};
    EXPECT_EQ(image_crop_transform(p, 200, 100, 100, 100), *p.crop);
    const geom::Affine cover{0.5, 0, 0, 1, 0.25, 0};
    // A zero first factor flattens the image, so this crop cannot be inverted and the centred
    // cover placement is used instead. The NaN offset below is rejected the same way.
    p.crop = geom::Affine{0, 0, 0, 0.5, 0.1, 0.2};
    EXPECT_EQ(image_crop_transform(p, 200, 100, 100, 100), cover);
    p.crop = geom::Affine{0.5, 0, 0, 0.5, std::nan(""), 0.2};
    EXPECT_EQ(image_crop_transform(p, 200, 100, 100, 100), cover);
}

// Scale is held between 0.01 and 100, and NaN counts as 1. A source with zero width or infinite
// height gives no layout at all.
TEST(PaintPattern, ScaleClampAndEmptySource) {
    PatternPaint p;
    p.scale = 0;
    EXPECT_EQ(pattern_tile_layout(p, 10, 10, 100, 100)->scale, 0.01);
    p.scale = 500;
    EXPECT_EQ(pattern_tile_layout(p, 10, 10, 100, 100)->scale, 100.0);
    p.scale = std::nan("");
    EXPECT_EQ(pattern_tile_layout(p, 10, 10, 100, 100)->scale, 1.0);
    p.scale = 1;
    EXPECT_FALSE(pattern_tile_layout(p, 0, 10, 100, 100));
    EXPECT_FALSE(pattern_tile_layout(p, 10, std::numeric_limits<double>::infinity(), 100, 100));
}

TEST(PaintPattern, TilingsAndAlignment) {
    PatternPaint p;
    p.spacing = {2, 2};
    p.tile = PatternTile::horizontalHex;
    auto h = pattern_tile_layout(p, 10, 10, 100, 100);
    ASSERT_TRUE(h);
    // Tile 10 plus spacing 2 gives a step of 12. The second row sits 12 down and is shifted by
    // half a step, 6; the third offset repeats that tile one cell to the left, 6 - 12 = -6, to
    // cover the cell's left edge. Two rows make the cell 24 high.
    EXPECT_EQ(h->offsets, (std::vector<geom::Vec2>{{0, 0}, {6, 12}, {-6, 12}}));
    EXPECT_EQ(h->cell_width, 12);
    EXPECT_EQ(h->cell_height, 24);

    // The same arithmetic with the axes exchanged: the second column is shifted vertically and the
    // cell is 24 wide.
    p.tile = PatternTile::verticalHex;
    auto v = pattern_tile_layout(p, 10, 10, 100, 100);
    EXPECT_EQ(v->offsets, (std::vector<geom::Vec2>{{0, 0}, {12, 6}, {12, -6}}));
    EXPECT_EQ(v->cell_width, 24);
    EXPECT_EQ(v->cell_height, 12);

    p.tile = PatternTile::grid;
    // Negative and NaN spacing both count as 0, so the cell is just the 10 by 10 tile.
    p.spacing = {-5, std::nan("")};
    auto g = pattern_tile_layout(p, 10, 10, 100, 100);
    EXPECT_EQ(g->offsets, (std::vector<geom::Vec2>{{0, 0}}));
    EXPECT_EQ(g->cell_width, 10);
    EXPECT_EQ(g->cell_height, 10);
    EXPECT_EQ(g->origin, (geom::Point{0, 0}));

    p.align = PatternAlign::end;
    // End alignment puts the last tile flush with the far edges: 100 - 10 = 90 and 40 - 10 = 30.
    EXPECT_EQ(pattern_tile_layout(p, 10, 10, 100, 40)->origin, (geom::Point{90, 30}));
    p.align = PatternAlign::center;
    // Centring gives (100 - 10) / 2 = 45, while the axis with a NaN box size falls back to 0.
    EXPECT_EQ(pattern_tile_layout(p, 10, 10, 100, std::nan(""))->origin, (geom::Point{45, 0}));
}

TEST(PaintBlend, ParseNames) {
    // An empty want means the text must be rejected. Case and separators are ignored when names
    // are compared, but the whole name has to match: "color" is not taken for "color-burn", and
    // "colorburns" matches nothing.
    struct Case {
        const char* text;
        std::optional<BlendMode> want;
    };
    const Case cases[] = {
        {"Pass through", BlendMode::passThrough},
        {"pass-through", BlendMode::passThrough},
        {"PASS_THROUGH", BlendMode::passThrough},
        {"passThrough", BlendMode::passThrough},
        {"Color Dodge", BlendMode::colorDodge},
        {"color-burn", BlendMode::colorBurn},
        {"plus-lighter", BlendMode::plusLighter},
        {"normal!", BlendMode::normal},
        {"color", BlendMode::color},
        {"Luminosity", BlendMode::luminosity},
        {"", std::nullopt},
        {"colour", std::nullopt},
        {"colorburns", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_blend_mode(c.text), c.want) << c.text;
    // Casting the index to the enum needs enumerators that count up from 0 without gaps, in the
    // same order as both arrays. Each name and each label must parse back to its own mode.
    for (std::size_t i = 0; i < kBlendModeNames.size(); ++i) {
        EXPECT_EQ(parse_blend_mode(kBlendModeNames[i]), static_cast<BlendMode>(i)) << kBlendModeNames[i];
        EXPECT_EQ(parse_blend_mode(kBlendModeLabels[i]), static_cast<BlendMode>(i)) << kBlendModeLabels[i];
    }
}

}  // namespace
}  // namespace brendosta::model
