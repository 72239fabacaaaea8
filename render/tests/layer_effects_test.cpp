/*
 * Checks the noise and texture effects on small pixmaps, and noise once more through a full
 * render. Both effects split the layer into cells and derive what happens in a cell from a hash of
 * its position and a seed. Equal inputs therefore repeat exactly and another seed gives another
 * pattern. Noise returns a new pixmap, or nothing when there is no grain to draw, while texture
 * changes the pixmap it is given, so those tests work on copies.
 */
#include "render/layer_effects.h"

#include <gtest/gtest.h>

#include "render/render.h"
#include "render/tests/fixtures.h"

namespace brendosta::render {
namespace {

using testing::Doc;
using testing::solid;

// Sets alpha alone: noise takes its coverage from the layer's alpha, so the colour does not matter
// here.
Pixmap opaque(std::uint32_t w, std::uint32_t h) {
    Pixmap p(w, h);
    for (std::size_t i = 0; i < p.data.size(); i += 4)
        p.data[i + 3] = 255;
    return p;
}

// Counts pixels with any alpha, however faint.
std::size_t lit(const Pixmap& p) {
    std::size_t n = 0;
    for (std::size_t i = 3; i < p.data.size(); i += 4)
        n += p.data[i] != 0;
    return n;
}

TEST(CellHash, KnownValues) {
    // xxHash primes and the golden ratio mixed, then the MurmurHash3 finaliser (worked out by hand).
    EXPECT_EQ(cell_hash(1, 0, 0), 0xf490368aba8bfeacull);
    // Negative cells are valid input, as a layer may extend left of or above the origin.
    EXPECT_EQ(cell_hash(7, -3, 5), 0x50ae2f29adb0e3d3ull);
    // The seed is the low 32 bits of the id.
    EXPECT_EQ(effect_seed(0x1234'5678'9abc'def0ull), 0x9abc'def0ull);
}

TEST(Noise, DensityOneLightsEveryCellAndZeroDrawsNothing) {
    const Pixmap layer = opaque(16, 12);
    model::Noise n;
    n.density = 1;
    n.color = {1, 0, 0, 0.5f};
    auto full = noise_layer(layer, n, {}, 42);
    ASSERT_TRUE(full);
    for (std::size_t i = 0; i < full->data.size(); i += 4) {
        // Premultiplied output: red 1 at alpha 0.5 gives 127.5, rounded to 128 in both channels.
        ASSERT_EQ(full->data[i + 3], 128);
        ASSERT_EQ(full->data[i], 128);
        ASSERT_EQ(full->data[i + 1], 0);
    }
    n.density = 0;
    EXPECT_FALSE(noise_layer(layer, n, {}, 42));
    n.density = NAN;
    EXPECT_FALSE(noise_layer(layer, n, {}, 42));
    // A singular transform has no cells.
    n.density = 1;
    EXPECT_FALSE(noise_layer(layer, n, geom::Affine{0, 0, 0, 0, 0, 0}, 42));
}

TEST(Noise, OnlyWhereTheLayerHasPixels) {
    Pixmap layer(8, 8);
    layer.pixel(3, 3)[3] = 255;
    // Noise is scaled by the layer's alpha, so an opaque grain over alpha 51 comes out at 51 and
    // empty pixels stay empty.
    layer.pixel(4, 3)[3] = 51;
    model::Noise n;
    n.density = 1;
    n.color = {0, 0, 0, 1};
    auto p = noise_layer(layer, n, {}, 1);
    ASSERT_TRUE(p);
    EXPECT_EQ(lit(*p), 2u);
    EXPECT_EQ(p->pixel(3, 3)[3], 255);
    EXPECT_EQ(p->pixel(4, 3)[3], 51);
}

TEST(Noise, GrainFollowsTheSeedAndCellSize) {
    const Pixmap layer = opaque(40, 40);
    model::Noise n;
    n.density = 0.5;
    n.size = 1;
    const auto a = noise_layer(layer, n, {}, 1);
    const auto b = noise_layer(layer, n, {}, 2);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->data, b->data);
    EXPECT_EQ(noise_layer(layer, n, {}, 1)->data, a->data);
    // Cells are 2 x size: 2 x 2 pixels here, so both pixels of a cell agree.
    for (std::uint32_t y = 0; y < 40; y += 2)
        for (std::uint32_t x = 0; x < 40; x += 2)
            ASSERT_EQ(a->pixel(x, y)[3], a->pixel(x + 1, y + 1)[3]);
    // Size 0 counts as 0.01 (cells of 0.02 units); a size that is not a number as 0.5.
    n.size = 0;
    // Kept as the reference for size 0.01 below. Size 0.5 must then differ from it, or the NaN
    // check could pass even if the size were ignored.
    const auto zero = noise_layer(layer, n, {}, 1);
    n.size = 0.01;
    EXPECT_EQ(noise_layer(layer, n, {}, 1)->data, zero->data);
    n.size = 0.5;
    const auto half = noise_layer(layer, n, {}, 1);
    EXPECT_NE(half->data, zero->data);
    n.size = NAN;
    EXPECT_EQ(noise_layer(layer, n, {}, 1)->data, half->data);
}

TEST(Noise, DuoAndMultiColours) {
    const Pixmap layer = opaque(32, 32);
    model::Noise n;
    n.density = 1;
    n.mode = model::NoiseMode::duo;
    n.color = {1, 0, 0, 1};
    n.secondary = {0, 0, 1, 1};
    auto duo = noise_layer(layer, n, {}, 9);
    std::size_t red = 0, blue = 0;
    for (std::size_t i = 0; i < duo->data.size(); i += 4) {
        // Each test also requires the other channel to be 0, so a blended pixel counts as neither
        // and the sum falls short of 1024.
        red += duo->data[i] == 255 && duo->data[i + 2] == 0;
        blue += duo->data[i] == 0 && duo->data[i + 2] == 255;
    }
    EXPECT_EQ(red + blue, 32u * 32u);
    // An even split would be 512 each; 300 leaves room for chance.
    EXPECT_GT(red, 300u);
    EXPECT_GT(blue, 300u);
    n.mode = model::NoiseMode::multi;
    n.opacity = 1;
    auto multi = noise_layer(layer, n, {}, 9);
    for (std::size_t i = 0; i < multi->data.size(); i += 4)
        ASSERT_EQ(multi->data[i + 3], 255);
    // An opacity that is not a number is the default 0.25.
    n.opacity = NAN;
    // 0.25 × 255 = 63.75, which rounds to 64.
    auto nan = noise_layer(layer, n, {}, 9);
    for (std::size_t i = 0; i < nan->data.size(); i += 4)
        ASSERT_EQ(nan->data[i + 3], 64);
}

TEST(Noise, RenderedGrainDiffersByLayerAndRepeats) {
    Doc d;
    model::Noise n;
    n.density = 0.5;
    n.color = {0, 0, 0, 1};
    // The two layers match in size, place and paint, so a difference in grain can come from their
    // ids alone.
    const model::NodeId a = d.rect(d.page, 0, 0, 30, 30, {solid(1, 1, 1)});
    const model::NodeId b = d.rect(d.page, 0, 0, 30, 30, {solid(1, 1, 1)});
    d.node(a).effects = {model::Effect{n}};
    d.node(b).effects = {model::Effect{n}};
    // Each region lists one layer, so the overlapping rectangles are rendered separately.
    const model::NodeId ia[1] = {a}, ib[1] = {b};
    const auto pa = render_region(d.doc, ia, {0, 0, 30, 30}, 1);
    const auto pb = render_region(d.doc, ib, {0, 0, 30, 30}, 1);
    ASSERT_TRUE(pa && pb);
    EXPECT_NE(pa->data, pb->data);
    EXPECT_EQ(render_region(d.doc, ia, {0, 0, 30, 30}, 1)->data, pa->data);
    // Some grain is drawn: pixels darker than the white fill.
    std::size_t dark = 0;
    for (std::size_t i = 0; i < pa->data.size(); i += 4)
        dark += pa->data[i] < 255;
    EXPECT_GT(dark, 100u);
}

TEST(Texture, SmallReachDoesNothingAndClipKeepsCoverage) {
    Pixmap layer(20, 20);
    for (std::uint32_t y = 5; y < 15; ++y)
        for (std::uint32_t x = 5; x < 15; ++x)
            std::fill_n(layer.pixel(x, y), 4, std::uint8_t{255});
    model::Texture t;
    // A reach of 0.4 is too short to move a pixel, and the pixmap must stay byte for byte the
    // same.
    t.radius = 0.4;
    Pixmap p = layer;
    texture_effect(p, t, {}, 1, 3);
    EXPECT_EQ(p, layer);
    t.radius = 4;
    t.size = 2;
    Pixmap moved = layer;
    texture_effect(moved, t, {}, 1, 3);
    EXPECT_NE(moved, layer);
    bool outside = false;
    for (std::uint32_t y = 0; y < 20; ++y)
        for (std::uint32_t x = 0; x < 20; ++x)
            outside |= layer.pixel(x, y)[3] == 0 && moved.pixel(x, y)[3] != 0;
    EXPECT_TRUE(outside);  // displaced pixels land outside the shape
    // With the clip, pixels that were transparent before must still be, wherever the displacement
    // points.
    t.clip_to_shape = true;
    Pixmap clipped = layer;
    texture_effect(clipped, t, {}, 1, 3);
    for (std::uint32_t y = 0; y < 20; ++y)
        for (std::uint32_t x = 0; x < 20; ++x)
            if (layer.pixel(x, y)[3] == 0) {
                ASSERT_EQ(clipped.pixel(x, y)[3], 0);
            }
    // One displacement per cell: a cell of 4 x 4 pixels moves as one.
    t.clip_to_shape = false;
    Pixmap ramp(16, 16);
    for (std::uint32_t y = 0; y < 16; ++y)
        for (std::uint32_t x = 0; x < 16; ++x) {
            std::uint8_t* q = ramp.pixel(x, y);
            // Red rises by 16 per column and green by 16 per row, so a pixel's colour tells where
            // it was taken from.
            q[0] = std::uint8_t(x * 16);
            q[1] = std::uint8_t(y * 16);
            q[3] = 255;
        }
    const Pixmap before = ramp;
    // With size 2 a cell is 4 × 4 pixels, and the loop stays within the one at 4..7. Neighbours
    // that moved together still differ by 16 in red; transparent pixels are skipped because they
    // carry no position.
    texture_effect(ramp, t, {}, 1, 5);
    for (std::uint32_t y = 4; y < 8; ++y)
        for (std::uint32_t x = 4; x < 7; ++x)
            if (ramp.pixel(x, y)[3] && ramp.pixel(x + 1, y)[3]) {
                EXPECT_EQ(ramp.pixel(x + 1, y)[0] - ramp.pixel(x, y)[0], 16);
            }
    // Without this, an effect that did nothing would pass the loop above.
    EXPECT_NE(ramp, before);
}

}  // namespace
}  // namespace brendosta::render
