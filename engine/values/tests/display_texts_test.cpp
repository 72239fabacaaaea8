/*
 * Checks loose text comparison, which ignores case and outer spaces, and size labels, where two
 * equal sides collapse into one number.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/values/display_texts.h"
#include "geom/bezier.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

TEST(DisplayTexts, LooseTextsAndSizes) {
    EXPECT_TRUE(text_eq_loose(" Inter ", "inter"));
    EXPECT_TRUE(text_eq_loose("\xC3\x89TOILE", "\xC3\xA9toile"));  // Unicode lower case
    EXPECT_FALSE(text_eq_loose("Inter Display", "inter"));
    EXPECT_EQ(size_text(10, 10), "10");
    EXPECT_EQ(size_text(10, 20),
              "10\xC3\x97"
              "20");
    // Each side is rounded by itself to at most two decimals.
    EXPECT_EQ(size_text(10.005, 2.5),
              "10.01\xC3\x97"
              "2.5");
}

}  // namespace
}  // namespace brendosta::engine
