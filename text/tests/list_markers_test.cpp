/*
 * Checks the marker text of list paragraphs: letters, Roman numerals, bullets and the counting
 * across nesting levels. The markers helper starts each list from zeroed counters, while the
 * saturation test passes its own to see what the call leaves in them. A plain paragraph has an
 * empty marker, so results line up with paragraphs by index.
 */
#include "text/list_markers.h"

#include <gtest/gtest.h>

namespace brendosta::text {
namespace {

using model::ListStyle;
using model::ParaList;

// The start is an offset added before counting, so 0 begins at 1 and 4 begins at 5.
ParaList numbered(std::uint8_t indent, std::uint32_t start = 0) {
    return {ListStyle::numbered, indent, start};
}
ParaList bulleted(std::uint8_t indent) {
    return {ListStyle::bulleted, indent, 0};
}
const ParaList kPlain{};

std::vector<std::string> markers(const std::vector<ParaList>& paras) {
    ListCounters counters{};
    return list_marker_texts(paras, counters);
}

using Texts = std::vector<std::string>;

TEST(ListMarkers, Letters) {
    // Letters count without a zero digit: 52 is 1 * 26 + 26, "az", and 53 is 2 * 26 + 1, "ba".
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, ""},    {1, "a"},   {26, "z"},   {27, "aa"},   {28, "ab"},
        {52, "az"}, {53, "ba"}, {702, "zz"}, {703, "aaa"},
    };
    for (auto [n, want] : cases)
        EXPECT_EQ(list_letters(n), want) << n;
    EXPECT_EQ(list_letters(UINT64_MAX).size(), 14u);
}

TEST(ListMarkers, Roman) {
    // Roman numerals cover 1 to 3999; values outside that range are written as decimals.
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0"},    {1, "i"},          {4, "iv"},           {9, "ix"},
        {14, "xiv"}, {1994, "mcmxciv"}, {3999, "mmmcmxcix"}, {4000, "4000"},
    };
    for (auto [n, want] : cases)
        EXPECT_EQ(list_roman(n), want) << n;
}

TEST(ListMarkers, StartOffsetThenCounting) {
    // Only the paragraph that opens the list uses its start; the 9 on the second is ignored.
    EXPECT_EQ(markers({numbered(0, 4), numbered(0, 9), numbered(0, 0)}), (Texts{"5.", "6.", "7."}));
    // A plain paragraph in between restarts the list.
    EXPECT_EQ(markers({numbered(0), numbered(0), kPlain, numbered(0, 2)}), (Texts{"1.", "2.", "", "3."}));
}

TEST(ListMarkers, NestingLevels) {
    // Numbers, letters and Roman numerals repeat every three levels. By that cycle level 9 would
    // give "1."; the "i." shows that very deep levels are held at a shallower one.
    EXPECT_EQ(markers({numbered(0), numbered(1), numbered(2), numbered(3), numbered(4), numbered(9)}),
              (Texts{"1.", "a.", "i.", "1.", "a.", "i."}));
    // Back to level 0 continues it; a later level 1 starts over.
    EXPECT_EQ(markers({numbered(0), numbered(1), numbered(1), numbered(0), numbered(1)}),
              (Texts{"1.", "a.", "b.", "2.", "a."}));
    EXPECT_EQ(markers({bulleted(0), bulleted(1), bulleted(2), bulleted(3)}),
              (Texts{"\u2022", "\u25E6", "\u25AA", "\u2022"}));
    // Switching a level's kind restarts its numbering.
    EXPECT_EQ(markers({numbered(0), numbered(0), bulleted(0), numbered(0)}),
              (Texts{"1.", "2.", "\u2022", "1."}));
}

TEST(ListMarkers, LargeCountsAndSaturation) {
    // Level 2 is Roman, but 3999 + 1 is past its range, so the decimal form appears.
    EXPECT_EQ(markers({numbered(2, 3999)}), (Texts{"4000."}));
    ListCounters counters{};
    // The level is already numbered, so the call continues it; at the maximum the count stays put
    // instead of wrapping to 0.
    counters[0] = {ListStyle::numbered, UINT64_MAX};
    EXPECT_EQ(list_marker_texts({numbered(0)}, counters), (Texts{"18446744073709551615."}));
    EXPECT_EQ(counters[0].count, UINT64_MAX);
}

}  // namespace
}  // namespace brendosta::text
