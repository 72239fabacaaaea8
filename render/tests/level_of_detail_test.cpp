/*
 * Checks the shortcuts taken when layers are drawn very small, and that they stay off when the
 * result would be wrong. A subtree is first judged simple or not, and the verdict may be cached;
 * simple subtrees can then be drawn as flat rectangles weighted by how much of their box they
 * cover. The tests cover those parts singly, then compare page renders with the lod option on and
 * off. The rectangle fast path and the bars for small text are checked directly too.
 */
#include "render/level_of_detail.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "render/draw.h"
#include "render/render.h"
#include "render/tests/fixtures.h"
#include "render/tiny_layers.h"

namespace brendosta::render {
namespace {

using testing::Doc;
using testing::Px;
using testing::px;
using testing::solid;

// The hash is not stored in any document here; the tests depend on the paint being an image, not
// on its pixels.
model::Paint image_fill() {
    model::Paint p;
    model::ImagePaint image;
    image.image = "0123456789abcdef0123456789abcdef01234567";
    p.kind = image;
    return p;
}

// A chain of `levels` groups under a frame with a red rectangle at the bottom.
model::NodeId nested_groups(Doc& d, int levels) {
    // The frame has `levels` groups and the rectangle below it, so its height is levels + 1.
    const model::NodeId frame = d.add(d.page, model::Frame{}, 0, 0, 10, 10);
    model::NodeId parent = frame;
    for (int i = 0; i < levels; ++i)
        parent = d.add(parent, model::Group{}, 0, 0, 10, 10);
    d.rect(parent, 0, 0, 10, 10, {solid(1, 0, 0)});
    return frame;
}

TEST(SubtreeSimplicity, DepthLimitMasksAndImages) {
    Doc d;
    const model::NodeId deep = nested_groups(d, 70);
    // 70 groups put the rectangle 71 levels down, beyond the limit of 64.
    EXPECT_FALSE(subtree_simplicity(d.doc, d.node(deep), 0, nullptr).simple);
    const model::NodeId shallow = nested_groups(d, 3);
    // The second value is the height below the node: three groups and the rectangle make 4.
    EXPECT_EQ(subtree_simplicity(d.doc, d.node(shallow), 0, nullptr), (SimplicityVerdict{true, 4}));

    const model::NodeId group = d.add(d.page, model::Group{}, 0, 0, 10, 10);
    const model::NodeId child = d.rect(group, 0, 0, 5, 5, {image_fill()});
    // Hidden layers draw nothing, so an image inside one does not spoil the verdict until it is
    // shown.
    d.node(child).visible = false;
    EXPECT_TRUE(subtree_simplicity(d.doc, d.node(group), 0, nullptr).simple);
    d.node(child).visible = true;
    EXPECT_FALSE(subtree_simplicity(d.doc, d.node(group), 0, nullptr).simple);

    const model::NodeId masked = d.add(d.page, model::Group{}, 0, 0, 10, 10);
    d.node(d.rect(masked, 0, 0, 5, 5, {solid(0, 0, 0)})).is_mask = true;
    d.rect(masked, 0, 0, 5, 5, {solid(0, 1, 0)});
    EXPECT_FALSE(subtree_simplicity(d.doc, d.node(masked), 0, nullptr).simple);

    model::TextData t;
    t.characters = "ab";
    model::StyleRun run{1, 2, t.style};
    // The image sits in one run's style while the layer's own fill is solid, so the runs have to
    // be examined as well.
    run.style.fills = std::vector<model::Paint>{image_fill()};
    t.runs = {run};
    const model::NodeId text = d.add(d.page, model::Text{t}, 0, 0, 10, 10, {solid(0, 0, 0)});
    EXPECT_FALSE(subtree_simplicity(d.doc, d.node(text), 0, nullptr).simple);
}

TEST(SubtreeSimplicity, CachedVerdictKeepsToTheDepthLimit) {
    Doc d;
    const model::NodeId group = nested_groups(d, 2);
    DrawCaches caches;
    // A planted verdict tells whether the cache was read: the real one is simple.
    caches.simplicity[group] = {false, 10};
    // The planted height is 10. At depth 54 the sum is 64, within the limit, so the cached verdict
    // is used. At 55 it is 65, so the subtree is walked again, finds its true height of 3 and
    // replaces the entry. The order matters because the second call overwrites the planted value.
    EXPECT_FALSE(subtree_simplicity(d.doc, d.node(group), 54, &caches).simple);
    EXPECT_TRUE(subtree_simplicity(d.doc, d.node(group), 55, &caches).simple);
    EXPECT_EQ(caches.simplicity[group], (std::pair<bool, std::uint64_t>{true, 3}));
}

TEST(FillRectCoverage, PartialPixelsAndEdges) {
    Pixmap p(4, 2);
    // A colour with alpha 0 must leave the pixmap untouched.
    fill_rect_coverage(p, {0.25, 0, 0.75, 1}, {1, 0, 0, 0});
    EXPECT_EQ(p, Pixmap(4, 2));
    fill_rect_coverage(p, {0.25, 0, 0.75, 1}, {1, 0, 0, 1});
    // The rectangle covers half of the first pixel, and 255 × 0.5 rounds to 128 in red and alpha
    // alike.
    EXPECT_EQ(px(p, 0, 0), (Px{128, 0, 0, 128}));
    Pixmap only = Pixmap(4, 2);
    // Copying that single pixel into a blank pixmap makes the comparison fail if any other was
    // touched.
    std::memcpy(only.pixel(0, 0), p.pixel(0, 0), 4);
    EXPECT_EQ(p, only);

    Pixmap q(4, 2);
    // Runs past the left, right and top edges and is clipped there; its lower edge at 0.5 half
    // covers the first row.
    fill_rect_coverage(q, {-3, -1, 9, 0.5}, {0, 0, 1, 1});
    for (std::uint32_t x = 0; x < 4; ++x) {
        EXPECT_EQ(px(q, x, 0), (Px{0, 0, 128, 128}));
        EXPECT_EQ(px(q, x, 1), (Px{0, 0, 0, 0}));
    }
    fill_rect_coverage(q, {2, 0, 100, 100}, {0, 1, 0, 1});
    EXPECT_EQ(px(q, 3, 1), (Px{0, 255, 0, 255}));
    EXPECT_EQ(px(q, 1, 1), (Px{0, 0, 0, 0}));
}

TEST(TinyLayers, CoverageOfShapesPaintsAndText) {
    Doc d;
    model::Ellipse e;
    e.sweep = 2 * std::numbers::pi;
    const model::NodeId ellipse = d.add(d.page, e, 0, 0, 10, 10);
    // A circle fills πr² of its (2r)² box, which is π/4.
    EXPECT_NEAR(shape_coverage(d.node(ellipse)), std::numbers::pi / 4, 1e-12);
    const model::NodeId round = d.rect(d.page, 0, 0, 10, 10);
    d.node(round).corners.radii = {5, 5, 5, 5};
    // Rounding removes (4 - π)r² from the corners, here about 21.5 of 100. With radius 5 the box
    // is a circle, so the result is again 0.785.
    EXPECT_NEAR(shape_coverage(d.node(round)), 1 - (4 - std::numbers::pi) * 25 / 100, 1e-12);
    EXPECT_NEAR(shape_coverage(d.node(round)), 0.785, 0.001);

    model::Paint g;
    model::Gradient ramp;
    ramp.stops = {{0, {0, 0, 0, 1}}, {1, {1, 1, 1, 0}}};
    g.kind = ramp;
    // The colour is the mean of the two stops, alpha included: (1 + 0) / 2.
    EXPECT_EQ(flat_paint_colour(g), (model::Color{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_FALSE(flat_paint_colour(image_fill()));

    model::TextData t;
    t.characters = "Hello world";
    t.style.font_size = 16;
    t.auto_resize = model::TextAutoResize::none;
    const model::NodeId text = d.add(d.page, model::Text{t}, 0, 0, 100, 20, {solid(0, 0, 0)});
    // 0.192 of the 100 × 20 box is 384 square units of ink.
    EXPECT_NEAR(text_ink_coverage(d.node(text)), 0.192, 1e-9);
}

TEST(TinyLayers, SimplifiedSubtreeDrawsFlatRectangles) {
    Doc d;
    model::Ellipse e;
    e.sweep = 2 * std::numbers::pi;
    d.add(d.page, e, 0, 0, 2, 2, {solid(1, 0, 0)});
    RenderOptions lod;
    lod.lod = true;
    const Pixmap p = render_page(d.doc, d.page, {0, 0, 0.5, 3, 3}, lod);
    // At scale 0.5 the ellipse's box is exactly one pixel, and 255 × π/4 is about 200.
    EXPECT_EQ(px(p, 0, 0), (Px{200, 0, 0, 200}));  // π/4 of the pixel
    EXPECT_EQ(px(p, 1, 0), (Px{0, 0, 0, 0}));
    // The same layer at a scale above 0.5 is drawn in full.
    EXPECT_EQ(render_page(d.doc, d.page, {0, 0, 0.6, 3, 3}, lod),
              render_page(d.doc, d.page, {0, 0, 0.6, 3, 3}, {}));

    Doc f;
    const model::NodeId frame = f.add(f.page, model::Frame{}, 0, 0, 2, 2, {image_fill()});
    f.rect(frame, 0, 0, 2, 2, {solid(0, 0, 1)});
    // The section hides its contents. At x = 4 and scale 0.5 it lands on pixel 2.
    const model::NodeId section = f.add(f.page, model::Section{true}, 4, 0, 2, 2, {solid(0, 1, 0)});
    f.rect(section, 0, 0, 2, 2, {solid(1, 0, 0)});
    const Pixmap q = render_page(f.doc, f.page, {0, 0, 0.5, 4, 1}, lod);
    EXPECT_EQ(px(q, 0, 0), (Px{0, 0, 255, 255}));  // the child, not the image
    EXPECT_EQ(px(q, 2, 0), (Px{0, 255, 0, 255}));  // the section's fill, not its hidden child
}

TEST(TinyLayers, FastRectanglePath) {
    Doc d;
    const model::NodeId plain = d.rect(d.page, 0, 0, 10, 10, {solid(1, 0, 0)});
    const model::NodeId multiply = d.rect(d.page, 0, 0, 10, 10, {solid(1, 0, 0)});
    d.node(multiply).fills[0].blend = model::BlendMode::multiply;
    const model::NodeId big = d.rect(d.page, 0, 0, 40, 30, {solid(1, 0, 0)});
    Pixmap p(64, 64);
    EXPECT_TRUE(draw_flat_rect_fast(p, d.node(plain), {}));
    EXPECT_EQ(px(p, 9, 9), (Px{255, 0, 0, 255}));
    Pixmap untouched(64, 64);
    // The fast path refuses another blend mode, a larger rectangle and a rotation. It must refuse
    // before drawing, so that a full draw can follow on the same pixmap; the last check compares
    // with a blank one.
    EXPECT_FALSE(draw_flat_rect_fast(untouched, d.node(multiply), {}));
    EXPECT_FALSE(draw_flat_rect_fast(untouched, d.node(big), {}));
    EXPECT_FALSE(draw_flat_rect_fast(untouched, d.node(plain), geom::Affine::rotate(0.1)));
    EXPECT_EQ(untouched, Pixmap(64, 64));
}

TEST(TinyLayers, SmallTextDrawsBarsWhenZoomedOut) {
    Doc d;
    model::TextData t;
    t.characters = "Some words on a line of text";
    t.style.font_size = 12;
    const model::NodeId id = d.add(d.page, model::Text{t}, 0, 0, 200, 16, {solid(0, 0, 0)});
    RenderOptions lod;
    lod.lod = true;
    // Draws just the bars, on a pixmap the size of the page render, to have something to compare
    // it with.
    auto greek = [&](double scale) {
        Pixmap p(200, 20);
        const double m = 16;
        // The 200 × 16 text box grown by 16 at the sides and 8 above and below.
        draw_greeked_text(p, d.node(id), geom::Affine::scale(scale, scale),
                          {-m, -m / 2, 200 + m, 16 + m / 2});
        return p;
    };
    // The 12-unit text is 1.2 pixels high at this scale and 6 pixels at 0.5; the switch to bars
    // lies between.
    const RenderView far{0, 0, 0.1, 200, 20};
    EXPECT_EQ(render_page(d.doc, d.page, far, lod), greek(0.1));
    EXPECT_NE(render_page(d.doc, d.page, far, lod), render_page(d.doc, d.page, far, {}));
    const RenderView near{0, 0, 0.5, 200, 20};
    EXPECT_EQ(render_page(d.doc, d.page, near, lod), render_page(d.doc, d.page, near, {}));
    // Shows that the equality above is full text in both renders, not bars in both.
    EXPECT_NE(render_page(d.doc, d.page, near, lod), greek(0.5));
}

}  // namespace
}  // namespace brendosta::render
