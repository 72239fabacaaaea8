// Snap targets of a page and snapping moving points against them.

#include "engine/vector/snap_targets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "engine/canvas/snapping.h"
#include "engine/cmd/edit/tests/edit_fixture.h"
#include "model/hit_index.h"
#include "model/tree.h"

namespace brendosta::engine::testing {
namespace {

// A vector triangle at (x, 0) with vertices (0, 0), (10, 0), (0, 10).
NodeId triangle(DocBuilder& b, double x, std::optional<NodeId> parent = {}) {
    model::Vector v;
    for (geom::Point p : {geom::Point{0, 0}, {10, 0}, {0, 10}})
        v.network.vertices.push_back(model::new_vertex(p));
    // The segments close the loop 0-1, 1-2, 2-0, with midpoints (5, 0), (5, 5) and (0, 5). A
    // triangle thus offers six points, three vertices and three midpoints, which the budget cases
    // below count on.
    for (std::uint64_t i = 0; i < 3; ++i)
        v.network.segments.push_back({i, (i + 1) % 3, {}, {}});
    return b.add(std::move(v), "V", x, 0, 10, 10, parent);
}

bool has_point(const SnapContext& c, geom::Point p) {
    // Exact comparison is enough, as the tests look for whole coordinates that come from whole
    // offsets.
    return std::find_if(c.points.begin(), c.points.end(),
                        [&](const geom::Point& q) { return q.x == p.x && q.y == p.y; }) != c.points.end();
}

TEST(SnapTargets, ExplicitPointsTakeTheBudgetFirst) {
    DocBuilder b;
    triangle(b, 500);
    std::vector<geom::Point> many;
    // More points than the limit: the first 20,000 are kept and the budget left for layers is 0,
    // so the triangle at 500 adds nothing.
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
    // The triangle at 200 is the last child and goes first. A budget of 4 covers its three
    // vertices and the midpoint (205, 0); 7 covers all six of its points and the first vertex of
    // the triangle at 100.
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
        // Gives the limit less the budget in points, so that exactly the budget is left. Their
        // coordinates are negative and can't be mistaken for a triangle's points.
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
    // The triangle inside is visible itself; it has to drop out because its group is hidden.
    b.node(group).visible = false;
    const NodeId edited = triangle(b, 300);
    const NodeId other = triangle(b, 400);
    const VertexExclusion drop{other, {1}};
    // The edited layer's vertex 0 is excluded through its own argument, the other layer's vertex 1
    // through the exclusion list, so both ways are checked in one call.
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
    // The distance is 100 - 97.4 = 2.6, just over the 2.5 allowed, where the 2.4 above still
    // snaps.
    EXPECT_EQ(snap_points(c, std::vector<geom::Point>{{97.4, 50}}, 2, true, std::nullopt, false, 2).dx, 0);
    // The scale floor is 1e-6: five million page units.
    EXPECT_NEAR(snap_points(c, std::vector<geom::Point>{{-4e6, 0}}, 0, true, std::nullopt, false, 2).dx,
                4e6 + 100, 1e-6);
    // The same point that snapped above stays put once the object switch is off.
    EXPECT_EQ(snap_points(c, std::vector<geom::Point>{{97.6, 50}}, 2, false, std::nullopt, false, 2).dx, 0);
}

TEST(SnapPoints, PixelsAxesAndTheGuides) {
    SnapContext c;
    c.xs.push_back({100, -1000, 1000});
    c.ys.push_back({40, -1000, 1000});
    const std::vector<geom::Point> at = {{10.4, 3.6}};
    // With object snapping off, the given point is rounded to whole pixels: 10.4 goes to 10 and
    // 3.6 to 4. Rounding leaves no marks.
    const PointsSnap pixels = snap_points(c, at, 1, false, geom::Point{10.4, 3.6}, true, 2);
    EXPECT_NEAR(pixels.dx, -0.4, 1e-12);
    EXPECT_NEAR(pixels.dy, 0.4, 1e-12);
    EXPECT_TRUE(pixels.items.empty());

    const std::vector<geom::Point> near = {{98, 38.5}};
    // An object snap beats the pixel grid on its axis. The point given for rounding would end at
    // 98.3 + 2 = 100.3, yet dx stays 2 and is not pulled back to 1.7.
    const PointsSnap both = snap_points(c, near, 1, true, geom::Point{98.3, 38.5}, true, 2);
    EXPECT_NEAR(both.dx, 2, 1e-12);
    EXPECT_NEAR(both.dy, 1.5, 1e-12);
    EXPECT_FALSE(both.items.empty());
    // The last argument picks the axes: 1 moves in x only, 0 in y only, 2 in both. The axis left
    // out must report exactly 0.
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
    // A fixed seed makes a failing round repeatable.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> at(0, 60);
    for (int round = 0; round < 200; ++round) {
        SnapContext c;
        for (int i = 0; i < 12; ++i) {
            // Targets lie on whole numbers, so a point moved by pixel rounding alone can also land
            // on one and must then be marked.
            c.xs.push_back({std::round(at(random)), -100, 100});
            c.ys.push_back({std::round(at(random)), -100, 100});
            c.points.push_back({std::round(at(random)), std::round(at(random))});
        }
        std::vector<geom::Point> moving;
        for (int i = 0; i < 4; ++i)
            moving.push_back({at(random), at(random)});
        const bool pixels = round % 2 == 0;
        // The pixel switch alternates every round and the axes every third, so six rounds in a row
        // cover each combination.
        const std::uint8_t axes = static_cast<std::uint8_t>(round % 3);
        const PointsSnap s = snap_points(c, moving, 1, true, moving[0], pixels, axes);
        std::vector<geom::Point> moved = moving;
        for (geom::Point& p : moved)
            p = {p.x + s.dx, p.y + s.dy};
        // With a tolerance of 0 only the targets the moved points lie on count, which makes this
        // call the reference for the marks.
        EXPECT_EQ(s.items, snap_point_set(c, moved, 0).items) << "round " << round;
    }
}

TEST(SnapSwitches, TabTogglesAndTheGesture) {
    ViewState view;
    view.snap_objects = true;
    view.snap_pixel = false;
    EXPECT_EQ(snap_switches(&view, false), (SnapSwitches{true, false}));
    // The gesture flips object snapping and leaves the pixel switch alone. Without a view both
    // switches count as on.
    EXPECT_EQ(snap_switches(&view, true), (SnapSwitches{false, false}));
    EXPECT_EQ(snap_switches(nullptr, false), (SnapSwitches{true, true}));
    EXPECT_EQ(snap_switches(nullptr, true), (SnapSwitches{false, true}));
}

// The targets of a page as the walk over every layer finds them, the hit index switched off.
SnapContext walked_targets(const model::Document& doc, NodeId page, bool editing, NodeId edited,
                           const std::set<std::uint64_t>& excluded, std::span<const geom::Point> points,
                           std::span<const VertexExclusion> exclusions) {
    // The switch is global, not per document. It has to be on again before returning, or the next
    // indexed measurement would also walk every layer and the comparison would prove nothing.
    model::set_hit_index_enabled(false);
    SnapContext c = measure_layer_shapes(doc, page, editing, edited, excluded, points, exclusions);
    model::set_hit_index_enabled(true);
    return c;
}

bool same_candidates(const std::vector<SnapCandidate>& a, const std::vector<SnapCandidate>& b) {
    // The order counts as well as the values, since both walks must push their targets in the same
    // sequence. Passing both ends makes lists of different length unequal.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const SnapCandidate& p, const SnapCandidate& q) {
                          return p.value == q.value && p.low == q.low && p.high == q.high;
                      });
}

