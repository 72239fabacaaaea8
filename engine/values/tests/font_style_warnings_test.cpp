/*
 * Checks the messages that font_style_warnings gives for a list of families and one wanted style,
 * using the fonts of build_font_database. A listed style and an unknown family give no message,
 * while a known family without the style gets a text naming the face drawn instead.
 */
#include <gtest/gtest.h>

#include "engine/values/font_style_warnings.h"
#include "text/font_database.h"

namespace brendosta::engine {
namespace {

text::FontStore& builtin_store() {
    // Constructed on the first call and then shared by the tests here.
    static text::FontStore store([] { return text::build_font_database(); }, {});
    return store;
}

std::vector<std::string> warn(std::vector<std::string> families, std::string_view style) {
    return font_style_warnings(families, style, builtin_store());
}

TEST(FontStyleWarnings, ListedStylesGiveNone) {
    EXPECT_TRUE(warn({"Inter"}, "Bold").empty());
    EXPECT_TRUE(warn({"Inter"}, "semi-bold").empty());  // "SemiBold" in another spelling
    EXPECT_TRUE(warn({"Inter"}, "semibold").empty());
    EXPECT_TRUE(warn({"No Such Family"}, "Black").empty());
}

TEST(FontStyleWarnings, MissingStyleNamesTheNearestFace) {
    // The expected list comes from the same store, so the test names no faces itself.
    const auto styles = text::family_styles("Inter", builtin_store());
    std::string listed;
    for (std::size_t i = 0; i < styles.size(); ++i)
        listed += (i ? ", " : "") + styles[i];
    auto w = warn({"Inter"}, "Black");
    ASSERT_EQ(w.size(), 1u);
    EXPECT_TRUE(w[0].starts_with("Inter has no `Black` style: it draws in ")) << w[0];
    EXPECT_TRUE(w[0].ends_with(", the nearest (it has: " + listed + ")")) << w[0];

    // Each family once, in the order given.
    auto two = warn({"Inter", "Lato"}, "Black");
    // Only the first message is checked, so the test doesn't depend on Lato's styles.
    ASSERT_FALSE(two.empty());
    EXPECT_TRUE(two[0].starts_with("Inter has no"));
}

}  // namespace
}  // namespace brendosta::engine
