#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geom/path_ops.h"
#include "text/caret.h"
#include "text/font_database.h"
#include "text/glyph_outlines.h"
#include "text/layout_driver.h"
#include "text/text_on_path.h"

namespace brendosta::text {
namespace {

using geom::Point;
constexpr double kPi = std::numbers::pi;

FontStore& store() {
    static FontStore s([] { return build_font_database(); }, {});
    return s;
}

// A circle of radius 100 about the origin, from (100, 0) clockwise on screen (through (0, 100)).
constexpr const char* kCircle = "M100 0 A100 100 0 1 1 -100 0 A100 100 0 1 1 100 0 Z";

model::TextData on_path(std::string chars, std::string d, double start = 0, bool flip = false) {
    model::TextData t;
    t.characters = std::move(chars);
    t.style.font_size = 20;
    t.path = model::TextPath{std::move(d), start, flip};
    return t;
}

TextLayout lay(const model::TextData& t) {
    return shape_and_break_lines(t, false, 0, false, 0, store());
}

TextPathPlacement placement(const char* d, double start = 0, bool flip = false, double shift = 0,
                            double baseline = 0) {
    auto p = build_text_path_placement(model::TextPath{d, start, flip}, shift, baseline);
    EXPECT_TRUE(p) << d;
    return p.value_or(TextPathPlacement{});
}

void expect_near(Point got, Point want, double tol) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
}

TEST(TextPathPlacement, BuildsFromTheFirstSubpath) {
    TextPathPlacement p = placement("M0 0 L100 0 M0 50 L10 50", 0.25, false, 10, 16);
    EXPECT_EQ(p.points, (std::vector<Point>{{0, 0}, {100, 0}}));
    EXPECT_EQ(p.lengths, (std::vector<double>{0, 100}));
    EXPECT_FALSE(p.closed);
    EXPECT_EQ(p.offset, 15);  // a quarter of the length, less the shift
    EXPECT_EQ(p.baseline, 16);
    EXPECT_TRUE(placement("M0 0 L10 0 L10 10 L0 0").closed);  // ends where it starts
    EXPECT_TRUE(placement(kCircle).closed);
    EXPECT_EQ(placement("M0 0 L100 0", NAN).offset, 0);
    EXPECT_EQ(placement("M0 0 L100 0", 7).offset, 100);

    for (const char* bad : {"not a path", "", "M10 10 L10 10", "M5 5", "M0 0 L1e9 0"})
        EXPECT_FALSE(build_text_path_placement(model::TextPath{bad, 0, false}, 0, 0)) << bad;
}

TEST(TextPathPlacement, PlacesPointsOnThePath) {
    const TextPathPlacement line = placement("M0 0 L100 0", 0, false, 0, 16);
    auto m = place_on_text_path(line, 10, 16);
    ASSERT_TRUE(m);
    expect_near(m->apply(Point{10, 16}), {10, 0}, 1e-12);
    expect_near(m->apply(Point{10, 21}), {10, 5}, 1e-12);  // below the baseline: on the normal's side
    EXPECT_FALSE(place_on_text_path(line, 100.5, 16));
    EXPECT_FALSE(place_on_text_path(line, -0.5, 16));
    EXPECT_FALSE(place_on_text_path(line, NAN, 16));

    // Flipped: the text's x axis runs back along the path and glyphs stand on the other side.
    const TextPathPlacement back = placement("M0 0 L100 0", 0, true, 0, 16);
    m = place_on_text_path(back, 10, 16);
    ASSERT_TRUE(m);
    expect_near(m->apply(Point{10, 16}), {90, 0}, 1e-12);
    expect_near(m->apply(Point{10, 21}), {90, -5}, 1e-12);
    expect_near(m->apply(Point{12, 16}), {88, 0}, 1e-12);

    // A closed path wraps: L + 5 lands 5 after the start; the open one ends.
    const TextPathPlacement square = placement("M0 0 L10 0 L10 10 L0 10 Z");
    ASSERT_EQ(square.lengths.back(), 40);
    m = place_on_text_path(square, 45, 0);
    ASSERT_TRUE(m);
    expect_near(m->apply(Point{45, 0}), {5, 0}, 1e-12);
    m = place_on_text_path(square, -5, 0);
    ASSERT_TRUE(m);
    expect_near(m->apply(Point{-5, 0}), {0, 5}, 1e-12);  // 35 along: on the left side going up
    EXPECT_FALSE(place_on_text_path(placement("M0 0 L40 0"), 45, 0));

    // Down the right side of the square the text is turned a quarter clockwise on screen.
    m = place_on_text_path(square, 15, 0);
    ASSERT_TRUE(m);
    EXPECT_NEAR(m->a, 0, 1e-12);
    EXPECT_NEAR(m->b, 1, 1e-12);
    expect_near(m->apply(Point{15, -2}), {12, 5}, 1e-12);  // above the baseline: outside the square

    EXPECT_FALSE(place_on_text_path(TextPathPlacement{}, 0, 0));
}

TEST(TextOnPath, GlyphsFollowACircle) {
    const TextLayout l = lay(on_path("abcdef", kCircle));
    ASSERT_TRUE(l.path);
    ASSERT_EQ(l.glyphs.size(), 6u);
    const double total = l.path->lengths.back();
    EXPECT_NEAR(total, 2 * kPi * 100, 0.5);
    EXPECT_EQ(l.path->baseline, l.lines[0].baseline);
    ASSERT_EQ(l.glyph_transforms.size(), l.glyphs.size());
    for (std::size_t i = 0; i < l.glyphs.size(); ++i) {
        const LayoutGlyph& g = l.glyphs[i];
        const double c = g.x + 0.5 * g.advance;
        const double phi = 2 * kPi * c / total;
        const geom::Affine& m = l.transform_of(i);
        // The glyph's centre on the baseline sits on the circle, the glyph turned along its tangent.
        expect_near(m.apply(Point{c, g.y}), {100 * std::cos(phi), 100 * std::sin(phi)}, 0.1);
        EXPECT_NEAR(std::remainder(std::atan2(m.b, m.a) - (phi + kPi / 2), 2 * kPi), 0, 0.03);
        // Its top points away from the centre; below the baseline lies inside.
        EXPECT_NEAR(std::hypot(m.apply(Point{c, g.y - 10}).x, m.apply(Point{c, g.y - 10}).y), 110, 0.1);
        EXPECT_NEAR(std::hypot(m.apply(Point{c, g.y + 4}).x, m.apply(Point{c, g.y + 4}).y), 96, 0.1);
        EXPECT_NEAR(std::fabs(m.determinant()), 1, 1e-9);
    }
    // The painted area follows the glyphs: the first ones stand outside the circle's right end.
    const auto bounds = layout_bounds(l);
    ASSERT_TRUE(bounds);
    EXPECT_GT(bounds->x1, 110);

    // A point of the text in between glyphs maps the same way; the caret hit test finds the glyph.
    const LayoutGlyph& g1 = l.glyphs[1];
    const Point near_left = path_point(l, g1.x + 0.25 * g1.advance, g1.y - 3);
    EXPECT_NEAR(std::hypot(near_left.x, near_left.y), 103, 0.1);
    EXPECT_EQ(hit_test_text(l, near_left.x, near_left.y), 1u);
}

TEST(TextOnPath, GlyphsPastTheEndVanish) {
    const TextLayout l = lay(on_path("abcdefghij", "M0 0 L60 0"));
    ASSERT_TRUE(l.path);
    ASSERT_GT(l.width, 60);
    const geom::Affine none{0, 0, 0, 0, 0, 0};
    std::size_t gone = 0;
    ASSERT_EQ(l.glyph_transforms.size(), l.glyphs.size());
    for (std::size_t i = 0; i < l.glyphs.size(); ++i) {
        const LayoutGlyph& g = l.glyphs[i];
        const double c = g.x + 0.5 * g.advance;
        if (c > 60) {
            EXPECT_EQ(l.transform_of(i), none);
            EXPECT_TRUE(geom::bounding_box(glyph_outline_path(g, g.glyph_id, l.transform_of(i)))
                            .value_or(geom::Rect{}) == (geom::Rect{0, 0, 0, 0}));
            ++gone;
        } else {
            expect_near(l.transform_of(i).apply(Point{c, g.y}), {c, 0}, 1e-9);
        }
    }
    EXPECT_GT(gone, 0u);
    EXPECT_LT(gone, l.glyphs.size());
}

std::vector<Point> points_of(const geom::Path& p) {
    std::vector<Point> out;
    for (const geom::PathEl& el : p.els) {
        if (const auto* m = std::get_if<geom::MoveTo>(&el)) out.push_back(m->p);
        if (const auto* l = std::get_if<geom::LineTo>(&el)) out.push_back(l->p);
    }
    return out;
}

TEST(TextOnPath, DecorationsBendAlongThePathAndStopAtItsEnd) {
    for (auto kind : {model::DecorationStyle::solid, model::DecorationStyle::wavy}) {
        model::TextData t = on_path("abcdef", kCircle);
        t.style.decoration = model::TextDecoration::underline;
        t.style.decoration_look = model::DecorationLook{};
        t.style.decoration_look->style = kind;
        const TextLayout l = lay(t);
        ASSERT_EQ(l.decorations.size(), 1u);
        const LayoutDecoration& d = l.decorations[0];
        const double b = l.path->baseline;
        const geom::Path bent = layout_decoration_path(l, d);
        const std::vector<Point> pts = points_of(bent);
        ASSERT_GT(pts.size(), 20u);  // long edges are cut into short pieces
        for (const Point& p : pts) {
            const double r = std::hypot(p.x, p.y);
            EXPECT_GE(r, 100 - (d.y1 - b) - 0.06);
            EXPECT_LE(r, 100 - (d.y0 - b) + 0.06);
        }
        // The outline of the whole text carries the bent decoration, not the straight one.
        const geom::Path all = layout_glyph_paths(l);
        ASSERT_GE(all.els.size(), bent.els.size());
        EXPECT_TRUE(std::equal(bent.els.begin(), bent.els.end(), all.els.end() - bent.els.size()));
    }

    model::TextData t = on_path("abcdefghij", "M0 0 L60 0");
    t.style.decoration = model::TextDecoration::underline;
    const TextLayout l = lay(t);
    ASSERT_EQ(l.decorations.size(), 1u);
    EXPECT_GT(l.decorations[0].x1, 60);  // the record stays in straight coordinates
    const auto box = geom::bounding_box(layout_decoration_path(l, l.decorations[0]));
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->x0, l.decorations[0].x0, 1e-9);
    EXPECT_NEAR(box->x1, 60, 1e-9);
    EXPECT_NEAR(box->y0, l.decorations[0].y0 - l.path->baseline, 1e-9);
    const auto bounds = layout_bounds(l);
    ASSERT_TRUE(bounds);
    EXPECT_LT(bounds->x1, 60 + 20);  // nothing past the end but the last glyph's padded cell

