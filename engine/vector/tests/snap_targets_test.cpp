// Snap targets of a page and snapping moving points against them.

#include "engine/vector/snap_targets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/canvas/snapping.h"
#include "engine/cmd/edit/tests/edit_fixture.h"

namespace brendosta::engine::testing {
namespace {

// A vector triangle at (x, 0) with vertices (0, 0), (10, 0), (0, 10).
NodeId triangle(DocBuilder& b, double x, std::optional<NodeId> parent = {}) {
    model::Vector v;
    for (geom::Point p : {geom::Point{0, 0}, {10, 0}, {0, 10}})
        v.network.vertices.push_back(model::new_vertex(p));
    for (std::uint64_t i = 0; i < 3; ++i)
        v.network.segments.push_back({i, (i + 1) % 3, {}, {}});
    return b.add(std::move(v), "V", x, 0, 10, 10, parent);
}

bool has_point(const SnapContext& c, geom::Point p) {
    return std::find_if(c.points.begin(), c.points.end(),
                        [&](const geom::Point& q) { return q.x == p.x && q.y == p.y; }) != c.points.end();
}

TEST(SnapTargets, ExplicitPointsTakeTheBudgetFirst) {
    DocBuilder b;
    triangle(b, 500);
    std::vector<geom::Point> many;
    for (int i = 0; i < 25000; ++i)
        many.push_back({double(i), -1.0});
    const SnapContext c = measure_layer_shapes_simple(b.doc, b.page, false, 0, {}, many);
    EXPECT_EQ(c.points.size(), 20000u);
    EXPECT_FALSE(has_point(c, {500, 0}));
    const SnapContext few =
        measure_layer_shapes_simple(b.doc, b.page, false, 0, {}, std::vector<geom::Point>{{1, 2}});
    EXPECT_TRUE(has_point(few, {1, 2}));
    EXPECT_TRUE(has_point(few, {510, 0}));
}

// Layers give their points in walk order (the last child first) until the budget is spent, the layer
// that spends it cut after its vertices or in them.
TEST(SnapTargets, TheBudgetEndsInWalkOrder) {
    struct Case {
        std::size_t budget;
        std::vector<geom::Point> present, absent;
    };
    const Case cases[] = {
        {4, {{200, 0}, {210, 0}, {200, 10}, {205, 0}}, {{205, 5}, {100, 0}}},
        {7, {{205, 5}, {200, 5}, {100, 0}}, {{110, 0}, {105, 0}}},
        {0, {}, {{200, 0}, {100, 0}}},
    };
    for (const Case& k : cases) {
        DocBuilder b;
        triangle(b, 100);
        triangle(b, 200);
        std::vector<geom::Point> given;
        for (std::size_t i = 0; i + k.budget < kMaxSnapTargetPoints; ++i)
            given.push_back({-1.0 - double(i), -1.0});
        const SnapContext c = measure_layer_shapes_simple(b.doc, b.page, false, 0, {}, given);
        EXPECT_EQ(c.points.size(), kMaxSnapTargetPoints) << k.budget;
        for (const geom::Point& p : k.present)
            EXPECT_TRUE(has_point(c, p)) << k.budget << ": " << p.x << "," << p.y;
        for (const geom::Point& p : k.absent)
            EXPECT_FALSE(has_point(c, p)) << k.budget << ": " << p.x << "," << p.y;
    }
}

TEST(SnapTargets, HiddenSubtreesAndExcludedVertices) {
    DocBuilder b;
    const NodeId group = b.add(model::Group{}, "G", 0, 0, 100, 100);
    triangle(b, 200, group);
    b.node(group).visible = false;
    const NodeId edited = triangle(b, 300);
    const NodeId other = triangle(b, 400);
    const VertexExclusion drop{other, {1}};
    const SnapContext c = measure_layer_shapes(b.doc, b.page, true, edited, {0}, {},
                                               std::span<const VertexExclusion>(&drop, 1));
    EXPECT_FALSE(has_point(c, {200, 0}));
    EXPECT_FALSE(has_point(c, {300, 0}));  // being dragged
    EXPECT_TRUE(has_point(c, {310, 0}));
    EXPECT_TRUE(has_point(c, {400, 0}));
    EXPECT_FALSE(has_point(c, {410, 0}));
}

TEST(SnapPoints, ToleranceFollowsTheScale) {
    SnapContext c;
    c.xs.push_back({100, -1000, 1000});
    // 200 %: 2.5 page units.
    EXPECT_NEAR(snap_points(c, std::vector<geom::Point>{{97.6, 50}}, 2, true, std::nullopt, false, 2).dx, 2.4,
                1e-9);
    EXPECT_EQ(snap_points(c, std::vector<geom::Point>{{97.4, 50}}, 2, true, std::nullopt, false, 2).dx, 0);
    // The scale floor is 1e-6: five million page units.
    EXPECT_NEAR(snap_points(c, std::vector<geom::Point>{{-4e6, 0}}, 0, true, std::nullopt, false, 2).dx,
                4e6 + 100, 1e-6);
    EXPECT_EQ(snap_points(c, std::vector<geom::Point>{{97.6, 50}}, 2, false, std::nullopt, false, 2).dx, 0);
}

TEST(SnapPoints, PixelsAxesAndTheGuides) {
    SnapContext c;
    c.xs.push_back({100, -1000, 1000});
    c.ys.push_back({40, -1000, 1000});
    const std::vector<geom::Point> at = {{10.4, 3.6}};
    const PointsSnap pixels = snap_points(c, at, 1, false, geom::Point{10.4, 3.6}, true, 2);
    EXPECT_NEAR(pixels.dx, -0.4, 1e-12);
    EXPECT_NEAR(pixels.dy, 0.4, 1e-12);
    EXPECT_TRUE(pixels.items.empty());

    const std::vector<geom::Point> near = {{98, 38.5}};
    const PointsSnap both = snap_points(c, near, 1, true, geom::Point{98.3, 38.5}, true, 2);
    EXPECT_NEAR(both.dx, 2, 1e-12);
    EXPECT_NEAR(both.dy, 1.5, 1e-12);
    EXPECT_FALSE(both.items.empty());
    const PointsSnap horizontal = snap_points(c, near, 1, true, std::nullopt, false, 1);
    EXPECT_NEAR(horizontal.dx, 2, 1e-12);
    EXPECT_EQ(horizontal.dy, 0);
    const PointsSnap vertical = snap_points(c, near, 1, true, std::nullopt, false, 0);
    EXPECT_EQ(vertical.dx, 0);
    EXPECT_NEAR(vertical.dy, 1.5, 1e-12);
}

// The marks of a snap are those of the moved points snapped again without a tolerance, whatever moved
// them (the snap, pixels, one axis only): random targets and points, compared with that reference.
TEST(SnapPoints, MarksAreThoseOfTheMovedPoints) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> at(0, 60);
    for (int round = 0; round < 200; ++round) {
        SnapContext c;
        for (int i = 0; i < 12; ++i) {
            c.xs.push_back({std::round(at(random)), -100, 100});
            c.ys.push_back({std::round(at(random)), -100, 100});
            c.points.push_back({std::round(at(random)), std::round(at(random))});
        }
        std::vector<geom::Point> moving;
        for (int i = 0; i < 4; ++i)
            moving.push_back({at(random), at(random)});
        const bool pixels = round % 2 == 0;
        const std::uint8_t axes = static_cast<std::uint8_t>(round % 3);
        const PointsSnap s = snap_points(c, moving, 1, true, moving[0], pixels, axes);
        std::vector<geom::Point> moved = moving;
        for (geom::Point& p : moved)
            p = {p.x + s.dx, p.y + s.dy};
        EXPECT_EQ(s.items, snap_point_set(c, moved, 0).items) << "round " << round;
    }
}

TEST(SnapSwitches, TabTogglesAndTheGesture) {
    ViewState view;
    view.snap_objects = true;
    view.snap_pixel = false;
    EXPECT_EQ(snap_switches(&view, false), (SnapSwitches{true, false}));
    EXPECT_EQ(snap_switches(&view, true), (SnapSwitches{false, false}));
    EXPECT_EQ(snap_switches(nullptr, false), (SnapSwitches{true, true}));
    EXPECT_EQ(snap_switches(nullptr, true), (SnapSwitches{false, true}));
}

}  // namespace
}  // namespace brendosta::engine::testing
