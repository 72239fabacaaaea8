#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/document.h"
#include "model/tree.h"
#include "model/tree_repair.h"

namespace brendosta::model {
namespace {

using Strings = std::vector<std::string>;

// Writes records straight into the map, as a file reader does, without any of the tree edits' checks.
Node& put(Document& doc, NodeId id, NodeKind kind, std::optional<NodeId> parent = {},
          std::vector<NodeId> children = {}) {
    Node n = new_node(id, std::move(kind), "n" + std::to_string(id), 10, 10);
    n.parent = parent;
    n.children = std::move(children);
    doc.nodes.insert_or_assign(id, std::make_shared<Node>(std::move(n)));
    return *doc.nodes.mutate(id);
}

TEST(DocumentCheck, ConsistentDocumentHasNoProblems) {
    Document doc = new_document("f");
    const NodeId page = add_page(doc, "Page 1");
    auto frame = add_new_node(doc, page, Frame{}, "F", 0, 0, 10, 10);
    ASSERT_TRUE(add_new_node(doc, *frame, Rectangle{}, "R", 0, 0, 1, 1));
    library_components_page(doc);
    EXPECT_EQ(check_tree(doc), Strings{});
}

TEST(DocumentCheck, ChildListedTwiceWithAnotherParent) {
    // Dense ids and ids spread over client spaces take different lookup paths.
    for (const NodeId base : {NodeId{0}, NodeId{7} << 32, NodeId{1} << 60}) {
        const auto id = [&](NodeId low) { return base + low; };
        const auto txt = [&](NodeId low) { return std::to_string(base + low); };
        Document doc = new_document("f");
        put(doc, id(1), Page{}, {}, {id(2), id(3)});
        put(doc, id(2), Frame{}, id(1), {id(4), id(4), id(9), id(9)});
        put(doc, id(3), Frame{}, id(1), {});
        put(doc, id(4), Rectangle{}, id(3));
        doc.pages = {id(1)};
        EXPECT_EQ(check_tree(doc), (Strings{
                                       "child " + txt(4) + " of " + txt(2) + " has another parent",
                                       "child " + txt(4) + " listed twice in " + txt(2),
                                       "child " + txt(4) + " of " + txt(2) + " has another parent",
                                       "child " + txt(9) + " of " + txt(2) + " missing",
                                       "child " + txt(9) + " listed twice in " + txt(2),
                                       "child " + txt(9) + " of " + txt(2) + " missing",
                                       txt(4) + " not listed in parent " + txt(3),
                                       txt(4) + " is not under a page (cycle or detached)",
                                   }))
            << base;

        normalize_loaded_document(doc);
        EXPECT_EQ(check_tree(doc), Strings{});
        EXPECT_TRUE(doc.nodes.find(id(2))->children.empty());
        // Its parent exists and holds layers: the layer is listed there again rather than dropped.
        EXPECT_EQ(doc.nodes.find(id(3))->children, (std::vector<NodeId>{id(4)}));
    }
}

TEST(DocumentCheck, EveryKindOfProblemInOrder) {
    Document doc = new_document("f");
    put(doc, 1, Page{}, {}, {2, 9});
    put(doc, 2, Frame{}, 1).id = 20;  // key and id disagree
    put(doc, 3, Frame{}, 1);          // not listed by its parent
    put(doc, 4, Rectangle{});         // listed as a page but not one
    put(doc, 5, Page{}, 1);           // an unlisted page with a parent
    put(doc, 6, Page{});              // the store page: unlisted is right
    put(doc, 7, Group{}, 8, {8});     // a two-node cycle
    put(doc, 8, Group{}, 7, {7});
    doc.pages = {1, 4};
    libraries_mut(doc).store = 6;
    EXPECT_EQ(check_tree(doc), (Strings{
                                   "child 9 of 1 missing",
                                   "node key 2 has id 20",
                                   "3 not listed in parent 1",
                                   "page list mismatch for 4",
                                   "5 not listed in parent 1",
                                   "page list mismatch for 5",
                                   "page 5 has a parent",
                                   "3 is not under a page (cycle or detached)",
                                   "4 is not under a page (cycle or detached)",
                                   "5 is not under a page (cycle or detached)",
                                   "7 is not under a page (cycle or detached)",
                                   "8 is not under a page (cycle or detached)",
                               }));
}

TEST(DocumentCheck, ReachableNodeIds) {
    Document doc = new_document("f");
    put(doc, 1, Page{}, {}, {2, 3, 9});
    put(doc, 2, Frame{}, 1, {4});
    put(doc, 3, Frame{}, 5);  // listed, but names another parent
    put(doc, 4, Rectangle{}, 2);
    put(doc, 5, Page{}, {}, {});
    EXPECT_EQ(reachable_node_ids(doc).to_vector(), (std::vector<NodeId>{1, 2, 4, 5}));
}

TEST(DocumentNormalize, RepairsInTheStatedOrder) {
    Document doc = new_document("f");
    put(doc, 1, Page{}, {}, {2, 3, 2, 9});
    put(doc, 2, Frame{}, 1).id = 77;  // id repaired from its key
    put(doc, 3, Frame{}, 1, {4});
    put(doc, 4, Rectangle{}, 3);
    put(doc, 5, Page{}, 1);  // a page never has a parent; it is listed after repair
    put(doc, 7, Group{}, 8, {8});
    put(doc, 8, Group{}, 7, {7});
    doc.pages = {9, 1, 1};
    doc.current_page = 9;
    doc.next_id = 2;

    normalize_loaded_document(doc);
    EXPECT_EQ(check_tree(doc), Strings{});
    EXPECT_EQ(doc.nodes.find(2)->id, 2u);
    // The cycle is cut where the walk up from 7 met itself: 8 goes onto the first page, 7 stays in 8.
    EXPECT_EQ(doc.nodes.find(1)->children, (std::vector<NodeId>{2, 3, 8}));
    EXPECT_EQ(doc.nodes.find(8)->children, (std::vector<NodeId>{7}));
    EXPECT_FALSE(doc.nodes.find(5)->parent);
    EXPECT_EQ(doc.pages, (std::vector<NodeId>{1, 5}));
    EXPECT_EQ(doc.current_page, 1u);
    EXPECT_EQ(doc.next_id, 9u);
    EXPECT_TRUE(doc.touched.empty());  // repairs are not edits
}

// Layers under a missing parent or in a cycle were dropped without a word; converting such a file onto
// itself deleted them. They are kept, and every move is reported.
TEST(DocumentNormalize, DetachedLayersAreKeptAndReported) {
    Document doc = new_document("f");
    put(doc, 1, Page{}, {}, {2});
    put(doc, 2, Frame{}, 1, {});
    put(doc, 3, Frame{}, 40, {4});  // parent 40 does not exist; its child comes along
    put(doc, 4, Rectangle{}, 3);
    put(doc, 5, Rectangle{}, 2);  // its parent is a frame that does not list it
    put(doc, 6, Rectangle{});     // no parent at all
    put(doc, 7, Group{}, 8, {8});
    put(doc, 8, Group{}, 7, {7});
    doc.pages = {1};
    Strings repairs;
    normalize_loaded_document(doc, &repairs);
    EXPECT_EQ(check_tree(doc), Strings{});
    EXPECT_EQ(doc.nodes.size(), 8u);
    EXPECT_EQ(doc.nodes.find(1)->children, (std::vector<NodeId>{2, 3, 6, 8}));
    EXPECT_EQ(doc.nodes.find(2)->children, (std::vector<NodeId>{5}));
    EXPECT_EQ(repairs,
              (Strings{
                  "layer 3 \"n3\" had a parent that doesn't exist: it was moved onto page 1 \"n1\"",
                  "layer 5 \"n5\" had a parent that doesn't list it: it was moved onto layer 2 \"n2\"",
                  "layer 6 \"n6\" had no parent: it was moved onto page 1 \"n1\"",
                  "layer 8 \"n8\" was part of a parent-child cycle: it was moved onto page 1 \"n1\"",
              }));

    // Without any page, the layers get "Page 1".
    Document bare = new_document("f");
    put(bare, 3, Frame{}, 9);
    normalize_loaded_document(bare);
    ASSERT_EQ(bare.pages.size(), 1u);
    EXPECT_EQ(bare.nodes.find(bare.pages[0])->children, (std::vector<NodeId>{3}));
}

TEST(DocumentNormalize, UnlistedPageComesBackAndPageOneOnlyWithoutPages) {
    Document doc = new_document("f");
    put(doc, 3, Page{}, {}, {});
    normalize_loaded_document(doc);
    EXPECT_EQ(doc.pages, (std::vector<NodeId>{3}));
    EXPECT_EQ(doc.nodes.size(), 1u);
    EXPECT_EQ(doc.current_page, 3u);

    Document empty = new_document("f");
    normalize_loaded_document(empty);
    ASSERT_EQ(empty.pages.size(), 1u);
    EXPECT_EQ(empty.nodes.find(empty.pages[0])->name, "Page 1");
    EXPECT_EQ(empty.current_page, empty.pages[0]);
}

TEST(DocumentNormalize, StorePageAndDevSnapshots) {
    Document doc = new_document("f");
    put(doc, 1, Page{}, {}, {2, 3});
    Node& ready = put(doc, 2, Frame{}, 1);
    ready.dev_status = DevStatus::readyForDev;
    ready.dev_changed = true;
    put(doc, 3, Frame{}, 1).dev_status = DevStatus::readyForDev;  // not changed
    put(doc, 6, Page{});
    doc.pages = {1, 6};
    libraries_mut(doc).store = 6;

    auto snapshot_of = [&](NodeId root) {
        DevSnapshot s;
        s.nodes.push_back(doc.nodes.get(root));
        return std::make_shared<DevSnapshot>(std::move(s));
    };
    doc.dev_snapshots.insert_or_assign(2, snapshot_of(2));
    doc.dev_snapshots.insert_or_assign(3, snapshot_of(3));
    doc.dev_snapshots.insert_or_assign(4, snapshot_of(2));  // no such node
    doc.dev_snapshots.insert_or_assign(5, std::make_shared<DevSnapshot>());

    normalize_loaded_document(doc);
    EXPECT_EQ(doc.pages, (std::vector<NodeId>{1}));  // the store page is not listed
    EXPECT_EQ(doc.libraries->store, 6u);
    EXPECT_EQ(doc.dev_snapshots.size(), 1u);
    EXPECT_TRUE(doc.dev_snapshots.contains(2));

    // A store naming something that is not a page is cleared.
    Document bad = new_document("f");
    put(bad, 1, Page{}, {}, {2});
    put(bad, 2, Frame{}, 1);
    bad.pages = {1};
    libraries_mut(bad).store = 2;
    const auto shared = bad.libraries;
    normalize_loaded_document(bad);
    EXPECT_FALSE(bad.libraries->store);
    EXPECT_EQ(shared->store, 2u);  // copied before the write
}

TEST(DocumentNormalize, RelinksTextStyles) {
    Document doc = new_document("f");
    TextStyle heading = default_text_style();
    heading.font_size = 32;
    Style style;
    style.id = "S:7";
    style.name = "Heading";
    style.kind = StyleText{heading};
    doc.styles.push_back(style);

    put(doc, 1, Page{}, {}, {2, 3, 4, 5});
    TextData text;
    text.characters = "Title";
    text.style = heading;
    put(doc, 2, Text{text}, 1).styles->text = "S:7";
    put(doc, 3, Text{text}, 1).styles->text = "S:404";
    // Base style plain, one run in the style's values covering everything.
    TextData in_run;
    in_run.characters = "Title";
    in_run.style = default_text_style();
    in_run.runs = {StyleRun{0, 5, heading}};
    put(doc, 4, Text{in_run}, 1).styles->text = "S:7";
    // A layer whose runs carry ids already is left alone.
    TextData carried = in_run;
    carried.runs[0].style.style_id = "S:1";
    put(doc, 5, Text{carried}, 1).styles->text = "S:7";
    doc.pages = {1};
    const NodeRecord untouched = doc.nodes.get(5);

    relink_text_styles(doc);
    const Node& a = *doc.nodes.find(2);
    EXPECT_EQ(std::get<Text>(a.kind)->style.style_id, "S:7");
    EXPECT_EQ(a.styles->text, "S:7");
    const Node& b = *doc.nodes.find(3);
    EXPECT_FALSE(std::get<Text>(b.kind)->style.style_id);
    EXPECT_FALSE(b.styles->text);  // a reference to a missing style is cleared
    const Node& c = *doc.nodes.find(4);
    const TextData& c_text = *std::get<Text>(c.kind);
    ASSERT_EQ(c_text.runs.size(), 1u);
    EXPECT_EQ(c_text.runs[0].style.style_id, "S:7");
    EXPECT_FALSE(c_text.style.style_id);
    EXPECT_EQ(c.styles->text, "S:7");
    EXPECT_EQ(doc.nodes.get(5), untouched);
}

}  // namespace
}  // namespace brendosta::model
