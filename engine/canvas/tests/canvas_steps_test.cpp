// Page transforms, flow boxes, vertex picking, snap points, segment ends, corner handles, brush profiles.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/canvas/canvas_steps.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(CanvasSteps, WorldTransformComposesUpToThePage) {
    model::Document doc = model::new_document("D");
    model::NodeId page = model::add_page(doc, "P");
    model::node_mut(doc, page)->transform = geom::Affine::translate(1000, 1000);  // never taken
    model::NodeId frame = *model::add_new_node(doc, page, model::Frame{}, "F", 10, 20, 100, 100);
    model::NodeId child = *model::add_new_node(doc, frame, model::Rectangle{}, "R", 5, 5, 10, 10);
    // Only the frame's transform is replaced, so the child keeps its own offset of (5, 5) inside
    // the scaled frame.
    model::node_mut(doc, frame)->transform = geom::Affine{2, 0, 0, 2, 10, 20};

    auto [id, direct] = world_transform(frame, doc);
    EXPECT_EQ(id, frame);
    EXPECT_EQ(direct, (geom::Affine{2, 0, 0, 2, 10, 20}));
    auto nested = world_transform(child, doc).second;
    // The child's origin is (5, 5) in the frame, which gives 2·5 + 10 = 20 and 2·5 + 20 = 30. The
    // page's shift of 1000 would show here if it were taken.
    EXPECT_EQ(nested.apply(geom::Point{0, 0}), (geom::Point{20, 30}));
    EXPECT_EQ(nested.apply(geom::Point{1, 0}), (geom::Point{22, 30}));
    // An unknown id yields the identity and not an error, so the caller can't tell it from an
    // untransformed layer by the matrix alone.
    EXPECT_EQ(world_transform(987654, doc).second, geom::Affine::identity());
}

TEST(CanvasSteps, FlowChildBoxes) {
    model::Document doc = model::new_document("D");
    model::NodeId page = model::add_page(doc, "P");
    model::NodeId frame = *model::add_new_node(doc, page, model::Frame{}, "F", 0, 0, 500, 500);
    model::NodeId a = *model::add_new_node(doc, frame, model::Rectangle{}, "a", 10, 0, 20, 30);
    model::NodeId wide = *model::add_new_node(doc, frame, model::Rectangle{}, "inf", 0, 0, 1, 1);
    model::node_mut(doc, wide)->width = kInf;
    model::NodeId hidden = *model::add_new_node(doc, frame, model::Rectangle{}, "h", 0, 0, 1, 1);
    model::node_mut(doc, hidden)->visible = false;
    model::NodeId slice = *model::add_new_node(doc, frame, model::Slice{}, "s", 0, 0, 1, 1);
    (void)slice;
    model::NodeId abs = *model::add_new_node(doc, frame, model::Rectangle{}, "abs", 0, 0, 1, 1);
    model::node_mut(doc, abs)->child_layout->absolute = true;

    auto box = flow_child_box(*model::node_by_id(doc, a));
    ASSERT_TRUE(box);
    EXPECT_EQ(*box, (geom::Rect{10, 0, 30, 30}));
    EXPECT_FALSE(flow_child_box(*model::node_by_id(doc, wide)));
    // Of the five children only a has a flow box: the others are infinitely wide, hidden, a slice,
    // or absolutely placed.
    EXPECT_EQ(flow_child_boxes(doc, *model::node_by_id(doc, frame)).size(), 1u);

    // The child with an infinite width counts toward the limit although it has no box.
    model::Document big = model::new_document("D");
    model::NodeId p2 = model::add_page(big, "P");
    model::NodeId f2 = *model::add_new_node(big, p2, model::Frame{}, "F", 0, 0, 5, 5);
    model::NodeId first = *model::add_new_node(big, f2, model::Rectangle{}, "inf", 0, 0, 1, 1);
    model::node_mut(big, first)->width = kInf;
    // With the infinite child in front the frame holds kMaxFlowChildren + 1 children. That child
    // uses up one place under the limit, which leaves one box fewer than the limit.
    for (std::size_t i = 0; i < kMaxFlowChildren; ++i)
        (void)model::add_new_node(big, f2, model::Rectangle{}, "r", 0, 0, 1, 1);
    EXPECT_EQ(flow_child_boxes(big, *model::node_by_id(big, f2)).size(), kMaxFlowChildren - 1);
}

