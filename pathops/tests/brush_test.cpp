/*
 * Exercises brushes laid along simple paths, both those that stamp separate shapes at intervals
 * and those that stretch one shape over the whole length. The outline is split at its moves so
 * that stamps can be counted and measured one by one, while stretched shapes are probed by winding
 * and bounding box. Most tests use a straight line from the origin, where expected positions and
 * widths can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <variant>

#include "geom/arc.h"
#include "geom/path_ops.h"
#include "pathops/brush.h"
#include "pathops/stroke.h"

namespace brendosta::pathops {
namespace {

geom::Path line(double length) {
    geom::Path p;
    p.move_to({0, 0});
    p.line_to({length, 0});
    return p;
}

// Starts a new piece at each move; elements before a first move still get a piece of their own,
// and an empty path gives none.
std::vector<geom::Path> pieces(const geom::Path& p) {
    std::vector<geom::Path> out;
    for (const auto& el : p.els) {
        if (std::holds_alternative<geom::MoveTo>(el) || out.empty()) out.emplace_back();
        out.back().els.push_back(el);
    }
    return out;
}

model::Brush brush(std::string preset) {
    model::Brush b;
    b.preset = std::move(preset);
    return b;
}

TEST(Brush, PresetNames) {
    // Lookup goes by id alone: the label shown for a preset must not be found.
    for (const BrushPreset& p : kBrushPresets) {
        auto found = brush_preset_from_name(p.id);
        ASSERT_TRUE(found);
        EXPECT_EQ(*found, p);
        EXPECT_FALSE(brush_preset_from_name(p.label));
    }
    EXPECT_FALSE(brush_preset_from_name("pencil"));
    EXPECT_FALSE(brush_stroke_outline(line(30), 2, {}, brush("Dots")));
    // An unknown preset falls back to the plain stroke.
    model::StrokeProps s;
    s.weight = 2;
    s.align = model::StrokeAlign::center;
    // Taken before the brush is set, since the same properties are changed and outlined again
    // below.
    const geom::Path plain = outline_stroke(line(30), s, false);
    s.brush = brush("Taper");
    EXPECT_EQ(outline_stroke(line(30), s, false), plain);
}

TEST(Brush, DotsAlongALine) {
    auto out = brush_stroke_outline(line(30), 2, {}, brush("dots"));
    ASSERT_TRUE(out);
    const auto dots = pieces(*out);
    ASSERT_EQ(dots.size(), 10u);
    for (std::size_t i = 0; i < dots.size(); ++i) {
        const geom::Rect box = *geom::bounding_box(dots[i]);
        // Ten dots over 30 units give a step of 3, one and a half stroke widths. The first sits
        // half a step in, so the centres run from 1.5 to 28.5 with equal margins at both ends.
        EXPECT_NEAR((box.x0 + box.x1) / 2, 1.5 + 3.0 * i, 1e-9);
        EXPECT_NEAR((box.y0 + box.y1) / 2, 0, 1e-9);
        EXPECT_NEAR(box.width(), 2, 1e-9);
    }
}

TEST(Brush, SpacingIsSanitised) {
    struct Case {
        double spacing;
        std::size_t stamps;
    };
    for (const Case& c :
         {Case{0.01, 150}, Case{1000, 0}, Case{std::numeric_limits<double>::quiet_NaN(), 10}, Case{5, 3}}) {
        model::Brush b = brush("confetti");
        b.spacing = c.spacing;
        auto out = brush_stroke_outline(line(30), 2, {}, b);
        ASSERT_TRUE(out);
        EXPECT_EQ(pieces(*out).size(), c.stamps) << c.spacing;
    }
}

TEST(Brush, SeedDecidesJitter) {
    model::Brush b = brush("stars");
    b.size_jitter = 1;
    b.rotation_jitter = 1;
    b.scatter = 2;
    b.seed = 7;
    const auto a = brush_stroke_outline(line(100), 2, {}, b);
    const auto again = brush_stroke_outline(line(100), 2, {}, b);
    b.seed = 8;
    const auto other = brush_stroke_outline(line(100), 2, {}, b);
    ASSERT_TRUE(a && again && other);
    EXPECT_EQ(*a, *again);
    const auto pa = pieces(*a);
    const auto po = pieces(*other);
    // The seed changes how stamps look and where they land, never how many there are.
    ASSERT_EQ(pa.size(), po.size());
    for (std::size_t i = 0; i < pa.size(); ++i)
        EXPECT_NE(pa[i], po[i]) << i;
    for (std::uint64_t i = 0; i < 1000; ++i) {
        const double r = brush_random(3, i, i % 3);
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 1);
    }
    // The last argument separates the random values drawn for one stamp, so they do not move
    // together.
    EXPECT_NE(brush_random(3, 1, 0), brush_random(3, 1, 1));
}

TEST(Brush, SizeJitterNeverBelowFivePercent) {
    model::Brush b = brush("dots");
    b.size_jitter = 1;
    // A step of 0.2 along 1000 units gives thousands of dots, enough for some to come close to the
    // smallest size.
    b.spacing = 0.1;
    auto out = brush_stroke_outline(line(1000), 2, {}, b);
    ASSERT_TRUE(out);
    double smallest = 1e9;
    for (const geom::Path& dot : pieces(*out))
        smallest = std::min(smallest, geom::bounding_box(dot)->width());
    EXPECT_GE(smallest, 0.05 * 2 - 1e-12);
    // Without this upper bound the test would also pass if the jitter had no effect and every dot
    // stayed 2 wide.
    EXPECT_LT(smallest, 0.2);
}

TEST(Brush, TaperStretchesAroundAClosedCircle) {
    const geom::Path circle = geom::ellipse_to_path({0, 0}, {50, 50}, 0, 0.01);
    auto out = brush_stroke_outline(circle, 10, {}, brush("taper"));
    ASSERT_TRUE(out);
    ASSERT_EQ(pieces(*out).size(), 1u);
    // The circle starts at (50, 0): thin there, about 5 wide at the opposite side.
    EXPECT_EQ(geom::winding(*out, {51, 0}), 0);
    // These two points lie 2 and 6 units outside the circle, on either side of the full half-width
    // of 5.
    EXPECT_NE(geom::winding(*out, {-52, 0}), 0);
    EXPECT_EQ(geom::winding(*out, {-56, 0}), 0);
}

TEST(Brush, WidthProfileScalesStretchedBrushes) {
    model::StrokeProps s;
    s.width_profile = model::WidthProfile{{{0, 0, 0}, {1, 2, 0}}};
    auto out = brush_stroke_outline(line(100), 10, s, brush("ribbon"));
    ASSERT_TRUE(out);
    auto box = geom::bounding_box(*out);
    EXPECT_NEAR(box->y1, 10, 1e-6);  // 0.5 of twice the width at the end
    // Halfway between the factors 0 and 2 the factor is 1, so the width equals the base width,
    // just as it does without a profile.
    EXPECT_NEAR(brush_width_at(10, s, 0.5), 10, 1e-12);
    EXPECT_NEAR(brush_width_at(10, {}, 0.5), 10, 1e-12);
}

}  // namespace
}  // namespace brendosta::pathops
