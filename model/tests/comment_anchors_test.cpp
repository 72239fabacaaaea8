/*
 * Checks how comment pins attach to layers: turning a JSON anchor parameter into a layer id,
 * finding the frame a thread belongs to, and keeping pins in place after the document is edited.
 * Each test builds its own small document from the Pins fixture. The sync tests copy the document,
 * edit the original, then pass both to sync_comment_anchors, which needs the earlier copy to learn
 * where a vanished layer was.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/comment_anchors.h"
#include "model/node_geometry.h"
#include "model/tree.h"

namespace brendosta::model {
namespace {

using json::Json;

// Page 1: Card (frame at 100,100, 200x100) holding Group (at 10,10) holding Button (frame at 5,5,
// 50x20); Hidden (a hidden frame at 400,0); Page 2: empty.
struct Pins {
    Document doc = new_document("Doc");
    // The ids are 0 until the constructor creates the layers.
    NodeId page = 0, other_page = 0, card = 0, group = 0, button = 0, hidden = 0;

    // Parents are created before their children, since each call needs the parent's id. Positions
    // are relative to the parent, so the button's corner lies at 100 + 10 + 5 = 115 on both page
    // axes. The touched record is emptied last, so that the setup edits do not show up in it.
    Pins() {
        page = add_page(doc, "Page 1");
        other_page = add_page(doc, "Page 2");
        card = *add_new_node(doc, page, Frame{}, "Card", 100, 100, 200, 100);
        group = *add_new_node(doc, card, Group{}, "Group", 10, 10, 80, 40);
        button = *add_new_node(doc, group, Frame{}, "Button", 5, 5, 50, 20);
        hidden = *add_new_node(doc, page, Frame{}, "Hidden", 400, 0, 100, 100);
        node_mut(doc, hidden)->visible = false;
        doc.touched.clear();
    }

    // Stores a thread on the first page and returns the stored record, not the local copy. With an
    // anchor, x and y are relative to that layer: (4, 6) on the button is page position (119,
    // 121). Without one they are page coordinates.
    Comment& pin(std::uint64_t id, std::optional<NodeId> anchor, double x, double y) {
        Comment c;
        c.id = id;
        c.page = page;
        c.anchor = anchor;
        c.x = x;
        c.y = y;
        doc.comments.push_back(c);
        return *doc.comments.mutate(id);
    }
    // The id must belong to a stored thread, because the lookup result is dereferenced unchecked.
    const Comment& thread(std::uint64_t id) const { return *doc.comments.find(id); }
};

TEST(CommentAnchors, ResolvingTheAnchorParameter) {
    Pins f;
    NodeId elsewhere = *add_new_node(f.doc, f.other_page, Frame{}, "Far", 0, 0, 10, 10);
    // One unit inside the button on both axes, which is page position (116, 116).
    const geom::Point inside_button{100 + 10 + 5 + 1, 100 + 10 + 5 + 1};
    struct Case {
        std::string name;
        Json anchor;
        geom::Point point;
        std::optional<NodeId> expected;
    };
    // An id, given as a whole number or as "0:" text, is accepted when it names a layer on this
    // page, even a group and even when the point is far away. The value true searches by point
    // instead and returns frames: (180, 140) is inside the group, which spans 110..190 by
    // 110..150, but the answer is the card. Anything else means no anchor.
    const std::vector<Case> cases = {
        {"null", nullptr, inside_button, std::nullopt},
        {"false", false, inside_button, std::nullopt},
        {"a list", Json::array({f.card}), inside_button, std::nullopt},
        {"an object", Json::object(), inside_button, std::nullopt},
        {"a negative number", -1, inside_button, std::nullopt},
        {"a fraction", 2.5, inside_button, std::nullopt},
        {"a layer id", f.group, {0, 0}, f.group},
        {"a whole number as a float", static_cast<double>(f.card), {0, 0}, f.card},
        {"id text", "0:" + std::to_string(f.card), {0, 0}, f.card},
        {"the page itself", f.page, {0, 0}, std::nullopt},
        {"a layer on another page", elsewhere, {0, 0}, std::nullopt},
        {"a missing layer", 99999, {0, 0}, std::nullopt},
        {"true: the innermost frame, through the group", true, inside_button, f.button},
        {"true: in the group but outside the button", true, {100 + 10 + 70, 100 + 10 + 30}, f.card},
        {"true: on the right edge of the card", true, {300, 150}, f.card},
        {"true: on empty canvas", true, {1000, 1000}, std::nullopt},
        {"true: a hidden frame is not hit", true, {450, 50}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolve_comment_anchor(f.doc, f.page, c.point, c.anchor), c.expected) << c.name;
}

TEST(CommentAnchors, TheSearchEndsInATreeThatLoops) {
    Pins f;
    // Damaged: the button is its own child, placed where it is, so every level is hit again.
    f.doc.nodes.mutate(f.button)->transform = geom::Affine{};
    f.doc.nodes.mutate(f.button)->children.push_back(f.button);
    // With the identity transform the button covers 110..160 by 110..130, so the point hits it
    // again at each level. A search that followed children without a limit would never return.
    EXPECT_EQ(resolve_comment_anchor(f.doc, f.page, {116, 116}, true), f.button);
}

TEST(CommentAnchors, ThreadFrame) {
    Pins f;
    // The button is itself a frame, yet the answer is the card, the frame that sits directly on
    // the page. Threads without an anchor are placed by their position.
    EXPECT_EQ(comment_thread_frame(f.doc, f.pin(1, f.button, 1, 1)), f.card);
    EXPECT_EQ(comment_thread_frame(f.doc, f.pin(2, std::nullopt, 150, 150)), f.card);
    // Unlike the anchor search, the right edge lies outside.
    EXPECT_EQ(comment_thread_frame(f.doc, f.pin(3, std::nullopt, 300, 150)), std::nullopt);
    EXPECT_EQ(comment_thread_frame(f.doc, f.pin(4, std::nullopt, 450, 50)), std::nullopt);  // hidden
    // An anchor on a layer outside any frame gives no thread frame.
    NodeId rect = *add_new_node(f.doc, f.page, Rectangle{}, "Loose", 0, 0, 10, 10);
    EXPECT_EQ(comment_thread_frame(f.doc, f.pin(5, rect, 1, 1)), std::nullopt);  // not frame-like
}

TEST(CommentAnchors, PinsFollowTheirLayersToAnotherPage) {
    Pins f;
    f.pin(1, f.card, 20, 30);
    f.pin(2, std::nullopt, 20, 30);
    // The copy must be taken before the edit, since the sync compares the two states.
    const Document before = f.doc;
    ASSERT_TRUE(move_node(f.doc, f.card, f.other_page));
    // Read after the move but before the sync: the position comes from the anchor layer, so
    // correcting the thread's page must not shift it.
    const geom::Point on_page = comment_page_position(f.doc, f.thread(1));
    sync_comment_anchors(f.doc, before);
    EXPECT_EQ(f.thread(1).page, f.other_page);
    EXPECT_EQ(f.thread(1).anchor, f.card);
    EXPECT_EQ(f.thread(1).x, 20);
    EXPECT_EQ(f.thread(1).y, 30);
    EXPECT_EQ(comment_page_position(f.doc, f.thread(1)), on_page);
    EXPECT_EQ(f.thread(2).page, f.page);  // unanchored pins stay
}

TEST(CommentAnchors, PinsOfDeletedLayersKeepTheirPagePosition) {
    Pins f;
    f.pin(1, f.button, 4, 6);  // page position 119 + 4, 119 + 6
    const geom::Point where = comment_page_position(f.doc, f.thread(1));
    ASSERT_EQ(where, (geom::Point{119, 121}));

    // The button goes: the pin moves to the group, the nearest surviving ancestor.
    Document before = f.doc;
    ASSERT_TRUE(delete_node(f.doc, f.button));
    // The pin is rebased onto the group: its offset becomes (5 + 4, 5 + 6) = (9, 11), which leaves
    // the page position unchanged.
    sync_comment_anchors(f.doc, before);
    EXPECT_EQ(f.thread(1).anchor, f.group);
    EXPECT_EQ(comment_page_position(f.doc, f.thread(1)), where);

    // The whole card goes: the pin stays on the page where it was.
    before = f.doc;
    // The earlier state was copied again just above, because the pin now hangs on the group.
    // Deleting the card takes the group with it, so no ancestor survives.
    ASSERT_TRUE(delete_node(f.doc, f.card));
    sync_comment_anchors(f.doc, before);
    EXPECT_EQ(f.thread(1).anchor, std::nullopt);
    EXPECT_EQ(f.thread(1).page, f.page);
    EXPECT_EQ((geom::Point{f.thread(1).x, f.thread(1).y}), where);
}

TEST(CommentAnchors, AnAncestorOnAnotherPageIsNoNewAnchor) {
    Pins f;
    f.pin(1, f.button, 0, 0);
    Document before = f.doc;
    ASSERT_TRUE(move_node(f.doc, f.card, f.other_page));
    // The group and the card still exist, but on the other page. Anchoring to them would carry the
    // pin along, so it is detached and keeps the button's old corner, (115, 115), on its own page.
    ASSERT_TRUE(delete_node(f.doc, f.button));
    sync_comment_anchors(f.doc, before);
    EXPECT_EQ(f.thread(1).anchor, std::nullopt);
    EXPECT_EQ(f.thread(1).page, f.page);
    EXPECT_EQ((geom::Point{f.thread(1).x, f.thread(1).y}), (geom::Point{115, 115}));
}

TEST(CommentAnchors, AnAnchorMissingOnBothSidesIsLeftAlone) {
    Pins f;
    f.pin(1, 4242, 7, 8);
    // Neither state has layer 4242, so there is no position to recover. The list is copied first
    // to show that the sync leaves it as it was.
    const CommentList list = f.doc.comments;
    const Document before = f.doc;
    sync_comment_anchors(f.doc, before);
    EXPECT_TRUE(f.doc.comments.same_as(list));
}

}  // namespace
}  // namespace brendosta::model
