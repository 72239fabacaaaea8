#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "fixtures.h"
#include "geom/path_ops.h"
#include "text/font_database.h"
#include "text/glyph_outlines.h"
#include "text/layout_driver.h"

namespace brendosta::text {
namespace {

using geom::Point;

FontStore& store() {
    static FontStore s([] { return build_font_database(); }, {});
    return s;
}

// Glyph "A" of the fixture face is the box (50, 0)-(460, 700) in 1000 units per em.
LayoutGlyph fixture_glyph() {
    static const GlyphFont font{testing::fixture_face("FixtureSans-Regular.ttf"), {}, 20};
    const SharedFace& face = font.face;
    LayoutGlyph g;
    g.font = &font;
    g.x = 10;
    g.y = 100;
    g.advance = 10.2;
    g.cluster_end = 1;
    g.glyph_id = face_glyph_for_char(*face, 'A');
    return g;
}

std::vector<Point> points_of(const geom::Path& p) {
    std::vector<Point> out;
    for (const geom::PathEl& el : p.els) {
        if (const auto* m = std::get_if<geom::MoveTo>(&el)) out.push_back(m->p);
        if (const auto* l = std::get_if<geom::LineTo>(&el)) out.push_back(l->p);
    }
    return out;
}

std::size_t count_moves(const geom::Path& p) {
    return static_cast<std::size_t>(std::count_if(
        p.els.begin(), p.els.end(), [](const auto& e) { return std::holds_alternative<geom::MoveTo>(e); }));
}

TEST(GlyphOutline, FixtureGlyphAtItsPosition) {
    const LayoutGlyph g = fixture_glyph();
    ASSERT_TRUE(g.face());
    const geom::Path p = glyph_outline_path(g, g.glyph_id, {});
    // Scaled by 20 / 1000 and placed with its origin at (10, 100); y grows downwards.
    const auto box = geom::bounding_box(p);
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->x0, 11, 1e-9);
    EXPECT_NEAR(box->x1, 19.2, 1e-9);
    EXPECT_NEAR(box->y0, 86, 1e-9);
    EXPECT_NEAR(box->y1, 100, 1e-9);
    const std::vector<Point> pts = points_of(p);
    ASSERT_EQ(pts.size(), 5u);  // four corners, back to the first
    EXPECT_EQ(pts.front(), pts.back());
    EXPECT_TRUE(std::holds_alternative<geom::ClosePath>(p.els.back()));

    // The glyph's transform applies after positioning: a quarter turn about the origin.
    const auto tb = geom::bounding_box(glyph_outline_path(g, g.glyph_id, geom::Affine{0, 1, -1, 0, 0, 0}));
    ASSERT_TRUE(tb);
    EXPECT_NEAR(tb->x0, -100, 1e-9);
    EXPECT_NEAR(tb->x1, -86, 1e-9);
    EXPECT_NEAR(tb->y0, 11, 1e-9);
    EXPECT_NEAR(tb->y1, 19.2, 1e-9);

