/*
 * Checks splitting at a character, finding a needle and spotting separators, by exact pieces and
 * byte ranges. find_all takes the text first and the needle second, contains_substring the other
 * way round.
 */
#include <gtest/gtest.h>

#include "base/text_search.h"

namespace brendosta::base {
namespace {

using Pieces = std::vector<std::string_view>;
using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;

TEST(TextSearch, SplitAtChar) {
    EXPECT_EQ(split_at_char("fills/0/color", U'/'), (Pieces{"fills", "0", "color"}));
    // An empty piece follows a separator at the end, so n separators give n + 1 pieces and empty
    // text gives one.
    EXPECT_EQ(split_at_char("fills/", U'/'), (Pieces{"fills", ""}));
    EXPECT_EQ(split_at_char("a//b", U'/'), (Pieces{"a", "", "b"}));
    EXPECT_EQ(split_at_char("", U','), (Pieces{""}));
    // A multi-byte separator matches only whole characters: "é" is C3 A9, "é" inside "ĩ" (C4 A9) never.
    EXPECT_EQ(split_at_char("a\xc3\xa9"
                            "b\xc4\xa9"
                            "c",
                            U'\u00e9'),
              (Pieces{"a",
                      "b\xc4\xa9"
                      "c"}));
    EXPECT_EQ(rsplit_at_char("a/b/c", U'/'), (Pieces{"c", "b", "a"}));
}

TEST(TextSearch, FindAll) {
    EXPECT_EQ(find_all("abab", "ab"), (Ranges{{0, 2}, {2, 4}}));
    // The search goes on from the end of a match, so the overlapping one at 1 to 3 is not
    // reported.
    EXPECT_EQ(find_all("aaa", "aa"), (Ranges{{0, 2}}));
    EXPECT_EQ(find_all("ab", "abc"), Ranges{});
    EXPECT_EQ(find_all("ab", "ab"), (Ranges{{0, 2}}));
    // An empty needle matches at each character boundary and at the end; byte 2 is inside é.
    EXPECT_EQ(find_all("a\xc3\xa9", ""), (Ranges{{0, 0}, {1, 1}, {3, 3}}));
    EXPECT_TRUE(contains_substring("", "x"));
    EXPECT_FALSE(contains_substring("AB", "abab"));
    // A long periodic needle: found in linear time by the library search.
    const std::string hay(200000, 'a');
    // No b is in hay: comparing from the front at each of the 195000 places would take nearly a
    // billion steps.
    const std::string needle = std::string(5000, 'a') + "b";
    EXPECT_FALSE(contains_substring(needle, hay));
}

TEST(TextSearch, SeparatorsAndLists) {
    EXPECT_TRUE(contains_variant_separator("Size=Large"));
    EXPECT_TRUE(contains_variant_separator("a,b"));
    EXPECT_FALSE(contains_variant_separator("Size Large"));
    EXPECT_FALSE(contains_variant_separator(""));
    EXPECT_TRUE(contains_equals_sign("a=b"));
    EXPECT_FALSE(contains_equals_sign(""));
    const std::vector<std::string> list = {"a", "B"};
    EXPECT_TRUE(string_list_contains(list, "B"));
    EXPECT_FALSE(string_list_contains(list, "b"));
}

}  // namespace
}  // namespace brendosta::base
