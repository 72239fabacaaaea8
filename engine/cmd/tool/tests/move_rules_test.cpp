// Moves and handle drags against the instance rules, and the distances shown while moving with Alt.

#include <gtest/gtest.h>

#include "engine/cmd/component/tests/component_fixture.h"
#include "engine/cmd/tool/canvas_events.h"
#include "engine/cmd/tool/tests/pointer_driver.h"
#include "engine/snapshots.h"
#include "model/node_geometry.h"

namespace brendosta::engine {
namespace {

using namespace testing;

// Sends presses, drags and releases to small documents and checks three moments: the interaction a
// press starts, what the drag shows, and what the release leaves in the document and undo history.
// The Pointer holds the Session by reference, so its events and direct edits of tabs[0] act on the
// same state. For the instance tests the component's rectangle at (10, 10) reappears in an
// instance at x = 200, so the selected copy covers 210 to 260 across and 10 to 60 down.
struct InstanceFixture {
    DocBuilder b;
    Session s;
    NodeId inner = 0;  // the copy of the rectangle inside the instance
    InstanceFixture() {
        const NodeId frame = b.frame("Card", 0, 0, 100, 100);
        const NodeId shape = b.rect("Shape", 10, 10, 50, 50, frame);
        s = b.session();
        s.tabs[0].view.snap_objects = false;
        const NodeId main = make_component(s, frame);
        const NodeId inst = make_instance(s, main, 200, 0);
        inner = copy_in(s, inst, shape);
        s.tabs[0].selection = {inner};
    }
    std::size_t steps() const { return s.tabs[0].history.undo.size(); }
};

TEST(InstanceRules, MovingALayerInsideAnInstanceIsShownRefusedAndUndone) {
    InstanceFixture f;
    const std::size_t before = f.steps();
    const Snapshot at_press = f.s.tabs[0].document;
    Pointer p{f.s, {}};
    p.press(235, 35);
    ASSERT_TRUE(std::holds_alternative<MoveLayersState>(f.s.tools.interaction));
    p.drag(255, 35);
    EXPECT_EQ(f.s.tools.cursor.kind, CursorKind::NotAllowed);
    p.release(255, 35);
    EXPECT_EQ(f.steps(), before);
    // The step count alone would not notice a layer left in its moved place, so the content is
    // compared with the snapshot taken before the press.
    EXPECT_TRUE(document_snapshot_eq(*at_press, doc_of(f.s)));
}

// An instance keeps its layers' positions but lets their sizes be overridden: a drag of the left edge
// moves the layer and is undone at the release, one of the right edge is kept.
TEST(InstanceRules, AResizeThatMovesALayerInsideAnInstanceIsUndoneAtTheRelease) {
    struct Case {
        double edge, to;
        bool refused;
    };
    for (const Case& c : {Case{210, 190, true}, Case{260, 280, false}}) {
        InstanceFixture f;
        const std::size_t before = f.steps();
        Pointer p{f.s, {}};
        p.press(c.edge, 35);
        ASSERT_TRUE(std::holds_alternative<ResizeLayersState>(f.s.tools.interaction)) << c.edge;
        p.drag(c.to, 35);
        // Both drags widen the copy by 20, from 50 to 70, and both are shown while the button is
        // down; only the release tells them apart.
        EXPECT_EQ(node(f.s, f.inner)->width, 70) << c.edge;
        p.release(c.to, 35);
        EXPECT_EQ(f.steps(), before + (c.refused ? 0 : 1)) << c.edge;
        EXPECT_EQ(node(f.s, f.inner)->width, c.refused ? 50 : 70) << c.edge;
    }
}

TEST(InstanceRules, AFreeMoveStillShowsTheDefaultCursorAndIsOneStep) {
    DocBuilder b;
    const NodeId r = b.rect("R", 0, 0, 20, 20);
    Session s = b.session();
    s.tabs[0].view.snap_objects = false;
    Pointer p{s, {}};
    p.press(10, 10);
    p.drag(40, 10);
    EXPECT_EQ(s.tools.cursor.kind, CursorKind::Default);
    p.release(40, 10);
    EXPECT_EQ(s.tabs[0].history.undo.size(), 1u);
    EXPECT_EQ(model::node_page_bounds(doc_of(s), r)->x0, 30);
}

// A click in the hole of a square with a smaller one subtracted misses it, unless it holds the selection.
TEST(PointSelection, BooleanHolesMissUnlessSelected) {
    DocBuilder b;
    const NodeId op = b.add(model::BooleanOp{model::BoolOp::subtract}, "Op", 0, 0, 100, 100);
    const NodeId big = b.rect("Big", 0, 0, 100, 100, op);
    const NodeId small = b.rect("Small", 40, 40, 20, 20, op);
    for (NodeId id : {big, small})
        b.node(id).fills = {model::paint_solid({0, 0, 0, 1})};
    Session s = b.session();
    const auto& tab = s.tabs[0];
    // (50, 50) lies inside Small, which covers 40 to 60 both ways and is cut out of Big; (10, 10)
    // lies in what is left.
    EXPECT_EQ(select_at_point(tab, doc_of(s), {50, 50}, 0), std::nullopt);
    EXPECT_TRUE(select_at_point(tab, doc_of(s), {10, 10}, 0));
    Pointer p{s, {}};
    p.press(50, 50);
    EXPECT_TRUE(std::holds_alternative<MarqueeState>(s.tools.interaction)) << "the hole is empty canvas";
    p.release(50, 50);
    // Set only after the release, so that the selection tested is this one and not what the
    // marquee left.
    s.tabs[0].selection = {big};
    EXPECT_TRUE(select_at_point(s.tabs[0], doc_of(s), {50, 50}, 0)) << "operands are tested directly";
}

TEST(DuplicateDrag, TheDuplicateCommandRepeatsItsOffset) {
    DocBuilder b;
    b.rect("R", 100, 100, 50, 50);
    Session s = b.session();
    s.tabs[0].view.snap_objects = false;
    CanvasPointerEvent alt_mods;
    alt_mods.alt = true;
    Pointer alt{s, alt_mods};
    alt.press(120, 120);
    alt.drag(220, 130);
    alt.release(220, 130);
    ASSERT_EQ(children(s, b.page).size(), 2u);
    run(s, "edit.duplicate");
    ASSERT_EQ(children(s, b.page).size(), 3u);
    // The drag moved the copy by (100, 10) to (200, 110), and the command adds the same again:
    // (300, 120). Reading the first selected layer relies on the duplicate being selected.
    const geom::Rect third = *model::node_page_bounds(doc_of(s), s.tabs[0].selection.at(0));
    EXPECT_EQ(third, (geom::Rect{300, 120, 350, 170}));
}

TEST(MoveMeasure, AltShowsTheGapsToTheNeighbours) {
    DocBuilder b;
    b.rect("A", 0, 0, 20, 20);
    b.rect("M", 50, 0, 20, 20);
    b.rect("C", 130, 0, 20, 20);
    Session s = b.session();
    s.tabs[0].view.snap_objects = false;
    Pointer plain{s, {}};
    CanvasPointerEvent alt_mods;
    alt_mods.alt = true;
    Pointer alt{s, alt_mods};
    // The press comes without Alt, since an Alt press and drag would duplicate, as in the test
    // above. Both pointers drive one session, so the second can continue the first one's gesture.
    plain.press(60, 10);
    alt.drag(70, 10);  // M now spans 60 … 80
    std::vector<std::string> labels;
    for (const OverlayItem& g : s.tools.overlay.guides)
        if (g.label) labels.push_back(*g.label);
    // A ends at 20 and C starts at 130, so the gaps are 60 - 20 = 40 and 130 - 80 = 50. Sorting
    // keeps the check free of the order in which guides are added.
    std::sort(labels.begin(), labels.end());
    EXPECT_EQ(labels, (std::vector<std::string>{"40", "50"}));
    plain.drag(71, 10);
    for (const OverlayItem& g : s.tools.overlay.guides)
        EXPECT_FALSE(g.label && (*g.label == "40" || *g.label == "50")) << "measurement ends without Alt";
    plain.release(71, 10);
    EXPECT_EQ(s.tabs[0].history.undo.back().label, "Move");
}

}  // namespace
}  // namespace brendosta::engine
