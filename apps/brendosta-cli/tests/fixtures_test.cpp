/*
 * Pins down the sample-document builders and layer lookups with documents built in memory, so no
 * file or process is involved. A test typically gets a page from `new_document_with_page`, adds
 * layers with `add_new_node`, passes the returned ids to the helper under test and compares
 * positions, ids or counts. The drag test goes one step further and hands its document to an
 * engine session, because a preview step needs an open tab and a running gesture. Ids such as
 * 999999 and 424242 stand for layers that don't exist.
 */
#include <gtest/gtest.h>

#include "apps/brendosta-cli/files.h"
#include "apps/brendosta-cli/fixtures.h"
#include "engine/history.h"
#include "model/node_geometry.h"
#include "model/tree.h"

namespace brendosta::cli {
namespace {

TEST(CliFixtures, CircleRingPlacesCirclesAroundTheCentre) {
    model::Document doc = new_document_with_page("Ring");
    NodeId page = doc.pages.front();
    // With 24 circles the step is 360 / 24 = 15 degrees. Index 0 sits at angle 0 and index 6 at 6
    // × 15 = 90 degrees, so a ring of radius 120 around (200, 200) puts them at (320, 200) and
    // (200, 320). The sine and cosine are inexact, hence the tolerance.
    auto ids = add_circle_ring(doc, page, 0, 24);
    ASSERT_EQ(ids.size(), 24u);
    const model::Node& first = *model::node_by_id(doc, ids[0]);
    EXPECT_NEAR(first.transform.e, 320, 1e-9);
    EXPECT_NEAR(first.transform.f, 200, 1e-9);
    EXPECT_EQ(first.name, "Circle");
    EXPECT_EQ(first.width, 90);
    const model::Node& seventh = *model::node_by_id(doc, ids[6]);
    EXPECT_NEAR(seventh.transform.e, 200, 1e-9);
    EXPECT_NEAR(seventh.transform.f, 320, 1e-9);
    NodeId rect = *model::add_new_node(doc, page, model::Rectangle{}, "Rectangle", 0, 0, 1, 1);
    EXPECT_TRUE(add_circle_ring(doc, rect, 0, 3).empty());  // a rectangle holds no layers
    EXPECT_TRUE(is_rectangle_named_rectangle(doc, rect));
    EXPECT_FALSE(is_rectangle_named_rectangle(doc, ids[0]));
    // Lookups with an unknown id answer false or nullopt, so callers needn't check first that the
    // layer exists.
    EXPECT_FALSE(is_frame_like(doc, 999999));
    EXPECT_EQ(layer_name(doc, 999999), std::nullopt);
}

TEST(CliFixtures, InstancesFollowingCountNestedInstances) {
    model::Document doc = new_document_with_page("Inst");
    NodeId page = doc.pages.front();
    NodeId button = *model::add_new_node(doc, page, model::Component{}, "Button", 0, 0, 10, 10);
    NodeId card = *model::add_new_node(doc, page, model::Component{}, "Card", 0, 0, 10, 10);
    NodeId inner = *model::add_new_node(doc, card, model::Instance{button, {}}, "Button", 0, 0, 10, 10);
    // The component named in the Instance and the `source` link are set separately.
    // `count_instances_of` goes by the component, while `count_instances_following` walks `source`
    // links: `nested` reaches `button` through `inner`. `card_copy` names `card` but is given no
    // `source`, which is why following `card` counts 0.
    model::node_mut(doc, inner)->source = button;
    NodeId card_copy = *model::add_new_node(doc, page, model::Instance{card, {}}, "Card", 0, 0, 10, 10);
    NodeId nested = *model::add_new_node(doc, card_copy, model::Instance{button, {}}, "Button", 0, 0, 10, 10);
    model::node_mut(doc, nested)->source = inner;
    EXPECT_EQ(count_instances_of(doc, button), 2u);
    EXPECT_EQ(count_instances_following(doc, button), 2u);  // inner directly, nested through inner
    EXPECT_EQ(count_instances_following(doc, card), 0u);
    EXPECT_TRUE(is_component(doc, card));
    constexpr std::string_view kPath[] = {"Button"};
    EXPECT_EQ(descendant_by_names(doc, card, kPath), inner);
    // An empty path has no step to take, so the starting layer itself is the answer.
    EXPECT_EQ(descendant_by_names(doc, card, {}), card);
}

TEST(CliFixtures, NearestScreenKeepsTheEarlierOnTies) {
    model::Document doc = new_document_with_page("Screens");
    NodeId page = doc.pages.front();
    NodeId a = *model::add_new_node(doc, page, model::Frame{}, "A", 0, 0, 100, 100);
    (void)model::add_new_node(doc, page, model::Frame{}, "B", 100, 0, 100, 100);
    NodeId c = *model::add_new_node(doc, page, model::Frame{}, "C", 1000, 0, 100, 100);
    // A covers x 0 to 100 and B 100 to 200, so x = 100 is equally near to both and the one added
    // first wins.
    EXPECT_EQ(nearest_screen_to_point(doc, page, {100, 50}), a);
    EXPECT_EQ(nearest_screen_to_point(doc, page, {900, 0}), c);
    model::Document empty = new_document_with_page("E");
    EXPECT_EQ(nearest_screen_to_point(empty, empty.pages.front(), {0, 0}), std::nullopt);
}

TEST(CliFixtures, MovedSeriesStartsEachCopyFromTheGivenDocument) {
    model::Document doc = new_document_with_page("M");
    NodeId r = *model::add_new_node(doc, doc.pages.front(), model::Rectangle{}, "r", 5, 7, 1, 1);
    // The range is half open: 1 to 4 gives steps 1, 2 and 3. Step i moves the layer by 6 × i from
    // its own x of 5, giving 11, 17 and 23. Adding each offset to the previous copy instead would
    // end at 41.
    auto series = moved_document_series(doc, r, 1, 4);
    ASSERT_EQ(series.size(), 3u);
    EXPECT_EQ(model::node_by_id(*series[0], r)->transform.e, 11);
    EXPECT_EQ(model::node_by_id(*series[2], r)->transform.e, 23);
    EXPECT_EQ(model::node_by_id(*series[2], r)->transform.f, 7);
    // An unknown layer still yields one document per step, so the length depends on the range
    // alone.
    EXPECT_EQ(moved_document_series(doc, 424242, 0, 2).size(), 2u);
}

TEST(CliFixtures, DragPreviewMovesFromTheGestureBase) {
    model::Document doc = new_document_with_page("Drag");
    NodeId r = *model::add_new_node(doc, doc.pages.front(), model::Rectangle{}, "r", 0, 0, 10, 10);
    doc.touched.clear();
    engine::Session s = engine::session_with_document(std::move(doc));
    EXPECT_EQ(drag_preview_step(s, 5).error().text(), "no gesture in progress");
    // `drag_preview_step` takes no layer id, so what it moves has to come from the session: the
    // selection is made first, then the gesture begins.
    engine::set_selection(s, {r});
    ASSERT_TRUE(engine::begin_gesture(s, "Move"));
    const engine::Snapshot start = s.tabs[0].document;
    ASSERT_TRUE(drag_preview_step(s, 0));
    EXPECT_EQ(s.tabs[0].document, start);
    ASSERT_TRUE(drag_preview_step(s, 30));
    // Offsets count from where the gesture began. After 30, a step of 40 leaves the layer at 40,
    // not 70, and previews add no undo entry while the gesture is still open.
    ASSERT_TRUE(drag_preview_step(s, 40));
    EXPECT_EQ(model::node_by_id(*s.tabs[0].document, r)->transform.e, 40);
    EXPECT_EQ(engine::undo_count(s.tabs[0]), 0u);
    engine::Session none;
    EXPECT_EQ(drag_preview_step(none, 1).error().text(), "no open document");
}

TEST(CliFixtures, SyntheticDocumentsHaveTheAskedLayerCount) {
    for (std::size_t n : {1u, 30u, 1000u}) {
        model::Document doc = synthetic_document(n);
        EXPECT_EQ(doc.nodes.size(), n + 1) << n;  // the page too
        EXPECT_TRUE(model::check_tree(doc).empty());
    }
    EXPECT_EQ(size_labels(std::vector<std::uint64_t>{10, 2000}, SizeKind::layers),
              (std::vector<std::string>{"10 layers", "2000 layers"}));
    EXPECT_EQ(size_labels(std::vector<std::uint64_t>{5}, SizeKind::instances),
              (std::vector<std::string>{"5 inst."}));
}

}  // namespace
}  // namespace brendosta::cli
