// Listing rows built as JSON: keys that depend on a condition are absent, not null, when it fails.

#include "engine/reports/listing_rows.h"

#include <gtest/gtest.h>

#include "json/print.h"

namespace brendosta::engine {
namespace {

// Comparing printed text pins the key order, the number format and the absence of keys in one go.
std::string text(const json::Json& v) {
    return json::json_to_compact_text(v);
}

TEST(ListingRows, OwnLinksHaveAnIndexAndInheritedOnesTheirSource) {
    // Each row has either an index or a source node, never both. The source 4294967297 is 2^32 +
    // 1, so an id cut to 32 bits would print as 1 and fail.
    const json::Json rows = dev_resource_rows({{0, std::nullopt, "https://a", "Spec"},
                                               {1, std::nullopt, "https://b", "Docs"},
                                               {std::nullopt, 4294967297, "https://c", "Main"}});
    EXPECT_EQ(text(rows),
              R"([{"index":0,"name":"Spec","url":"https://a"},{"index":1,"name":"Docs","url":"https://b"},)"
              R"({"from":4294967297,"name":"Main","url":"https://c"}])");
}

TEST(ListingRows, DocumentColoursStopAtTheLimit) {
    // A channel of 0.5 gives 127.5 of 255 and is written as 80 hex, or 128, so it rounds up. The
    // first colour's alpha of 0.5 leaves no trace in its six digits.
    std::vector<ColorUse> colors = {{{1, 0, 0, 0.5f}, 5}, {{0, 0.5f, 1, 1}, 3}, {{0, 0, 0, 1}, 1}};
    EXPECT_EQ(text(document_color_rows(colors, 21)),
              R"([{"color":"FF0000","count":5},{"color":"0080FF","count":3},{"color":"000000","count":1}])");
    // With three colours a limit of 21 cuts nothing, while a limit of 2 keeps two rows.
    EXPECT_EQ(document_color_rows(colors, 2).size(), 2u);
    EXPECT_EQ(text(missing_font_rows({{"Brand Sans", 3}})), R"([{"family":"Brand Sans","layers":3}])");
}

TEST(ListingRows, APinnedPropertyWithoutValueHasNullAndNoColourOrToken) {
    const json::Json rows =
        annotation_property_rows({{"fontSize", "Font size", std::nullopt},
                                  {"fill", "Fill", PinnedValue{"#FF0000", "#FF0000", "Red"}},
                                  {"width", "Width", PinnedValue{"120", std::nullopt, std::nullopt}}});
    // "value" is present even when nothing is pinned, as null, whereas "color" and "token" are
    // left out. A reader may rely on the first key but has to test for the other two.
    EXPECT_EQ(text(rows[0]), R"({"label":"Font size","property":"fontSize","value":null})");
    EXPECT_EQ(text(rows[1]),
              R"({"color":"#FF0000","label":"Fill","property":"fill","token":"Red","value":"#FF0000"})");
    // A pinned value that isn't a colour has its text alone.
    EXPECT_EQ(text(rows[2]), R"({"label":"Width","property":"width","value":"120"})");
}

TEST(ListingRows, OnlySpansNamingASharedStyleGiveRanges) {
    // The runs cover 0 to 3 and 3 to 8. Just the second is given a style id, so the result is the
    // single triple of start, end and id.
    model::StyleRun plain{0, 3, model::default_text_style()};
    model::StyleRun shared{3, 8, model::default_text_style()};
    shared.style.style_id = "S:4";
    EXPECT_EQ(text(text_style_ranges({plain, shared})), R"([[3,8,"S:4"]])");
    // With no shared style in use the result is an empty array, not null.
    EXPECT_EQ(text(text_style_ranges({plain})), "[]");
}

}  // namespace
}  // namespace brendosta::engine
