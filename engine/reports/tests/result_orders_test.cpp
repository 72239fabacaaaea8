/*
 * Pins the order in which reports list font names and document colours, using short lists where
 * letter case, outer spaces, accents and equal counts decide the place.
 */
#include <gtest/gtest.h>

#include "engine/reports/result_orders.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

TEST(ResultOrders, FontNames) {
    std::vector<std::string> names = {"abd", " Abc", "ABC ", "\xC3\x89toile", "abc"};
    // The three spellings of abc come out in the order they went in.
    sort_font_names(names);
    EXPECT_EQ(names, (std::vector<std::string>{" Abc", "ABC ", "abc", "abd", "\xC3\x89toile"}));
    EXPECT_FALSE(font_name_order("Abc", " abc"));
    EXPECT_TRUE(font_name_order("Abc", "abd"));
}

TEST(ResultOrders, DocumentColours) {
    std::vector<DocumentColorEntry> colors = {{{1, 0, 0, 1}, 5}, {{0, 1, 0, 0.2f}, 5}, {{0, 0, 1, 1}, 6}};
    sort_document_colors(colors);
    EXPECT_EQ(colors[0].count, 6u);
    EXPECT_EQ(colors[1].color.g, 1.0f);  // 00FF00 before FF0000
    EXPECT_EQ(colors[2].color.r, 1.0f);
}

}  // namespace
}  // namespace brendosta::engine