TEST(CanvasSteps, NearestVertex) {
    const geom::Point v[] = {{0, 0}, {3, 0}, {0, 3}, {1, 0}};
    // Shifted, the vertices lie at (10, 0), (13, 0), (10, 3) and (11, 0). The fifth argument names
    // a vertex to pass over: without vertex 0 the nearest to (10, 0) is vertex 3 at distance 1,
    // and without vertex 3 it is vertex 0 itself.
    const auto shift = geom::Affine::translate(10, 0);
    // Vertices 1 and 2 are both 3 away from (10, 0)'s image of (0, 0) at (10, 0)... use the origin point.
    EXPECT_EQ(nearest_vertex_within(v, shift, {10, 0}, 5, 0), 3u);
    EXPECT_EQ(nearest_vertex_within(v, shift, {10, 0}, 5, std::size_t{3}).value(), 0u);
    EXPECT_EQ(nearest_vertex_within(v, geom::Affine{}, {0, 0}, 5, std::size_t{0}), 3u);
    // Equal distances: the one listed first wins.
    const geom::Point tie[] = {{3, 0}, {0, 3}};
    EXPECT_EQ(nearest_vertex_within(tie, geom::Affine{}, {0, 0}, 3), 0u);
    // The limit is inclusive, as distance 3 is found within 3 but not within 2.9. The final 2.0
    // below makes a limit of 5 too small for a vertex 3 away.
    EXPECT_FALSE(nearest_vertex_within(tie, geom::Affine{}, {0, 0}, 2.9));
    EXPECT_FALSE(nearest_vertex_within(tie, geom::Affine{}, {0, 0}, 5, {}, 2.0));
}

TEST(CanvasSteps, SnapPointsAndSegmentEnds) {
    const geom::Point pts[] = {{0, 0}, {kInf, 0}, {1, 1}, {2, 2}};
    // The set holds indices to leave out, here (1, 1). The infinite point is dropped as well, so
    // the results no longer line up with the input indices.
    auto out = snap_points(pts, geom::Affine::translate(1, 0), {2});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], (geom::Point{1, 0}));
    EXPECT_EQ(out[1], (geom::Point{3, 2}));

    std::vector<model::Segment> segs(2);
    segs[0].a = 0;
    segs[0].b = 1;
    segs[0].ta = {1, 0};
    segs[0].tb = {0, 1};
    segs[1].a = 1;
    segs[1].b = 2;
    segs[1].ta = {2, 0};
    // Vertex 1 ends the first segment and starts the second. Each entry carries the tangent of
    // that end, tb for an end and ta for a start, and its flag is true for a start.
    auto ends = segment_ends_at(segs, {1});
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0], (SegmentEndAt{0, 1, false, {0, 1}}));
    EXPECT_EQ(ends[1], (SegmentEndAt{1, 1, true, {2, 0}}));
    EXPECT_TRUE(segment_ends_at(segs, {}).empty());
}

