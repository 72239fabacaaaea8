/*
 * Checks effects that read what is already painted beneath a layer, mainly background blur and
 * glass, and the helpers that prepare, limit and composite that backdrop. Most tests build a small
 * document, render it and compare pixels, either with a second rendering that must match or with
 * values worked out by hand. Others call the lower steps directly: flattening pending layers,
 * cropping, measuring margins and bounds, and hiding whatever paints above a layer. The last one
 * runs the effect image against a pixel budget, first measuring what a rendering takes and then
 * allowing exactly that or less.
 */
#include "render/backdrop.h"

#include <algorithm>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "base/thread_pool.h"
#include "render/backdrop_images.h"
#include "render/render.h"
#include "render/tests/fixtures.h"

namespace brendosta::render {
namespace {

using testing::Doc;
using testing::Px;
using testing::px;
using testing::solid;

// The start radius matters for a progressive blur, which can act with it even when its main radius
// is 0; the tests of uniform blurs leave it at 0.
model::Effect background_blur(double radius, model::BlurType type = model::BlurType::uniform,
                              double start = 0) {
    model::BackgroundBlur b;
    b.radius = radius;
    b.blur_type = type;
    b.start_radius = start;
    return model::Effect{b};
}

// Black vertical stripes two units wide across 0..40 x 0..40 on a white page.
void stripes(Doc& d) {
    d.node(d.page).kind = testing::page_with({1, 1, 1, 1});
    for (int i = 0; i < 10; ++i)
        d.rect(d.page, i * 4, 0, 2, 40, {solid(0, 0, 0)});
}

// Draws from the origin at scale 1, so a pixel's coordinates in the result equal page units.
Pixmap render_all(const Doc& d, double w, double h) {
    const RenderView v{0, 0, 1, std::uint32_t(w), std::uint32_t(h)};
    return render_page(d.doc, d.page, v, {});
}

// A clipping frame that fills the whole output draws its children in place; one drawn with a margin
// around it clips through a copy of the canvas. Both give the same pixels: children past the frame's
// edge, a half-transparent one, a blend mode, a faded group and a background blur reading the
// siblings drawn before it.
TEST(BackgroundBlur, AFrameFillingTheOutputClipsAsOneWithAMargin) {
    Doc d;
    const model::NodeId f = d.add(d.page, model::Frame{}, 0, 0, 60, 40, {solid(0.9f, 0.9f, 0.8f, 0.6f)});
    d.node(f).clip = true;
    // The first bar spans x -4 to 1 and each bar is 44 high in a frame of 40, so the bars cross
    // the left and bottom edges; the translucent rectangle below crosses the top and the right.
    for (int i = 0; i < 6; ++i)
        d.rect(f, i * 10 - 4, 0, 5, 44, {solid(0, 0, 0)});
    d.rect(f, 40, -6, 30, 20, {solid(0.2f, 0.4f, 1, 0.5f)});
    const model::NodeId multiply = d.rect(f, 5, 25, 30, 20, {solid(1, 0.3f, 0.3f)});
    d.node(multiply).blend = model::BlendMode::multiply;
    const model::NodeId group = d.add(f, model::Group{}, 30, 5, 20, 20);
    // The two squares overlap, which makes group opacity visible: fading each square alone would
    // give a different colour in the overlap than fading the finished group.
    d.rect(group, 30, 5, 12, 12, {solid(0, 0.6f, 0)});
    d.rect(group, 36, 11, 12, 12, {solid(0, 0.6f, 0)});
    d.node(group).opacity = 0.5f;
    const model::NodeId glass = d.rect(f, 12, 8, 24, 16, {solid(1, 1, 1, 0.2f)});
    d.node(glass).effects = {background_blur(3)};
    const model::NodeId ids[] = {f};
    for (const double scale : {1.0, 2.0}) {
        const auto whole = render_region(d.doc, ids, {0, 0, 60, 40}, scale);
        // The same frame with 5 units of room on each side. At scale 2 that is 10 pixels, so pixel
        // (x, y) of the first image must equal (x + 10, y + 10) of this one.
        const auto wider = render_region(d.doc, ids, {-5, -5, 70, 50}, scale);
        ASSERT_TRUE(whole && wider);
        ASSERT_EQ(whole->width, std::uint32_t(60 * scale));
        const auto margin = std::uint32_t(5 * scale);
        std::size_t differ = 0;
        for (std::uint32_t y = 0; y < whole->height; ++y)
            for (std::uint32_t x = 0; x < whole->width; ++x)
                differ += px(*whole, x, y) != px(*wider, x + margin, y + margin);
        EXPECT_EQ(differ, 0u) << scale;
        // Two blank images would also agree, so one pixel inside the frame has to be painted.
        EXPECT_NE(px(*whole, std::uint32_t(2 * scale), std::uint32_t(20 * scale)), (Px{}));  // drawn
    }
}

TEST(BackdropMargin, ReachAtTheScale) {
    Doc d;
    const model::NodeId r = d.rect(d.page, 0, 0, 10, 10);
    d.node(r).effects = {background_blur(10)};
    // The margin counts output pixels, so the scale matters as well as the radius.
    EXPECT_EQ(backdrop_margin(d.node(r), 2), 33u);
    d.node(r).effects = {background_blur(1000)};
    // A radius a hundred times larger does not bring a margin a hundred times larger: it stops at
    // 2048, which bounds the extra canvas a blur can ask for. Unusable scales and radii, such as
    // NaN, give 0 instead of reaching a conversion to an integer.
    EXPECT_EQ(backdrop_margin(d.node(r), 2), 2048u);
    EXPECT_EQ(backdrop_margin(d.node(r), NAN), 0u);
    d.node(r).effects = {background_blur(0)};
    EXPECT_EQ(backdrop_margin(d.node(r), 2), 0u);
    d.node(r).effects = {background_blur(NAN)};
    EXPECT_EQ(backdrop_margin(d.node(r), 2), 0u);
}

TEST(BackgroundBlur, ACircleBlursOnlyInsideItself) {
    Doc plain;
    stripes(plain);
    const Pixmap before = render_all(plain, 40, 40);
    Doc d;
    stripes(d);
    model::Ellipse e;
    // A sweep of a full turn makes the ellipse a whole disc, of radius 10 around (20, 20).
    e.sweep = 2 * std::numbers::pi;
    const model::NodeId c = d.add(d.page, e, 10, 10, 20, 20);
    d.node(c).effects = {background_blur(6)};
    const Pixmap after = render_all(d, 40, 40);
    // Corners of the circle's box and everything outside keep the stripes.
    EXPECT_EQ(px(after, 11, 11), px(before, 11, 11));
    // The centre of this pixel is 8.5 from the disc's centre on both axes, a distance of about 12,
    // so it lies inside the bounding box but outside the circle. A blur clipped to the box alone
    // would change it.
    EXPECT_EQ(px(after, 28, 28), px(before, 28, 28));
    EXPECT_EQ(px(after, 5, 20), px(before, 5, 20));
    // Inside, the stripes are averaged away.
    EXPECT_EQ(px(before, 20, 20), (Px{0, 0, 0, 255}));
    EXPECT_EQ(px(before, 22, 20), (Px{255, 255, 255, 255}));
    // Black and white stripes are equally wide, so their average is near 128. Both a formerly
    // black and a formerly white pixel must arrive there.
    EXPECT_NEAR(px(after, 20, 20)[0], 128, 16);
    EXPECT_NEAR(px(after, 22, 20)[0], 128, 16);
}

TEST(Glass, DrawnInsideTheLayerOverItsBackdrop) {
    Doc plain;
    stripes(plain);
    const Pixmap before = render_all(plain, 40, 40);
    Doc d;
    stripes(d);
    const model::NodeId r = d.rect(d.page, 8, 8, 24, 24);
    d.node(r).effects = {model::Effect{model::Glass{}}};
    const Pixmap after = render_all(d, 40, 40);
    EXPECT_EQ(px(after, 4, 4), px(before, 4, 4));
    EXPECT_EQ(px(after, 35, 20), px(before, 35, 20));
    int changed = 0;
    for (std::uint32_t y = 8; y < 32; ++y)
        for (std::uint32_t x = 8; x < 32; ++x)
            changed += px(after, x, y) != px(before, x, y);
    // The layer covers 576 pixels and more than 288 must change. Not all have to, since a pixel
    // may end up with the colour it had.
    EXPECT_GT(changed, 24 * 24 / 2);
}

TEST(Bands, EffectsAcrossBandEdgesGiveTheSameBytes) {
    // Stripes under glass, a blurred shadow and a layer blur, all straddling the edges of the bands.
    Doc d;
    d.node(d.page).kind = testing::page_with({1, 1, 1, 1});
    // Sixty stripes 17 units apart reach x = 1010, past the view's width of 1000, so the effects
    // have a varied backdrop across the whole image.
    for (int i = 0; i < 60; ++i)
        d.rect(d.page, i * 17, 0, 7, 400, {solid(0.1f * (i % 7), 0.2f, 0.9f)});
    const model::NodeId glass = d.rect(d.page, 100, 80, 300, 60);
    d.node(glass).effects = {model::Effect{model::Glass{}}};
    const model::NodeId card = d.rect(d.page, 500, 110, 200, 150, {solid(1, 1, 1, 0.6f)});
    model::Shadow s;
    s.radius = 24;
    s.offset = {0, 10};
    s.color = {0, 0, 0, 0.5f};
    d.node(card).effects = {model::Effect{model::DropShadow{s}}, background_blur(10)};
    const model::NodeId soft = d.rect(d.page, 760, 180, 120, 90, {solid(1, 0, 0)});
    model::LayerBlur lb;
    lb.radius = 12;
    d.node(soft).effects = {model::Effect{lb}};
    base::ThreadPool pool("test-fx-bands", 3);
    const RenderView view{0, 0, 1, 1000, 400};
    // With a single band the comparison below would say nothing about band edges, so the plan must
    // hold at least two. The images must then match exactly, with no tolerance.
    ASSERT_GT(plan_scene_bands(d.doc, view, 3).size(), 1u);
    EXPECT_EQ(render_scene(d.doc, d.page, view, {}, pool), render_page(d.doc, d.page, view, {}));
}

TEST(BackgroundBlur, ASecondBlurDrawsOverTheFirstFromTheSameBackdrop) {
    Doc d;
    const model::NodeId r = d.rect(d.page, 0, 0, 20, 20);
    // The backdrop is the 20 by 20 layer with the margin of 10 passed below on each side: 20 + 2 *
    // 10 = 40.
    Pixmap backdrop(40, 40);
    // Blocks of 3 by 5 alternate between empty and translucent. The translucency matters: over an
    // opaque backdrop the second blur would cover the first completely and the two could not be
    // told apart.
    for (std::uint32_t y = 0; y < 40; ++y)
        for (std::uint32_t x = 0; x < 40; ++x)
            if ((x / 3 + y / 5) % 2) std::fill_n(backdrop.pixel(x, y), 4, std::uint8_t{200});
    geom::Path sq;
    sq.move_to({0, 0});
    sq.line_to({20, 0});
    sq.line_to({20, 20});
    sq.line_to({0, 20});
    sq.close();
    const OutlinePath o{sq, FillRule::nonzero};
    auto run = [&](std::vector<model::Effect> effects) {
        d.node(r).effects = std::move(effects);
        // Each run gets its own copy, so nothing one run does to its backdrop can reach the next.
        Pixmap spent = backdrop;
        return apply_backdrop_effects(d.node(r), o, spent, 10, 20, 20, {}, 1);
    };
    auto first = run({background_blur(4)});
    auto second = run({background_blur(20)});
    auto both = run({background_blur(4), background_blur(20)});
    ASSERT_TRUE(first && second && both);
    // The expected image is built from the two separate runs, both starting from the untouched
    // backdrop. If the second blur read the first one's output instead, the combined run would not
    // match it.
    Pixmap want = *first;
    composite(want, 0, 0, *second, 1, RasterBlend::source_over);
    EXPECT_EQ(*both, want);
    EXPECT_NE(*both, *first);
    // A uniform blur of radius 0 does not act; a progressive one with a start radius does.
    EXPECT_FALSE(run({background_blur(0)}));
    EXPECT_TRUE(run({background_blur(0, model::BlurType::progressive, 8)}));
}

TEST(BackgroundBlur, SeesTheLayersOwnDropShadow) {
    // A faint layer on a white page: its blurred backdrop darkens near the edges only when the layer's
    // own shadow lies on the canvas before the backdrop is read.
    auto near_edge = [](bool with_shadow) {
        Doc d;
        d.node(d.page).kind = testing::page_with({1, 1, 1, 1});
        const model::NodeId r = d.rect(d.page, 30, 30, 20, 20, {solid(1, 1, 1, 0.2f)});
        model::Shadow s;
        s.offset = {0, 0};
        s.radius = 20;
        s.spread = 2;  // from the outline: full strength whatever the fill's alpha
        s.color = {0, 0, 0, 1};
        d.node(r).effects = {background_blur(4)};
        // The shadow is listed after the blur, yet it must be on the canvas before the blur reads
        // it, so the drawing order cannot simply follow the effect list.
        if (with_shadow) d.node(r).effects.push_back(model::Effect{model::DropShadow{s}});
        // The layer starts at x = 30, so this samples its second column, close enough for a blur
        // of radius 4 to draw in the shadow outside the edge.
        return px(render_all(d, 80, 80), 31, 40)[0];
    };
    EXPECT_EQ(near_edge(false), 255);
    EXPECT_LT(near_edge(true), 240);
}

TEST(BackgroundBlur, AChildReadsItsParentsBlurWhileTheParentWaitsForItsShadow) {
    // A frame blurring the stripes behind it holds a layer that blurs a little more. Whether the frame
    // has a drop shadow (far off the canvas) or not, the layer must see the frame's blurred backdrop
    // beneath it, not the sharp stripes.
    auto child_row = [](bool with_shadow) {
        Doc d;
        stripes(d);
        const model::NodeId f = d.add(d.page, model::Frame{}, 0, 0, 40, 40, {});
        d.node(f).effects = {background_blur(12)};
        if (with_shadow) {
            model::Shadow s;
            // On a canvas of 40 by 40 an unblurred shadow moved by 400 paints nothing visible. It
            // changes only the way the frame is processed, so both variants should look the same.
            s.offset = {400, 400};
            s.radius = 0;
            s.color = {0, 0, 0, 1};
            d.node(f).effects.push_back(model::Effect{model::DropShadow{s}});
        }
        // A fill of 1% hides almost nothing, so the pixels read inside this layer are practically
        // its blurred backdrop.
        const model::NodeId r = d.rect(f, 10, 10, 20, 20, {solid(1, 1, 1, 0.01f)});
        d.node(r).effects = {background_blur(1)};
        const Pixmap out = render_all(d, 40, 40);
        std::vector<int> row;
        // The child spans x 10 to 30; sampling from 12 to 27 stays two pixels clear of its edges.
        for (std::uint32_t x = 12; x < 28; ++x)
            row.push_back(px(out, x, 20)[0]);
        return row;
    };
    const std::vector<int> plain = child_row(false);
    const std::vector<int> shadowed = child_row(true);
    const auto [lo, hi] = std::minmax_element(shadowed.begin(), shadowed.end());
    EXPECT_LT(*hi - *lo, 40);  // sharp stripes behind a radius-1 blur would swing far more
    // The limited swing shows that the frame's blur was seen at all; this closer comparison shows
    // that the shadow made no difference to it.
    for (std::size_t i = 0; i < plain.size(); ++i)
        EXPECT_NEAR(shadowed[i], plain[i], 3) << i;
}

TEST(LayerStack, FlatteningCompositesPendingLayers) {
    Pixmap parent(10, 10);
    for (std::size_t i = 0; i < parent.data.size(); i += 4)
        parent.data[i] = 255, parent.data[i + 3] = 255;  // opaque red
    auto blue = [] {
        auto p = *ScratchPixmap::make(4, 4);
        for (std::size_t i = 0; i < p.pixmap.data.size(); i += 4)
            p.pixmap.data[i + 2] = 255, p.pixmap.data[i + 3] = 255;
        return p;
    };
    // The region sits at (1, 1) in its canvas, which itself sits at (2, 3) in the parent, so its
    // first pixel lands on parent pixel (3, 4). An isolated layer at half opacity mixes blue and
    // red there to about 128 each.
    const LayerStackEntry half{2, 3, nullptr, &parent, 0.5f, model::BlendMode::normal, true, nullptr};
    auto iso = flatten_layer_stack(blue(), 1, 1, &half);
    ASSERT_TRUE(iso);
    const Px mixed = px(iso->pixmap, 0, 0);
    EXPECT_NEAR(mixed[0], 128, 1);
    EXPECT_NEAR(mixed[2], 128, 1);
    EXPECT_EQ(mixed[3], 255);
    // With the isolation flag off, the pixels replace the parent's instead of being composited
    // over them.
    const LayerStackEntry through{2, 3, nullptr, &parent, 1, model::BlendMode::normal, false, nullptr};
    auto pass = flatten_layer_stack(blue(), 1, 1, &through);
    EXPECT_EQ(px(pass->pixmap, 0, 0), (Px{0, 0, 255, 255}));
    // A pass-through mask addressed in the current canvas: only where it is set do the pixels replace.
    Mask m(10, 10);
    m.data[2 * 10 + 1] = 255;  // canvas pixel (1, 2): region pixel (0, 1)
    const LayerStackEntry masked{2, 3, &m, &parent, 1, model::BlendMode::normal, false, nullptr};
    auto mk = flatten_layer_stack(blue(), 1, 1, &masked);
    EXPECT_EQ(px(mk->pixmap, 0, 1), (Px{0, 0, 255, 255}));
    // Where the mask is 0 the parent's red stays.
    EXPECT_EQ(px(mk->pixmap, 0, 0), (Px{255, 0, 0, 255}));
    // Beyond the parent canvas the backdrop is transparent.
    const LayerStackEntry far{20, 0, nullptr, &parent, 1, model::BlendMode::normal, false, nullptr};
    EXPECT_EQ(px(flatten_layer_stack(blue(), 0, 0, &far)->pixmap, 0, 0), (Px{0, 0, 255, 255}));
    // The offsets are added, and INT32_MAX + 1 does not fit the integer type; the call must give
    // none rather than wrap round.
    const LayerStackEntry overflow{INT32_MAX, 0,      nullptr, &parent, 1, model::BlendMode::normal,
                                   true,      nullptr};
    EXPECT_FALSE(flatten_layer_stack(blue(), 1, 0, &overflow));
}

TEST(Crop, OutsideIsTransparentAndDegenerateRectanglesGiveNone) {
    Pixmap src(4, 4);
    std::fill(src.data.begin(), src.data.end(), std::uint8_t{255});
    // Crop pixel (x, y) is source pixel (x - 2, y + 3). So (1, 0) falls left of the source, (2, 0)
    // on its bottom row and (2, 1) below it.
    auto c = crop_pixmap(src, -2, 3, 4, 4);
    ASSERT_TRUE(c);
    EXPECT_EQ(px(c->pixmap, 1, 0)[3], 0);
    EXPECT_EQ(px(c->pixmap, 2, 0)[3], 255);
    EXPECT_EQ(px(c->pixmap, 2, 1)[3], 0);
    EXPECT_FALSE(crop_pixmap(src, 0, 0, 0, 4));
    EXPECT_FALSE(crop_pixmap(src, INT32_MIN, 0, 4, 4));
}

TEST(SubtreeReadsBackdrop, OnlyDescendantsCount) {
    Doc d;
    const model::NodeId g = d.add(d.page, model::Group{}, 0, 0, 10, 10);
    const model::NodeId k = d.rect(g, 0, 0, 5, 5);
    // The group's own blur does not count, because the question concerns its descendants only. The
    // child then shows that a blur of radius 0 and a hidden glass do not count either.
    d.node(g).effects = {background_blur(5)};
    EXPECT_FALSE(subtree_reads_backdrop(d.doc, g));
    d.node(k).effects = {background_blur(0)};
    EXPECT_FALSE(subtree_reads_backdrop(d.doc, g));
    d.node(k).effects = {model::Effect{model::Glass{}}};
    EXPECT_TRUE(subtree_reads_backdrop(d.doc, g));
    d.node(k).effects[0].visible = false;
    EXPECT_FALSE(subtree_reads_backdrop(d.doc, g));
}

TEST(BackdropImages, HasBlurOrGlass) {
    model::Node n;
    n.effects = {background_blur(0)};
    EXPECT_FALSE(has_blur_or_glass(n));
    n.effects = {background_blur(4)};
    EXPECT_TRUE(has_blur_or_glass(n));
    model::Effect hidden{model::Glass{}};
    hidden.visible = false;
    n.effects = {hidden};
    EXPECT_FALSE(has_blur_or_glass(n));
    // A glass effect counts by being present and visible; odd values in its settings do not rule
    // it out.
    model::Glass odd;
    odd.depth = NAN;
    odd.frost = -5;
    n.effects = {model::Effect{odd}};
    EXPECT_TRUE(has_blur_or_glass(n));
}

TEST(BackdropImages, GeometryBoundsOfARotatedLayer) {
    Doc d;
    const model::NodeId f = d.add(d.page, model::Frame{}, 10, 20, 200, 200);
    const model::NodeId r = d.rect(f, 0, 0, 100, 50);
    // This quarter turn maps (x, y) to (-y, x), so the 100 by 50 rectangle covers x -50 to 0 and y
    // 0 to 100. The frame's offset of (10, 20) moves that to -40 to 10 and 20 to 120.
    d.node(r).transform = {0, 1, -1, 0, 0, 0};
    const auto b = node_geometry_bounds(d.doc, r);
    ASSERT_TRUE(b);
    EXPECT_NEAR(b->x0, -40, 1e-9);
    EXPECT_NEAR(b->y0, 20, 1e-9);
    EXPECT_NEAR(b->x1, 10, 1e-9);
    EXPECT_NEAR(b->y1, 120, 1e-9);
    EXPECT_FALSE(node_geometry_bounds(d.doc, 999999));
}

TEST(BackdropImages, ConcealHidesTheLayerAndWhatPaintsAfterIt) {
    for (bool reverse : {false, true}) {
        Doc d;
        const model::NodeId r1 = d.rect(d.page, 0, 0, 5, 5);
        const model::NodeId f = d.add(d.page, model::Frame{}, 0, 0, 50, 50, {solid(1, 1, 1)});
        const model::NodeId r3 = d.rect(d.page, 0, 0, 5, 5);
        d.node(f).strokes = {solid(0, 0, 0)};
        if (reverse) {
            d.node(f).layout = model::AutoLayout{};
            // Reversed stacking paints the first child last, so a rather than c lies above b and
            // must be hidden with it.
            d.node(f).layout->reverse_z = true;
        }
        const model::NodeId a = d.rect(f, 0, 0, 5, 5), b = d.rect(f, 0, 0, 5, 5), c = d.rect(f, 0, 0, 5, 5);
        const model::NodeId roots[3] = {r1, f, r3};
        model::Document copy = d.doc;
        conceal_node_and_above(copy, b, roots);
        auto vis = [&](model::NodeId id) { return model::node_by_id(copy, id)->visible; };
        EXPECT_FALSE(vis(b));
        EXPECT_EQ(vis(a), !reverse);
        EXPECT_EQ(vis(c), reverse);
        EXPECT_TRUE(vis(r1));
        // The frame holds the concealed layer and its siblings beneath, so it stays visible with
        // its fill. Its strokes paint over the children and are removed, as is the later root r3.
        EXPECT_TRUE(vis(f));
        EXPECT_FALSE(vis(r3));
        EXPECT_TRUE(model::node_by_id(copy, f)->strokes.empty());
        EXPECT_FALSE(model::node_by_id(copy, f)->fills.empty());
        EXPECT_FALSE(model::node_by_id(d.doc, f)->strokes.empty());  // the document itself is untouched
    }
}

TEST(BackdropImages, EffectImageWithAClip) {
    Doc d;
    const model::NodeId bg = d.rect(d.page, -100, -100, 300, 300, {solid(1, 0, 0)});
    const model::NodeId r = d.rect(d.page, 0, 0, 40, 20);
    d.node(r).effects = {background_blur(2)};
    const model::NodeId roots[2] = {bg, r};
    const RenderView view{0, 0, 1, 40, 20};
    auto whole = render_backdrop_effect_image(d.doc, roots, r, view);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->width, 40u);
    // The red layer reaches 100 units past the view, so even corner pixels stay fully red. A
    // backdrop cut off at the view's edge would let transparency blur in here.
    EXPECT_EQ(px(*whole, 0, 0), (Px{255, 0, 0, 255}));
    EXPECT_EQ(px(*whole, 39, 19), (Px{255, 0, 0, 255}));
    // The clip ends at x = 20, so the image keeps its full size but is empty from there on.
    auto left = render_backdrop_effect_image(d.doc, roots, r, view, geom::Rect{-1000, -1000, 20, 1000});
    ASSERT_TRUE(left);
    EXPECT_EQ(px(*left, 5, 10), (Px{255, 0, 0, 255}));
    EXPECT_EQ(px(*left, 35, 10), (Px{0, 0, 0, 0}));
    // The image is the view's size: a view past the largest pixmap gives none, as does a missing layer.
    EXPECT_FALSE(render_backdrop_effect_image(d.doc, roots, r, RenderView{0, 0, 1, 16385, 20}));
    EXPECT_FALSE(render_backdrop_effect_image(d.doc, roots, 424242, view));
    // The backdrop alone leaves the layer and what follows out.
    const Pixmap b = render_node_backdrop(d.doc, roots, bg, view);
    // This layer is the first root and has nothing beneath it, so its backdrop is transparent.
    EXPECT_EQ(px(b, 5, 5), (Px{0, 0, 0, 0}));
}

TEST(BackdropImages, EffectImageTakesTheWorkItUsesAndNoneWhenItRunsOut) {
    Doc d;
    const model::NodeId bg = d.rect(d.page, 0, 0, 40, 20, {solid(1, 0, 0)});
    const model::NodeId shadowed = d.rect(d.page, 10, 5, 10, 10, {solid(0, 0, 1)});
    // A shadow on a layer beneath makes the backdrop itself cost effect work, so the budget can
    // run out there as well as in the blur.
    d.node(shadowed).effects = {model::Effect{model::DropShadow{}}};
    const model::NodeId r = d.rect(d.page, 0, 0, 40, 20);
    d.node(r).effects = {background_blur(2)};
    const model::NodeId roots[3] = {bg, shadowed, r};
    const RenderView view{0, 0, 1, 40, 20};
    const auto plain = render_backdrop_effect_image(d.doc, roots, r, view);
    ASSERT_TRUE(plain);
    constexpr std::uint64_t kPlenty = std::uint64_t{1} << 30;
    BackdropWork plenty{kPlenty};
    const auto counted = render_backdrop_effect_image(d.doc, roots, r, view, std::nullopt, &plenty);
    ASSERT_TRUE(counted);
    // Counting the work must not change the picture, so the result is compared byte by byte with
    // the unlimited one.
    EXPECT_EQ(counted->data, plain->data);
    EXPECT_FALSE(plenty.exhausted);
    // The amount is measured, not assumed. Its lower bound comes from the 40 by 20 view grown by 6
    // on each side to 52 by 32, counted twice: 3328 pixels.
    const std::uint64_t used = kPlenty - plenty.pixels_left;
    // At least the backdrop grown by the blur's margin of 6, made and blurred.
    EXPECT_GT(used, 2u * 52 * 32);
    BackdropWork exact{used};
    EXPECT_TRUE(render_backdrop_effect_image(d.doc, roots, r, view, std::nullopt, &exact));
    // Reaching zero is not the same as running out: the exhausted flag marks a request that could
    // not be met.
    EXPECT_EQ(exact.pixels_left, 0u);
    EXPECT_FALSE(exact.exhausted);
    // Short by a pixel (in the backdrop effects), by half (in the layers beneath), or wholly.
    for (std::uint64_t limit : {used - 1, used / 2, std::uint64_t{0}}) {
        // A failed request also sets what is left to 0, so later, smaller requests cannot use up
        // the remainder.
        BackdropWork short_of{limit};
        EXPECT_FALSE(render_backdrop_effect_image(d.doc, roots, r, view, std::nullopt, &short_of)) << limit;
        EXPECT_TRUE(short_of.exhausted) << limit;
        EXPECT_EQ(short_of.pixels_left, 0u) << limit;
    }
    // Once run out, even the smallest backdrop draws nothing and takes nothing.
    BackdropWork spent{kPlenty, true};
    // The flag alone stops the work, even with a full budget, and the count stays untouched.
    EXPECT_FALSE(render_backdrop_effect_image(d.doc, roots, r, {0, 0, 1, 1, 1}, std::nullopt, &spent));
    EXPECT_EQ(spent.pixels_left, kPlenty);
}

}  // namespace
}  // namespace brendosta::render
