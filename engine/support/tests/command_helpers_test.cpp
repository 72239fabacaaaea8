/*
 * Tests the shared command helpers on small hand-built input: text and size formatting, tool and
 * wrapper names, snap spans, page-space geometry, path regions, eraser cuts and selection grids.
 * Each test builds its own document or shapes, so none depends on another. Expected values are
 * exact except for the eraser cuts, which are compared within a tolerance.
 */
#include "engine/support/command_helpers.h"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/support/doc_ops.h"
#include "geom/bezier.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

TEST(CommandHelpers, LooseTextsAndSizes) {
    EXPECT_TRUE(text_eq_loose(" Inter ", "inter"));
    EXPECT_TRUE(text_eq_loose("\xC3\x89TOILE", "\xC3\xA9toile"));  // Unicode lower case
    EXPECT_FALSE(text_eq_loose("Inter Display", "inter"));
    // Equal sides are written once.
    EXPECT_EQ(size_text(10, 10), "10");
    // The literal is split because a hex escape takes in all hex digits that follow it, so "\x97"
    // and "20" written together would be read as one escape.
    EXPECT_EQ(size_text(10, 20),
              "10\xC3\x97"
              "20");
    // At most two decimals are kept, and trailing zeros are dropped.
    EXPECT_EQ(size_text(10.005, 2.5),
              "10.01\xC3\x97"
              "2.5");
}

TEST(CommandHelpers, VectorToolNamesAndKeys) {
    EXPECT_EQ(parse_vector_tool("Eraser"), VectorTool::eraser);
    EXPECT_EQ(static_cast<int>(*parse_vector_tool("Eraser")), 6);
    EXPECT_EQ(parse_vector_tool("WIDTH"), VectorTool::width);
    // The whole name has to match apart from case; a shortened or lengthened one gives nothing.
    EXPECT_EQ(parse_vector_tool("erase"), std::nullopt);
    EXPECT_EQ(parse_vector_tool("moves"), std::nullopt);
    EXPECT_FALSE(not_instance_own_key("props"));
    EXPECT_FALSE(not_instance_own_key("interactions"));
    EXPECT_TRUE(not_instance_own_key("fills"));
    // The language is a number, not a string, so it reads as empty while the component is kept.
    EXPECT_EQ(connect_link_key(json::Json{{"component", "Btn"}, {"language", 3}}),
              (std::pair<std::string, std::string>{"Btn", ""}));
    EXPECT_EQ(connect_link_key(json::Json::array()), (std::pair<std::string, std::string>{"", ""}));
}

TEST(CommandHelpers, WrapperNames) {
    model::Document doc = new_file_document(std::string("d"));
    (void)model::add_new_node(doc, doc.pages[0], model::Group{}, "Group 3", 0, 0, 1, 1);
    // The only group is "Group 3", so the next number follows the number in the name; a count of
    // groups would give 2. Frames have none yet and start at 1, and a boolean operation takes its
    // base name unnumbered.
    EXPECT_EQ(wrapper_name(doc, WrapperKind::group, "Group"), "Group 4");
    EXPECT_EQ(wrapper_name(doc, WrapperKind::frame, "Frame"), "Frame 1");
    EXPECT_EQ(wrapper_name(doc, WrapperKind::booleanOp, "Union"), "Union");
}

TEST(CommandHelpers, SpanExtentAt) {
    // Three spans lie at position 5, as 5.0000001 is close enough to count. Their lowest start is
    // -3 and their highest end is 2e7, which is limited to 1e6. The span at 6 is left out.
    const std::vector<SnapSpan> spans = {{5, 0, 10}, {5.0000001, -3, 4}, {6, -100, 100}, {5, 2, 2e7}};
    EXPECT_EQ(span_extent_at(spans, 5), (std::pair<double, double>{-3, 1e6}));
    EXPECT_EQ(span_extent_at(spans, 7), std::nullopt);
    const std::vector<SnapSpan> far = {{0, -5e6, 1}};
    EXPECT_EQ(span_extent_at(far, 0), (std::pair<double, double>{-1e6, 1}));
}

