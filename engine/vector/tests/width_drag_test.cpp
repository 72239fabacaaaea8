/*
 * Drives the variable width tool through whole gestures and checks the width profile, the gesture
 * state and the undo history they leave. A gesture starts with begin_variable_width, which fills
 * the session's width_drag; drag_to feeds it pointer moves and end_gesture turns the result into
 * one undo step. The later tests cover snapping of vector points, including when the cached
 * targets are collected anew, and which part of a point selection is kept.
 */
#include "engine/vector/width_drag.h"

#include <gtest/gtest.h>

#include "engine/history.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

// A straight 100-long vector from (100, 100) to (200, 100) on the page with a 10 px stroke; its normal
// points down the page, which is the stroke's right side.
struct WidthDoc {
    Session s;
    NodeId line = 0;
    NodeId box = 0;
    explicit WidthDoc(double weight = 10, std::optional<model::WidthProfile> profile = std::nullopt) {
        model::Document doc = model::new_document("D");
        const NodeId page = model::add_page(doc, "P");
        model::Vector v;
        v.network.vertices = {model::Vertex{.x = 0, .y = 0}, model::Vertex{.x = 100, .y = 0}};
        v.network.segments = {model::Segment{.a = 0, .b = 1}};
        line = *model::add_new_node(doc, page, v, "Line", 100, 100, 100, 0);
        // The stroke is changed before the document goes into the session, because from then on
        // the tests read it through the tab's snapshot.
        model::Node* n = model::node_mut(doc, line);
        n->stroke->weight = weight;
        n->stroke->width_profile = std::move(profile);
        // Stands 200 to the right of the line's end, away from the width presses; the snapping
        // tests use its left edge at 400 and its middle at y = 25.
        box = *model::add_new_node(doc, page, model::Rectangle{}, "Box", 400, 0, 100, 50);
        s = session_with_document(std::move(doc));
        s.tabs[0].page = page;
        // The edit state is set by hand, with the width tool chosen, instead of going through
        // begin_vector_edit.
        VectorEditState edit;
        edit.layer = line;
        edit.tool = VectorTool::width;
        s.tabs[0].vector_edit = edit;
    }
    // Looks the profile up in the tab's present document at each call and needs the stroke to have
    // one, so call it only after a press that adds a profile or with one given to the constructor.
    const model::WidthProfile& profile() const {
        return *s.tabs[0].document->nodes.find(line)->stroke->width_profile;
    }
    CanvasPointerEvent at(double x, double y, bool alt = false) const {
        CanvasPointerEvent e;
        e.x = x;
        e.y = y;
        e.alt = alt;
        return e;
    }
    // The assertions return from this helper only; after a failure here the calling test still
    // runs on.
    void drag_to(double x, double y, bool alt = false) {
        ASSERT_TRUE(s.tools.width_drag);
        ASSERT_TRUE(drag_variable_width(s, line, *s.tools.width_drag, at(x, y, alt)));
    }
};

// The factor of the left half alone. Scale 1.5 with bias -1/3 gives 1.5 * 4/3 = 2 on the left and
// 1.5 * 2/3 = 1 on the right.
double left_of(const model::WidthPoint& p) {
    return p.scale * (1 - p.bias);
}
double right_of(const model::WidthPoint& p) {
    return p.scale * (1 + p.bias);
}

// The stroke has no profile at first, so the three points are the two ends and the pressed one
// between them, at index 1. The press at x = 150 is halfway from 100 to 200, hence t = 0.5.
TEST(VariableWidth, PressOnTheStrokeAddsOnePointAndOneStep) {
    WidthDoc d;
    ASSERT_TRUE(begin_variable_width(d.s, d.line, d.at(150, 100)));
    ASSERT_TRUE(d.s.tools.width_drag);
    EXPECT_EQ(d.s.tools.width_drag->mode, VariableWidthDrag::Mode::added);
    EXPECT_EQ(d.s.tabs[0].vector_edit->width_point, 1u);
    ASSERT_TRUE(end_gesture(d.s));
    ASSERT_EQ(d.profile().points.size(), 3u);
    EXPECT_DOUBLE_EQ(d.profile().points[1].t, 0.5);
    ASSERT_EQ(d.s.tabs[0].history.undo.size(), 1u);
    EXPECT_EQ(d.s.tabs[0].history.undo.back().label, kVariableWidthLabel);
}

