#include <gtest/gtest.h>

#include "format/rest/rest_layers.h"

namespace brendosta::format::rest {
namespace {

using json = brendosta::json::Json;
using model::GridTrack;
using model::Sizing;

TEST(RestGridTracks, SizingTextAndFigTracks) {
    const GridTrack equal{};
    struct Case {
        json node;
        std::vector<GridTrack> columns;
    };
    auto sizing = [](std::string text) { return json{{"gridColumnsSizing", std::move(text)}}; };
    const std::vector<Case> cases = {
        {sizing("100px 2fr auto"), {{Sizing::fixed, 100}, {Sizing::fill, 2}, {Sizing::hug, 0}}},
        // Cut at the count of four.
        {sizing("repeat(2, 10px 1fr) 5px"),
         {{Sizing::fixed, 10}, {Sizing::fill, 1}, {Sizing::fixed, 10}, {Sizing::fill, 1}}},
        {sizing("repeat(0, 10px) 0fr minmax(5px, 5px) minmax(1px, 2fr) minmax(1px, 2px)"),
         {equal, {Sizing::fixed, 5}, {Sizing::fill, 2}, equal}},
        {sizing("repeat(-1, 10px) 1000001px"), {equal, equal}},
        {sizing("min-content"), {{Sizing::hug, 0}}},
        // A .fig source gives its own tracks, uncut.
        {json::parse(R"({"gridColumnsSizing": "5px", "_figSource": {"gridTracks": {"columnTracks":
            [{"sizing": "fixed", "value": 7}, {"sizing": "fill", "value": 0}, 3, {"sizing": "hug", "value": 9},
             {"sizing": "fill", "value": 2}]}}})"),
         {{Sizing::fixed, 7}, equal, equal, {Sizing::hug, 0}, {Sizing::fill, 2}}},
        {json::parse(R"({"gridColumnsSizing": "5px", "_figSource": {}})"), {}},
    };
    for (const Case& c : cases) {
        json node = c.node;
        node["layoutMode"] = "GRID";
        node["gridColumnCount"] = 4;
        auto layout = read_rest_auto_layout(node);
        ASSERT_TRUE(layout) << node.dump();
        EXPECT_EQ(layout->column_tracks, c.columns) << node.dump();
        EXPECT_TRUE(layout->row_tracks.empty()) << node.dump();
    }
}

}  // namespace
}  // namespace brendosta::format::rest
