/*
 * Checks both ways a character can get a coloured picture: a stack of flat-coloured layers, or a
 * bitmap strike scaled to the wanted size. Most cases load a fixture face, find the glyph for 'A'
 * and query it directly, or through color_glyph_image, whose variant result tells the two kinds
 * apart. Lookups leave their results in caches on the face, which some cases then inspect. The PNG
 * and resizing cases work on raw bytes without a font.
 */
#include "text/colour_glyphs.h"

#include <gtest/gtest.h>

#include <cmath>

#include "text/tests/fixtures.h"

namespace brendosta::text {
namespace {

using Rgba = std::array<std::uint8_t, 4>;

TEST(ColourGlyphs, LayersInOrderWithPaletteColours) {
    auto face = testing::fixture_face("colour.ttf");
    ASSERT_TRUE(face && face->has_colr);
    std::uint16_t a = face_glyph_for_char(*face, 'A');
    auto layers = colr_layers(*face, a);
    ASSERT_TRUE(layers);
    ASSERT_EQ((*layers)->size(), 3u);
    EXPECT_EQ((**layers)[0], (ColourLayer{2, Rgba{255, 0, 0, 255}}));
    EXPECT_EQ((**layers)[1], (ColourLayer{3, Rgba{0, 0, 255, 128}}));
    EXPECT_EQ((**layers)[2], (ColourLayer{4, Rgba{0, 0, 0, 255}}));  // the foreground index
    // Equality here compares the pointers held, so an equal list built anew would fail.
    EXPECT_EQ(colr_layers(*face, a), layers);                        // from the cache
    EXPECT_FALSE(colr_layers(*face, 0));
    EXPECT_TRUE(face->colour_cache.contains(0));  // absence is cached too
}

TEST(ColourGlyphs, MissingPaletteGivesBlack) {
    // Table records start at byte 12 and take 16 bytes each, tag first. Changing one letter of the
    // tag moves no data, so the face still parses and keeps its layers; only their colours lose
    // their source.
    auto bytes = testing::read_bytes(testing::fixture("colour.ttf"));
    // Rename the CPAL table in the directory so the face has none.
    for (std::size_t at = 12; at + 4 <= bytes.size(); at += 16)
        if (std::equal(bytes.begin() + at, bytes.begin() + at + 4, "CPAL")) bytes[at] = 'X';
    auto face = parse_face(FontData::take(bytes), 0, std::nullopt, std::nullopt);
    ASSERT_TRUE(face);
    auto layers = colr_layers(**face, face_glyph_for_char(**face, 'A'));
    ASSERT_TRUE(layers);
    for (const auto& l : **layers)
        EXPECT_EQ(l.rgba, (Rgba{0, 0, 0, 255}));
}

TEST(ColourGlyphs, ImageForAPlacedGlyph) {
    auto face = testing::fixture_face("colour.ttf");
    PlacedGlyph g{face, face_glyph_for_char(*face, 'A'), nullptr, 10, 20, 12, {}};
    // NaN fails every ordered comparison, so a plain `scale <= 0` test would let it through; it
    // needs a case of its own.
    for (double bad : {0.0, -1.0, std::nan(""), HUGE_VAL})
        EXPECT_FALSE(color_glyph_image(g, bad)) << bad;
    auto image = color_glyph_image(g, 2);
    ASSERT_TRUE(image);
    ASSERT_TRUE(std::holds_alternative<LayeredGlyph>(*image));
    EXPECT_EQ(std::get<LayeredGlyph>(*image).layers->size(), 3u);
    g.glyph_id = 0;
    EXPECT_FALSE(color_glyph_image(g, 2));
    // Scale times font size, rounded and held to 1..512: 100 x 12 = 1200 comes down to 512, and
    // 0.01 x 12 = 0.12 is raised to 1.
    EXPECT_EQ(bitmap_pixel_size(100, 12), 512);
    EXPECT_EQ(bitmap_pixel_size(0.01, 12), 1);
    EXPECT_EQ(bitmap_pixel_size(1.5, 11), 17);  // 16.5 rounds away from zero
}

TEST(ColourGlyphs, BitmapStrikeChoiceAndScale) {
    auto face = testing::fixture_face("bitmap.ttf");
    ASSERT_TRUE(face && face->has_bitmaps);
    std::uint16_t a = face_glyph_for_char(*face, 'A');
    NormCoords none;
    EXPECT_FALSE(bitmap_glyph_image(*face, a, none, 0));
    EXPECT_TRUE(face->bitmap_cache.map.empty());  // refused before the cache
    struct Case {
        double size;
        std::uint32_t side;
    } cases[] = {{20, 20}, {40, 40}, {300, 300}, {2000, 512}};
    for (const auto& c : cases) {
        auto image = bitmap_glyph_image(*face, a, none, c.size);
        ASSERT_TRUE(image && *image) << c.size;
        EXPECT_EQ((*image)->width, c.side) << c.size;
        EXPECT_EQ((*image)->height, c.side) << c.size;
        // Half-transparent red, premultiplied.
        EXPECT_EQ((*(*image)->pixels)[0], 128) << c.size;
        // Red 255 at alpha 128 is stored as 255 x 128 / 255 = 128, so both bytes agree.
        EXPECT_EQ((*(*image)->pixels)[3], 128) << c.size;
    }
    // At 20 pixels the 20-pixel strike is used as it is: its origin offsets are whole pixels.
    auto exact = *bitmap_glyph_image(*face, a, none, 20);
    EXPECT_EQ(exact->left, 2);
    // The offset -4 places the picture's lower edge, so its upper edge is 20 - 4 = 16 above the
    // baseline, negated because y runs down here.
    EXPECT_EQ(exact->top, -(-4 + 20));
    EXPECT_FALSE(bitmap_glyph_image(*face, 0, none, 20));  // .notdef has no picture

    PlacedGlyph g{face, a, none, 10, 20, 12, {}};
    auto image = color_glyph_image(g, 100.0 / 12.0);  // ppem 100: the 160 strike, scaled
    ASSERT_TRUE(image);
    ASSERT_TRUE(std::holds_alternative<BitmapGlyph>(*image));
    const auto& bm = std::get<BitmapGlyph>(*image);
    EXPECT_EQ(bm.image->width, 100u);
    // One image pixel covers 12 / 100 = 0.12 layout units. The image's own offsets take the same
    // factor before the glyph's position (10, 20) is added.
    EXPECT_DOUBLE_EQ(bm.transform.a, 0.12);
    EXPECT_DOUBLE_EQ(bm.transform.e, 10 + bm.image->left * 0.12);
    EXPECT_DOUBLE_EQ(bm.transform.f, 20 + bm.image->top * 0.12);
}

TEST(ColourGlyphs, CbdtPictureScaledToTheAskedSize) {
    auto face = testing::fixture_face("strike.ttf");
    ASSERT_TRUE(face && face->has_bitmaps);
    std::uint16_t a = face_glyph_for_char(*face, 'A');
    auto image = bitmap_glyph_image(*face, a, nullptr, 20);
    ASSERT_TRUE(image && *image);
    EXPECT_EQ((*image)->width, 25u);   // 136 x 20 / 109 = 24.95
    EXPECT_EQ((*image)->height, 23u);  // 128 x 20 / 109 = 23.49
    // Width and height round to whole pixels, but the offsets, 1 and -100 at strike size, stay
    // fractional.
    EXPECT_DOUBLE_EQ((*image)->left, 20.0 / 109);
    EXPECT_DOUBLE_EQ((*image)->top, -100 * 20.0 / 109);
    EXPECT_EQ((*(*image)->pixels)[1], 255);
    EXPECT_FALSE(bitmap_glyph_image(*face, 0, nullptr, 20));
    // One entry is the picture for 'A', the other the failed lookup of glyph 0.
    EXPECT_EQ(face->bitmap_cache.map.size(), 2u);
}

TEST(ColourGlyphs, PngDeclaredTooLargeIsRefused) {
    std::vector<std::uint8_t> png = {
        0x89, 'P', 'N', 'G',  0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D',
        'R',  0,   0,   0x13, 0x88, 0,    0,    0,    1, 8, 6, 0,  0,   0};  // 5000 x 1
    std::uint32_t w = 0, h = 0;
    EXPECT_FALSE(decode_png_premultiplied(png, w, h));
}

TEST(ColourGlyphs, ResizeRgba) {
    // Channel c of pixel i holds i * 10 + c, at most 153, so no value wraps and each names its
    // pixel and channel.
    std::vector<std::uint8_t> src(4 * 4 * 4);
    for (std::size_t i = 0; i < 16; ++i)
        for (int c = 0; c < 4; ++c)
            src[i * 4 + c] = static_cast<std::uint8_t>(i * 10 + c);
    auto half = resize_rgba(src, 4, 4, 2, 2);
    ASSERT_EQ(half.size(), 16u);
    // Target (0, 0) averages source pixels 0, 1, 4 and 5: (0 + 10 + 40 + 50) / 4 = 25.
    EXPECT_EQ(half[0], 25);
    EXPECT_EQ(half[3], 28);
    EXPECT_EQ(half[(1 * 2 + 1) * 4], 125);  // pixels 10, 11, 14, 15

    std::vector<std::uint8_t> small = {0,   0,   0,   0,   100, 100, 100, 100,
                                       200, 200, 200, 200, 255, 255, 255, 255};
    auto big = resize_rgba(small, 2, 2, 4, 4);
    EXPECT_EQ(big[0], 0);
    EXPECT_EQ(big[(0 * 4 + 3) * 4], 100);
    EXPECT_EQ(big[(3 * 4 + 0) * 4], 200);
    EXPECT_EQ(big[(3 * 4 + 3) * 4], 255);

    // A short buffer reads as transparent black.
    auto padded = resize_rgba(std::span(small).first(4), 2, 2, 4, 4);
    EXPECT_EQ(padded[(3 * 4 + 3) * 4], 0);
    // Shrinking one way and growing the other uses the box filter: 1x2 columns from 2x1.
    auto mixed = resize_rgba(std::span(small).first(8), 2, 1, 1, 2);
    EXPECT_EQ(mixed[0], 50);
    EXPECT_EQ(mixed[4], 50);
}

}  // namespace
}  // namespace brendosta::text
