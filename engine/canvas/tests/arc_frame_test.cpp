// The arc frame of an ellipse, the labels beside dragged arc handles, and laying groups out with a gap.

#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

#include "engine/canvas/arc_handles.h"
#include "engine/canvas/point_transforms.h"
#include "engine/canvas/spacing_analysis.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

constexpr double kPi = std::numbers::pi;

// doc has to stay declared above page, because the initialiser of page already adds to it.
struct Doc {
    model::Document doc = model::new_document("Doc");
    NodeId page = model::add_page(doc, "Page 1");
    NodeId ellipse(NodeId parent, double x, double y, double w, double h, model::Ellipse arc = {}) {
        // The result is dereferenced unchecked, so parent must be a node that can take a child.
        return *model::add_new_node(doc, parent, arc, "E", x, y, w, h);
    }
};

// The origin is the corner of the box, not its centre, and the radii are half of 80 by 40.
TEST(ArcFrame, AnEllipseOnThePage) {
    Doc d;
    const NodeId e = d.ellipse(d.page, 100, 50, 80, 40);
    const auto f = ellipse_arc_frame(d.doc, e);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->origin, (geom::Point{100, 50}));
    EXPECT_EQ(f->x_axis, (geom::Vec2{1, 0}));
    EXPECT_EQ(f->y_axis, (geom::Vec2{0, 1}));
    EXPECT_EQ(f->radii, (geom::Vec2{40, 20}));
}

TEST(ArcFrame, ParentsTransformsComposeOutwards) {
    Doc d;
    const NodeId frame = *model::add_new_node(d.doc, d.page, model::Frame{}, "F", 10, 20, 200, 200);
    // This replaces the whole transform, including the placement given above, so 10, 20 is
    // repeated. The ellipse's corner then lands at (2·5 + 10, 3·5 + 20) = (20, 35), and the axes
    // keep the scale instead of being unit vectors.
    model::node_mut(d.doc, frame)->transform = geom::Affine{2, 0, 0, 3, 10, 20};
    const NodeId e = d.ellipse(frame, 5, 5, 20, 20);
    const auto f = ellipse_arc_frame(d.doc, e);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->origin, (geom::Point{20, 35}));
    EXPECT_EQ(f->x_axis, (geom::Vec2{2, 0}));
    EXPECT_EQ(f->y_axis, (geom::Vec2{0, 3}));
}

TEST(ArcFrame, NoFrameForAFlatOrMissingEllipse) {
    Doc d;
    EXPECT_FALSE(ellipse_arc_frame(d.doc, d.ellipse(d.page, 0, 0, 0, 40)));
    const NodeId squashed = *model::add_new_node(d.doc, d.page, model::Frame{}, "F", 0, 0, 100, 100);
    // A y scale of 0 flattens whatever the frame holds, so a child with a proper size of its own
    // still has no arc frame.
    model::node_mut(d.doc, squashed)->transform = geom::Affine{1, 0, 0, 0, 0, 0};
    EXPECT_FALSE(ellipse_arc_frame(d.doc, d.ellipse(squashed, 0, 0, 10, 10)));
    EXPECT_FALSE(ellipse_arc_frame(d.doc, squashed));
    EXPECT_FALSE(ellipse_arc_frame(d.doc, 987654));
}

// The sweep is held within one full turn either way (7 exceeds 2π, about 6.283) and the ratio
// within 0 to 1. NaN becomes 0 in each field, while the other fields keep their values.
TEST(ArcFrame, ArcValuesAreCleaned) {
    Doc d;
    struct Case {
        model::Ellipse arc;
        ArcValues want;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {{0, 7, 0}, {0, 2 * kPi, 0}},
        {{1, -9, -0.5}, {1, -2 * kPi, 0}},
        {{nan, nan, 1.5}, {0, 0, 1}},
        {{0.5, 1, nan}, {0.5, 1, 0}},
    };
    for (const Case& c : cases) {
        const auto f = ellipse_arc_frame(d.doc, d.ellipse(d.page, 0, 0, 10, 10, c.arc));
        ASSERT_TRUE(f);
        EXPECT_EQ(f->arc, c.want);
    }
}

// A sweep is shown as a share of the full turn, so π reads 50%. A negative start wraps into 0 to
// 360, so -90 reads 270. Whole results carry no decimal.
TEST(ArcHandleLabel, OneDecimalOrNone) {
    EXPECT_EQ(arc_handle_label({0, kPi, 0}, ArcHandleKind::sweep), "Sweep 50%");
    EXPECT_EQ(arc_handle_label({-kPi / 2, 0, 0}, ArcHandleKind::start), "Start 270°");
    EXPECT_EQ(arc_handle_label({12.46 * kPi / 180, 0, 0}, ArcHandleKind::start), "Start 12.5°");
    EXPECT_EQ(arc_handle_label({0, 0, 0.333}, ArcHandleKind::ratio), "Ratio 33.3%");
}

TEST(SpacingOffsets, GroupsFollowOneAnotherWithTheGap) {
    auto group = [](NodeId id, double x0, double x1) {
        return SpacingGroup{{id}, geom::Rect{x0, 0, x1, 10}};
    };
    const std::vector<SpacingGroup> groups = {group(1, 0, 10), group(2, 30, 50), group(3, 60, 65)};
    // Group 1 stays and ends at 10, so group 2 moves from 30 to 15 and ends at 35, and group 3
    // moves from 60 to 40.
    const auto moves = spacing_offsets(groups, SpacingAxis::x, 5);
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_EQ(moves[0].delta, 0);
    EXPECT_EQ(moves[1].delta, -15);
    EXPECT_EQ(moves[2].delta, -20);
    EXPECT_TRUE(spacing_offsets({}, SpacingAxis::y, 5).empty());
}

TEST(AffineInverse, UndoesTheTransform) {
    // This is a quarter turn with scale 2 and a shift, so swapped axes or a forgotten translation
    // would show: (3, -7) goes to (114, 56) and must come back.
    const geom::Affine m{0, 2, -2, 0, 100, 50};
    const geom::Point p{3, -7};
    const geom::Point back = affine_inverse(m).apply(m.apply(p));
    EXPECT_NEAR(back.x, p.x, 1e-12);
    EXPECT_NEAR(back.y, p.y, 1e-12);
}

}  // namespace
}  // namespace brendosta::engine