    // Another id of the same face, and ids the face does not have.
    const auto notdef = geom::bounding_box(glyph_outline_path(g, 0, {}));
    ASSERT_TRUE(notdef);
    EXPECT_NEAR(notdef->x1, 19, 1e-9);
    EXPECT_TRUE(glyph_outline_path(g, 500, {}).empty());
    EXPECT_TRUE(glyph_outline_path(g, 0x10000 + g.glyph_id, {}).empty());  // never wraps to a real glyph
    LayoutGlyph faceless = g;
    faceless.font = nullptr;
    EXPECT_TRUE(glyph_outline_path(faceless, 1, {}).empty());
}

TEST(GlyphOutline, TwoLineTextWithUnderlines) {
    model::TextData t;
    t.characters = "Ab\ncd";
    t.style.font_size = 20;
    t.style.decoration = model::TextDecoration::underline;
    const TextLayout l = shape_and_break_lines(t, false, 0, false, 0, store());
    ASSERT_EQ(l.lines.size(), 2u);
    ASSERT_EQ(l.decorations.size(), 2u);
    EXPECT_GT(l.decorations[1].y0, l.lines[1].top);  // one bar per line, each under its own line
    EXPECT_LT(l.decorations[0].y1, l.lines[1].top);

    geom::Path expected;
    for (const LayoutGlyph& g : l.glyphs) {
        const geom::Path one = glyph_outline_path(g, g.glyph_id, {});
        expected.els.insert(expected.els.end(), one.els.begin(), one.els.end());
    }
    for (const LayoutDecoration& d : l.decorations) {
        const geom::Path bar = decoration_path(d);
        EXPECT_EQ(points_of(bar),
                  (std::vector<Point>{{d.x0, d.y0}, {d.x1, d.y0}, {d.x1, d.y1}, {d.x0, d.y1}}));
        expected.els.insert(expected.els.end(), bar.els.begin(), bar.els.end());
    }
    const geom::Path all = layout_glyph_paths(l);
    EXPECT_EQ(all, expected);
    EXPECT_GT(count_moves(all), 4u + 2u);  // at least one contour per letter, plus the two bars
}

TEST(DecorationPath, DotsAlongTheBar) {
    struct Case {
        double x0, x1, thickness;
        std::vector<double> centres;
    };
    const std::vector<Case> cases = {
        {0, 10, 1, {0.5, 2.5, 4.5, 6.5, 8.5}},
        {0, 0.3, 1, {0.5}},  // shorter than one dot: still one
        {3, 11, 2, {4, 8}},
    };
    for (const Case& c : cases) {
        LayoutDecoration d{c.x0,        10 - c.thickness / 2,          c.x1, 10 + c.thickness / 2, 0,
                           c.thickness, model::DecorationStyle::dotted};
        const geom::Path p = decoration_path(d);
        ASSERT_EQ(count_moves(p), c.centres.size()) << c.x1;
        // Each circle in turn: its box is the centre ± r.
        geom::Path circle;
        std::size_t k = 0;
        auto check = [&] {
            const auto b = geom::bounding_box(circle);
            ASSERT_TRUE(b);
            EXPECT_NEAR((b->x0 + b->x1) / 2, c.centres[k], 1e-9);
            EXPECT_NEAR(b->x1 - b->x0, c.thickness, 1e-9);
            EXPECT_NEAR((b->y0 + b->y1) / 2, 10, 1e-9);
            ++k;
        };
        for (const geom::PathEl& el : p.els) {
            if (std::holds_alternative<geom::MoveTo>(el) && !circle.empty()) {
                check();
                circle = {};
            }
            circle.els.push_back(el);
        }
        check();
        EXPECT_EQ(k, c.centres.size());
    }
    // A thickness of 0 is drawn as 0.01: dots of that size, 0.02 apart.
    LayoutDecoration thin{5, 10, 5.05, 10, 0, 0, model::DecorationStyle::dotted};
    EXPECT_EQ(count_moves(decoration_path(thin)), 3u);
    const auto b = geom::bounding_box(decoration_path(thin));
    ASSERT_TRUE(b);
    EXPECT_NEAR(b->x0, 5, 1e-9);
    EXPECT_NEAR(b->x1, 5.05, 1e-9);
    EXPECT_NEAR(b->y1 - b->y0, 0.01, 1e-9);

    LayoutDecoration endless{0, 0, 1e12, 1, 0, 1, model::DecorationStyle::dotted};
    EXPECT_EQ(count_moves(decoration_path(endless)), kMaxDecorationDots);
}

TEST(DecorationPath, WavyBand) {
    const double t = 2, a = 0.75 * t + 0.5, wavelength = 6 * a;  // a = 2, wavelength = 12
    LayoutDecoration d{0, 10, 24, 10 + t, 0, t, model::DecorationStyle::wavy};
    const geom::Path p = decoration_path(d);
    const std::size_t n = 16;  // ceil(24 / 12 * 8)
    ASSERT_EQ(p.els.size(), 2 * (n + 1) + 1);
    const std::vector<Point> pts = points_of(p);
    const double cy = 11;
    for (std::size_t k = 0; k <= n; ++k) {
        const double x = 24.0 * static_cast<double>(k) / n;
        const double w = cy + a * std::sin(2 * std::numbers::pi * x / wavelength);
        EXPECT_NEAR(pts[k].x, x, 1e-12);
        EXPECT_NEAR(pts[k].y, w - t / 2, 1e-12);              // the upper edge, left to right
        EXPECT_NEAR(pts[2 * n + 1 - k].y, w + t / 2, 1e-12);  // the lower edge, right to left
    }
    EXPECT_NEAR(pts[2].y, cy + a - t / 2, 1e-12);  // a quarter wavelength in (x = 3): the crest, y down

    // Shorter than a quarter wavelength: 2 intervals all the same.
    LayoutDecoration tiny{0, 10, 1, 12, 0, t, model::DecorationStyle::wavy};
    EXPECT_EQ(decoration_path(tiny).els.size(), 2u * 3 + 1);
    LayoutDecoration endless{0, 10, 1e12, 12, 0, t, model::DecorationStyle::wavy};
    EXPECT_EQ(decoration_path(endless).els.size(), 2 * (kMaxWaveIntervals + 1) + 1);
}

TEST(LayoutBounds, CellsDecorationsAndNothing) {
    EXPECT_FALSE(layout_bounds(TextLayout{}));

    TextLayout l;
    l.glyphs.push_back(fixture_glyph());  // x 10, advance 10.2, size 20
    l.lines.push_back({0, 1, 0, 1, 80, 30, 100, 10.2, 0, true, false, false});
    auto b = layout_bounds(l);
    ASSERT_TRUE(b);
    EXPECT_EQ(*b, (geom::Rect{0, 70, 30.2, 120}));  // the cell widened by half the size

    l.decorations.push_back({-5, 105, 12, 130, 0, 1, model::DecorationStyle::solid});
    l.decorations.push_back({NAN, 0, 1e30, 1, 0, 1, model::DecorationStyle::solid});  // skipped
    b = layout_bounds(l);
    ASSERT_TRUE(b);
    EXPECT_EQ(*b, (geom::Rect{-5, 70, 30.2, 130}));

    // Through the glyph's transform; a glyph collapsed off its path paints nothing.
    l.decorations.clear();
    l.glyph_transforms = {geom::Affine::translate(100, 0)};
    EXPECT_EQ(*layout_bounds(l), (geom::Rect{100, 70, 130.2, 120}));
    l.glyph_transforms = {geom::Affine{0, 0, 0, 0, 0, 0}};
    EXPECT_FALSE(layout_bounds(l));
}

}  // namespace
}  // namespace brendosta::text