// The factor is twice the distance from the centre line over the weight: 15 away gives 2 * 15 / 10
// = 3, while 1e6 away would give 200000 and is cut to 1000. Going back from the far move shows
// that the cut value does not carry over.
TEST(VariableWidth, BothSidesFollowThePointerAndStayWithinBounds) {
    WidthDoc d;
    ASSERT_TRUE(begin_variable_width(d.s, d.line, d.at(150, 100)));
    d.drag_to(150, 100 + 1e6);  // far away: the factor stops at 1000
    ASSERT_EQ(d.profile().points.size(), 3u) << "the pressed point is added once";
    EXPECT_DOUBLE_EQ(d.profile().points[1].scale, 1000);
    d.drag_to(150, 115);  // 15 from the centre line: half of 30, three times the weight
    ASSERT_EQ(d.profile().points.size(), 3u);
    EXPECT_DOUBLE_EQ(d.profile().points[1].scale, 3);
    EXPECT_DOUBLE_EQ(d.profile().points[1].bias, 0);
    ASSERT_TRUE(end_gesture(d.s));
    EXPECT_EQ(d.s.tabs[0].history.undo.size(), 1u);
}

// With alt each half is measured against its own 5 px: 10 above the line makes the left factor 10
// / 5 = 2, and 4 below makes the right one 4 / 5 = 0.8. The other half keeps its factor of 1.
TEST(VariableWidth, AltWidensTheSideThePointerIsOn) {
    WidthDoc d;
    ASSERT_TRUE(begin_variable_width(d.s, d.line, d.at(150, 100)));
    d.drag_to(150, 90, true);  // above the line: the left side, 10 away
    // Refers into the document of this moment, which is why the checks after the next move call
    // profile() again.
    const model::WidthPoint& p = d.profile().points[1];
    EXPECT_EQ(d.s.tools.width_drag->side, model::StrokeSide::left);
    EXPECT_NEAR(left_of(p), 2, 1e-9);
    EXPECT_NEAR(right_of(p), 1, 1e-9);
    d.drag_to(150, 104, true);  // across to the right side: now that side changes
    EXPECT_EQ(d.s.tools.width_drag->side, model::StrokeSide::right);
    EXPECT_NEAR(left_of(d.profile().points[1]), 1, 1e-9);  // each move starts from the press again
    EXPECT_NEAR(right_of(d.profile().points[1]), 0.8, 1e-9);
}

// The line is 100 long and starts at x = 100, so t is (x - 100) / 100: a press at 130 meets the
// point at 0.3 and a move to 145 asks for 0.45.
TEST(VariableWidth, SlidingStopsAtTheNeighbours) {
    WidthDoc d(10, model::normalize_width_profile({{0, 1, 0}, {0.3, 1, 0}, {0.6, 1, 0}, {1, 1, 0}}));
    ASSERT_TRUE(begin_variable_width(d.s, d.line, d.at(130, 100)));  // the centre of point 1
    ASSERT_TRUE(d.s.tools.width_drag);
    EXPECT_EQ(d.s.tools.width_drag->mode, VariableWidthDrag::Mode::slide);
    // The 30 px off the line have no effect while sliding; only the position along the stroke
    // counts.
    d.drag_to(145, 130);
    EXPECT_NEAR(d.profile().points[1].t, 0.45, 1e-9);
    d.drag_to(190, 100);  // past the next point
    // x = 190 asks for 0.9, but the point stops at its neighbour's 0.6 and keeps its place in the
    // order.
    EXPECT_DOUBLE_EQ(d.profile().points[1].t, 0.6);
    EXPECT_EQ(d.profile().points.size(), 4u);

    WidthDoc first(10, model::normalize_width_profile({{0.2, 1, 0}, {1, 1, 0}}));
    ASSERT_TRUE(begin_variable_width(first.s, first.line, first.at(120, 100)));
    first.drag_to(20, 100);  // before the stroke's start
    EXPECT_DOUBLE_EQ(first.profile().points[0].t, 0);
}

