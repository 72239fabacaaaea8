#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <tuple>

#include <gtest/gtest.h>

#include "text/font_face.h"
#include "text/font_queries.h"
#include "ui-support/galley.h"
#include "ui-support/glyph_atlas.h"
#include "ui-support/glyph_hooks.h"
#include "ui-support/glyph_rasteriser.h"
#include "ui-support/painter.h"

namespace brendosta::ui_support {
namespace {

text::SharedFace inter() {
    auto face = text::resolve_font("Inter", "Regular");
    EXPECT_TRUE(face.has_value());
    return *face;
}

std::uint32_t glyph_of(const text::FontFace& face, char32_t c) {
    return text::face_glyph_for_char(face, c);
}

// Fakes the tests install into hooks of their own.
std::optional<std::vector<std::uint8_t>> half_coverage(const GlyphBitmapRequest& r) {
    return std::vector<std::uint8_t>(std::size_t{r.width} * r.height, 128);
}
std::optional<std::vector<std::uint8_t>> one_byte_short(const GlyphBitmapRequest& r) {
    return std::vector<std::uint8_t>(std::size_t{r.width} * r.height - 1, 255);
}
GlyphBitmapRequest last_request;
int bitmap_calls = 0;
std::optional<std::vector<std::uint8_t>> recording(const GlyphBitmapRequest& r) {
    last_request = r;
    ++bitmap_calls;
    return std::nullopt;
}
int advance_calls = 0;
std::optional<float> ten_pixels(std::span<const std::uint8_t>, std::uint32_t, std::uint32_t, float) {
    ++advance_calls;
    return 10.0f;
}

TEST(GlyphHooks, EachSlotIsFilledOnceAndKeepsItsFirstFunction) {
    GlyphHooks hooks;
    EXPECT_EQ(hooks.bitmap_hook(), nullptr);
    EXPECT_TRUE(hooks.set_bitmap_hook(&half_coverage));
    EXPECT_FALSE(hooks.set_bitmap_hook(&one_byte_short));
    EXPECT_EQ(hooks.bitmap_hook(), &half_coverage);
    EXPECT_TRUE(install_text_hooks(hooks) == false);  // the bitmap slot was taken, so not both stored
    EXPECT_EQ(hooks.advance_hook(), &advance_hook);
    GlyphHooks fresh;
    EXPECT_TRUE(install_text_hooks(fresh));
    EXPECT_FALSE(install_text_hooks(fresh));
    EXPECT_EQ(fresh.bitmap_hook(), &raster_hook);
}

TEST(GlyphAtlas, HookCoverageBecomesPremultipliedWhiteTexels) {
    GlyphHooks hooks;
    hooks.set_bitmap_hook(&half_coverage);
    GlyphAtlas atlas(hooks);
    const text::SharedFace face = inter();
    const AtlasGlyph* g = atlas.glyph(*face, {}, glyph_of(*face, U'H'), 16, 0);
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->from_hook);
    ASSERT_FALSE(g->empty());
    const auto texel = atlas.texel(g->page, g->x + g->width / 2, g->y + g->height / 2);
    EXPECT_EQ(texel, (std::array<std::uint8_t, 4>{128, 128, 128, 128}));
    // The padded box: the outline's whole-pixel box grown by 2 on every side.
    GlyphAtlas own;  // the process's hooks are empty in tests: the atlas draws the glyph itself
    const AtlasGlyph* plain = own.glyph(*face, {}, glyph_of(*face, U'H'), 16, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->from_hook);
    EXPECT_EQ(g->width, plain->width + 4);
    EXPECT_EQ(g->height, plain->height + 4);
    EXPECT_EQ(g->left, plain->left - 2);
    EXPECT_EQ(g->top, plain->top - 2);
}

TEST(GlyphAtlas, ShortBitmapIsDroppedAndTheAtlasDrawsTheGlyph) {
    GlyphHooks hooks;
    hooks.set_bitmap_hook(&one_byte_short);
    GlyphAtlas atlas(hooks);
    const text::SharedFace face = inter();
    const AtlasGlyph* g = atlas.glyph(*face, {}, glyph_of(*face, U'H'), 16, 0);
    ASSERT_NE(g, nullptr);
    EXPECT_FALSE(g->from_hook);
    EXPECT_EQ(atlas.counts().hook_asked, 1u);
    // The stem of the H is inked: some texel of the box is fully covered.
    int full = 0;
    for (std::uint32_t y = 0; y < g->height; ++y)
        for (std::uint32_t x = 0; x < g->width; ++x)
            full += atlas.texel(g->page, g->x + x, g->y + y)[3] == 255;
    EXPECT_GT(full, 0);
}

TEST(GlyphAtlas, HookIsNotAskedForSpacesOrVariedFaces) {
    bitmap_calls = 0;
    GlyphHooks hooks;
    hooks.set_bitmap_hook(&recording);
    GlyphAtlas atlas(hooks);
    const text::SharedFace face = inter();
    const AtlasGlyph* space = atlas.glyph(*face, {}, glyph_of(*face, U' '), 16, 0);
    ASSERT_NE(space, nullptr);
    EXPECT_TRUE(space->empty());
    EXPECT_EQ(bitmap_calls, 0);
    const text::NormCoords coords =
        std::make_shared<const std::vector<std::int16_t>>(std::vector<std::int16_t>{4096});
    atlas.glyph(*face, coords, glyph_of(*face, U'H'), 16, 0);
    EXPECT_EQ(bitmap_calls, 0);
    atlas.glyph(*face, {}, glyph_of(*face, U'H'), 16, 2);
    EXPECT_EQ(bitmap_calls, 1);
    EXPECT_EQ(last_request.subpixel_x, 0.5f);
    EXPECT_EQ(last_request.size, 16.0f);
    // Asked once per glyph, size and phase.
    atlas.glyph(*face, {}, glyph_of(*face, U'H'), 16, 2);
    EXPECT_EQ(bitmap_calls, 1);
}

TEST(GlyphRasteriser, BadGlyphsAndSizesAnswerNothing) {
    const text::SharedFace face = inter();
    const auto bytes = face->data->bytes;
    for (float size :
         {0.0f, -1.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
        EXPECT_FALSE(glyph_advance(bytes, 0, 36, size)) << size;
    EXPECT_FALSE(glyph_advance(bytes, 0, 65536, 12));
    GlyphBitmapRequest r;
    r.font_data = bytes;
    r.glyph_id = 65536;
    r.size = 12;
    r.width = r.height = 10;
    EXPECT_FALSE(raster_hook(r));
    const std::vector<std::uint8_t> junk(100, 7);
    EXPECT_FALSE(glyph_advance(junk, 0, 1, 12));
    const std::size_t loads = rasteriser_counts().face_loads;
    EXPECT_FALSE(glyph_advance(junk, 0, 2, 12));
    EXPECT_EQ(rasteriser_counts().face_loads, loads);  // the unusable mark is remembered
}

TEST(GlyphRasteriser, AdvancesAreWholePixelsSharedWithinASizeStep) {
    EXPECT_EQ(advance_size_step(12.0f), 768u);
    EXPECT_EQ(advance_size_step(12.005f), 768u);
    EXPECT_EQ(advance_size_step(-3), 0u);
    const text::SharedFace face = inter();
    const auto bytes = face->data->bytes;
    const auto a = glyph_advance(bytes, face->index, glyph_of(*face, U'W'), 12.0f);
    ASSERT_TRUE(a);
    EXPECT_EQ(*a, std::round(*a));
    EXPECT_GT(*a, 5);
    const std::size_t held = rasteriser_counts().advances;
    EXPECT_EQ(glyph_advance(bytes, face->index, glyph_of(*face, U'W'), 12.005f), a);
    EXPECT_EQ(rasteriser_counts().advances, held);
}

TEST(GlyphRasteriser, GlyphIsDrawnAtItsBaselineOriginInsideTheBox) {
    const text::SharedFace face = inter();
    GlyphBitmapRequest r;
    r.font_data = face->data->bytes;
    r.face_index = face->index;
    r.glyph_id = glyph_of(*face, U'l');  // a plain stem rising from the baseline
    r.size = 16;
    r.subpixel_x = 0.5f;
    r.origin_x = -2;
    r.origin_y = -14;
    r.width = 10;
    r.height = 18;
    const auto bitmap = raster_hook(r);
    ASSERT_TRUE(bitmap);
    ASSERT_EQ(bitmap->size(), 180u);
    // The origin lands at (2.5, 14): the stem's ink starts right of column 2 and stops at row 14.
    int lowest_inked_row = -1, leftmost_inked_col = 99;
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 10; ++x)
            if ((*bitmap)[std::size_t(y) * 10 + std::size_t(x)] > 64) {
                lowest_inked_row = std::max(lowest_inked_row, y);
                leftmost_inked_col = std::min(leftmost_inked_col, x);
            }
    EXPECT_EQ(lowest_inked_row, 13);
    EXPECT_GE(leftmost_inked_col, 2);
    EXPECT_LE(leftmost_inked_col, 4);
}

TEST(Galley, HookedAdvancesPlaceGlyphsAndTabsKeepTheirOwn) {
    advance_calls = 0;
    GlyphHooks hooks;
    hooks.set_advance_hook(&ten_pixels);
    GlyphAtlas atlas(hooks);
    const SharedGalley g =
        build_galley({.text = "abc", .family = FontFamily::proportional, .size = 12, .ppp = 2}, atlas, hooks);
    ASSERT_EQ(g->glyphs.size(), 3u);
    EXPECT_EQ(advance_calls, 3);
    // 10 px at 2 pixels per point: 5 points apart.
    EXPECT_FLOAT_EQ(g->glyphs[1].pen_x0 - g->glyphs[0].pen_x0, 5);
    EXPECT_FLOAT_EQ(g->glyphs[2].pen_x0 - g->glyphs[1].pen_x0, 5);
    EXPECT_FLOAT_EQ(g->width, 15);
    advance_calls = 0;
    const SharedGalley tab = build_galley(
        {.text = "a\tb", .family = FontFamily::proportional, .size = 12, .ppp = 2}, atlas, hooks);
    // The text module places the tab itself: the hook sees only the letters, and b sits at its tab stop.
    ASSERT_EQ(tab->glyphs.size(), 2u);
    EXPECT_EQ(advance_calls, 2);
    EXPECT_GT(tab->glyphs[1].pen_x0 - tab->glyphs[0].pen_x0, 10);
}

TEST(Galley, QuadsSitOnWholePixelsAndLinesBreak) {
    GlyphHooks none;
    GlyphAtlas atlas(none);
    const SharedGalley g = build_galley(
        {.text = "Hello\nworld", .family = FontFamily::proportional, .size = 11, .ppp = 1.5f}, atlas, none);
    EXPECT_EQ(g->rows, 2u);
    ASSERT_FALSE(g->glyphs.empty());
    for (const GalleyGlyph& q : g->glyphs) {
        if (q.x1 <= q.x0) continue;
        EXPECT_FLOAT_EQ(q.x0 * 1.5f, std::round(q.x0 * 1.5f));
        EXPECT_FLOAT_EQ(q.y0 * 1.5f, std::round(q.y0 * 1.5f));
    }
    const SharedGalley long_line = build_galley(
        {.text = std::string(300, 'x'), .family = FontFamily::proportional, .size = 11}, atlas, none);
    EXPECT_EQ(long_line->rows, 1u);
    const SharedGalley wrapped = build_galley({.text = "one two three four five six",
                                               .family = FontFamily::proportional,
                                               .size = 11,
                                               .wrap_width = 40},
                                              atlas, none);
    EXPECT_GT(wrapped->rows, 2u);
}

TEST(GalleyCache, WarmLookupsReturnTheSameGalleyAndTheOldestGoes) {
    GlyphHooks none;
    GlyphAtlas atlas(none);
    GalleyCache cache(atlas, 2, none);
    const SharedGalley a = cache.get("Layers", 11, {}, 0, 1);
    EXPECT_EQ(cache.get("Layers", 11, {}, 0, 1), a);
    EXPECT_NE(cache.get("Layers", 11, {}, 0, 2), a);  // another scale is another galley
    EXPECT_EQ(cache.misses(), 2u);
    EXPECT_EQ(cache.hits(), 1u);
    cache.get("Assets", 11, {}, 0, 1);  // "Layers" at 1 was used before "Layers" at 2: it goes
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_NE(cache.get("Layers", 11, {}, 0, 1), a);
    EXPECT_EQ(cache.misses(), 4u);
}

// What the cache answers, kept from an earlier frame or built again after it was dropped, is placed
// glyph for glyph like a galley built fresh; however many texts pass, it holds no more than its capacity.
TEST(GalleyCache, KeptGalleysMatchAFreshLayoutAndTheCacheStaysBounded) {
    GlyphHooks none;
    GlyphAtlas atlas(none);
    GalleyCache cache(atlas, 3, none);
    struct Case {
        const char* what;
        GalleyKey key;
    };
    const Case cases[] = {
        {"label", {"Bring to front", FontFamily::proportional, 11.5f, {}, 0, 1, {}}},
        {"shortcut at 2x", {"Ctrl+]", FontFamily::proportional, 11, {}, 0, 2, {}}},
        {"wrapped", {"Rows with icon buttons wrap here", FontFamily::semibold, 11, {}, 60, 1, {}}},
        {"lines", {"one\ntwo", FontFamily::monospace, 12, {}, 0, 1.5f, {}}},
    };
    auto same_layout = [](const Galley& a, const Galley& b) {
        EXPECT_EQ(a.key, b.key);
        EXPECT_EQ(a.width, b.width);
        EXPECT_EQ(a.height, b.height);
        EXPECT_EQ(a.rows, b.rows);
        ASSERT_EQ(a.glyphs.size(), b.glyphs.size());
        for (std::size_t i = 0; i < a.glyphs.size(); ++i) {
            const GalleyGlyph &x = a.glyphs[i], &y = b.glyphs[i];
            SCOPED_TRACE(i);
            EXPECT_EQ(std::tie(x.x0, x.y0, x.x1, x.y1, x.u0, x.v0, x.u1, x.v1, x.page),
                      std::tie(y.x0, y.y0, y.x1, y.y1, y.u0, y.v0, y.u1, y.v1, y.page));
            EXPECT_EQ(std::tie(x.cluster_start, x.cluster_end, x.pen_x0, x.pen_x1, x.rtl),
                      std::tie(y.cluster_start, y.cluster_end, y.pen_x0, y.pen_x1, y.rtl));
        }
    };
    for (int pass = 0; pass < 3; ++pass)  // the later passes find every case dropped by the one before
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const SharedGalley fresh = build_galley(c.key, atlas, none);
            const GalleyKey& k = c.key;
            const SharedGalley cached = cache.get(k.text, k.size, k.colour, k.wrap_width, k.ppp, k.family);
            same_layout(*cached, *fresh);
            // Asked again, as the next frame does: the same galley, not a new layout.
            EXPECT_EQ(cache.get(std::string(k.text), k.size, k.colour, k.wrap_width, k.ppp, k.family),
                      cached);
            EXPECT_LE(cache.size(), 3u);
        }
    EXPECT_FALSE(build_galley(cases[0].key, atlas, none)->glyphs.empty());
    EXPECT_EQ(cache.misses(), 3 * std::size(cases));
    EXPECT_EQ(cache.hits(), 3 * std::size(cases));
}

// A widget's memo answers its last key without the cache, and looks up again for any other key, after
// a clear (new fonts) and for another cache.
TEST(GalleyCache, AMemoAnswersOnlyItsOwnKeyOfItsOwnCache) {
    GlyphHooks none;
    GlyphAtlas atlas(none);
    GalleyCache cache(atlas, 8, none);
    GalleyMemo memo;
    const SharedGalley a = cache.get(memo, "Layers", 11, {}, 0, 1);
    EXPECT_EQ(a->key.text, "Layers");
    EXPECT_EQ(cache.get(memo, "Layers", 11, {}, 0, 1), a);
    EXPECT_EQ(cache.hits() + cache.misses(), 1u);  // the second answer did not reach the cache
    struct Change {
        const char* what;
        std::string text;
        float size, wrap, ppp;
        Colour colour;
        FontFamily family;
    };
    const Change changes[] = {
        {"text", "Layer", 11, 0, 1, {}, FontFamily::proportional},
        {"size", "Layers", 12, 0, 1, {}, FontFamily::proportional},
        {"wrap", "Layers", 11, 20, 1, {}, FontFamily::proportional},
        {"scale", "Layers", 11, 0, 2, {}, FontFamily::proportional},
        {"colour", "Layers", 11, 0, 1, {1, 2, 3, 255}, FontFamily::proportional},
        {"family", "Layers", 11, 0, 1, {}, FontFamily::semibold},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        cache.get(memo, "Layers", 11, {}, 0, 1);
        const SharedGalley& g = cache.get(memo, c.text, c.size, c.colour, c.wrap, c.ppp, c.family);
        const GalleyKey want{c.text, c.family, c.size, c.colour, c.wrap, c.ppp, {}};
        EXPECT_EQ(g->key, want);
        EXPECT_EQ(g, cache.get(c.text, c.size, c.colour, c.wrap, c.ppp, c.family));
    }
    // The text is compared, not where it lies: a buffer reused for another text is looked up again.
    std::string buffer = "Assets";
    EXPECT_EQ(cache.get(memo, buffer, 11, {}, 0, 1)->key.text, "Assets");
    buffer = "Assetz";
    EXPECT_EQ(cache.get(memo, buffer, 11, {}, 0, 1)->key.text, "Assetz");

    const SharedGalley before = cache.get(memo, "Pages", 11, {}, 0, 1);
    const std::uint64_t generation = cache.generation();
    cache.clear();
    EXPECT_NE(cache.generation(), generation);
    const SharedGalley after = cache.get(memo, "Pages", 11, {}, 0, 1);
    EXPECT_NE(after, before);
    EXPECT_EQ(after, cache.get("Pages", 11, {}, 0, 1));

    GalleyCache other(atlas, 8, none);
    EXPECT_NE(other.generation(), cache.generation());
    const SharedGalley& theirs = other.get(memo, "Pages", 11, {}, 0, 1);
    EXPECT_NE(theirs, after);
    EXPECT_EQ(other.size(), 1u);
}

// A text asked for again from the same place is found without a search, but never the galley the cache
// has since dropped, nor one of another key.
TEST(GalleyCache, ALookUpFromTheSamePlaceFollowsTheCache) {
    GlyphHooks none;
    GlyphAtlas atlas(none);
    GalleyCache cache(atlas, 1, none);
    const std::string layers = "Layers", assets = "Assets";
    const SharedGalley first = cache.get(layers, 11, {}, 0, 1);
    EXPECT_EQ(cache.get(layers, 11, {}, 0, 1), first);
    EXPECT_EQ(cache.hits(), 1u);
    cache.get(assets, 11, {}, 0, 1);  // the only entry: "Layers" goes
    const SharedGalley again = cache.get(layers, 11, {}, 0, 1);
    EXPECT_NE(again, first);
    EXPECT_EQ(again->key.text, "Layers");
    EXPECT_EQ(cache.misses(), 3u);
    EXPECT_EQ(cache.get(layers, 12, {}, 0, 1)->key.size, 12);
    cache.clear();
    EXPECT_EQ(cache.get(layers, 12, {}, 0, 1)->key.size, 12);
    EXPECT_EQ(cache.misses(), 5u);
}

TEST(RecordingPainter, KeepsShapesAndSnapsGalleys) {
    GlyphHooks none;
    GlyphAtlas atlas(none);
    GalleyCache cache(atlas, 8, none);
    RecordingPainter p(2);
    p.fill_rect({1, 2, 3, 4}, {9, 8, 7, 255}, 5);
    p.galley(cache.get("Hi", 11, {}, 0, 2), {10.2f, 3.3f}, {1, 2, 3, 255});
    ASSERT_EQ(p.shapes().size(), 2u);
    EXPECT_EQ(p.shapes()[0].rect, (Rect{1, 2, 3, 4}));
    EXPECT_EQ(p.shapes()[0].radius, 5);
    const PaintShape& text = p.shapes()[1];
    EXPECT_EQ(text.text, "Hi");
    EXPECT_FLOAT_EQ(text.rect.x0, 10.0f);
    EXPECT_FLOAT_EQ(text.rect.y0, 3.5f);
}

}  // namespace
}  // namespace brendosta::ui_support

