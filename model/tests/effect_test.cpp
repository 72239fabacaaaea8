/*
 * Pins down how effects are named, measured and brought into range before use. The tests build
 * small effects, through the `shadow` and `blur` helpers or field by field, and pass them to free
 * functions whose results are compared with exact numbers. Much of the input is deliberately bad:
 * NaN, infinity, negative or huge values, which must turn into defaults or range ends. The tests
 * share no state beyond two constants, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "model/effect.h"

namespace brendosta::model {
namespace {

// NaN compares unequal to everything, itself included, so a NaN that slipped through to a result
// would fail any EXPECT_EQ here.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(EffectDefaults, NamesMatchLooselyAndCarryTheKindsDefaults) {
    struct Case {
        const char* name;
        std::size_t kind;
    };
    // Letter case, spaces, hyphens and underscores don't count in a name. `kind` is the position
    // of the alternative in the effect's variant, so reordering those alternatives breaks these
    // numbers.
    const Case cases[] = {{"Drop shadow", 0},  {"drop-shadow", 0}, {"dropShadow", 0}, {"DROP_SHADOW", 0},
                          {"inner shadow", 1}, {"blur", 2},        {"layerBlur", 2},  {"Background Blur", 3},
                          {"NOISE", 4},        {"texture", 5},     {"glass", 6}};
    for (const Case& c : cases) {
        const std::optional<Effect> e = default_effect(c.name);
        // Must stop the test on failure, since the next line dereferences the optional.
        ASSERT_TRUE(e) << c.name;
        EXPECT_EQ(e->kind.index(), c.kind) << c.name;
        EXPECT_TRUE(e->visible);
    }
    EXPECT_EQ(default_effect("shadow"), std::nullopt);
    EXPECT_EQ(default_effect(""), std::nullopt);

    // Copied into a named variable because `s` below refers into it; a reference into the
    // temporary optional would dangle.
    const Effect drop = *default_effect("dropshadow");
    const Shadow& s = std::get<DropShadow>(drop.kind);
    EXPECT_EQ(s.color, (Color{0, 0, 0, 0.25f}));
    EXPECT_EQ(s.offset, (geom::Vec2{0, 4}));
    EXPECT_EQ(s.radius, 4);
    EXPECT_EQ(s.blend, BlendMode::normal);
    const Effect noise = *default_effect("noise");
    const Noise& n = std::get<Noise>(noise.kind);
    EXPECT_EQ(n.secondary, (Color{1, 1, 1, 0.25f}));
    EXPECT_EQ(n.size_y, std::nullopt);
    const Effect layer_blur = *default_effect("blur");
    const Blur& b = std::get<LayerBlur>(layer_blur.kind);
    EXPECT_EQ(b.start, (geom::Point{0.5, 0}));
    EXPECT_EQ(b.end, (geom::Point{0.5, 1}));
}

// Fields not passed in, such as colour and blend mode, keep the defaults of DropShadow.
Effect shadow(geom::Vec2 offset, double spread, double radius) {
    DropShadow s;
    s.offset = offset;
    s.spread = spread;
    s.radius = radius;
    return Effect{s};
}

// The same Blur body goes into either kind, so tests can show that the kind alone changes the
// reach.
Effect blur(bool background, BlurType type, double radius, double start_radius) {
    Blur b;
    b.blur_type = type;
    b.radius = radius;
    b.start_radius = start_radius;
    if (background) return Effect{BackgroundBlur{b}};
    return Effect{LayerBlur{b}};
}

TEST(EffectReach, PaintReach) {
    // Largest offset component by magnitude, plus the spread, plus 1.5 times the radius. Here 8 +
    // 0 + 6 = 14: a negative spread counts as 0 and doesn't shrink the reach.
    EXPECT_EQ(effect_paint_reach(shadow({3, -8}, -2, 4)), 14);
    // The radius counts by magnitude: 8 + 5 + 1.5 * 4 = 19.
    EXPECT_EQ(effect_paint_reach(shadow({3, -8}, 5, -4)), 19);
    EXPECT_EQ(effect_paint_reach(shadow({kNaN, 1}, kInf, kNaN)), 1 + 0 + 6);  // non-finite take defaults
    Effect hidden = shadow({3, -8}, -2, 4);
    hidden.visible = false;
    EXPECT_EQ(effect_paint_reach(hidden), 0);
    Effect inner{InnerShadow{}};
    std::get<InnerShadow>(inner.kind).radius = 50;
    // An inner shadow adds nothing outside the shape, even with a radius of 50.
    EXPECT_EQ(effect_paint_reach(inner), 0);

    // A progressive blur takes the larger of its two radii: 1.5 * 20 = 30.
    EXPECT_EQ(effect_paint_reach(blur(false, BlurType::progressive, 2, 20)), 30);
    // The radius is capped at 10000 before the factor of 1.5 is applied.
    EXPECT_EQ(effect_paint_reach(blur(false, BlurType::uniform, 20000, 0)), 15000);
    EXPECT_EQ(effect_paint_reach(blur(false, BlurType::uniform, 2, 20)), 3);  // start radius unused
    EXPECT_EQ(effect_paint_reach(blur(false, BlurType::uniform, kNaN, 0)), 0);
    EXPECT_EQ(effect_paint_reach(blur(true, BlurType::uniform, 10, 0)), 0);

    Texture t;
    t.radius = -6;
    EXPECT_EQ(effect_paint_reach(Effect{t}), 6);
    t.clip_to_shape = true;
    EXPECT_EQ(effect_paint_reach(Effect{t}), 0);
    EXPECT_EQ(effect_paint_reach(Effect{Glass{}}), 0);
}

TEST(EffectReach, BackdropReach) {
    EXPECT_EQ(effect_backdrop_reach(Effect{Glass{}}), 16);
    Glass g;
    g.dispersion = kNaN;
    EXPECT_EQ(effect_backdrop_reach(Effect{g}), 16);
    g.frost = kInf;    // default 4
    g.depth = 0;       // raised to 1
    g.refraction = 3;  // 1
    // Frost plus the bend, 4 + 0.75 = 4.75. Both numbers are exact in binary, so plain equality
    // holds.
    EXPECT_EQ(effect_backdrop_reach(Effect{g}), 4 + 1 * 1 * 1.125 / 1.5);
    Effect hidden{Glass{}};
    hidden.visible = false;
    EXPECT_EQ(effect_backdrop_reach(hidden), 0);
    EXPECT_EQ(effect_backdrop_reach(blur(false, BlurType::uniform, 10, 0)), 0);
    // Unlike the paint reach, the backdrop reach is the radius itself, without the factor of 1.5.
    EXPECT_EQ(effect_backdrop_reach(blur(true, BlurType::uniform, 10, 30)), 10);
    EXPECT_EQ(effect_backdrop_reach(blur(true, BlurType::progressive, 10, 30)), 30);
    EXPECT_EQ(effect_backdrop_reach(blur(true, BlurType::progressive, -5, kInf)), 0);
}

TEST(EffectSizes, GrainSizes) {
    Noise n;
    n.size = 0;
    // Sizes are held between 0.01 and 1000, while a non-finite size becomes 0.5 instead of the
    // nearer end. Without a `size_y`, both directions use `size`.
    EXPECT_EQ(noise_size_xy(n), std::make_pair(0.01, 0.01));
    n.size = kInf;
    EXPECT_EQ(noise_size_xy(n), std::make_pair(0.5, 0.5));
    n.size = 3;
    n.size_y = 5000;
    EXPECT_EQ(noise_size_xy(n), std::make_pair(3.0, 1000.0));
    Texture t;
    t.size_y = kNaN;
    EXPECT_EQ(texture_size_xy(t), std::make_pair(0.5, 0.5));
}

TEST(EffectSanitize, BlurAndGlass) {
    Blur b;
    b.radius = kNaN;  // blur radii default to 0 here
    b.start_radius = 20000;
    b.blur_type = BlurType::progressive;
    b.start = {kInf, -5000};
    b.end = {kNaN, 2};
    const Blur s = sanitize_blur(b);
    EXPECT_EQ(s.radius, 0);
    EXPECT_EQ(s.start_radius, 10000);
    EXPECT_EQ(s.blur_type, BlurType::progressive);
    // Each coordinate is repaired alone: infinity becomes the default 0.5, while -5000 is finite
    // and stops at -1000.
    EXPECT_EQ(s.start, (geom::Point{0.5, -1000}));
    EXPECT_EQ(s.end, (geom::Point{0.5, 2}));
    EXPECT_EQ(blur_radii(b), std::make_pair(10000.0, 10000.0));
    b.blur_type = BlurType::uniform;
    // Only the first number depends on the type. Progressive takes the larger radius, 10000;
    // uniform takes the blur's own radius, which was NaN and so 0.
    EXPECT_EQ(blur_radii(b), std::make_pair(0.0, 10000.0));

    // Values go in by position, so the order of the fields in Glass matters. NaN and infinity give
    // defaults (-45 and 0.5); 2, -1, 0 and 5000 move to the nearest end of their ranges.
    const Glass g = sanitize_glass({kNaN, 2, -1, 0, kInf, 5000, 0.5});
    const Glass expected{-45, 1, 0, 1, 0.5, 1000, 0.5};
    EXPECT_EQ(g, expected);
    // The defaults already lie inside the ranges, so cleaning them changes nothing.
    EXPECT_EQ(sanitize_glass(Glass{}), Glass{});
}

TEST(EffectColors, VisitsTheColoursInOrder) {
    std::vector<Color> seen;
    Noise n;
    n.color = {1, 0, 0, 1};
    Effect noise{n};
    // The visitor gets references into the effect. The copy is taken before alpha changes, so
    // `seen` holds the old colours while the effect keeps the new alpha.
    for_each_effect_color(noise, [&](Color& c) {
        seen.push_back(c);
        c.a = 0.5f;
    });
    EXPECT_EQ(seen, (std::vector<Color>{{1, 0, 0, 1}, {1, 1, 1, 0.25f}}));
    EXPECT_EQ(std::get<Noise>(noise.kind).secondary.a, 0.5f);
    int count = 0;
    const Effect inner{InnerShadow{}};
    // A const effect hands out const colours. The inner shadow has one colour and glass has none,
    // hence a total of 1.
    for_each_effect_color(inner, [&](const Color&) { ++count; });
    const Effect glass{Glass{}};
    for_each_effect_color(glass, [&](const Color&) { ++count; });
    EXPECT_EQ(count, 1);
}

TEST(EffectTypes, BlurTypeSpellingsAndKindEquality) {
    EXPECT_EQ(parse_blur_type("NORMAL"), BlurType::uniform);
    EXPECT_EQ(parse_blur_type("UNIFORM"), BlurType::uniform);
    EXPECT_EQ(parse_blur_type("PROGRESSIVE"), BlurType::progressive);
    // Unlike effect names, these spellings must match in letter case.
    EXPECT_EQ(parse_blur_type("Progressive"), std::nullopt);
    // The same body under two kinds is not the same effect.
    EXPECT_NE(Effect{DropShadow{}}, Effect{InnerShadow{}});
    EXPECT_NE(Effect{LayerBlur{}}, Effect{BackgroundBlur{}});
    EXPECT_EQ(Effect{}, *default_effect("drop shadow"));
}

}  // namespace
}  // namespace brendosta::model
