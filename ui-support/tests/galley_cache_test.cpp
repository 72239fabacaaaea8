#include <string>

#include <gtest/gtest.h>

#include "ui-support/galley.h"
#include "ui-support/glyph_atlas.h"
#include "ui-support/glyph_hooks.h"

namespace brendosta::ui_support {
namespace {

std::string long_text(std::size_t i, std::size_t chars) {
    std::string t = std::to_string(i) + " ";
    t.resize(chars, static_cast<char>('a' + i % 26));
    return t;
}

// Texts of thousands of characters, one after another as a renamed layer's label asks for them: the
// cache holds no more than its bytes, whatever the entry count allows, and the newest stays.
TEST(GalleyCache, LongTextsAreHeldToTheByteCap) {
    GlyphHooks none;
    GlyphAtlas atlas(none);
    constexpr std::size_t kCap = std::size_t{2} << 20;
    GalleyCache galleys(atlas, kGalleyCacheEntries, none, kCap);
    const SharedGalley first = galleys.get(long_text(0, 4000), 11, {}, 0, 1);
    const std::size_t one = galley_bytes(*first);
    EXPECT_GT(one, 4000 * sizeof(GalleyGlyph));
    for (std::size_t i = 1; i < 60; ++i) {
        (void)galleys.get(long_text(i, 4000), 11, {}, 0, 1);
        EXPECT_LE(galleys.bytes(), kCap) << i;
    }
    EXPECT_LT(galleys.size(), 60u);
    EXPECT_GE(galleys.size(), kCap / (2 * one));
    // The newest is still there; the first has gone and is laid out again.
    const std::size_t misses = galleys.misses();
    (void)galleys.get(long_text(59, 4000), 11, {}, 0, 1);
    EXPECT_EQ(galleys.misses(), misses);
    (void)galleys.get(long_text(0, 4000), 11, {}, 0, 1);
    EXPECT_EQ(galleys.misses(), misses + 1);
    // One galley larger than the cap is kept alone rather than laid out again at every frame.
    const SharedGalley huge = galleys.get(long_text(99, 40'000), 11, {}, 0, 1);
    EXPECT_EQ(galleys.size(), 1u);
    EXPECT_EQ(galleys.get(long_text(99, 40'000), 11, {}, 0, 1), huge);
    galleys.clear();
    EXPECT_EQ(galleys.bytes(), 0u);
}

}  // namespace
}  // namespace brendosta::ui_support
