/*
 * Tests showing, hiding and locking layers, and nudging them. The toggles are checked by the value
 * in their reply as well as by the layers. Nudging is checked in its two forms: a distance for
 * free layers, and one place in the child order for visible children of an auto layout frame.
 */
#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"

namespace brendosta::engine::testing {
namespace {

TEST(Toggle, VisibleAndLocked) {
    DocBuilder b;
    NodeId a = b.rect("A", 0, 0);
    NodeId h = b.rect("H", 0, 0);
    b.node(h).visible = false;
    Session s = b.session();
    // One layer is visible and one hidden, so the first call shows both. Only when all are visible
    // does the second call hide them.
    EXPECT_EQ(run(s, "object.toggleVisible", Json{{"ids", ids({a, h})}}), (Json{{"visible", true}}));
    EXPECT_TRUE(node(s, h)->visible);
    EXPECT_EQ(run(s, "object.toggleVisible", Json{{"ids", ids({a, h})}}), (Json{{"visible", false}}));
    // The word "yes" is read as true. "maybe" cannot be read, so the next call toggles instead and
    // hides the visible layer.
    EXPECT_EQ(run(s, "object.toggleVisible", Json{{"ids", ids({a})}, {"visible", "yes"}}), (Json{{"visible", true}}));
    EXPECT_EQ(run(s, "object.toggleVisible", Json{{"ids", ids({a})}, {"visible", "maybe"}}),
              (Json{{"visible", false}}));
    set_selection(s, {a});
    // Locking also clears the selection, so the locked layer does not stay selected.
    EXPECT_EQ(run(s, "object.toggleLock"), (Json{{"locked", true}}));
    EXPECT_TRUE(s.tabs[0].selection.empty());
    // Both toggles report errors under the shared name `object.toggle`.
    expect_error(s, "object.toggleLock", Json{{"ids", Json::array()}},
                 "command `object.toggle` is not available right now: nothing is selected (pass `ids`)");
}

TEST(Nudge, FreeLayersMoveByTheAmount) {
    DocBuilder b;
    NodeId frame = b.frame("F", 0, 0, 100, 100);
    NodeId child = b.rect("C", 10, 10, 10, 10, frame);
    Session s = b.session();
    run(s, "transform.nudge", Json{{"ids", ids({frame, child})}, {"dx", 1}, {"dy", 0}});
    EXPECT_EQ(page_x(s, frame), 1);
    EXPECT_EQ(page_x(s, child), 11);  // moved with its frame only
    // The big amount of 10 is taken from the frame's 1, which gives -9.
    run(s, "transform.nudge", Json{{"ids", ids({frame})}, {"dx", -1}, {"big", true}});
    EXPECT_EQ(page_x(s, frame), -9);
    const Snapshot before = s.tabs[0].document;
    // A nudge by nothing succeeds but must leave the same snapshot in the tab, not a changed copy.
    EXPECT_EQ(run(s, "transform.nudge", Json{{"ids", ids({frame})}, {"dx", 0}, {"dy", 0}}), (Json{{"ok", true}}));
    EXPECT_EQ(s.tabs[0].document, before);
}

TEST(Nudge, AutoLayoutChildrenMoveOnePlace) {
    DocBuilder b;
    NodeId row = b.frame("Row", 0, 0, 300, 50);
    NodeId a = b.rect("A", 0, 0, 10, 10, row);
    NodeId bb = b.rect("B", 20, 0, 10, 10, row);
    NodeId c = b.rect("C", 40, 0, 10, 10, row);
    NodeId hidden = b.rect("H", 60, 0, 10, 10, row);
    b.node(hidden).visible = false;
    b.node(row).layout = model::AutoLayout{};
    Session s = b.session();
    // The two neighbours move as a group: both pass A by one place and keep their own order.
    run(s, "transform.nudge", Json{{"ids", ids({bb, c})}, {"dx", -1}});
    EXPECT_EQ(children(s, row), (std::vector<NodeId>{bb, c, a, hidden}));
    // Already at the start: nothing moves and the document stays as it was.
    const Snapshot before = s.tabs[0].document;
    run(s, "transform.nudge", Json{{"ids", ids({bb, c})}, {"dx", -1}});
    EXPECT_EQ(s.tabs[0].document, before);
    // A hidden child moves by the distance.
    const double x = node(s, hidden)->transform.e;
    // Hidden children take no part in the flow, so this one shifts by the small amount of 1
    // although its parent has auto layout.
    run(s, "transform.nudge", Json{{"ids", ids({hidden})}, {"dx", 1}});
    EXPECT_EQ(node(s, hidden)->transform.e, x + 1);
}

}  // namespace
}  // namespace brendosta::engine::testing