TEST(VariableWidth, NoStrokeWeightOrNothingHit) {
    // With zero weight there is nothing to scale: the press succeeds but starts neither a drag nor
    // a gesture.
    WidthDoc thin(0);
    ASSERT_TRUE(begin_variable_width(thin.s, thin.line, thin.at(150, 100)));
    EXPECT_FALSE(thin.s.tools.width_drag);
    EXPECT_FALSE(thin.s.tabs[0].gesture);

    WidthDoc d;
    // A width point is selected first, so that the press 200 px below the line has something to
    // clear. That clearing counts as one change of the tab's revision, without a gesture.
    d.s.tabs[0].vector_edit->width_point = 0;
    const std::uint64_t revision = d.s.tabs[0].revision;
    ASSERT_TRUE(begin_variable_width(d.s, d.line, d.at(150, 300)));
    EXPECT_FALSE(d.s.tabs[0].vector_edit->width_point);
    EXPECT_FALSE(d.s.tabs[0].gesture);
    EXPECT_EQ(d.s.tabs[0].revision, revision + 1);

    EXPECT_EQ(begin_variable_width(d.s, 999, d.at(150, 100)).error().text(), "no such node 999");
    Session empty;
    EXPECT_EQ(begin_variable_width(empty, d.line, d.at(150, 100)).error().text(), "no open document");
}

// The cached targets hold for one combination of document snapshot and excluded points; the
// position being snapped is not part of it.
TEST(VectorSnap, TargetsAreCollectedOncePerSnapshot) {
    WidthDoc d;
    CanvasPointerEvent e = d.at(0, 0);
    const geom::Point excluded[] = {{1, 2}};
    auto snapped = snap_vector_point(d.s, {403.4, 25.2}, d.line, excluded, e);
    ASSERT_TRUE(snapped);
    EXPECT_DOUBLE_EQ(snapped->point.x, 400);  // the box's left edge, then whole pixels
    EXPECT_FALSE(snapped->guides.empty());
    // Kept to tell reused targets from newly collected ones in the comparisons below.
    const auto first = d.s.tools.snap_cache->targets;
    ASSERT_TRUE(snap_vector_point(d.s, {10, 10}, d.line, excluded, e));
    EXPECT_EQ(d.s.tools.snap_cache->targets, first) << "same snapshot, exclusions and points";

    // Only one coordinate of the excluded point differs, which is enough to make the cache stale.
    const geom::Point moved[] = {{1, 3}};
    ASSERT_TRUE(snap_vector_point(d.s, {10, 10}, d.line, moved, e));
    EXPECT_NE(d.s.tools.snap_cache->targets, first);
    const auto second = d.s.tools.snap_cache->targets;
    d.s.tabs[0].document = make_snapshot(*d.s.tabs[0].document);  // equal, but another snapshot
    ASSERT_TRUE(snap_vector_point(d.s, {10, 10}, d.line, moved, e));
    EXPECT_NE(d.s.tools.snap_cache->targets, second);
}

// Cmd and the pixel setting act separately: cmd turns off the pull of other objects, the setting
// turns off rounding. With both off, the point comes back unchanged and without guides.
TEST(VectorSnap, SwitchesAndCmd) {
    WidthDoc d;
    CanvasPointerEvent e = d.at(0, 0);
    e.cmd = true;  // no object snapping; pixels still round
    auto r = snap_vector_point(d.s, {403.4, 25.6}, std::nullopt, {}, e);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->point, (geom::Point{403, 26}));
    d.s.tabs[0].view.snap_pixel = false;
    r = snap_vector_point(d.s, {403.4, 25.6}, std::nullopt, {}, e);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->point, (geom::Point{403.4, 25.6}));
    EXPECT_TRUE(r->guides.empty());
    e.cmd = false;
    r = snap_vector_point(d.s, {403.4, 25.6}, std::nullopt, {}, e);
    EXPECT_DOUBLE_EQ(r->point.x, 400);
    EXPECT_DOUBLE_EQ(r->point.y, 25);  // the box's middle
}

TEST(VectorSnap, KeepPointSelection) {
    // The second list is emptied in both cases; the flag decides whether the first one survives,
    // and the layer 7 stays.
    const LayerSelection sel{{1, 2}, {0}, 7};
    EXPECT_EQ(keep_point_selection(sel, true), (LayerSelection{{1, 2}, {}, 7}));
    EXPECT_EQ(keep_point_selection(sel, false), (LayerSelection{{}, {}, 7}));
}

}  // namespace
}  // namespace brendosta::engine
