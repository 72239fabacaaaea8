/*
 * Checks how an image paint becomes pixels, from the arithmetic up to whole renders. The first
 * tests call the placement and level functions directly with plain sizes, so no image is stored or
 * decoded. The later ones build an ImageDoc, which stores encoded bytes and one layer filled with
 * them, and read back single pixels of its render. The decoded-image cache and the list of notes
 * are shared state, so these tests use separate hashes and empty the notes before counting them.
 */
#include "render/image_shader.h"
#include "render/image_notes.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "render/codecs/image_cache.h"
#include "render/render.h"
#include "render/tests/fixtures.h"
#include "render/tests/image_fixtures.h"

namespace brendosta::render {
namespace {

using testing::Doc;
using testing::Px;
using testing::px;

// The default hash is a placeholder: the placement and level tests look up no image, and ImageDoc
// overwrites it with its own.
model::ImagePaint image_paint(model::ImageScaleMode mode, std::string hash = "unused") {
    model::ImagePaint p;
    p.image = std::move(hash);
    p.scale_mode = mode;
    return p;
}

// The device box of the image's corners under the transform.
geom::Rect placed(const geom::Affine& t, double w, double h) {
    // Starting from an inside-out infinite box lets the first corner set all four sides. All
    // corners are needed because after a turn any of them may be the extreme one.
    geom::Rect r{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (geom::Point p : {geom::Point{0, 0}, geom::Point{w, 0}, geom::Point{0, h}, geom::Point{w, h}}) {
        const geom::Point q = t.apply(p);
        r = {std::min(r.x0, q.x), std::min(r.y0, q.y), std::max(r.x1, q.x), std::max(r.y1, q.y)};
    }
    return r;
}

void expect_affine_near(const geom::Affine& a, const geom::Affine& b) {
    for (auto [x, y] : {std::pair{a.a, b.a}, {a.b, b.b}, {a.c, b.c}, {a.d, b.d}, {a.e, b.e}, {a.f, b.f}})
        EXPECT_NEAR(x, y, 1e-9);
}

TEST(ImagePlacement, ScaleModes) {
    // Fit: the whole 200 × 100 image centred in the square.
    const geom::Affine fit =
        image_paint_transform(image_paint(model::ImageScaleMode::fit), 200, 100, 100, 100);
    // The scale is min(100/200, 100/100) = 0.5, so the image is 100 × 50 and 25 units stay free
    // above and below.
    EXPECT_EQ(placed(fit, 200, 100), (geom::Rect{0, 25, 100, 75}));
    // Fill: the image covers the box, the overflow split evenly.
    const geom::Affine fill =
        image_paint_transform(image_paint(model::ImageScaleMode::fill), 200, 100, 100, 100);
    // The scale is max(0.5, 1) = 1, so 100 units of width overflow, 50 on each side.
    EXPECT_EQ(placed(fill, 200, 100), (geom::Rect{-50, 0, 150, 100}));
    // A quarter turn of 200 × 100 fills 100 × 200 at scale 1, turned clockwise: the image's top-left
    // corner lands on the box's top-right.
    model::ImagePaint turned = image_paint(model::ImageScaleMode::fill);
    turned.rotation = 1;
    const geom::Affine t = image_paint_transform(turned, 200, 100, 100, 200);
    EXPECT_EQ(placed(t, 200, 100), (geom::Rect{0, 0, 100, 200}));
    EXPECT_EQ(t.apply(geom::Point{0, 0}), (geom::Point{100, 0}));
    // A determinant of size 1 means the turn changed no areas, so the scale is 1.
    EXPECT_DOUBLE_EQ(std::fabs(t.determinant()), 1);
}

TEST(ImagePlacement, RotationIsModuloFour) {
    // The remainder of a negative number is negative in C++ (-1 % 4 is -1), so negative turns are
    // tested along with one above 3.
    for (auto [given, same] : {std::pair{-1, 3}, {-2, 2}, {-3, 1}, {5, 1}, {-4, 0}}) {
        model::ImagePaint a = image_paint(model::ImageScaleMode::fit), b = a;
        a.rotation = given;
        b.rotation = same;
        EXPECT_EQ(image_paint_transform(a, 200, 100, 80, 60), image_paint_transform(b, 200, 100, 80, 60))
            << given;
    }
}

TEST(ImagePlacement, UnusableCropFallsBackToFill) {
    const geom::Affine fill =
        image_paint_transform(image_paint(model::ImageScaleMode::fill), 200, 100, 60, 90);
    // The first two crops flatten an axis and have determinant 0, so they can't be inverted. The
    // third has determinant 1 but a position that is not a number.
    for (geom::Affine crop :
         {geom::Affine{0, 0, 0, 1, 0, 0}, geom::Affine{1, 0, 0, 0, 0, 0}, geom::Affine{1, 0, 0, 1, NAN, 0}}) {
        model::ImagePaint p = image_paint(model::ImageScaleMode::crop);
        p.crop = crop;
        expect_affine_near(image_paint_transform(p, 200, 100, 60, 90), fill);
    }
    // A usable crop shows its part of the image across the box: the right half here.
    model::ImagePaint half = image_paint(model::ImageScaleMode::crop);
    // The crop maps the unit box to the unit image: x from 0..1 goes to 0.5..1. That is 100 image
    // pixels over 100 units, so the image's left edge lies at -100 and its right edge at 100.
    half.crop = geom::Affine{0.5, 0, 0, 1, 0.5, 0};
    const geom::Rect r = placed(image_paint_transform(half, 200, 100, 100, 100), 200, 100);
    EXPECT_NEAR(r.x0, -100, 1e-9);
    EXPECT_NEAR(r.x1, 100, 1e-9);
    EXPECT_NEAR(r.y1, 100, 1e-9);
}

TEST(ImagePlacement, TileScale) {
    // A scale that is zero, negative or not finite gives the identity, the same as scale 1.
    for (double scale : {0.0, -2.0, double(NAN), double(INFINITY)}) {
        model::ImagePaint p = image_paint(model::ImageScaleMode::tile);
        p.scale = scale;
        EXPECT_EQ(image_paint_transform(p, 30, 20, 100, 100), geom::Affine{}) << scale;
    }
    model::ImagePaint p = image_paint(model::ImageScaleMode::tile);
    p.scale = 2.5;
    EXPECT_EQ(image_paint_transform(p, 30, 20, 100, 100), geom::Affine::scale(2.5, 2.5));
}

TEST(ImageLevel, LevelForDrawnSize) {
    // Tile at scale 1 places one image pixel on one layer unit, so the device scale is J.
    const model::ImagePaint tile = image_paint(model::ImageScaleMode::tile);
    struct Case {
        std::uint32_t w, h;
        double j;
        unsigned level;
    };
    // Each level halves the image, and the chosen one is still at least as large as drawn: for 0.2
    // that is a quarter (0.25), since an eighth (0.125) is too small. The shorter side also keeps
    // at least 4 pixels, so 16 stops at level 2 and 3000 at level 9 (about 5.9). A scale of 0 or
    // NaN keeps the full size.
    for (const Case& c : {Case{4000, 3000, 0.2, 2}, Case{4000, 3000, 0.6, 0}, Case{4000, 3000, 0.5, 1},
                          Case{16, 16, 0.01, 2}, Case{1, 1, 0.001, 0}, Case{4000, 3000, 1e-9, 9},
                          Case{4000, 3000, NAN, 0}, Case{4000, 3000, 0, 0}}) {
        auto l = choose_image_level(tile, c.w, c.h, 100, 100, c.j);
        ASSERT_TRUE(l) << c.w << " " << c.j;
        EXPECT_EQ(l->level, c.level) << c.w << " " << c.j;
    }
    // An image with a zero side gets no level at all, not level 0.
    EXPECT_FALSE(choose_image_level(tile, 0, 10, 100, 100, 1));
    EXPECT_FALSE(choose_image_level(tile, 10, 0, 100, 100, 1));
}

TEST(ImageLevel, BorderWhereTheImageEdgeIsInsideTheBox) {
    // A 200 × 100 image in a 100 × 100 box at scale 1. The result is dereferenced unchecked, which
    // holds because neither side is zero.
    auto padded = [](model::ImageScaleMode mode, std::optional<geom::Affine> crop = std::nullopt) {
        model::ImagePaint p = image_paint(mode);
        p.crop = crop;
        return choose_image_level(p, 200, 100, 100, 100, 1)->padded;
    };
    EXPECT_TRUE(padded(model::ImageScaleMode::fit));
    EXPECT_FALSE(padded(model::ImageScaleMode::fill));
    EXPECT_FALSE(padded(model::ImageScaleMode::tile));
    EXPECT_FALSE(padded(model::ImageScaleMode::crop));                                            // as fill
    // The box shows 0.25 to 0.75 of the image on both axes, so no image edge falls inside it.
    EXPECT_FALSE(padded(model::ImageScaleMode::crop, geom::Affine{0.5, 0, 0, 0.5, 0.25, 0.25}));  // zoomed in
    // The box spans 0 to 2 in image widths, so the image ends halfway across.
    EXPECT_TRUE(padded(model::ImageScaleMode::crop, geom::Affine{2, 0, 0, 1, 0, 0}));    // half the box
    // The skew takes a corner of the box 0.1 beyond the image, which is enough to need the border.
    EXPECT_TRUE(padded(model::ImageScaleMode::crop, geom::Affine{1, 0.1, 0, 1, 0, 0}));  // skewed
}

// A layer with one image fill, the image stored under a hash of its own.
struct ImageDoc : Doc {
    model::NodeId layer = 0;
    // The size on record (w, h) is given separately from the bytes, so a test can make them
    // disagree or leave the size at 0. The hash must be new to the process, or a cached image from
    // another test could be drawn.
    ImageDoc(const std::string& hash, testing::Bytes bytes, std::uint32_t w, std::uint32_t h,
             model::ImagePaint paint, double lw, double lh) {
        doc.images.push_back(
            model::StoredImage{hash, std::make_shared<const model::ImageBytes>(std::move(bytes)), w, h});
        paint.image = hash;
        layer = rect(page, 0, 0, lw, lh, {model::Paint{paint}});
    }
    // Renders the layer's own box at scale 1, so pixel (x, y) of the result is layer unit (x, y).
    // The time is in seconds and matters for animated images.
    Pixmap render(double time = 0) {
        const model::NodeId ids[1] = {layer};
        const geom::Rect box{0, 0, node(layer).width, node(layer).height};
        return *render_region(doc, ids, box, 1, time);
    }
};

testing::Bytes two_by_one_red_blue() {
    return testing::png_rgba8(2, 1, {255, 0, 0, 255, 0, 0, 255, 255});
}

TEST(ImageShader, FitDrawsInsideABorder) {
    ImageDoc d("shader-fit", testing::png_rgba8(40, 20, testing::Bytes(40 * 20 * 4, 255)), 40, 20,
               image_paint(model::ImageScaleMode::fit), 40, 40);
    const Pixmap p = d.render();
    // The image spans y 10..30; the pad spread does not smear its edge rows over the rest of the box.
    EXPECT_EQ(px(p, 20, 10), (Px{255, 255, 255, 255}));
    EXPECT_EQ(px(p, 20, 29), (Px{255, 255, 255, 255}));
    // Rows 9 and 30 touch the image's edges from outside, where smearing would show first; 0 and
    // 39 are the ends of the box.
    for (std::uint32_t y : {0u, 9u, 30u, 39u})
        EXPECT_EQ(px(p, 20, y)[3], 0) << y;
}

TEST(ImageShader, FillAndTile) {
    ImageDoc fill("shader-fill", two_by_one_red_blue(), 2, 1, image_paint(model::ImageScaleMode::fill), 20,
                  10);
    const Pixmap f = fill.render();
    // Each image pixel is 10 units wide. Sampling near the outer ends keeps clear of the colour
    // change at x = 10.
    EXPECT_EQ(px(f, 1, 5), (Px{255, 0, 0, 255}));
    EXPECT_EQ(px(f, 18, 5), (Px{0, 0, 255, 255}));

    model::ImagePaint tile = image_paint(model::ImageScaleMode::tile);
    // One tile is 10 × 5 units, red then blue. So x = 22 falls at 2 in its tile (red), x = 37 at 7
    // (blue), and y = 7 lies in the second row.
    tile.scale = 5;
    ImageDoc tiled("shader-tile", two_by_one_red_blue(), 2, 1, tile, 40, 10);
    const Pixmap t = tiled.render();
    EXPECT_EQ(px(t, 2, 2), (Px{255, 0, 0, 255}));
    EXPECT_EQ(px(t, 7, 2), (Px{0, 0, 255, 255}));
    EXPECT_EQ(px(t, 22, 7), (Px{255, 0, 0, 255}));  // repeated in both directions
    EXPECT_EQ(px(t, 37, 7), (Px{0, 0, 255, 255}));
}

TEST(ImageShader, SizeFromTheHeaderWhenTheRecordHasNone) {
    ImageDoc d("shader-no-size", two_by_one_red_blue(), 0, 0, image_paint(model::ImageScaleMode::fill), 20,
               10);
    const Pixmap p = d.render();
    EXPECT_EQ(px(p, 1, 5), (Px{255, 0, 0, 255}));
    EXPECT_EQ(px(p, 18, 5), (Px{0, 0, 255, 255}));
}

TEST(ImageShader, AnImageTooLargeToDrawIsAPlaceholderAndToldOnce) {
    (void)take_left_out_notes();
    // Only the header is read: a PNG that says it is 20,000 pixels wide.
    ImageDoc d("shader-huge", testing::png_rgba8(20000, 2, testing::Bytes(20000 * 2 * 4, 0)), 0, 0,
               image_paint(model::ImageScaleMode::fill), 20, 10);
    const Pixmap p = d.render();
    EXPECT_EQ(px(p, 10, 5), (Px{217, 217, 217, 255}));
    // The second render must add no further note: the list taken below holds one entry for two
    // renders.
    d.render();
    const std::vector<std::string> notes = take_left_out_notes();
    EXPECT_EQ(notes, std::vector<std::string>{
                         "image shader-huge is larger than Pelto can draw (20000×2); it was left out"});
    // The same text can be had from the document without rendering, and after the notes have been
    // taken.
    const model::NodeId ids[1] = {d.layer};
    EXPECT_EQ(oversized_image_notes(d.doc, ids), notes);
    // Every limit: a side, the other side, and the decoded bytes.
    EXPECT_TRUE(image_too_large_to_draw(16385, 1));
    EXPECT_TRUE(image_too_large_to_draw(1, 16385));
    // At 4 bytes a pixel, 16384 × 8192 is exactly 512 MiB and still allowed; one more row is over.
    EXPECT_FALSE(image_too_large_to_draw(16384, 8192));
    EXPECT_TRUE(image_too_large_to_draw(16384, 8193));
}

TEST(ImageShader, DecodesAtTheLevelOfTheDrawnSize) {
    // 64 × 64 shown on 8 × 8 device pixels: an eighth of the size, level 3.
    ImageDoc d("shader-level", testing::png_rgba8(64, 64, testing::Bytes(64 * 64 * 4, 255)), 64, 64,
               image_paint(model::ImageScaleMode::fill), 8, 8);
    d.doc.color_profile = model::ColorProfile::displayP3;
    EXPECT_EQ(px(d.render(), 4, 4)[3], 255);
    // The lookups come after the render because drawing fills the cache. The entry is found under
    // the P3 flag and level 3; full size and the same level without P3 must both be absent.
    EXPECT_TRUE(image_cache_lookup(make_image_cache_key("shader-level", {}, true, 3, false)));
    EXPECT_FALSE(image_cache_lookup(make_image_cache_key("shader-level", {}, true, 0, false)));
    EXPECT_FALSE(image_cache_lookup(make_image_cache_key("shader-level", {}, false, 3, false)));
}

TEST(ImageShader, MissingOrBrokenImageDrawsNothing) {
    ImageDoc broken("shader-broken", testing::Bytes{1, 2, 3, 4}, 2, 1,
                    image_paint(model::ImageScaleMode::fill), 20, 10);
    ImageDoc missing("shader-stored", two_by_one_red_blue(), 2, 1, image_paint(model::ImageScaleMode::fill),
                     20, 10);
    // The paint is redirected after construction, since the constructor sets it to the stored
    // hash.
    model::paint_get<model::ImagePaint>(missing.node(missing.layer).fills[0].kind).image =
        "shader-not-stored";
    for (ImageDoc* d : {&broken, &missing}) {
        const Pixmap p = d->render();
        EXPECT_TRUE(std::all_of(p.data.begin(), p.data.end(), [](std::uint8_t b) { return b == 0; }));
    }
}

TEST(ImageShader, PaintOpacityScalesThePixels) {
    ImageDoc d("shader-opacity", two_by_one_red_blue(), 2, 1, image_paint(model::ImageScaleMode::fill), 20,
               10);
    d.node(d.layer).fills[0].opacity = 0.5f;
    const Px p = px(d.render(), 1, 5);
    // Pixels are premultiplied, so half opacity halves red as well as alpha: 255 × 0.5 = 127.5.
    EXPECT_NEAR(p[0], 128, 1);
    EXPECT_EQ(p[1], 0);
    EXPECT_NEAR(p[3], 128, 1);
}

TEST(ImageShader, AnimatedFrameAtATime) {
    // Two frames of 100 ms: red, then green; the first is drawn by the still path.
    const testing::Bytes gif = testing::make_gif(2, 2, {{255, 0, 0}, {0, 255, 0}},
                                                 {testing::GifFrameSpec{0, 0, 2, 2, {0, 0, 0, 0}, 10},
                                                  testing::GifFrameSpec{0, 0, 2, 2, {1, 1, 1, 1}, 10}});
    ImageDoc d("shader-gif", gif, 2, 2, image_paint(model::ImageScaleMode::fit), 20, 20);
    EXPECT_EQ(px(d.render(0), 10, 10), (Px{255, 0, 0, 255}));
    EXPECT_EQ(px(d.render(0.15), 10, 10), (Px{0, 255, 0, 255}));
    // The two frames last 0.2 s together, so 0.25 s wraps round to 0.05 s and shows the first
    // again.
    EXPECT_EQ(px(d.render(0.25), 10, 10), (Px{255, 0, 0, 255}));
}

}  // namespace
}  // namespace brendosta::render