::testing::AssertionResult same_targets(const SnapContext& a, const SnapContext& b) {
    if (!same_candidates(a.xs, b.xs)) return ::testing::AssertionFailure() << "x targets differ";
    if (!same_candidates(a.ys, b.ys)) return ::testing::AssertionFailure() << "y targets differ";
    if (!std::equal(a.points.begin(), a.points.end(), b.points.begin(), b.points.end(),
                    [](const geom::Point& p, const geom::Point& q) { return p.x == q.x && p.y == q.y; }))
        return ::testing::AssertionFailure()
               << "points differ: " << a.points.size() << " against " << b.points.size();
    return ::testing::AssertionSuccess();
}

// Random pages with wide and deep containers, hidden layers and vectors here and there; the budget
// ends early, late or not at all, and each round a one-layer edit derives the next index. Passing over
// the subtrees without vectors must give the targets of the walk over every layer.
TEST(SnapTargets, PassingOverLayersWithoutVectorsGivesTheWalksTargets) {
    for (unsigned seed = 1; seed <= 10; ++seed) {
        std::mt19937 random(seed);
        const auto chance = [&](double p) {
            return std::uniform_real_distribution<double>(0, 1)(random) < p;
        };
        DocBuilder b;
        std::vector<NodeId> layers, containers{b.page}, vectors;
        for (int i = 0; i < 900; ++i) {
            // The page is the first container and new ones join the list, so layers land at varied
            // depths, some under hidden parents.
            const NodeId parent = containers[random() % containers.size()];
            const double x = double(random() % 2000);
            NodeId id = 0;
            if (chance(0.06)) {
                id = triangle(b, x, parent);
                vectors.push_back(id);
            } else if (chance(0.08) && containers.size() < 40) {
                id = b.add(chance(0.5) ? model::NodeKind(model::Frame{}) : model::NodeKind(model::Group{}),
                           "C", x, 0, 50, 50, parent);
                containers.push_back(id);
            } else {
                id = b.rect("R", x, 0, 8, 8, parent);
            }
            if (chance(0.05)) b.node(id).visible = false;
            layers.push_back(id);
        }
        for (int round = 0; round < 12; ++round) {
            // Budgets from none to more than the page holds.
            const std::size_t budget = std::vector<std::size_t>{0, 5, 40, 130, 700, 20000}[round % 6];
            // Filler points use up everything but the budget: for a budget of 5 there are 19,995
            // of them, which leaves five places for layer points.
            std::vector<geom::Point> given(kMaxSnapTargetPoints - budget, geom::Point{-1, -1});
            const bool editing = round % 3 == 1 && !vectors.empty();
            // Deleted layers stay in the vectors list, so the picked id may be gone from the
            // document. Both walks get the same id and must agree even then.
            const NodeId edited = editing ? vectors[random() % vectors.size()] : 0;
            std::vector<VertexExclusion> exclusions;
            if (!vectors.empty()) exclusions.push_back({vectors[random() % vectors.size()], {0, 2}});
            const std::set<std::uint64_t> dragged{1};
            const SnapContext indexed =
                measure_layer_shapes(b.doc, b.page, editing, edited, dragged, given, exclusions);
            const SnapContext walked =
                walked_targets(b.doc, b.page, editing, edited, dragged, given, exclusions);
            EXPECT_TRUE(same_targets(indexed, walked)) << "seed " << seed << " round " << round;

            const NodeId id = layers[random() % layers.size()];
            // A layer deleted in an earlier round, alone or with its parent, can't be edited
            // again; the round then passes without a change.
            if (!b.doc.nodes.contains(id)) continue;
            switch (round % 4) {
                case 0:
                    b.node(id).visible = !b.node(id).visible;
                    break;
                case 1: {
                    const NodeId to = containers[random() % containers.size()];
                    // Moving a layer into itself or one of its descendants would close a loop in
                    // the tree, so such a pick is skipped.
                    if (b.doc.nodes.contains(to) && !model::is_same_or_ancestor(b.doc, id, to))
                        ASSERT_TRUE(model::move_node(b.doc, id, to));
                    break;
                }
                case 2:
                    ASSERT_TRUE(model::delete_node(b.doc, id));
                    break;
                // Puts a vector into a container that may have had none, so counts kept from
                // before the edit would wrongly pass it over.
                default:
                    if (b.doc.nodes.contains(containers.back()))
                        vectors.push_back(triangle(b, 77, containers.back()));
            }
        }
    }
}

