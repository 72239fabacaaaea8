/*
 * Checks shadows from the bottom up: growing and shrinking raw alpha, silhouettes made from
 * outlines, drop and inner shadow pixmaps, then whole renders. Shapes mostly sit on whole pixels
 * and most shadows are opaque black, so expected alphas can be worked out by hand as plain
 * coverage. The drop shadow tests prepare a context from a node, its drawn pixels and a transform,
 * then pass that context on with the shadow itself. Where the knockout matters, the effect has to
 * be on the node before the context is prepared.
 */
#include "render/shadows.h"

#include <gtest/gtest.h>

#include "geom/shapes.h"
#include "render/draw.h"
#include "render/render.h"
#include "render/tests/fixtures.h"

namespace brendosta::render {
namespace {

using testing::Doc;
using testing::Px;
using testing::px;
using testing::solid;

// The corners run in the same direction for positive sizes, so two of these joined in one path
// wind alike and their overlap stays filled under the non-zero rule.
OutlinePath rect_outline(double x, double y, double w, double h) {
    geom::Path p;
    p.move_to({x, y});
    p.line_to({x + w, y});
    p.line_to({x + w, y + h});
    p.line_to({x, y + h});
    p.close();
    return {p, FillRule::nonzero};
}

std::uint8_t alpha(const Pixmap& p, std::uint32_t x, std::uint32_t y) {
    return p.pixel(x, y)[3];
}

// show_behind keeps its default here; tests that need it set it afterwards. With the default
// opaque black, a shadow pixel's alpha is its coverage.
model::Shadow shadow(double dx, double dy, double radius, double spread, model::Color c = {0, 0, 0, 1}) {
    model::Shadow s;
    s.offset = {dx, dy};
    s.radius = radius;
    s.spread = spread;
    s.color = c;
    return s;
}

TEST(SpreadAlpha, DilatesAndErodesWithASquareWindow) {
    Pixmap p(21, 21);
    p.pixel(10, 10)[3] = 200;
    Pixmap grown = p;
    spread_alpha(grown, 3);
    for (std::uint32_t y = 0; y < 21; ++y)
        for (std::uint32_t x = 0; x < 21; ++x) {
            // The one lit pixel at 10 reaches 3 each way, so columns and rows 7 to 13 take its 200
            // unchanged: the window takes the largest value and does not add or average.
            const bool in = x >= 7 && x <= 13 && y >= 7 && y <= 13;
            ASSERT_EQ(grown.pixel(x, y)[3], in ? 200 : 0) << x << "," << y;
            ASSERT_EQ(grown.pixel(x, y)[0], grown.pixel(x, y)[3]);  // white coverage
        }
    // Erosion: a pixel whose window leaves the image becomes 0.
    Pixmap full(9, 9);
    std::fill(full.data.begin(), full.data.end(), std::uint8_t{255});
    spread_alpha(full, -2);
    for (std::uint32_t y = 0; y < 9; ++y)
        for (std::uint32_t x = 0; x < 9; ++x) {
            // Radius 2 on a side of 9 leaves 2 to 6: at 1 the window would start at -1, outside
            // the image.
            const bool in = x >= 2 && x <= 6 && y >= 2 && y <= 6;
            ASSERT_EQ(full.pixel(x, y)[3], in ? 255 : 0) << x << "," << y;
        }
}

// Compares spread_alpha with a direct search of every window, slow but simple enough to serve as
// the reference. The radius 17 makes a window 35 wide, larger than the image's height of 29, so
// windows cut off on both sides at once are covered too.
TEST(SpreadAlpha, MatchesAPlainWindowScan) {
    Pixmap p(37, 29);
    std::uint32_t v = 12345;
    for (std::size_t i = 3; i < p.data.size(); i += 4) {
        // A fixed seed gives the same bytes on each run, so a failure can be repeated. Unsigned
        // arithmetic wraps by definition, and the top byte is taken because the low bits of such a
        // generator repeat soonest.
        v = v * 1103515245u + 12345u;
        p.data[i] = std::uint8_t(v >> 24);
    }
    for (int n : {1, 4, -3, 17}) {
        Pixmap got = p;
        spread_alpha(got, n);
        const int r = std::abs(n);
        for (int y = 0; y < 29; ++y)
            for (int x = 0; x < 37; ++x) {
                // The start value is one that any pixel can replace: 0 when looking for the
                // largest, 255 when looking for the smallest.
                int best = n > 0 ? 0 : 255;
                for (int dy = -r; dy <= r; ++dy)
                    for (int dx = -r; dx <= r; ++dx) {
                        const int sx = x + dx, sy = y + dy;
                        const bool inside = sx >= 0 && sy >= 0 && sx < 37 && sy < 29;
                        const int a = inside ? p.pixel(sx, sy)[3] : 0;
                        // Pixels outside are passed over when growing, but when shrinking they
                        // count as 0 and so clear the border.
                        if (!inside && n > 0) continue;
                        best = n > 0 ? std::max(best, a) : std::min(best, a);
                    }
                ASSERT_EQ(got.pixel(x, y)[3], best) << n << " " << x << "," << y;
            }
    }
}

// The 10 by 10 square is placed at 10 to 20. Spread 4 makes it 6 to 24, so pixels 6 to 23 are
// full; spread -2 makes it 12 to 18, so pixels 12 to 17 are.
TEST(Silhouette, SpreadGrowsWithMitredCornersAndShrinks) {
    const OutlinePath sq = rect_outline(0, 0, 10, 10);
    const geom::Affine at = geom::Affine::translate(10, 10);
    auto grown = node_silhouette({&sq, 1}, 4, at, 30, 30);
    ASSERT_TRUE(grown);
    EXPECT_EQ(alpha(grown->pixmap, 6, 6), 255);  // the corner stays square
    EXPECT_EQ(alpha(grown->pixmap, 5, 5), 0);
    EXPECT_EQ(alpha(grown->pixmap, 23, 15), 255);
    EXPECT_EQ(alpha(grown->pixmap, 24, 15), 0);
    auto shrunk = node_silhouette({&sq, 1}, -2, at, 30, 30);
    ASSERT_TRUE(shrunk);
    EXPECT_EQ(alpha(shrunk->pixmap, 11, 15), 0);
    EXPECT_EQ(alpha(shrunk->pixmap, 12, 15), 255);
    EXPECT_EQ(alpha(shrunk->pixmap, 17, 15), 255);
    EXPECT_EQ(alpha(shrunk->pixmap, 18, 15), 0);
    // A pixmap of zero width gives no silhouette, and the caller gets an empty result.
    EXPECT_FALSE(node_silhouette({&sq, 1}, 0, at, 0, 5));
    // A spread that is not a number does nothing.
    auto plain = node_silhouette({&sq, 1}, 0, at, 30, 30);
    auto nan = node_silhouette({&sq, 1}, NAN, at, 30, 30);
    EXPECT_EQ(plain->pixmap, nan->pixmap);
}

TEST(Silhouette, NegativeSpreadOfOverlappingSubpathsShrinksTheirUnion) {
    // Two overlapping squares in one non-zero path: the crossing inside must not be eroded.
    OutlinePath two = rect_outline(0, 0, 20, 10);
    const OutlinePath b = rect_outline(10, 0, 20, 10);
    // Joined into a single path, so the squares are two subpaths of one outline, not two outlines
    // in the span.
    two.path.els.insert(two.path.els.end(), b.path.els.begin(), b.path.els.end());
    auto s = node_silhouette({&two, 1}, -2, geom::Affine::translate(5, 5), 40, 20);
    ASSERT_TRUE(s);
    // Placed at 5, the squares cover 5 to 25 and 15 to 35, and their union less 2 is 7 to 33. The
    // loop crosses the inner edges at 15 and 25, where shrinking each edge by itself would leave
    // gaps.
    for (std::uint32_t x = 8; x < 32; ++x)
        EXPECT_EQ(alpha(s->pixmap, x, 10), 255) << x;
    EXPECT_EQ(alpha(s->pixmap, 6, 10), 0);
    EXPECT_EQ(alpha(s->pixmap, 33, 10), 0);
}

TEST(SpreadOutlineCache, The1026thOutlineEmptiesTheCacheFirst) {
    // The counts below are exact, so entries left by tests that ran earlier in the same process
    // have to go first.
    clear_spread_outline_cache();
    const OutlinePath sq = rect_outline(0, 0, 4, 4);
    // Each step changes the spread, from 0.5 to 1.524, and so makes an entry of its own although
    // the outline is the same.
    for (int i = 0; i < 1025; ++i)
        ASSERT_TRUE(node_silhouette({&sq, 1}, 0.5 + i * 0.001, {}, 8, 8));
    EXPECT_EQ(spread_outline_cache_size(), 1025u);
    // A repeat is a hit and adds nothing.
    ASSERT_TRUE(node_silhouette({&sq, 1}, 0.5, {}, 8, 8));
    EXPECT_EQ(spread_outline_cache_size(), 1025u);
    // 3.0 lies outside the spreads used above, so it is a new entry; the full cache is dropped and
    // this one alone remains.
    ASSERT_TRUE(node_silhouette({&sq, 1}, 3.0, {}, 8, 8));
    EXPECT_EQ(spread_outline_cache_size(), 1u);
    clear_spread_outline_cache();
}

TEST(DropShadow, HalfAlphaColourGives128AndShowBehindFalseKnocksOut) {
    Doc d;
    const model::NodeId r = d.rect(d.page, 10, 10, 20, 20, {solid(1, 0, 0)});
    d.node(r).effects = {model::Effect{model::DropShadow{shadow(30, 0, 0, 0, {0, 0, 1, 0.5f})}}};
    const model::NodeId ids[1] = {r};
    auto p = render_region(d.doc, ids, {0, 0, 70, 40}, 1);
    ASSERT_TRUE(p);
    // The rectangle spans 10 to 30, and an offset of 30 puts its shadow at 40 to 60. Half alpha is
    // 127.5, rounded to 128, and blue is 128 as well because the pixels are premultiplied.
    EXPECT_EQ(px(*p, 50, 20), (Px{0, 0, 128, 128}));
    EXPECT_EQ(px(*p, 20, 20), (Px{255, 0, 0, 255}));

    // The shadow pixmap itself: nothing left under the opaque rectangle unless show_behind is set.
    Pixmap source(40, 40);
    for (std::uint32_t y = 10; y < 30; ++y)
        for (std::uint32_t x = 10; x < 30; ++x)
            std::fill_n(source.pixel(x, y), 4, std::uint8_t{255});
    model::Shadow s = shadow(0, 0, 4, 0);
    d.node(r).effects = {model::Effect{model::DropShadow{s}}};
    {
        // The translation puts the node's outline over the opaque square in the source, so the
        // knockout and the drawn pixels cover the same area.
        const ShadowContext c =
            prepare_shadow_context(d.doc, d.node(r), source, geom::Affine::translate(10, 10), 1);
        ASSERT_TRUE(c.knockout);
        auto sh = drop_shadow_effect(c, s);
        ASSERT_TRUE(sh);
        for (std::uint32_t y = 10; y < 30; ++y)
            for (std::uint32_t x = 10; x < 30; ++x)
                ASSERT_EQ(sh->pixel(x, y)[3], 0) << x << "," << y;
        // Column 8 lies two pixels outside the square's left edge at 10, where the blur still
        // reaches and nothing is knocked out.
        EXPECT_GT(sh->pixel(8, 20)[3], 0);
    }
    s.show_behind = true;
    // Changing s alone would not do: the node needs the new effect before the next context is
    // made, as the context settles the knockout.
    d.node(r).effects = {model::Effect{model::DropShadow{s}}};
    const ShadowContext c = prepare_shadow_context(d.doc, d.node(r), source, {}, 1);
    EXPECT_FALSE(c.knockout);
    // The centre is 10 pixels from every edge, so a blur of radius 4 leaves it nearly full.
    EXPECT_GT(drop_shadow_effect(c, s)->pixel(20, 20)[3], 200);
}

TEST(DropShadow, KnockoutFollowsBlurredPixelsUnderALayerBlur) {
    Doc d;
    const model::NodeId r = d.rect(d.page, 10, 10, 20, 20, {solid(1, 0, 0)});
    model::LayerBlur blur;
    blur.radius = 6;
    d.node(r).effects = {model::Effect{blur}, model::Effect{model::DropShadow{shadow(0, 0, 0, 0)}}};
    Pixmap source(40, 40);
    // The rectangle covers 10 to 30, so knocking out by its outline would leave this pixel's
    // shadow at 100. The value expected below shows that the pixel's own alpha was used.
    source.pixel(5, 5)[3] = 100;  // a blurred pixel outside the outline
    const ShadowContext c =
        prepare_shadow_context(d.doc, d.node(r), source, geom::Affine::translate(10, 10), 1);
    EXPECT_FALSE(c.knockout);
    auto sh = drop_shadow_effect(c, shadow(0, 0, 0, 0));
    ASSERT_TRUE(sh);
    EXPECT_EQ(sh->pixel(5, 5)[3], 61);  // (100 × (255 − 100) + 127) / 255: knocked out by its own alpha
}

TEST(DropShadow, NaNOffsetDrawsNoShadow) {
    Doc d;
    const model::NodeId r = d.rect(d.page, 0, 0, 10, 10, {solid(1, 0, 0)});
    Pixmap source(20, 20);
    const ShadowContext c = prepare_shadow_context(d.doc, d.node(r), source, {}, 1);
    // An offset that is not a number gives an empty result, not a blank pixmap.
    EXPECT_FALSE(drop_shadow_effect(c, shadow(NAN, 0, 0, 0)));
    // A radius that is not a number blurs by the default 4, a spread that is not one is 0.
    Pixmap dot(20, 20);
    dot.pixel(10, 10)[3] = 255;
    const ShadowContext dc = prepare_shadow_context(d.doc, d.node(r), dot, {}, 1);
    model::Shadow nan = shadow(0, 0, NAN, NAN);
    // Keeps the knockout out of the comparison, so the whole blur is compared byte for byte.
    nan.show_behind = true;
    model::Shadow four = shadow(0, 0, 4, 0);
    four.show_behind = true;
    EXPECT_EQ(drop_shadow_effect(dc, nan)->data, drop_shadow_effect(dc, four)->data);
}

TEST(DropShadow, GroupSpreadDilatesPixelsUpTo400) {
    Doc d;
    const model::NodeId g = d.add(d.page, model::Group{}, 0, 0, 10, 10);
    Pixmap source(900, 900);
    source.pixel(450, 450)[3] = 255;
    // At scale 2 a spread of 300 asks for 600 pixels, which is held to 400. From the dot at 450
    // that reaches 50 and 850, both inside the 900 pixel source, so both ends can be checked.
    model::Shadow s = shadow(0, 0, 0, 300);
    d.node(g).effects = {model::Effect{model::DropShadow{s}}};
    const ShadowContext c = prepare_shadow_context(d.doc, d.node(g), source, {}, 2);
    EXPECT_FALSE(c.spread_outlines);  // a group has no outlines
    // Without this the opaque dot would knock out the shadow under itself.
    s.show_behind = true;
    auto sh = drop_shadow_effect(c, s);
    ASSERT_TRUE(sh);
    EXPECT_EQ(sh->pixel(50, 450)[3], 255);
    EXPECT_EQ(sh->pixel(49, 450)[3], 0);
    // The far corner is filled as well, which a round window of the same radius would miss.
    EXPECT_EQ(sh->pixel(850, 850)[3], 255);
    EXPECT_EQ(sh->pixel(851, 850)[3], 0);
    // Spread 4 at scale 2: 8 pixels.
    s.spread = 4;
    auto small = drop_shadow_effect(c, s);
    // 450 less 8 is 442, the first column filled; 441 stays empty.
    EXPECT_EQ(small->pixel(442, 450)[3], 255);
    EXPECT_EQ(small->pixel(441, 450)[3], 0);
}

// A shadow worked out over the shown part only has the whole shadow's pixels there: offsets, spread,
// knockout and blurs that reach across the part's edges included.
TEST(DropShadow, TheShownPartHasTheWholeShadowsPixels) {
    Doc d;
    const model::NodeId r = d.rect(d.page, 20, 20, 60, 40, {solid(1, 0, 0)});
    Pixmap source(120, 100);
    for (std::uint32_t y = 20; y < 60; ++y)
        for (std::uint32_t x = 20; x < 80; ++x)
            std::fill_n(source.pixel(x, y), 4, std::uint8_t{255});
    struct Case {
        model::Shadow shadow;
        // Half open and in the source's pixels: x1 and y1 are left out, and the area may reach
        // past the source on any side.
        PixelArea shown;
    };
    model::Shadow behind = shadow(-7, 3, 6, 0);
    // The other cases leave show_behind alone, so this one covers a part worked out without the
    // knockout.
    behind.show_behind = true;
    const Case cases[] = {
        {shadow(9, 5, 8, 0), {70, 50, 100, 75}},     // across the layer's corner, the blur reaching past
        {shadow(0, 0, 3, 2), {-40, -30, 30, 25}},    // a corner, the part past the source's edge
        {behind, {0, 50, 120, 100}},                 // a strip across the layer's lower edge
        {shadow(4, 4, 20, 0), {85, 0, 1000, 1000}},  // a wide blur, the part mostly outside
    };
    for (const Case& k : cases) {
        d.node(r).effects = {model::Effect{model::DropShadow{k.shadow}}};
        const ShadowContext c =
            prepare_shadow_context(d.doc, d.node(r), source, geom::Affine::translate(20, 20), 1);
        // The whole shadow is the reference: the same context and shadow serve both calls, and
        // just the area asked for differs.
        auto whole = drop_shadow_effect(c, k.shadow);
        auto part = drop_shadow_shown(c, k.shadow, k.shown);
        ASSERT_TRUE(whole && part);
        // The part has to be smaller than the 12000 pixels of the source, or working out a part
        // would save nothing. The product is taken in 64 bits.
        EXPECT_LT(std::uint64_t(part->pixmap.width) * part->pixmap.height, 120u * 100u);
        // Only pixels within the source are compared. The second case, -40 to 30 by -30 to 25,
        // becomes 0 to 30 by 0 to 25; the last becomes 85 to 120 by 0 to 100.
        const std::int64_t x0 = std::max<std::int64_t>(k.shown.x0, 0),
                           y0 = std::max<std::int64_t>(k.shown.y0, 0);
        const std::int64_t x1 = std::min<std::int64_t>(k.shown.x1, 120),
                           y1 = std::min<std::int64_t>(k.shown.y1, 100);
        for (std::int64_t y = y0; y < y1; ++y)
            for (std::int64_t x = x0; x < x1; ++x) {
                const std::uint8_t* want = whole->pixel(std::uint32_t(x), std::uint32_t(y));
                // The part's x and y say where its first pixel lies in the source, so they are
                // taken off before looking up a pixel.
                const std::uint8_t* got =
                    part->pixmap.pixel(std::uint32_t(x - part->x), std::uint32_t(y - part->y));
                ASSERT_TRUE(std::equal(want, want + 4, got)) << x << "," << y;
            }
    }
}

TEST(DropShadow, SpreadOnARectangleComesFromTheOutline) {
    Doc d;
    const model::NodeId r = d.rect(d.page, 0, 0, 10, 10, {solid(1, 0, 0)});
    model::Shadow s = shadow(0, 0, 0, 4);
    s.show_behind = true;
    d.node(r).effects = {model::Effect{model::DropShadow{s}}};
    Pixmap source(30, 30);  // empty: the pixels play no part
    const ShadowContext c =
        prepare_shadow_context(d.doc, d.node(r), source, geom::Affine::translate(10, 10), 1);
    ASSERT_TRUE(c.spread_outlines);
    auto sh = drop_shadow_effect(c, s);
    ASSERT_TRUE(sh);
    // The outline at 10 to 20 grows by 4 to 6 to 24: pixel 6 is the first filled and 23 the last,
    // square corners included.
    EXPECT_EQ(sh->pixel(6, 6)[3], 255);
    EXPECT_EQ(sh->pixel(5, 6)[3], 0);
    EXPECT_EQ(sh->pixel(23, 23)[3], 255);
}

TEST(InnerShadow, ZerosGiveNothingAndASmallRadiusStaysSharp) {
    const OutlinePath sq = rect_outline(0, 0, 20, 20);
    // With no offset, blur or spread there is still a pixmap, and it is wholly clear.
    auto none = inner_shadow_effect(sq, 20, 20, {}, 1, shadow(0, 0, 0, 0));
    ASSERT_TRUE(none);
    for (std::size_t i = 0; i < none->data.size(); ++i)
        ASSERT_EQ(none->data[i], 0);
    // The square moved right by 2 leaves columns 0 and 1 in shadow. A radius of 0.6 must not
    // soften that edge; the last check expects the same bytes from radius 0.
    auto sharp = inner_shadow_effect(sq, 20, 20, {}, 1, shadow(2, 0, 0.6, 0));
    ASSERT_TRUE(sharp);
    for (std::uint32_t y = 0; y < 20; ++y) {
        EXPECT_EQ(sharp->pixel(0, y)[3], 255);
        EXPECT_EQ(sharp->pixel(1, y)[3], 255);
        EXPECT_EQ(sharp->pixel(2, y)[3], 0);
    }
    EXPECT_FALSE(inner_shadow_effect(sq, 20, 20, {}, 1, shadow(NAN, 0, 0, 0)));
    // A spread that is not a number acts as 0.
    EXPECT_EQ(inner_shadow_effect(sq, 20, 20, {}, 1, shadow(2, 0, 0, NAN))->data, sharp->data);
}

// On whole pixels the outline's coverage is full or nothing, so there are no soft edges on which
// the two ways could differ. The cases try an offset alone, a spread alone, and an offset with a
// blur.
TEST(InnerShadow, FromPixelsMatchesTheOutlineOnAnAlignedSquare) {
    Pixmap layer(20, 20);
    std::fill(layer.data.begin(), layer.data.end(), std::uint8_t{255});
    const OutlinePath sq = rect_outline(0, 0, 20, 20);
    for (const model::Shadow& s : {shadow(3, -2, 0, 0), shadow(0, 0, 0, 2), shadow(1, 1, 4, 0)}) {
        auto a = inner_shadow_from_pixels(layer, 1, s);
        auto b = inner_shadow_effect(sq, 20, 20, {}, 1, s);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->data, b->data) << s.offset.x << " " << s.spread << " " << s.radius;
    }
}

TEST(InnerShadow, DrawnOverTheFillsOfARenderedRectangle) {
    Doc d;
    const model::NodeId r = d.rect(d.page, 0, 0, 10, 10, {solid(1, 1, 1)});
    d.node(r).effects = {model::Effect{model::InnerShadow{shadow(2, 0, 0, 0)}}};
    const model::NodeId ids[1] = {r};
    auto p = render_region(d.doc, ids, {0, 0, 10, 10}, 1);
    ASSERT_TRUE(p);
    // The shadow covers columns 0 and 1 in opaque black, replacing the white fill; column 2 is the
    // first left white.
    EXPECT_EQ(px(*p, 0, 5), (Px{0, 0, 0, 255}));
    EXPECT_EQ(px(*p, 1, 5), (Px{0, 0, 0, 255}));
    EXPECT_EQ(px(*p, 2, 5), (Px{255, 255, 255, 255}));
}

TEST(ShadowOutlines, WhatOutlinesCanDescribe) {
    Doc d;
    const model::NodeId frame = d.add(d.page, model::Frame{}, 0, 0, 50, 50, {solid(1, 1, 1)});
    d.rect(frame, 0, 0, 5, 5, {solid(1, 0, 0)});
    const model::NodeId group = d.add(d.page, model::Group{}, 0, 0, 50, 50);
    const model::NodeId bare = d.rect(d.page, 0, 0, 5, 5);
    d.node(frame).clip = false;
    EXPECT_FALSE(spread_outlines(d.doc, d.node(frame)));  // unclipped with a visible child
    // Clipping keeps the child within the frame, so the frame's own outline is enough to describe
    // what is drawn.
    d.node(frame).clip = true;
    EXPECT_TRUE(spread_outlines(d.doc, d.node(frame)));
    EXPECT_FALSE(spread_outlines(d.doc, d.node(group)));
    EXPECT_FALSE(spread_outlines(d.doc, d.node(bare)));  // nothing painted
    d.node(bare).fills = {solid(1, 0, 0, 1, 0)};
    EXPECT_FALSE(spread_outlines(d.doc, d.node(bare)));  // opacity 0 does not count for the spread
    d.node(bare).strokes = {solid(0, 0, 0)};
    d.node(bare).stroke->weight = 2;
    auto with_stroke = spread_outlines(d.doc, d.node(bare));
    ASSERT_TRUE(with_stroke);
    // The fill of opacity 0 still adds nothing, so the stroke's outline is the one entry.
    EXPECT_EQ(with_stroke->size(), 1u);
}

TEST(EffectScratch, CountedAgainstThePassBudget) {
    // A budget that holds the layer pixmap but not the shadow's scratch: the layer is drawn, the shadow
    // is not, and nothing stays counted afterwards.
    Doc d;
    const model::NodeId r = d.rect(d.page, 10, 10, 20, 20, {solid(1, 0, 0)});
    model::Shadow s;
    s.offset = {0, 0};
    s.radius = 4;
    s.color = {0, 0, 1, 1};
    d.node(r).effects = {model::Effect{model::DropShadow{s}}};
    for (bool roomy : {true, false}) {
        // Made anew for each pass, so the tight pass can't reuse cached work from the roomy one
        // and the counts start at zero. The draw context takes their addresses, so they must
        // outlive the draw.
        DrawCaches caches;
        PixelBudget budget;
        // The 20 pixel side grows by 6 at each end to 32, and at 4 bytes a pixel the layer takes
        // 4096. The 100 bytes over are too few for the shadow's scratch.
        budget.limit = roomy ? kDefaultPassPixelBytes : 32 * 32 * 4 + 100;  // the layer grown by 1.5 × radius
        DrawContext c;
        c.document = &d.doc;
        c.caches = &caches;
        c.budget = &budget;
        Pixmap p(40, 40);
        draw_node_by_id(c, p, r, {}, 0);
        EXPECT_EQ(testing::px(p, 20, 20), (testing::Px{255, 0, 0, 255}));
        // Column 8 is outside the rectangle, so any alpha there comes from the shadow.
        EXPECT_EQ(testing::px(p, 8, 20)[3] != 0, roomy);
        EXPECT_EQ(budget.used, 0u);
        // Leaving the shadow out has to show as a refusal, while the roomy pass must have none.
        EXPECT_EQ(budget.refused != 0, !roomy);
    }
}

TEST(InnerShadow, OfAGroupComesFromItsPixels) {
    testing::Doc d;
    const model::NodeId g = d.add(d.page, model::Group{}, 0, 0, 10, 10);
    d.rect(g, 0, 0, 10, 10, {testing::solid(1, 1, 1)});
    model::Shadow s;
    s.offset = {2, 0};
    s.radius = 0;
    s.color = {0, 0, 0, 1};
    // A group has no outline of its own, so the shadow is shaped by the pixels its white child
    // draws. An offset of 2 darkens columns 0 and 1.
    d.node(g).effects = {model::Effect{model::InnerShadow{s}}};
    const model::NodeId ids[1] = {g};
    auto p = render_region(d.doc, ids, {0, 0, 10, 10}, 1);
    ASSERT_TRUE(p);
    EXPECT_EQ(testing::px(*p, 1, 5), (testing::Px{0, 0, 0, 255}));
    EXPECT_EQ(testing::px(*p, 2, 5), (testing::Px{255, 255, 255, 255}));
}

}  // namespace
}  // namespace brendosta::render