    // Cut at the path's start, dots keep their places: those at 6.5, 8.5 … 18.5 remain, 5 back.
    TextLayout dots;
    dots.path = placement("M0 0 L100 0");
    dots.path->offset = -5;
    const geom::Path cut =
        layout_decoration_path(dots, {0, -0.5, 20, 0.5, 0, 1, model::DecorationStyle::dotted});
    std::vector<double> centres;
    geom::Path circle;
    for (std::size_t i = 0; i <= cut.els.size(); ++i) {
        if (i == cut.els.size() || (std::holds_alternative<geom::MoveTo>(cut.els[i]) && !circle.empty())) {
            const auto b = geom::bounding_box(circle);
            ASSERT_TRUE(b);
            centres.push_back((b->x0 + b->x1) / 2);
            circle = {};
        }
        if (i < cut.els.size()) circle.els.push_back(cut.els[i]);
    }
    ASSERT_EQ(centres.size(), 7u);
    EXPECT_NEAR(centres.front(), 1.5, 1e-6);
    EXPECT_NEAR(centres.back(), 13.5, 1e-6);
}

TEST(TextOnPath, AlignmentShiftsTheStart) {
    struct Case {
        model::TextAlignH align;
        double shift;  // of the layout width
    };
    for (const Case& c : {Case{model::TextAlignH::left, 0}, Case{model::TextAlignH::justified, 0},
                          Case{model::TextAlignH::center, 0.5}, Case{model::TextAlignH::right, 1}}) {
        model::TextData t = on_path("ab", "M0 0 L1000 0", 0.5);
        t.align_h = c.align;
        const TextLayout l = lay(t);
        ASSERT_TRUE(l.path);
        EXPECT_DOUBLE_EQ(l.path->offset, 500 - c.shift * l.width);
        const LayoutGlyph& g = l.glyphs[0];
        const double mid = g.x + 0.5 * g.advance;
        expect_near(l.transform_of(0).apply(Point{mid, g.y}), {500 - c.shift * l.width + mid, 0}, 1e-9);
    }
}

