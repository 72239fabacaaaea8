/*
 * Checks the point a selection rotates about: the centre of its box by default, or a point set by
 * the user and kept for that selection. Reading the origin compares the stored selection with the
 * current one without changing anything, while the show command also resets a stored origin that
 * belongs to another selection. Visibility of the handle is tracked separately from the origin's
 * position. The tests drive a session with one document through its active tab.
 */
#include "engine/canvas/rotation_origin.h"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/new_file.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

// Layer a has its box centre at (50, 25) and layer b at (210, 10), so the expected points tell the
// two apart.
struct Fixture {
    Session s;
    NodeId a = 0, b = 0;
    Fixture() {
        model::Document doc = new_file_document(std::string("d"));
        a = *model::add_new_node(doc, doc.pages[0], model::Rectangle{}, "a", 0, 0, 100, 50);
        b = *model::add_new_node(doc, doc.pages[0], model::Rectangle{}, "b", 200, 0, 20, 20);
        // The document is moved into the session here, so both layers must be added before this.
        s = session_with_document(std::move(doc));
    }
    DocumentTab& tab() { return s.tabs[s.active]; }
    model::Document& doc() { return document_make_mut(tab().document); }
};

// A failed ASSERT_TRUE returns from this helper only; it keeps the empty optional from being read,
// but the calling test goes on.
void expect_near(std::optional<geom::Point> p, geom::Point q) {
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->x, q.x, 1e-9);
    EXPECT_NEAR(p->y, q.y, 1e-9);
}

TEST(RotationOrigin, BelongsToItsSelection) {
    Fixture f;
    // With nothing selected there is nothing to attach the origin to, so the command fails rather
    // than storing the point.
    auto none = set_rotation_origin(f.s, geom::Point{1, 1});
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().text(),
              "command `transform.setRotationOrigin` is not available right now: nothing is selected");

    f.tab().selection = {f.a};
    expect_near(rotation_origin(f.tab()), {50, 25});
    ASSERT_TRUE(set_rotation_origin(f.s, geom::Point{10, 10}));
    expect_near(rotation_origin(f.tab()), {10, 10});
    f.tab().selection = {f.b};
    expect_near(rotation_origin(f.tab()), {210, 10});  // another selection: the box centre at once
    f.tab().selection = {f.a};
    expect_near(rotation_origin(f.tab()), {10, 10});  // the stored selection matches again

    // Moving the layer carries the origin with it.
    model::node_mut(f.doc(), f.a)->transform = geom::Affine::translate(5, 0) * geom::Affine::rotate(M_PI / 2);
    // The origin is held in the layer's own coordinates: the quarter turn takes (10, 10) to (-10,
    // 10), and the shift of 5 makes it (-5, 10).
    expect_near(rotation_origin(f.tab()), {-5, 10});

    // Another selection brought up to date: automatic again.
    f.tab().selection = {f.b, f.a};
    // Unlike the plain reads above, this call drops the stored origin, so going back to layer a
    // below no longer restores it.
    ASSERT_TRUE(show_rotation_origin(f.s, true));
    EXPECT_EQ(f.tab().rotation_origin.kind, RotationOriginState::Kind::automatic);
    f.tab().selection = {f.a};
    ASSERT_TRUE(show_rotation_origin(f.s, std::nullopt));
    EXPECT_EQ(f.tab().rotation_origin.kind, RotationOriginState::Kind::automatic);
}

TEST(RotationOrigin, SingularLayerFallsBackToAutomatic) {
    Fixture f;
    f.tab().selection = {f.a};
    // A horizontal scale of 0 can't be inverted, so a page point has no place in the layer's
    // coordinates. Setting it still succeeds, but leaves the origin automatic.
    model::node_mut(f.doc(), f.a)->transform = geom::Affine::scale(0, 1);
    ASSERT_TRUE(set_rotation_origin(f.s, geom::Point{3, 4}));
    EXPECT_EQ(f.tab().rotation_origin.kind, RotationOriginState::Kind::automatic);
    ASSERT_TRUE(set_rotation_origin(f.s, std::nullopt));
    EXPECT_EQ(f.tab().rotation_origin.kind, RotationOriginState::Kind::automatic);
}

TEST(RotationOrigin, ShownHandle) {
    Fixture f;
    f.tab().selection = {f.a};
    EXPECT_EQ(shown_rotation_origin(f.tab()), std::nullopt);  // never used
    // Without a value the command toggles, and it returns the new visibility.
    EXPECT_EQ(*show_rotation_origin(f.s, std::nullopt), true);
    expect_near(shown_rotation_origin(f.tab()), {50, 25});
    f.tab().text_edit = TextEditState{f.a, 0, 0, false, std::nullopt};
    // Text editing hides the handle without switching it off: the toggle below returns false, so
    // it was still on.
    EXPECT_EQ(shown_rotation_origin(f.tab()), std::nullopt);
    f.tab().text_edit.reset();
    EXPECT_EQ(*show_rotation_origin(f.s, std::nullopt), false);
    EXPECT_EQ(shown_rotation_origin(f.tab()), std::nullopt);
}

TEST(RotationOrigin, BoxCentreInTheSharedOrientation) {
    model::Document doc = new_file_document(std::string("d"));
    NodeId p = doc.pages[0];
    NodeId x = *model::add_new_node(doc, p, model::Rectangle{}, "x", 0, 0, 10, 10);
    NodeId y = *model::add_new_node(doc, p, model::Rectangle{}, "y", 0, 0, 10, 30);
    const geom::Affine r = geom::Affine::rotate(M_PI / 4);
    model::node_mut(doc, x)->transform = r;
    // The shift applies before the turn, so y starts 40 along the rotated axis, not 40 across the
    // page.
    model::node_mut(doc, y)->transform = r * geom::Affine::translate(40, 0);
    // In the shared 45° orientation the box runs from (0, 0) to (50, 30); the page-aligned box of the two
    // would centre at x = 10√2 instead.
    expect_near(selection_box_center(doc, std::vector<NodeId>{x, y}), r.apply(geom::Point{25, 15}));
    expect_near(selection_box_center(doc, std::vector<NodeId>{x}), r.apply(geom::Point{5, 5}));
    // A selection with no existing layer has no box, and so no centre.
    EXPECT_EQ(selection_box_center(doc, std::vector<NodeId>{999999}), std::nullopt);
}

}  // namespace
}  // namespace brendosta::engine
