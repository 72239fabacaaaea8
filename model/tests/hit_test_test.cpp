/*
 * Builds small documents with PageFixture and checks which layers a point or a marquee finds in
 * them. Most tests add layers under a page, change a few fields through `at`, then ask the
 * hit-test functions for one layer, for a list with depths, or for the layers a rectangle touches.
 * A child's position is relative to its parent, so expected points are sums along the chain of
 * parents. The last tests build very deep or repeating trees to pin the depth limits and to show
 * that the searches end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "geom/path_ops.h"
#include "model/document.h"
#include "model/hit_test.h"
#include "model/node_geometry.h"
#include "model/outlines.h"
#include "model/tests/tree_fixture.h"

namespace brendosta::model {
namespace {

// Tests one layer and what is below it with an empty boolean outline provider, so tests that need
// such outlines call hit_test_node themselves. `t` is the tolerance around the point.
std::optional<NodeId> hit(const Document& doc, NodeId id, geom::Point p, double t, HitMode mode,
                          bool bounds = false) {
    return hit_test_node(doc, id, p, t, 0, {}, mode, bounds);
}

// The rectangle covers 0 to 100 on both axes and the tolerance is 1. With a stroke and no fill,
// half the weight of 2 is only 1, so the reach is 2.5 x 1: a point 2.4 from the edge hits and one
// 2.6 away misses. With a fill and no stroke the reach is the plain tolerance, hence 0.9 against
// 1.1.
TEST(HitTestShapes, FillsModeFollowsFillAndStroke) {
    struct Case {
        bool filled;
        bool stroked;
        geom::Point p;
        bool expected;
    };
    const Case cases[] = {
        {false, false, {50, 50}, true},  // nothing painted: the inside still counts
        {false, true, {50, 50}, false},  // an unfilled outline is hit only near it
        {false, true, {2.4, 50}, true},  // within max(1, 2.5 x t)
        {false, true, {-2.4, 50}, true},
        {false, true, {2.6, 50}, false},
        {true, true, {50, 50}, true},
        {true, false, {50, 50}, true},
        {true, false, {-0.9, 50}, true},  // outside, within t of the
                                          // outline
        {true, false, {-1.1, 50}, false},
    };
    for (const Case& c : cases) {
        PageFixture f;
        const NodeId r = f.add(f.page, Rectangle{}, 0, 0, 100, 100);
        // A new rectangle comes with a fill, so the unfilled cases have to remove it.
        if (!c.filled) f.at(r).fills.clear();
        if (c.stroked) {
            // Both parts are set: the paint makes the layer count as stroked, and the weight feeds
            // the reach. The weight is written through `stroke`, which must therefore already be
            // there on a layer the fixture has just added.
            f.at(r).strokes = {solid()};
            f.at(r).stroke->weight = 2;
        }
        EXPECT_EQ(hit(f.doc, r, c.p, 1, HitMode::Fills).has_value(), c.expected)
            << c.filled << c.stroked << " at " << c.p.x << "," << c.p.y;
    }
}

TEST(HitTestShapes, OutlineModesAndTheBoundsBand) {
    PageFixture f;
    const NodeId r = f.add(f.page, Rectangle{}, 0, 0, 100, 100);
    // The rectangle still has its fill here, so the miss in the middle comes from the mode alone.
    EXPECT_FALSE(hit(f.doc, r, {50, 50}, 1, HitMode::Outlines));
    EXPECT_TRUE(hit(f.doc, r, {0.9, 50}, 1, HitMode::Outlines));
    // An ellipse's box corner is far from its outline; only the bounds band reaches it.
    const NodeId e = f.add(f.page, Ellipse{0, 6.283185307179586, 0}, 200, 0, 100, 100);
    // The centre is 50 from the curve, far beyond the tolerance of 3, so only the fill can answer
    // there. Fills mode hits and Outlines mode misses.
    EXPECT_TRUE(hit(f.doc, e, {250, 50}, 3, HitMode::Fills));
    EXPECT_FALSE(hit(f.doc, e, {250, 50}, 3, HitMode::Outlines));
    EXPECT_TRUE(hit(f.doc, e, {250, 2}, 3, HitMode::Outlines));  // on the curve's top
    // The point is (2, 2) inside the box. It lies about 67.9 from the centre, so about 17.9
    // outside the curve of radius 50, yet only 2 from the box's edges. Without the bounds flag it
    // misses; with it the band of 3 along the box reaches the point.
    EXPECT_FALSE(hit(f.doc, e, {202, 2}, 3, HitMode::Outlines));
    EXPECT_TRUE(hit(f.doc, e, {202, 2}, 3, HitMode::Outlines, true));
    EXPECT_FALSE(hit(f.doc, e, {202, 2}, 3, HitMode::Fills, true));  // the band is for outline modes
    // Here the band is asked directly, with the box size passed in. The middle of a 100 x 100 box
    // is 50 from each edge and misses. In a 4 x 4 box no inside point is more than 2 from an edge,
    // so a tolerance of 3 covers all of it.
    EXPECT_FALSE(point_on_outline_band(f.doc, e, 100, 100, {250, 50}, 3));
    EXPECT_TRUE(point_on_outline_band(f.doc, e, 4, 4, {201, 1}, 3));  // a box this small is all band

    // A vector without regions fills nothing, whatever the mode.
    const NodeId v = f.add(f.page, Vector{}, 400, 0, 100, 100);
    auto& net = std::get<Vector>(f.at(v).kind).network;
    net.vertices = {new_vertex({0, 0}), new_vertex({100, 0}), new_vertex({100, 100})};
    // Three straight segments close a triangle below the box's diagonal. The point (80, 20) in the
    // vector's own coordinates is inside it and at least 20 from each side, so only a filled
    // region can make it hit. The point (50, 0.5) is half a unit from the first side and hits
    // without one.
    net.segments = {Segment{0, 1, {}, {}}, Segment{1, 2, {}, {}}, Segment{2, 0, {}, {}}};
    EXPECT_FALSE(hit(f.doc, v, {480, 20}, 1, HitMode::Fills));
    EXPECT_TRUE(hit(f.doc, v, {450, 0.5}, 1, HitMode::Fills));
    // Adding the region is the only change between the miss above and the hit below for the same
    // point.
    net.regions = {Region{{{0, 1, 2}}}};
    EXPECT_TRUE(hit(f.doc, v, {480, 20}, 1, HitMode::Fills));
}

// The hit test rules out points well outside a shape's box before building its outline; that is sound
// only while these outlines stay inside the box, give or take their arcs' accuracy.
TEST(HitTestShapes, ShapeOutlinesStayInsideTheirBox) {
    // Four widths, three heights and five shapes give 60 nodes, from boxes half a unit wide to
    // very long ones. The corner radii are mostly far larger than the box, such as 1e6 on a width
    // of 0.5, because an outline that did not limit them would leave the box.
    std::vector<Node> shapes;
    for (double w : {0.5, 7.0, 100.0, 3000.0}) {
        for (double h : {0.5, 40.0, 1000.0}) {
            Node r = new_node(1, Rectangle{}, "", w, h);
            r.corners.radii = {w, 3, h, 1e6};
            r.corners.smoothing = 0.6;
            shapes.push_back(r);
            // The two ellipses cover a full turn with a hole and a partial sweep from a negative
            // start angle, so both kinds of arc are measured.
            shapes.push_back(new_node(1, Ellipse{0.3, 6.283185307179586, 0.5}, "", w, h));
            shapes.push_back(new_node(1, Ellipse{-1, 4, 0}, "", w, h));
            Node star = new_node(1, Star{7, 0.3}, "", w, h);
            star.corners.radii[0] = 50;
            shapes.push_back(star);
            Node poly = new_node(1, Polygon{3}, "", w, h);
            poly.corners.radii[0] = 1e9;
            shapes.push_back(poly);
        }
    }
    for (const Node& n : shapes) {
        // The path is dereferenced unchecked, so node_shape_path must return one for each kind
        // built above.
        const std::optional<geom::Rect> b = geom::bounding_box(*node_shape_path(n));
        ASSERT_TRUE(b.has_value());
        // The slack is a fixed 0.05 at each size, not a share of the box.
        EXPECT_GE(b->x0, -0.05);
        EXPECT_GE(b->y0, -0.05);
        EXPECT_LE(b->x1, n.width + 0.05);
        EXPECT_LE(b->y1, n.height + 0.05);
    }
}

// The line has a height of 0, so its box has no area and the whole target comes from the reach
// around it. With tolerance 1 that reach is 2.5 in the cases below, and it also extends past both
// ends: x = 102.4 hits and x = 102.6 misses.
TEST(HitTestShapes, ThinLineReachesBeyondItsEnds) {
    PageFixture f;
    const NodeId line = f.add(f.page, Line{}, 0, 0, 100, 0);
    struct Case {
        geom::Point p;
        bool expected;
    };
    const Case cases[] = {{{50, 2.4}, true},  {{50, -2.4}, true}, {{50, 2.6}, false},
                          {{102.4, 0}, true}, {{-2.4, 0}, true},  {{102.6, 0}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(hit(f.doc, line, c.p, 1, HitMode::Fills).has_value(), c.expected) << c.p.x << "," << c.p.y;
    // Half of 10 is 5, which now exceeds the 2.5 from the tolerance, so a point 4.9 away hits
    // although 2.6 missed before.
    f.at(line).stroke->weight = 10;
    EXPECT_TRUE(hit(f.doc, line, {50, 4.9}, 1, HitMode::Fills));
}

TEST(HitTestTree, HiddenLockedAndClipped) {
    PageFixture f;
    // The test point is both inside the rectangle and 0.5 from its edge. Each mode would have a
    // reason to hit it, so the two misses can come only from the layer being hidden.
    const NodeId hidden = f.add(f.page, Rectangle{}, 0, 0, 100, 100);
    f.at(hidden).visible = false;
    EXPECT_FALSE(hit(f.doc, hidden, {0.5, 50}, 1, HitMode::Fills));
    EXPECT_FALSE(hit(f.doc, hidden, {0.5, 50}, 1, HitMode::Outlines));
    EXPECT_TRUE(hit(f.doc, hidden, {0.5, 50}, 1, HitMode::OutlinesAndHidden));

    const NodeId locked = f.add(f.page, Frame{}, 200, 0, 100, 100);
    const NodeId in_locked = f.add(locked, Rectangle{}, 10, 10, 10, 10);
    // A locked frame takes its whole subtree out of the search, even though the child under the
    // point is not locked itself.
    f.at(locked).locked = true;
    EXPECT_FALSE(hit(f.doc, locked, {215, 15}, 0, HitMode::Fills));
    f.at(locked).locked = false;
    // With only the child locked, the search passes over it and falls back to the frame behind it.
    f.at(in_locked).locked = true;
    EXPECT_EQ(hit(f.doc, locked, {215, 15}, 0, HitMode::Fills), locked);

    const NodeId group = f.add(f.page, Group{}, 400, 0, 100, 100);
    f.add(group, Rectangle{}, 0, 0, 10, 10);
    // The child stays visible on its own, but a hidden parent hides it from the search.
    f.at(group).visible = false;
    EXPECT_FALSE(hit(f.doc, group, {405, 5}, 0, HitMode::Fills));

    // The clipping frame is tested without tolerance, so its children are out of reach beyond its edge.
    const NodeId frame = f.add(f.page, Frame{}, 600, 0, 100, 100);
    // The child spans x from 690 to 710 on the page and the frame ends at 700, so 695 is in both
    // while 701 is in the child only. With clipping off, the same point 701 reaches the child.
    const NodeId child = f.add(frame, Rectangle{}, 90, 0, 20, 20);
    EXPECT_EQ(hit(f.doc, frame, {695, 5}, 5, HitMode::Fills), child);
    EXPECT_FALSE(hit(f.doc, frame, {701, 5}, 5, HitMode::Fills));
    f.at(frame).clip = false;
    EXPECT_EQ(hit(f.doc, frame, {701, 5}, 5, HitMode::Fills), child);
}

TEST(HitTestTree, DeepestLayerAndReverseStacking) {
    PageFixture f;
    const NodeId frame = f.add(f.page, Frame{}, 0, 0, 100, 100);
    const NodeId group = f.add(frame, Group{}, 10, 10, 50, 50);
    // Both rectangles cover the same area, so only the stacking order can choose between them. The
    // child added later is on top.
    const NodeId below = f.add(group, Rectangle{}, 0, 0, 50, 50);
    const NodeId above = f.add(group, Rectangle{}, 0, 0, 50, 50);
    EXPECT_EQ(hit_test_node(f.doc, frame, {20, 20}, 0), above);
    EXPECT_EQ(hit_test_page(f.doc, f.page, {20, 20}, 0), above);
    // The group ends at 60, so (90, 90) is left to the frame. A point outside the frame gives
    // nothing rather than the page.
    EXPECT_EQ(hit_test_page(f.doc, f.page, {90, 90}, 0), frame);
    EXPECT_EQ(hit_test_page(f.doc, f.page, {190, 90}, 0), std::nullopt);
    // hit_test_any takes a page id or a layer id as its starting point, and both starts lead to
    // the same deepest layer.
    EXPECT_EQ(hit_test_any(f.doc, f.page, {20, 20}, 0, HitMode::Fills, false), above);
    EXPECT_EQ(hit_test_any(f.doc, group, {20, 20}, 0, HitMode::Fills, false), above);
    // The layout has to exist before its flag can be set. With reverse_z the first child is
    // treated as the top one, so the answer flips to the other rectangle.
    f.at(group).layout = AutoLayout{};
    f.at(group).layout->reverse_z = true;
    EXPECT_EQ(hit_test_page(f.doc, f.page, {20, 20}, 0), below);
    // An id that no page has gives an empty result.
    EXPECT_EQ(hit_test_page(f.doc, 999, {20, 20}, 0), std::nullopt);
}

// The mask is added before the layer it limits, so it lies below it. A plain mask covers 0 to 50:
// (25, 25) passes and (75, 75) does not, unless the mask is hidden. For a group used as a mask its
// children count, not its box: (55, 55) is inside the 100 x 100 box but outside the child that
// starts at 60.
TEST(HitTestMasks, AVisibleMaskLimitsTheLayersAboveIt) {
    struct Case {
        bool mask_visible;
        bool mask_child;  // the mask is a group whose child covers (60, 60)-(100, 100)
        geom::Point p;
        bool expect_layer;
    };
    const Case cases[] = {
        {true, false, {25, 25}, true}, {true, false, {75, 75}, false}, {false, false, {75, 75}, true},
        {true, true, {75, 75}, true},  {true, true, {55, 55}, false},
    };
    for (const Case& c : cases) {
        PageFixture f;
        const NodeId group = f.add(f.page, Group{}, 0, 0, 100, 100);
        NodeId mask = 0;
        if (c.mask_child) {
            mask = f.add(group, Group{}, 0, 0, 100, 100);
            f.add(mask, Rectangle{}, 60, 60, 40, 40);
        } else {
            mask = f.add(group, Rectangle{}, 0, 0, 50, 50);
        }
        f.at(mask).is_mask = true;
        f.at(mask).visible = c.mask_visible;
        const NodeId layer = f.add(group, Rectangle{}, 0, 0, 100, 100);
        // The test asks only whether the answer is the masked layer. When the mask cuts it off,
        // whatever else is found is left open.
        const std::optional<NodeId> got = hit_test_page(f.doc, f.page, c.p, 0);
        EXPECT_EQ(got == layer, c.expect_layer) << c.mask_visible << c.mask_child << " " << c.p.x;
        const std::vector<LayerHit> listed = layers_at_point(f.doc, f.page, c.p, 0);
        // The depth is 1 because the group directly on the page is depth 0. The list must agree
        // with the single hit on what the mask lets through.
        const bool in_list = std::find(listed.begin(), listed.end(), LayerHit{layer, 1}) != listed.end();
        EXPECT_EQ(in_list, c.expect_layer);
    }
}

// On the page the rectangle spans x from 10 to 210 and y from 10 to 30, far past its group's 10 x
// 10 box and its frame. At (15, 15) the group is therefore listed only through its child. The
// topmost layer comes first, and each parent comes before its children, with a depth counted from
// the page.
TEST(HitTestCollect, LayersAtPointInPreOrder) {
    PageFixture f;
    const NodeId frame = f.add(f.page, Frame{}, 0, 0, 100, 100);
    f.at(frame).clip = false;
    const NodeId group = f.add(frame, Group{}, 0, 0, 10, 10);
    const NodeId rect = f.add(group, Rectangle{}, 10, 10, 200, 20);
    const NodeId top = f.add(f.page, Rectangle{}, 0, 0, 30, 30);
    using L = std::vector<LayerHit>;
    EXPECT_EQ(layers_at_point(f.doc, f.page, {15, 15}, 0), (L{{top, 0}, {frame, 0}, {group, 1}, {rect, 2}}));
    EXPECT_EQ(layers_at_point(f.doc, f.page, {50, 50}, 0), (L{{frame, 0}}));
    // Outside the frame, on the rectangle only: the frame is listed through it.
    EXPECT_EQ(layers_at_point(f.doc, f.page, {150, 15}, 0), (L{{frame, 0}, {group, 1}, {rect, 2}}));
    EXPECT_EQ(layers_at_point(f.doc, f.page, {500, 500}, 0), L{});
    EXPECT_EQ(layers_at_point(f.doc, 999, {15, 15}, 0), L{});
}

TEST(HitTestMarquee, TouchingLayersShallowAndDeep) {
    PageFixture f;
    const NodeId frame = f.add(f.page, Frame{}, 0, 0, 100, 100);
    const NodeId group = f.add(frame, Group{}, 0, 0, 50, 50);
    const NodeId rect = f.add(group, Rectangle{}, 0, 0, 50, 50);
    const NodeId hidden = f.add(frame, Rectangle{}, 0, 0, 50, 50);
    f.at(hidden).visible = false;
    const NodeId locked = f.add(f.page, Rectangle{}, 0, 0, 50, 50);
    f.at(locked).locked = true;
    const NodeId boolean = f.add(f.page, BooleanOp{}, 200, 0, 50, 50);
    f.add(boolean, Rectangle{}, 200, 0, 50, 50);
    const NodeId far = f.add(f.page, Rectangle{}, 1000, 1000, 5, 5);
    using Ids = std::vector<NodeId>;
    // The frame ends at (100, 100), exactly where this rectangle starts, so sharing one point is
    // enough to count as touching.
    const geom::Rect touching{100, 100, 300, 300};  // touches the frame's corner only
    EXPECT_EQ(layers_in_rect(f.doc, f.page, std::nullopt, touching), Ids{frame});
    // Given a container, the shallow search lists only its direct children: the group is found,
    // while the rectangle inside the group and the hidden sibling are not.
    EXPECT_EQ(layers_in_rect(f.doc, f.page, frame, {0, 0, 10, 10}), Ids{group});
    // The deep search lists children before their parent, hence rectangle, group, frame. The
    // hidden and locked layers are left out.
    EXPECT_EQ(layers_in_rect_deep(f.doc, f.page, {0, 0, 300, 300}), (Ids{rect, group, frame, boolean}));
    EXPECT_EQ(layers_in_rect(f.doc, f.page, std::nullopt, {0, 0, 2000, 2000}), (Ids{frame, boolean, far}));
    EXPECT_EQ(layers_in_rect(f.doc, 999, std::nullopt, touching), Ids{});
}

// The chain has 300 links so that it runs well past the limit. The search starts at the root as if
// it were a page, so the root is not listed and its child counts as depth 0.
TEST(HitTestMarquee, DeepMarqueeStopsAt256Levels) {
    PageFixture f;
    const NodeId root = f.add(f.page, Group{}, 0, 0, 1, 1);
    std::vector<NodeId> chain;  // chain[d] sits at depth d below the root
    NodeId parent = root;
    for (int i = 0; i < 300; ++i)
        chain.push_back(parent = f.add(parent, Group{}, 0, 0, 1, 1));
    // The layer at depth 256 is listed, its children are not; post-order puts the deepest first.
    const std::vector<NodeId> want(chain.rend() - 257, chain.rend());
    EXPECT_EQ(layers_in_rect_deep(f.doc, root, {0, 0, 1, 1}), want);
}

TEST(HitTestTree, BooleanOutlineDecides) {
    PageFixture f;
    const NodeId boolean = f.add(f.page, BooleanOp{}, 0, 0, 100, 100);
    const NodeId inside = f.add(boolean, Rectangle{}, 0, 0, 50, 50);
    const NodeId outside = f.add(boolean, Rectangle{}, 120, 120, 50, 50);  // beyond the result's outline
    // The outline is a 100 x 100 square whatever the node, so it covers the first rectangle and
    // leaves the second one, from 120 to 170, outside.
    const BooleanOutlineProvider outline = [](const Node&) -> std::optional<geom::Path> {
        geom::Path square;
        square.move_to({0, 0});
        square.line_to({100, 0});
        square.line_to({100, 100});
        square.line_to({0, 100});
        square.close();
        return square;
    };
    const BooleanOutlineProvider none = [](const Node&) -> std::optional<geom::Path> { return std::nullopt; };
    struct Case {
        geom::Point p;
        const BooleanOutlineProvider* provider;
        HitMode mode;
        std::optional<NodeId> expected;
    };
    const Case cases[] = {
        {{25, 25}, &outline, HitMode::Fills, inside},  // the deepest layer still wins
        {{75, 75}, &outline, HitMode::Fills, boolean},
        {{130, 130}, &outline, HitMode::Fills, std::nullopt},
        {{75, 75}, &outline, HitMode::Outlines, std::nullopt},  // the outline only, not its inside
        {{99.5, 75}, &outline, HitMode::Outlines, boolean},
        {{75, 75}, &none, HitMode::Fills, std::nullopt},  // no outline: only the children count
        {{130, 130}, &none, HitMode::Fills, outside},
        {{130, 130}, nullptr, HitMode::Fills, outside},
    };
    // This provider holds no function at all, unlike `none`, which is called and answers that
    // there is no outline. In both cases the children decide.
    const BooleanOutlineProvider absent;
    for (const Case& c : cases) {
        // Both choices are const objects, so the reference binds to one of them without a copy.
        const BooleanOutlineProvider& provider = c.provider ? *c.provider : absent;
        EXPECT_EQ(hit_test_node(f.doc, f.page, c.p, 1, 0, provider, c.mode, false), c.expected)
            << c.p.x << "," << c.p.y << " mode " << kHitModeNames[static_cast<std::size_t>(c.mode)];
    }
    // Listed as a whole: the boolean, never the layers inside it.
    EXPECT_EQ(layers_at_point(f.doc, f.page, {25, 25}, 0, outline), (std::vector<LayerHit>{{boolean, 0}}));
    EXPECT_TRUE(layers_at_point(f.doc, f.page, {130, 130}, 0, outline).empty());
}

// These functions work on ids and parent links and take no point, so the sizes and overlaps do not
// matter here.
TEST(HitTestSelection, ClickTargets) {
    PageFixture f;
    const NodeId g = f.add(f.page, Group{}, 0, 0, 10, 10);  // a group on the page
    const NodeId in_g = f.add(g, Rectangle{}, 0, 0, 1, 1);
    const NodeId in_g_sibling = f.add(g, Rectangle{}, 0, 0, 1, 1);
    const NodeId frame = f.add(f.page, Frame{}, 0, 0, 10, 10);  // a top-level frame
    const NodeId in_frame = f.add(frame, Rectangle{}, 0, 0, 1, 1);
    const NodeId fg = f.add(frame, Group{}, 0, 0, 1, 1);
    const NodeId in_fg = f.add(fg, Rectangle{}, 0, 0, 1, 1);
    // A section does not count as the container to select: a frame directly in it behaves like a
    // frame on the page, so a click on its child selects the child.
    const NodeId section = f.add(f.page, Section{}, 0, 0, 10, 10);
    const NodeId sframe = f.add(section, Frame{}, 0, 0, 10, 10);
    const NodeId in_sframe = f.add(sframe, Rectangle{}, 0, 0, 1, 1);
    using Sel = std::vector<NodeId>;
    struct Case {
        NodeId clicked;
        Sel selection;
        bool deep;
        NodeId expected;
    };
    const Case cases[] = {
        {in_g, {}, false, g},             // a group is selected as a whole
        {in_frame, {}, false, in_frame},  // a top-level frame's children directly
        {in_fg, {}, false, fg},           // a group inside a top-level frame
        {in_g, {g}, false, g},            // the selected group again
        {in_fg, {fg}, false, fg},
        {in_g, {in_g_sibling}, false, in_g},  // a sibling selected: the clicked layer
        {in_g, {}, true, in_g},
        {in_sframe, {}, false, in_sframe},  // a frame at the top of a section
        {sframe, {}, false, sframe},
        {frame, {}, false, frame},
        {f.page, {}, false, f.page},
    };
    for (const Case& c : cases)
        EXPECT_EQ(click_selection_target(f.doc, c.clicked, c.selection, c.deep), c.expected) << c.clicked;

    EXPECT_EQ(double_click_target(f.doc, in_g, Sel{g}), in_g);
    // A double click goes one level below the selected layer towards the clicked one: from the
    // frame it reaches the group, not the rectangle inside the group.
    EXPECT_EQ(double_click_target(f.doc, in_fg, Sel{frame}), fg);
    EXPECT_EQ(double_click_target(f.doc, in_g, Sel{in_g}), in_g);  // as a click with that selection
    EXPECT_EQ(double_click_target(f.doc, in_g, Sel{}), g);
}

TEST(HitTestLimits, DepthAndRepeatedChildrenEnd) {
    // Builds `levels` nested groups with one rectangle at the bottom. The top group is depth 0, so
    // the rectangle sits at depth `levels`. The groups are 1 x 1 and the rectangle is 10 x 10, so
    // (5, 5) can be answered only by reaching the bottom.
    auto chain = [](int levels) {
        PageFixture f;
        NodeId parent = f.page;
        NodeId top = 0;
        for (int i = 0; i < levels; ++i) {
            parent = f.add(parent, Group{}, 0, 0, 1, 1);
            if (top == 0) top = parent;
        }
        const NodeId leaf = f.add(parent, Rectangle{}, 0, 0, 10, 10);
        return std::tuple{std::move(f), top, leaf};
    };
    {
        auto [f, top, leaf] = chain(512);  // the leaf sits at depth 512
        EXPECT_EQ(hit_test_node(f.doc, top, {5, 5}, 0), leaf);
    }
    {
        auto [f, top, leaf] = chain(513);
        EXPECT_EQ(hit_test_node(f.doc, top, {5, 5}, 0), std::nullopt);
        EXPECT_TRUE(layers_at_point(f.doc, f.page, {5, 5}, 0).empty());
    }

    // Each of 40 nested groups lists the next one twice; a miss must not walk all 2^40 paths.
    PageFixture f;
    NodeId parent = f.add(f.page, Group{}, 0, 0, 1, 1);
    const NodeId root = parent;
    for (int i = 0; i < 40; ++i) {
        const NodeId child = f.add(parent, Group{}, 0, 0, 1, 1);
        // The fixture has already listed the child once, and this adds the same id a second time,
        // which doubles the number of paths at each level.
        f.at(parent).children.push_back(child);
        parent = child;
    }
    f.add(parent, Rectangle{}, 0, 0, 10, 10);
    // The point misses on purpose, as a hit could end the search on the first path and show
    // nothing about repeated work.
    EXPECT_EQ(hit_test_node(f.doc, root, {50, 50}, 0), std::nullopt);
    EXPECT_TRUE(layers_at_point(f.doc, f.page, {50, 50}, 0).empty());
    EXPECT_FALSE(layers_in_rect_deep(f.doc, root, {0, 0, 10, 10}).empty());
}

// The mask's own content is searched to depth 511 below the mask, not deeper.
TEST(HitTestLimits, MaskContentStopsAt512Levels) {
    auto hits_through = [](int levels) {
        PageFixture f;
        const NodeId mask = f.add(f.page, Group{}, 0, 0, 1, 1);
        NodeId parent = mask;
        // The loop adds levels - 1 groups, so the rectangle below lands exactly `levels` under the
        // mask: for 511 there are 510 groups in between.
        for (int depth = 1; depth < levels; ++depth)
            parent = f.add(parent, Group{}, 0, 0, 1, 1);
        f.add(parent, Rectangle{}, 0, 0, 10, 10);  // `levels` below the mask
        // The mask's content is tested directly, so the layer need not be marked as a mask. Again
        // (5, 5) is outside the 1 x 1 groups and depends on the rectangle.
        return point_hits_mask(f.doc, mask, *f.doc.nodes.find(mask), {5, 5}, 0);
    };
    EXPECT_TRUE(hits_through(511));
    EXPECT_FALSE(hits_through(512));
}

}  // namespace
}  // namespace brendosta::model