// The walk stops after 200,000 steps, the layers passed over counted too, one by one or a run of
// children at a time: a vector reached on the last step gives its points; one more rectangle before
// it, and it gives none.
TEST(SnapTargets, PassedOverLayersCountTowardsTheVisitLimit) {
    DocBuilder b;
    triangle(b, 500);
    const NodeId frame = b.frame("F", 0, 100, 10, 10);
    // Rectangles go in at once: added one by one, each would copy the growing child list.
    const auto rectangles = [&](NodeId parent, std::size_t count) {
        std::vector<NodeId> ids(count);
        for (NodeId& id : ids) {
            // The nodes are built by hand, so the id counter, the parent link and the parent's
            // child list all have to be kept in step here.
            id = b.doc.next_id++;
            model::Node n = model::new_node(id, model::Rectangle{}, "R", 1, 1);
            n.parent = parent;
            b.doc.nodes.insert_or_assign(id, std::make_shared<model::Node>(std::move(n)));
        }
        const model::ChildList& had = b.doc.nodes.find(parent)->children;
        // The earlier children are copied in front before the list they come from is replaced.
        // They stay at the bottom, and the walk, going last first, meets the new rectangles before
        // them.
        ids.insert(ids.begin(), had.begin(), had.end());
        b.node(parent).children = ids;
    };
    // Steps: the vector at 900, the loose rectangles, the frame and its rectangles, the vector at 500.
    constexpr std::size_t kLoose = 1000;
    rectangles(b.page, kLoose);
    // The 3 stands for the two triangles and the frame itself: 1 + 1,000 + 1 + 198,997 + 1 =
    // 200,000 steps. The triangle at 500 is reached with 199,999 steps spent, just inside the
    // limit.
    rectangles(frame, kMaxSnapTargetVisits - 3 - kLoose);
    triangle(b, 900);
    const SnapContext all = measure_layer_shapes_simple(b.doc, b.page, false, 0, {}, {});
    EXPECT_TRUE(has_point(all, {900, 0}));
    EXPECT_TRUE(has_point(all, {500, 0}));
    // Counting passed-over layers in bulk has to stop the walk at the same layer as counting them
    // one by one.
    EXPECT_TRUE(same_targets(all, walked_targets(b.doc, b.page, false, 0, {}, {}, {})));

    // The frame and its rectangles now take 198,999 steps. With the 1,001 before them that makes
    // 200,000, so the loop ends before the triangle at 500.
    b.rect("R", 0, 0, 1, 1, frame);
    const SnapContext cut = measure_layer_shapes_simple(b.doc, b.page, false, 0, {}, {});
    EXPECT_TRUE(has_point(cut, {900, 0}));
    EXPECT_FALSE(has_point(cut, {500, 0}));
    EXPECT_TRUE(same_targets(cut, walked_targets(b.doc, b.page, false, 0, {}, {}, {})));
}

}  // namespace
}  // namespace brendosta::engine::testing