#include <fstream>
#include <iterator>

namespace brendosta::ui_support {
namespace {

text::SharedFace fixture(const char* name) {
    // The text module's font fixtures, beside this folder's own test data.
    std::string root = PELTO_TEST_DATA;
    root.erase(root.rfind("/ui-support/tests/data"));
    std::ifstream f(root + "/text/tests/data/" + name, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
    auto face = text::parse_face(text::FontData::take(std::move(bytes)), 0, std::nullopt, std::nullopt);
    EXPECT_TRUE(face);
    return face ? *face : nullptr;
}

TEST(GlyphAtlas, ColourLayersGoToAColourPageInTheirOwnColours) {
    GlyphHooks none;
    GlyphAtlas atlas(none);
    const text::SharedFace face = fixture("colour.ttf");
    ASSERT_TRUE(face);
    const AtlasGlyph* g = atlas.glyph(*face, {}, text::face_glyph_for_char(*face, 'A'), 32, 0);
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(g->colour);
    EXPECT_TRUE(atlas.page(g->page).colour);
    // Some texel carries the red of the bottom layer or the blends above it: not grey coverage.
    bool coloured = false;
    for (std::uint32_t y = 0; y < g->height; ++y)
        for (std::uint32_t x = 0; x < g->width; ++x) {
            const auto t = atlas.texel(g->page, g->x + x, g->y + y);
            coloured = coloured || (t[3] > 0 && (t[0] != t[1] || t[1] != t[2]));
        }
    EXPECT_TRUE(coloured);
    // Plain glyphs keep to coverage pages.
    const AtlasGlyph* plain = atlas.glyph(*inter(), {}, glyph_of(*inter(), U'H'), 16, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->colour);
    EXPECT_NE(plain->page, g->page);
}

// Shapes sample the page's white cell at kAtlasWhiteUv: its four texels are opaque white, the ring
// around them clear, and no glyph lands on either.
TEST(GlyphAtlas, EveryPageKeepsAWhiteCellForShapes) {
    GlyphAtlas atlas;
    const text::SharedFace face = inter();
    const AtlasGlyph* g = atlas.glyph(*face, {}, glyph_of(*face, U'H'), 16, 0);
    ASSERT_NE(g, nullptr);
    ASSERT_FALSE(g->empty());
    for (std::uint32_t y = 0; y <= 3; ++y)
        for (std::uint32_t x = 0; x <= 3; ++x) {
            const bool white = x >= 1 && x <= 2 && y >= 1 && y <= 2;
            EXPECT_EQ(atlas.texel(g->page, x, y)[3], white ? 255 : 0) << x << "," << y;
        }
    EXPECT_EQ(kAtlasWhiteUv * kAtlasPageSide, 2.0f);  // the centre of the cell
    EXPECT_GE(g->x, 4u);
}

// A page holds texels only down to its last shelf (and the clear row below it), growing a step at a
// time as shelves are added; what was packed earlier survives each growth.
TEST(GlyphAtlas, APageGrowsAsShelvesAreAdded) {
    GlyphAtlas atlas;
    const std::vector<std::uint8_t> texels(std::size_t{1000} * 50, 77);
    const auto first = atlas.add_coverage(1000, 50, texels);
    ASSERT_TRUE(first);
    EXPECT_EQ(atlas.page(0).rows, kAtlasRowStep);
    EXPECT_EQ(atlas.page(0).coverage.size(), std::size_t{kAtlasRowStep} * kAtlasPageSide);
    std::uint32_t rows = atlas.page(0).rows;
    int grown = 0;
    for (;;) {
        const auto g = atlas.add_coverage(1000, 50, texels);
        ASSERT_TRUE(g);
        if (g->page != 0) break;  // the first page is full
        const AtlasPage& page = atlas.page(0);
        EXPECT_GE(page.rows, g->y + g->height + 1);
        EXPECT_LT(page.rows, g->y + g->height + 1 + kAtlasRowStep);
        EXPECT_TRUE(page.rows % kAtlasRowStep == 0 || page.rows == kAtlasPageSide);
        EXPECT_EQ(page.coverage.size(), std::size_t{page.rows} * kAtlasPageSide);
        EXPECT_EQ(page.coverage.capacity(), page.coverage.size());
        grown += page.rows > rows;
        rows = page.rows;
        EXPECT_EQ(atlas.texel(0, g->x + 999, g->y + 49)[3], 77);
        EXPECT_EQ(atlas.texel(0, g->x, g->y + 50)[3], 0);
        if (page.rows < kAtlasPageSide)
            EXPECT_EQ(atlas.texel(0, 0, page.rows), (std::array<std::uint8_t, 4>{}));
    }
    EXPECT_GT(grown, 20);
    EXPECT_LE(atlas.page(0).rows, kAtlasPageSide);
    EXPECT_EQ(atlas.page(1).rows, kAtlasRowStep);
    for (std::uint32_t y = 0; y < 50; ++y)
        for (std::uint32_t x = 0; x < 1000; x += 37)
            ASSERT_EQ(atlas.texel(0, first->x + x, first->y + y)[3], 77) << x << "," << y;
    // The white cell survives the growth of its page.
    EXPECT_EQ(atlas.texel(0, 1, 1)[3], 255);
    EXPECT_EQ(atlas.texel(0, 2, 2)[3], 255);
}

// Colour pages grow the same way, four bytes a texel.
TEST(GlyphAtlas, AColourPageHoldsOnlyTheRowsItUses) {
    GlyphHooks none;
    GlyphAtlas atlas(none);
    const text::SharedFace face = fixture("colour.ttf");
    ASSERT_TRUE(face);
    const AtlasGlyph* g = atlas.glyph(*face, {}, text::face_glyph_for_char(*face, 'A'), 32, 0);
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(g->colour);
    const AtlasPage& page = atlas.page(g->page);
    EXPECT_EQ(page.rows, kAtlasRowStep);
    EXPECT_EQ(page.rgba.size(), std::size_t{kAtlasRowStep} * kAtlasPageSide * 4);
    EXPECT_TRUE(page.coverage.empty());
}

}  // namespace
}  // namespace brendosta::ui_support