TEST(CommandHelpers, PageBoundsOfRectComposesAncestors) {
    model::Document doc = new_file_document(std::string("d"));
    NodeId frame = *model::add_new_node(doc, doc.pages[0], model::Frame{}, "f", 100, 50, 100, 100);
    NodeId rect = *model::add_new_node(doc, frame, model::Rectangle{}, "r", 10, 20, 30, 40);
    model::node_mut(doc, frame)->transform = {0, 1, -1, 0, 100, 50};  // a quarter turn
    // The turned frame maps (x, y) to (100 - y, 50 + x). The rectangle covers 10 to 40 by 20 to 60
    // in the frame, so on the page x runs from 40 to 80 and y from 60 to 90.
    auto got = page_bounds_of_rect(doc, rect, {0, 0, 30, 40});
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, (geom::Rect{40, 60, 80, 90}));
    EXPECT_EQ(page_bounds_of_rect(doc, 9999, {0, 0, 1, 1}), std::nullopt);
    // An ancestor chain that yields non-finite coordinates gives no bounds, just like an unknown
    // layer.
    model::node_mut(doc, rect)->transform.e = std::numeric_limits<double>::infinity();
    EXPECT_EQ(page_bounds_of_rect(doc, rect, {0, 0, 1, 1}), std::nullopt);
}

TEST(CommandHelpers, GuidesMoveToThePage) {
    model::Node frame = model::new_node(1, model::Frame{}, "f", 100, 50);
    frame.guides = {{true, 10}, {false, 5}};
    // The transform passed in places the guides, not the frame's own 100, 50. The vertical guide
    // at 10 lands on x = 210 and spans the rectangle's height, 300 to 350; the horizontal one at 5
    // lands on y = 305 and spans its width.
    GuideSpans g = guides_in_page_space(frame, geom::Affine::translate(200, 300), {200, 300, 300, 350});
    ASSERT_EQ(g.vertical.size(), 1u);
    ASSERT_EQ(g.horizontal.size(), 1u);
    EXPECT_EQ(g.vertical[0].position, 210);
    EXPECT_EQ(g.vertical[0].start, 300);
    EXPECT_EQ(g.vertical[0].end, 350);
    EXPECT_EQ(g.horizontal[0].position, 305);
    EXPECT_EQ(g.horizontal[0].end, 300);
}

geom::Path square(double x0, double y0, double x1, double y1) {
    geom::Path p;
    p.move_to({x0, y0});
    p.line_to({x1, y0});
    p.line_to({x1, y1});
    p.line_to({x0, y1});
    p.close();
    return p;
}

TEST(CommandHelpers, RegionAtPointHonoursEdgesAndWinding) {
    geom::Path ring = square(0, 0, 10, 10);
    // Running the other way round, the inner square cancels the outer one's winding, so a point
    // within it is outside the ring.
    geom::Path hole = square(3, 7, 7, 3);  // opposite direction
    ring.els.insert(ring.els.end(), hole.els.begin(), hole.els.end());
    const std::vector<pathops::PathRegion> regions = {{ring, {0}}, {square(0, 0, 10, 10), {1}}};
    EXPECT_EQ(region_at_point(regions, 1, 1), 0u);
    EXPECT_EQ(region_at_point(regions, 5, 5), 1u);  // in the hole of the first
    EXPECT_EQ(region_at_point(regions, 0, 0), 0u);  // left and top edges count
    // Right edges don't count, so neighbouring regions don't both claim a point on their shared
    // border.
    EXPECT_EQ(region_at_point(regions, 10, 5), std::nullopt);
    EXPECT_EQ(region_at_point(regions, std::nan(""), 5), std::nullopt);
}

TEST(CommandHelpers, MergeRegionPathsJoinsUnusedCoveredRegions) {
    const std::vector<pathops::PathRegion> regions = {{square(0, 0, 1, 1), {0}},
                                                      {square(1, 0, 2, 1), {0, 1}},
                                                      {square(2, 0, 3, 1), {1}},
                                                      {square(3, 0, 4, 1), {0}}};
    const std::vector<bool> used = {false, false, false, true};
    auto got = merge_region_paths(regions, used, 0);
    ASSERT_TRUE(got);
    // Of the regions covered by source 0, the last is already used, which leaves the first two.
    // Each square has five elements (a move, three lines and a close), hence the ten below.
    EXPECT_EQ(got->regions, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(got->path.els.size(), 10u);
    std::vector<pathops::PathRegion> broken = regions;
    // One bad coordinate fails the whole merge instead of dropping that region.
    broken[1].path.els[1] = geom::LineTo{{std::nan(""), 0}};
    auto bad = merge_region_paths(broken, used, 0);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), "path contains invalid coordinates");
}