TEST(CanvasSteps, CornerHandles) {
    const geom::Affine page = geom::Affine{2, 0, 0, 2, 100, 0};
    CornerRecord c{{0, 0}, {1, 0}, M_PI / 2, 20, 0};
    // The distance is in the layer's own units: under the page scale of 2, 5 becomes 10 on the
    // page, so the handle sits at 100 + 10 = 110 even with radius 0.
    double min = corner_handle_min_distance(1, page);
    EXPECT_DOUBLE_EQ(min, 5);
    EXPECT_EQ(corner_handle_position(3, c, page, min), (std::pair<std::size_t, geom::Point>{3, {110, 0}}));
    c.radius = 50;  // clamped to the greatest radius
    // At a right angle the distance along the edge equals the radius, so the clamped radius 20
    // gives 2·20 + 100 = 140.
    EXPECT_EQ(corner_handle_position(0, c, page, min).second, (geom::Point{140, 0}));
    c.max_radius = std::nan("");
    // With a NaN maximum there is no usable radius, and the handle falls back to the minimum
    // distance.
    EXPECT_EQ(corner_handle_position(0, c, page, min).second, (geom::Point{110, 0}));
}

// A profile pairs a position, as a fraction of the length, with a width of twice the pressure.
// Pressure 0.2 is a float, hence the tolerance on 0.4.
TEST(CanvasSteps, BrushWidthProfile) {
    const StrokeSample two[] = {{0, 0.2f}, {10, 1.0f}};
    auto p = brush_width_profile(two, 10);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->size(), 2u);
    EXPECT_EQ((*p)[0].first, 0.0);
    EXPECT_NEAR((*p)[0].second, 0.4, 1e-7);
    EXPECT_EQ((*p)[1], (std::pair<double, double>{1.0, 2.0}));

    const StrokeSample none[] = {{0, {}}, {10, {}}};
    // Samples without any pressure give no profile, and neither does a zero or infinite length. A
    // single missing pressure among others counts as 0.5, as the case below shows.
    EXPECT_FALSE(brush_width_profile(none, 10));
    EXPECT_FALSE(brush_width_profile(two, 0));
    EXPECT_FALSE(brush_width_profile(two, kInf));

    // Three samples, the middle without pressure (0.5), interpolated at the middle target.
    const StrokeSample three[] = {{0, 0.0f}, {4, {}}, {8, 1.0f}};
    auto q = brush_width_profile(three, 8);
    ASSERT_EQ(q->size(), 3u);
    EXPECT_DOUBLE_EQ((*q)[0].second, 0.1);  // pressure 0 clamps to the thinnest width
    EXPECT_DOUBLE_EQ((*q)[1].second, 1.0);
    EXPECT_DOUBLE_EQ((*q)[2].second, 2.0);

    const StrokeSample one[] = {{0, 0.25f}};
    auto single = brush_width_profile(one, 1);
    ASSERT_TRUE(single);
    // One sample still gives a start and an end, both with its width of 2·0.25 = 0.5.
    EXPECT_EQ(*single, (std::vector<std::pair<double, double>>{{0, 0.5}, {1, 0.5}}));

    std::vector<StrokeSample> many(100, StrokeSample{0, 0.5f});
    for (std::size_t i = 0; i < many.size(); ++i)
        many[i].distance = static_cast<double>(i);
    // The profile has at most kMaxBrushSamples points, however many samples the stroke has.
    EXPECT_EQ(brush_width_profile(many, 99)->size(), kMaxBrushSamples);
}

TEST(CanvasSteps, PolylinesAndScreenDistance) {
    geom::Path path;
    path.line_to({9, 9});  // before any move-to: nothing
    path.move_to({0, 0});
    path.line_to({1, 0});
    path.cubic_to({0, 0}, {0, 0}, {5, 5});  // not collected
    path.move_to({2, 2});
    path.close();
    // The cubic adds no point, not even its end (5, 5), and a subpath of a lone move-to is kept as
    // a single point.
    EXPECT_EQ(collect_polylines(path), (std::vector<std::vector<geom::Point>>{{{0, 0}, {1, 0}}, {{2, 2}}}));

    const geom::Affine shift = geom::Affine::translate(1, 0);
    // The transform applies to the first point, so (0.5, 0) becomes (1.5, 0). At zoom 2 the
    // distance is 3 on screen, which is far, and the last case shows that 2 is far already.
    EXPECT_FALSE(far_on_screen(shift, {0.5, 0}, {0, 0}, 1));  // 1.5 units at zoom 1
    EXPECT_TRUE(far_on_screen(shift, {0.5, 0}, {0, 0}, 2));
    EXPECT_TRUE(far_on_screen(geom::Affine::identity(), {2, 0}, {0, 0}, 1));
}

