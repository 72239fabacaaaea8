// measure.distances and measure.padding through the command table.

#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"

namespace brendosta::engine::testing {
namespace {

TEST(MeasureDistances, SideBySideInsideAndTheRefusals) {
    DocBuilder b;
    const NodeId frame = b.frame("Frame", 0, 0, 200, 200);
    // A spans 10 to 30 both ways, and C spans 40 to 60 across and 15 to 35 down.
    const NodeId a = b.rect("A", 10, 10, 20, 20, frame);
    const NodeId c = b.rect("C", 40, 15, 20, 20, frame);
    const NodeId thin = b.rect("Thin", 70.333, 10, 10, 10, frame);
    const NodeId top = b.rect("Top", 500, 100, 10, 10);
    Session s = b.session();

    // The gap runs from A's right edge at 30 to C's left edge at 40. The line sits halfway through
    // the height they share, 15 to 30, which is 22.5.
    EXPECT_EQ(run(s, "measure.distances", {{"ids", ids({a})}, {"to", c}})["lines"],
              Json::array({{{"label", "10"}, {"x0", 30}, {"x1", 40}, {"y0", 22.5}, {"y1", 22.5}}}));
    // 70.333 - 60 = 10.333, and the label is rounded to two decimals.
    EXPECT_EQ(run(s, "measure.distances", {{"ids", ids({c})}, {"to", thin}})["lines"][0]["label"], "10.33");
    // Top is both to the right of A and below it, with no shared range on either axis, so two more
    // lines join the two distances. Those are the dashed ones, at indexes 1 and 3.
    const Json diagonal = run(s, "measure.distances", {{"ids", ids({a})}, {"to", top}})["lines"];
    ASSERT_EQ(diagonal.size(), 4u);
    EXPECT_EQ(diagonal[1]["dashed"], true);
    EXPECT_EQ(diagonal[3]["dashed"], true);

    // Without `to`, and to itself: the parent frame.
    const Json inside = run(s, "measure.distances", {{"ids", ids({a})}})["lines"];
    EXPECT_EQ(inside.size(), 4u);
    EXPECT_EQ(run(s, "measure.distances", {{"ids", ids({a})}, {"to", a}})["lines"], inside);
    // The first line goes from the frame's left edge at 0 to A's left edge at 10, at A's middle
    // height of 20.
    EXPECT_EQ(inside[0], (Json{{"label", "10"}, {"x0", 0}, {"x1", 10}, {"y0", 20}, {"y1", 20}}));

    const std::string prefix = "invalid parameters for `measure.distances`: ";
    // Top lies directly on the page, so there is no parent frame to fall back on.
    expect_error(s, "measure.distances", {{"ids", ids({top})}},
                 prefix + "pass `to` (the selection is at the top level)");
    expect_error(s, "measure.distances", Json::object(), prefix + "nothing is selected (pass `ids`)");
    // An unknown id gives a message without the prefix for invalid parameters.
    expect_error(s, "measure.distances", {{"ids", ids({a, 99999})}}, "no such node 99999");
    expect_error(s, "measure.distances", {{"ids", ids({a})}, {"to", 88888}}, "no such node 88888");
}

TEST(MeasurePadding, FrameOfAChildAndTheRefusals) {
    DocBuilder b;
    const NodeId row = b.frame("Row", 0, 0, 100, 40);
    model::AutoLayout layout;
    layout.padding = {8, 8, 8, 8};
    b.node(row).layout = layout;
    const NodeId child = b.rect("Child", 8, 8, 20, 24, row);
    const NodeId plain = b.frame("Plain", 200, 0, 50, 50);
    const NodeId inner = b.rect("Inner", 0, 0, 10, 10, plain);
    Session s = b.session();
    // The child is passed, and the answer names the auto layout frame around it.
    const Json out = run(s, "measure.padding", {{"id", child}});
    EXPECT_EQ(out["frame"], row);
    ASSERT_EQ(out["lines"].size(), 4u);
    for (const Json& line : out["lines"])
        EXPECT_EQ(line["label"], "8");
    const std::string prefix = "invalid parameters for `measure.padding`: ";
    expect_error(s, "measure.padding", {{"id", inner}}, prefix + "not in an auto layout frame");
    // An unknown id gets the same answer as a layer whose parent has no auto layout.
    expect_error(s, "measure.padding", {{"id", 99999}}, prefix + "not in an auto layout frame");
    expect_error(s, "measure.padding", Json::object(),
                 prefix + "pass `id` (an auto layout frame or one of its children)");
}

}  // namespace
}  // namespace brendosta::engine::testing