TEST(CommandHelpers, EraserCrossingReturnsTheOutsideEnd) {
    // The handles sit at thirds, so x is 10 times the parameter. A radius of 4 is therefore
    // crossed at 0.4 from the left end and at 0.6 from the right end.
    const geom::CubicBez line{{0, 0}, {10.0 / 3, 0}, {20.0 / 3, 0}, {10, 0}};
    const double out = eraser_crossing(line, {0, 0}, 4, 0, 1);  // starts inside
    EXPECT_NEAR(out, 0.4, 1e-8);
    EXPECT_GE(std::abs(geom::eval(line, out).x), 4 * 0.999999999 - 1e-9);
    const double in = eraser_crossing(line, {10, 0}, 4, 0, 1);  // ends inside
    EXPECT_NEAR(in, 0.6, 1e-8);
    // The returned parameter must lie on the side outside the eraser, which here means not past
    // 0.6.
    EXPECT_LE(in, 0.6);
}

TEST(CommandHelpers, OpenEndDirection) {
    model::VectorNetwork net;
    net.vertices = {model::new_vertex({0, 0}), model::new_vertex({10, 0}), model::new_vertex({10, 10})};
    net.segments = {{0, 1, {0, 0}, {0, 0}}, {1, 2, {0, 0}, {0, 3}}};
    // Vertex 0: straight segment, out along 1 -> 0.
    geom::Vec2 d0 = open_end_direction(net, 2, 0, {0, 1});
    EXPECT_EQ(d0.x, -2);
    EXPECT_EQ(d0.y, 0);
    // Vertex 2: opposite its handle (0, 3).
    geom::Vec2 d2 = open_end_direction(net, 2, 2, {0, 1});
    EXPECT_EQ(d2.x, 0);
    EXPECT_EQ(d2.y, -2);
    // Vertex 1 joins two segments: the fallback.
    geom::Vec2 d1 = open_end_direction(net, 2, 1, {1, 0});
    EXPECT_EQ(d1.x, 2);
    EXPECT_EQ(d1.y, 0);
}

// Puts 10 by 10 rectangles on the first page and keeps their ids in the order added, so tests can
// name a layer by its index.
struct Grid {
    model::Document doc = new_file_document(std::string("d"));
    std::vector<NodeId> ids;
    void add(double x, double y) {
        ids.push_back(*model::add_new_node(doc, doc.pages[0], model::Rectangle{}, "r", x, y, 10, 10));
    }
};

TEST(CommandHelpers, SelectionGrids) {
    Grid two_by_two;
    two_by_two.add(0, 0);
    two_by_two.add(20, 0);
    two_by_two.add(0, 25);
    two_by_two.add(20, 25);
    auto g = detect_selection_grid(two_by_two.doc, two_by_two.ids);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->rows, 2u);
    EXPECT_EQ(g->columns, 2u);
    // Gaps run from edge to edge: 20 - 10 = 10 between columns and 25 - 10 = 15 between rows.
    // Cells are keyed by row, then column, so {1, 0} is the third rectangle added.
    EXPECT_EQ(g->column_gap, 10);
    EXPECT_EQ(g->row_gap, 15);
    EXPECT_EQ(g->cells.at({1, 0}), two_by_two.ids[2]);

    Grid off;
    off.add(0, 0);
    off.add(20, 0);
    off.add(0, 25);
    // An offset of 0.02 from the column at 20 is already too much for a grid.
    off.add(20.02, 25);
    EXPECT_FALSE(detect_selection_grid(off.doc, off.ids));

    Grid row;
    // The tops differ by 3 each time, less than the height of 10, and the layers still form one
    // row.
    row.add(0, 0);
    row.add(20, 3);
    row.add(40, 6);
    auto r = detect_selection_grid(row.doc, row.ids);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->columns, 3u);
    EXPECT_EQ(r->rows, 1u);

    Grid stacked;  // two layers in one cell
    stacked.add(0, 0);
    stacked.add(2, 2);
    EXPECT_FALSE(detect_selection_grid(stacked.doc, stacked.ids));
    Grid one;
    one.add(0, 0);
    EXPECT_FALSE(detect_selection_grid(one.doc, one.ids));
}

}  // namespace
}  // namespace brendosta::engine
