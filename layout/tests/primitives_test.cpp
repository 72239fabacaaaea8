/*
 * Checks the building blocks that the layout passes share: choosing the children that take part,
 * moving a node by its bounds, finding a text baseline, detecting rotation on the page, limiting
 * recursion, and scaling a node's geometry with its size. Each test builds its own small document
 * and calls one function directly, so a failure points at the block and not at a whole pass.
 * Missing ids, NaN and zero sizes get as much attention as the ordinary results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geom/affine.h"
#include "layout/primitives.h"
#include "layout/scale_geometry.h"
#include "layout/tests/fixture.h"

namespace brendosta::layout {
namespace {

TEST(FlowChildren, SkipsHiddenAbsoluteAndMissing) {
    Doc d;
    const auto f = d.frame(d.page, 100, 100);
    const auto a = d.rect(f, 0, 0, 10, 10);
    const auto hidden = d.rect(f, 0, 0, 10, 10);
    const auto abs = d.rect(f, 0, 0, 10, 10);
    const auto b = d.rect(f, 0, 0, 10, 10);
    d.at(hidden).visible = false;
    d.at(abs).child_layout->absolute = true;
    // An id without a node, as a damaged child list may hold.
    d.at(f).children.push_back(999);
    // The remaining children keep the order of the list, on which stacking depends.
    EXPECT_EQ(flow_child_ids(d.doc, f), (std::vector<model::NodeId>{a, b}));
    EXPECT_TRUE(flow_child_ids(d.doc, 12345).empty());
}

TEST(PlaceNode, PutsTheBoundsCornerOfARotatedBoxAtThePoint) {
    Doc d;
    const auto r = d.rect(d.page, 0, 0, 10, 10);
    const double c = std::cos(std::numbers::pi / 4);
    // Turned by 45 degrees, the box reaches 10 * c to the left of its origin, while its top corner
    // is the origin itself.
    d.at(r).transform = {c, c, -c, c, 3, 4};  // 45 degrees
    place_node_at(d.doc, r, 100, 50);
    const model::Node& n = d.get(r);
    const geom::Rect b = geom::box_bounds(n.transform, n.width, n.height);
    EXPECT_NEAR(b.x0, 100, 1e-9);
    EXPECT_NEAR(b.y0, 50, 1e-9);
    // The left corner must land on 100, so the origin ends at about 107.07.
    EXPECT_NEAR(n.transform.e, 100 + 10 * c, 1e-9);  // the origin is not at the point
    // Only the translation may change; the rotation stays exactly as it was.
    EXPECT_EQ(n.transform.a, c);
    place_node_at(d.doc, 4242, 1, 1);  // a missing id is ignored
}

TEST(Baseline, TextFramesAndRefusals) {
    Doc d;
    FixedMeasure m;
    const auto f = d.frame(d.page, 100, 100, stack(model::LayoutMode::vertical, 0, 0));
    // A rectangle before the text, to show that the frame's baseline comes from the text and not
    // simply from its first child.
    d.rect(f, 0, 0, 10, 10);
    const auto t = d.text(f, "hello", model::TextAutoResize::widthAndHeight, 50, 20);
    d.at(t).transform = geom::Affine::translate(0, 20);
    // The baseline is measured from the node's own top, so the text's offset of 20 does not count
    // here. For the frame it does: 20 + 12 = 32.
    EXPECT_EQ(layout_baseline(d.doc, t, m, 0), 12);
    EXPECT_EQ(layout_baseline(d.doc, f, m, 0), 32);

    d.at(t).transform.a = -1;  // mirrored
    EXPECT_FALSE(layout_baseline(d.doc, t, m, 0));
    const auto plain = d.frame(d.page, 10, 10);
    d.text(plain, "x", model::TextAutoResize::widthAndHeight);
    EXPECT_FALSE(layout_baseline(d.doc, plain, m, 0));  // no auto layout
}

TEST(Baseline, SearchStopsThirtyTwoLevelsDown) {
    Doc d;
    FixedMeasure m;
    // Builds the given number of nested frames, the outermost included, puts a text into the
    // innermost and returns the outermost. The chains share one document but not their nodes.
    auto chain = [&](int levels) {
        const auto top = d.frame(d.page, 10, 10, stack(model::LayoutMode::vertical, 0, 0));
        auto inner = top;
        for (int i = 1; i < levels; ++i)
            inner = d.frame(inner, 10, 10, stack(model::LayoutMode::vertical, 0, 0));
        d.text(inner, "x", model::TextAutoResize::widthAndHeight);
        return top;
    };
    // 32 frames above the text are still searched and 33 are not, which pins the limit from both
    // sides.
    EXPECT_TRUE(layout_baseline(d.doc, chain(32), m, 0));
    EXPECT_FALSE(layout_baseline(d.doc, chain(33), m, 0));
    EXPECT_FALSE(layout_baseline(d.doc, chain(40), m, 0));
}

TEST(PageRotation, AncestorsCountAndFullTurnsDoNot) {
    Doc d;
    const auto parent = d.frame(d.page, 100, 100);
    const auto child = d.rect(parent, 0, 0, 10, 10);
    // The child has no rotation of its own here; it is turned only through its parent.
    d.at(parent).transform = geom::rotate_about_point(geom::Affine{}, 0, 0, 30);
    EXPECT_FALSE(is_unrotated_on_page(d.doc, child));
    // The opposite turns cancel out, so what matters is the combined transform and not whether
    // each node is unrotated.
    d.at(child).transform = geom::rotate_about_point(geom::Affine{}, 0, 0, -30);
    EXPECT_TRUE(is_unrotated_on_page(d.doc, child));
    d.at(parent).transform = geom::rotate_about_point(geom::Affine{}, 0, 0, 360);
    d.at(child).transform = geom::Affine{};
    EXPECT_TRUE(is_unrotated_on_page(d.doc, child));
    // Half a degree is well outside the tolerance that absorbs the rounding of a full turn.
    d.at(parent).transform = geom::rotate_about_point(geom::Affine{}, 0, 0, 0.5);
    EXPECT_FALSE(is_unrotated_on_page(d.doc, child));
}

TEST(DepthGuard, RefusesPastTheLimitAndGivesLevelsBack) {
    EXPECT_EQ(layout_recursion_depth(), 0u);
    {
        // Guards count for as long as they live. Holding them by pointer lets the vector grow
        // without moving a guard.
        std::vector<std::unique_ptr<DepthGuard>> held;
        for (std::uint32_t i = 0; i < kMaxLayoutDepth; ++i) {
            held.push_back(std::make_unique<DepthGuard>());
            ASSERT_TRUE(held.back()->entered());
        }
        // The refused guard must not raise the depth, and on leaving the block it must not lower
        // it either. Otherwise the unsigned counter would not return to exactly 0 below.
        DepthGuard over;
        EXPECT_FALSE(over.entered());
        EXPECT_EQ(layout_recursion_depth(), kMaxLayoutDepth);
    }
    EXPECT_EQ(layout_recursion_depth(), 0u);
}

TEST(ScaleGeometry, VectorNetworkFollowsTheSize) {
    Doc d;
    model::Vector v;
    v.network.vertices.resize(2);
    v.network.vertices[0].x = 10;
    v.network.vertices[0].y = 40;
    v.network.vertices[1].x = 100;
    v.network.vertices[1].y = 50;
    model::Segment s;
    s.a = 0;
    s.b = 1;
    s.ta = {4, 8};
    s.tb = {-2, 6};
    v.network.segments = {s};
    const auto id = d.add(d.page, v, 0, 0, 100, 50);
    // The factors are 200 / 100 = 2 across and 25 / 50 = 0.5 down. Tangents take the same factors
    // as the vertices, so {4, 8} becomes {8, 4} and the curve keeps its form.
    scale_node_geometry(d.doc, id, 200, 25);
    const auto& net = std::get<model::Vector>(d.get(id).kind).network;
    EXPECT_EQ(net.vertices[0].x, 20);
    EXPECT_EQ(net.vertices[0].y, 20);
    EXPECT_EQ(net.vertices[1].x, 200);
    EXPECT_EQ(net.segments[0].ta, (geom::Vec2{8, 4}));
    EXPECT_EQ(net.segments[0].tb, (geom::Vec2{-4, 3}));
    EXPECT_EQ(d.get(id).width, 200);
}

TEST(ScaleGeometry, BadTargetsAndZeroSides) {
    const double nan = std::nan("");
    Doc d;
    model::Vector v;
    v.network.vertices.resize(1);
    v.network.vertices[0].x = 5;
    v.network.vertices[0].y = 5;
    // A width of 0 gives no usable factor, since 10 / 0 is not finite.
    const auto zero_w = d.add(d.page, v, 0, 0, 0, 10);
    scale_node_geometry(d.doc, zero_w, 10, nan);
    EXPECT_EQ(std::get<model::Vector>(d.get(zero_w).kind).network.vertices[0].x, 5);  // factor 1
    EXPECT_EQ(d.get(zero_w).width, 10);
    EXPECT_EQ(d.get(zero_w).height, 10);  // NaN keeps the side
    // An infinite target is ignored like NaN, while a negative one counts as 0. The vertex follows
    // with factor 0, so its y of 5 is lost for good.
    scale_node_geometry(d.doc, zero_w, INFINITY, -3);
    EXPECT_EQ(d.get(zero_w).width, 10);
    EXPECT_EQ(d.get(zero_w).height, 0);
    EXPECT_EQ(std::get<model::Vector>(d.get(zero_w).kind).network.vertices[0].y, 0);

    const auto r = d.rect(d.page, 0, 0, 10, 10);
    // Adding the rectangle may have marked it already, so the marks are cleared before the call
    // under test.
    d.doc.touched.clear();
    // A change of 1e-12 is too small to apply, so the width stays exactly 10, yet the node is
    // returned and marked. Null is kept for a missing id, as the last line shows.
    EXPECT_NE(scale_node_geometry(d.doc, r, 10 + 1e-12, 10), nullptr);
    EXPECT_EQ(d.get(r).width, 10);
    EXPECT_TRUE(d.doc.touched.contains(r));  // taken for change all the same
    EXPECT_EQ(scale_node_geometry(d.doc, 777, 1, 1), nullptr);
}

TEST(ScaleGeometry, TextPathScales) {
    Doc d;
    model::TextData td;
    td.path = model::TextPath{"M0,0 L10,20", 0, false};
    const auto t = d.add(d.page, model::Text{td}, 0, 0, 10, 20);
    // Factors 2 and 0.5 rewrite the path string itself, turning the end point 10,20 into 20,10.
    scale_node_geometry(d.doc, t, 20, 10);
    EXPECT_EQ(std::get<model::Text>(d.get(t).kind)->path->d, "M0,0 L20,10");
    const auto plain = d.text(d.page, "a", model::TextAutoResize::none, 5, 5);
    scale_node_geometry(d.doc, plain, 6, 7);
    // A text without a path takes the new size and does not gain a path.
    EXPECT_FALSE(std::get<model::Text>(d.get(plain).kind)->path);
    EXPECT_EQ(d.get(plain).height, 7);
}

}  // namespace
}  // namespace brendosta::layout
