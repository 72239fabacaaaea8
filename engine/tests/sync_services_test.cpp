/*
 * Runs edits through a real session and checks what the document looks like once the edit is
 * finished. Two tests place a closure in the test_edit() hook and run the "test.edit" command, so
 * that the closure's change goes through the same path as a command, then read the result from the
 * session's first tab. The last test builds tabs directly and checks what opening does to a broken
 * tree and to a sound one.
 */
#include <gtest/gtest.h>

#include "engine/dispatcher.h"
#include "engine/tests/engine_fixture.h"
#include "engine/tests/instance_fixture.h"
#include "model/node_geometry.h"

namespace brendosta::engine {
namespace {

using json::Json;
using model::Document;

class SyncServices : public ::testing::Test {
  protected:
    // The closures capture locals of the test by reference, so the hook is emptied before another
    // test could call one whose locals are gone.
    void TearDown() override { testing::test_edit() = nullptr; }
};

TEST_F(SyncServices, APinOfADeletedLayerMovesToItsFrame) {
    Document doc = model::new_document("Doc");
    NodeId page = model::add_page(doc, "Page 1");
    NodeId frame = *model::add_new_node(doc, page, model::Frame{}, "Card", 100, 100, 200, 100);
    NodeId button = *model::add_new_node(doc, frame, model::Rectangle{}, "Button", 10, 10, 50, 20);
    model::Comment pin;
    pin.id = 1;
    pin.page = page;
    pin.anchor = button;
    pin.x = 5;
    pin.y = 5;
    doc.comments.push_back(pin);
    // Drops the marks left by the setup, so that only the deletion counts as the edit.
    doc.touched.clear();

    Session s = testing::edit_session(doc);
    testing::test_edit() = [&](Document& d) { (void)model::delete_node(d, button); };
    ASSERT_TRUE(execute_command(s, "test.edit", Json::object()));
    const model::Comment& after = *s.tabs[0].document->comments.find(1);
    EXPECT_EQ(after.anchor, frame);
    // The pin keeps its place on the page: 100 + 10 + 5 = 115 before the deletion, and still 115
    // when measured from the frame.
    EXPECT_EQ(model::comment_page_position(*s.tabs[0].document, after), (geom::Point{115, 115}));
}

TEST_F(SyncServices, SizingThatNoLongerFitsBecomesFixed) {
    Document doc = model::new_document("Doc");
    NodeId page = model::add_page(doc, "Page 1");
    NodeId frame = *model::add_new_node(doc, page, model::Frame{}, "Stack", 0, 0, 200, 100);
    NodeId child = *model::add_new_node(doc, frame, model::Rectangle{}, "Bar", 0, 0, 50, 20);
    model::node_mut(doc, frame)->layout = model::AutoLayout{};
    model::node_mut(doc, frame)->child_layout->sizing_h = model::Sizing::hug;
    model::node_mut(doc, child)->child_layout->sizing_h = model::Sizing::fill;
    doc.touched.clear();

    Session s = testing::edit_session(doc);
    // The closure writes to the frame alone, yet the child's fill has to go too, since it needs a
    // parent with auto layout.
    testing::test_edit() = [&](Document& d) { model::node_mut(d, frame)->layout = std::nullopt; };
    ASSERT_TRUE(execute_command(s, "test.edit", Json::object()));
    const Document& now = *s.tabs[0].document;
    EXPECT_EQ(model::node_by_id(now, frame)->child_layout->sizing_h, model::Sizing::fixed);
    EXPECT_EQ(model::node_by_id(now, child)->child_layout->sizing_h, model::Sizing::fixed);
}

TEST(NewTab, ADamagedTreeIsRepairedAndASoundOneKeepsItsRecords) {
    Document damaged = testing::doc_with_rects(2);
    NodeId page = damaged.pages[0];
    NodeId a = model::node_by_id(damaged, page)->children[0];
    // Writing the child list directly makes it hold three entries for two layers; the repair must
    // bring it back to two.
    damaged.nodes.mutate(page)->children.push_back(a);  // listed twice
    ASSERT_FALSE(model::check_tree(damaged).empty());
    DocumentTab tab = new_tab_from_document(damaged);
    EXPECT_TRUE(model::check_tree(*tab.document).empty());
    EXPECT_EQ(model::node_by_id(*tab.document, page)->children.size(), 2u);

    Document sound = testing::doc_with_rects(2);
    DocumentTab other = new_tab_from_document(sound);
    // Compares addresses, not contents: the tab must share the page's record with the source
    // document, so a repair that rewrote a sound tree would fail here.
    EXPECT_EQ(model::node_by_id(*other.document, sound.pages[0]), model::node_by_id(sound, sound.pages[0]));
}

}  // namespace
}  // namespace brendosta::engine