TEST(CanvasSteps, CurveHandles) {
    // Each segment lists its two vertices, then the tangent at its start and the one at its end.
    // Vertex 1 has a handle through the first segment although its tangent in the second is zero.
    const std::vector<model::Segment> segments = {{0, 1, {0, 0}, {3, 0}}, {1, 2, {0, 0}, {0, 0}}};
    EXPECT_TRUE(vertex_has_curve_handle(segments, 1));   // end tangent of the first
    EXPECT_FALSE(vertex_has_curve_handle(segments, 0));  // its start tangent is zero
    EXPECT_FALSE(vertex_has_curve_handle(segments, 2));
    EXPECT_FALSE(vertex_has_curve_handle(segments, 7));
}

TEST(CanvasSteps, PageBoundsAndMarkerLine) {
    model::Document doc = model::new_document("D");
    model::NodeId page = model::add_page(doc, "P");
    model::NodeId frame = *model::add_new_node(doc, page, model::Frame{}, "F", 10, 20, 100, 100);
    model::NodeId a = *model::add_new_node(doc, frame, model::Rectangle{}, "a", 5, 5, 10, 10);
    model::NodeId b = *model::add_new_node(doc, page, model::Rectangle{}, "b", 200, 0, 10, 40);
    EXPECT_EQ(layer_page_bounds(doc, a), (geom::Rect{15, 25, 25, 35}));
    // The extra transform acts inside the layer, before its own placement: the width grows from 10
    // to 20 while the left edge stays at 15.
    EXPECT_EQ(layer_page_bounds(doc, a, geom::Affine::scale(2, 1)), (geom::Rect{15, 25, 35, 35}));
    EXPECT_EQ(layer_page_bounds(doc, 999999), std::nullopt);

    const std::vector<model::NodeId> ids = {a, 999999, b};
    // The missing id is ignored, and the union of the other two boxes is 15..210 by 0..40. The
    // offset from it fits half the third argument held within 3 to 24: 100 gives 24, 10 gives 5,
    // and 2 and NaN give 3.
    EXPECT_EQ(marker_line_beside(doc, ids, 100, true), (MarkerLine{{15 - 24, 0}, {15 - 24, 40}}));
    EXPECT_EQ(marker_line_beside(doc, ids, 2, false), (MarkerLine{{15, -3}, {210, -3}}));
    EXPECT_EQ(marker_line_beside(doc, ids, std::nan(""), true)->from.x, 12);
    EXPECT_EQ(marker_line_beside(doc, ids, 10, true)->from.x, 10);
    EXPECT_EQ(marker_line_beside(doc, std::vector<model::NodeId>{999999}, 10, true), std::nullopt);
}

TEST(CanvasSteps, PageBoundsStopAtTheWalkLimit) {
    model::Document doc = model::new_document("D");
    model::NodeId page = model::add_page(doc, "P");
    model::NodeId at = page;
    std::vector<model::NodeId> chain;
    // The chain is five levels longer than the limit, so a walk without a limit would end at
    // kMaxAncestorWalk + 5.
    for (std::size_t i = 0; i < kMaxAncestorWalk + 5; ++i) {
        at = *model::add_new_node(doc, at, model::Frame{}, "f", 1, 0, 10, 10);
        chain.push_back(at);
    }
    // Every level shifts by 1; only kMaxAncestorWalk of them are composed.
    auto b = layer_page_bounds(doc, chain.back());
    ASSERT_TRUE(b);
    EXPECT_EQ(b->x0, static_cast<double>(kMaxAncestorWalk));
}

}  // namespace
}  // namespace brendosta::engine
