/*
 * Imports grid layers written as REST JSON and checks the tracks and cell alignment the model ends
 * up with. The first test hands single layer nodes to the layout reader and compares column
 * tracks, taken from sizing text or from a .fig source's own list. The second runs a whole
 * document through the import and walks from page to frame to children, because alignment is kept
 * on the child and not on the grid.
 */
#include <gtest/gtest.h>

#include "format/rest/rest_file.h"
#include "format/rest/rest_layers.h"
#include "model/tree.h"

namespace brendosta::format::rest {
namespace {

using json = brendosta::json::Json;
using model::GridTrack;
using model::Sizing;

TEST(RestGridTracks, SizingTextAndFigTracks) {
    // The default track is what the cases expect for an entry that can't be used, such as
    // 1000001px, a minmax of two different pixel sizes, or the bare 3 in the .fig list.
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
        // The loop below gives each node a count of four columns. So "repeat(2, 10px 1fr) 5px"
        // spells five tracks and loses the 5px, while "min-content" stays one track and is not
        // padded to four.
        node["gridColumnCount"] = 4;
        auto layout = read_rest_auto_layout(node);
        ASSERT_TRUE(layout) << node.dump();
        EXPECT_EQ(layout->column_tracks, c.columns) << node.dump();
        // No case gives row sizing, so column tracks must not show up as rows.
        EXPECT_TRUE(layout->row_tracks.empty()) << node.dump();
    }
}

// Children of a grid keep how they sit in their cells; "AUTO" leaves the frame's alignment.
TEST(RestGridTracks, ChildrenKeepTheirCellAlignment) {
    // The layers carry no ids, so the test finds them by their position among the children.
    const json tree = json::parse(R"({"document": {"type": "DOCUMENT", "children": [{"type": "CANVAS",
      "children": [{"type": "FRAME", "layoutMode": "GRID", "gridColumnCount": 2, "gridRowCount": 1,
        "relativeTransform": [[1, 0, 0], [0, 1, 0]], "size": {"x": 200, "y": 100},
        "children": [
          {"type": "RECTANGLE", "relativeTransform": [[1, 0, 0], [0, 1, 0]], "size": {"x": 10, "y": 10},
           "gridChildHorizontalAlign": "MIN", "gridChildVerticalAlign": "CENTER"},
          {"type": "RECTANGLE", "relativeTransform": [[1, 0, 0], [0, 1, 0]], "size": {"x": 10, "y": 10},
           "gridChildHorizontalAlign": "MAX", "gridChildVerticalAlign": "AUTO"}]}]}]}})");
    auto r = import_rest_api_json(tree, nullptr, {});
    ASSERT_TRUE(r);
    const model::Document& doc = r->document;
    const auto frame = model::node_by_id(doc, model::node_by_id(doc, doc.pages[0])->children.at(0));
    const auto a = model::node_by_id(doc, frame->children.at(0));
    const auto b = model::node_by_id(doc, frame->children.at(1));
    EXPECT_EQ(a->child_layout->grid_align_h, model::CellAlign::min);
    EXPECT_EQ(a->child_layout->grid_align_v, model::CellAlign::center);
    EXPECT_EQ(b->child_layout->grid_align_h, model::CellAlign::max);
    EXPECT_EQ(b->child_layout->grid_align_v, std::nullopt);
}

}  // namespace
}  // namespace brendosta::format::rest