TEST(TextOnPath, PathOfNoLengthLeavesNothingToDraw) {
    for (const char* d : {"M10 10 L10 10", "garbage"}) {
        model::TextData t = on_path("ab\ncd", d);
        t.style.decoration = model::TextDecoration::underline;
        const TextLayout l = lay(t);
        EXPECT_FALSE(l.path);
        EXPECT_TRUE(l.glyphs.empty());
        EXPECT_TRUE(l.decorations.empty());
        ASSERT_EQ(l.lines.size(), 2u);  // the lines keep their characters for carets
        for (const LayoutLine& line : l.lines)
            EXPECT_EQ(line.glyph_start, line.glyph_end);
        EXPECT_EQ(l.lines[1].char_end, 5u);
        EXPECT_FALSE(layout_bounds(l));
        EXPECT_TRUE(layout_glyph_paths(l).empty());
    }
}

TEST(TextOnPath, PathPointWithoutAndWithAPath) {
    model::TextData t = on_path("ab", "M0 50 L200 50");
    const TextLayout l = lay(t);
    const double b = l.lines[0].baseline;
    expect_near(path_point(l, 10, b + 5), {10, 55}, 1e-12);
    t.path->flip = true;
    expect_near(path_point(lay(t), 10, b + 5), {190, 45}, 1e-12);
    expect_near(path_point(lay(t), 500, b), {500, b}, 0);  // off the end: unchanged
    t.path.reset();
    expect_near(path_point(lay(t), 10, b + 5), {10, b + 5}, 0);
}

}  // namespace
}  // namespace brendosta::text
