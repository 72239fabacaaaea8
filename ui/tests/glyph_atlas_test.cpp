/*
 * Checks the glyph atlas through what it hands out: the quads and size that layout returns, the
 * generation counter and the pixel bytes. Both tests build their own atlas, so glyphs cached by
 * one cannot change what the other sees.
 */
#include "ui/glyph_atlas.h"

#include <gtest/gtest.h>

namespace brendosta::ui {
namespace {

// Sums the fourth byte of each four-byte pixel under the quad. Rows are kAtlasSide pixels long, so
// pixel (3, 2) is read at (2 * kAtlasSide + 3) * 4 + 3. A sum of zero means the slot is blank.
std::uint32_t coverage_in(const GlyphAtlas& atlas, const GlyphQuad& q) {
    std::uint32_t sum = 0;
    for (std::uint32_t y = q.ay; y < q.ay + q.ah; ++y)
        for (std::uint32_t x = q.ax; x < q.ax + q.aw; ++x)
            sum += atlas.pixels()[(std::size_t{y} * kAtlasSide + x) * 4 + 3];
    return sum;
}

TEST(GlyphAtlas, GlyphsAreRasterisedOnceAndPlacedLeftToRight) {
    GlyphAtlas atlas;
    const TextQuads hello = atlas.layout("Hello", 12, 0, 1);
    ASSERT_EQ(hello.quads.size(), 5u);
    EXPECT_GT(hello.width, 20);
    for (std::size_t i = 1; i < hello.quads.size(); ++i)
        EXPECT_GT(hello.quads[i].x0, hello.quads[i - 1].x0);
    for (const GlyphQuad& q : hello.quads) {
        EXPECT_GT(coverage_in(atlas, q), 0u);
        EXPECT_FLOAT_EQ(q.x1 - q.x0, static_cast<float>(q.aw));  // one atlas pixel per point at ppp 1
    }
    // Both l's use one slot; a second layout adds nothing.
    EXPECT_EQ(hello.quads[2].ax, hello.quads[3].ax);
    const std::uint64_t generation = atlas.generation();
    atlas.layout("Hello", 12, 0, 1);
    EXPECT_EQ(atlas.generation(), generation);
    // Twice the pixels per point: new, larger glyphs covering the same points.
    const TextQuads sharp = atlas.layout("H", 12, 0, 2);
    ASSERT_EQ(sharp.quads.size(), 1u);
    EXPECT_GT(atlas.generation(), generation);
    EXPECT_GT(sharp.quads[0].aw, hello.quads[0].aw);
    EXPECT_NEAR(sharp.quads[0].x1 - sharp.quads[0].x0, hello.quads[0].x1 - hello.quads[0].x0, 1.0);
}

TEST(GlyphAtlas, LongTextWrapsAndEmptyTextDrawsNothing) {
    GlyphAtlas atlas;
    const TextQuads one = atlas.layout("alpha beta gamma delta", 12, 0, 1);
    // The same text with a limit of 50 must break into lines; 0 sets no limit.
    const TextQuads wrapped = atlas.layout("alpha beta gamma delta", 12, 50, 1);
    EXPECT_GT(wrapped.height, one.height * 1.5f);
    EXPECT_TRUE(atlas.layout("", 12, 0, 1).quads.empty());
    // A font size of zero gives no quads even though there is a character.
    EXPECT_TRUE(atlas.layout("x", 0, 0, 1).quads.empty());
}

}  // namespace
}  // namespace brendosta::ui
