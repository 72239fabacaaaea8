/*
 * Checks the list helpers for layers: dropping nested layers, sorting by document order, finding
 * text without regard to case and comparing id sets. The layer tests share one small tree, built
 * afresh in each test, and pin down how unknown and repeated ids are treated.
 */
#include <gtest/gtest.h>

#include "engine/layers/layer_lists.h"
#include "model/tree.h"

#include <cmath>

namespace brendosta::engine {
namespace {

// Members are initialised in declaration order and each uses earlier ones, so they must not be
// reordered. Document order is frame, child, other on page A, then on_b on page B.
struct Tree {
    model::Document doc = model::new_document("D");
    NodeId a = model::add_page(doc, "A");
    NodeId b = model::add_page(doc, "B");
    NodeId frame = *model::add_new_node(doc, a, model::Frame{}, "F", 0, 0, 10, 10);
    NodeId child = *model::add_new_node(doc, frame, model::Rectangle{}, "C", 0, 0, 1, 1);
    NodeId other = *model::add_new_node(doc, a, model::Rectangle{}, "O", 0, 0, 1, 1);
    NodeId on_b = *model::add_new_node(doc, b, model::Rectangle{}, "X", 0, 0, 1, 1);
};

TEST(LayerLists, Topmost) {
    Tree t;
    using V = std::vector<NodeId>;
    EXPECT_EQ(topmost_layers(t.doc, V{t.frame, t.child, t.other}), (V{t.frame, t.other}));
    EXPECT_EQ(topmost_layers(t.doc, V{t.child, t.frame}), (V{t.frame}));
    EXPECT_EQ(topmost_layers(t.doc, V{}), V{});
    // Unknown ids and repeats pass through; only layers with a listed ancestor are dropped.
    EXPECT_EQ(topmost_layers(t.doc, V{999, t.other, t.other}), (V{999, t.other, t.other}));
}

TEST(LayerLists, DocumentOrder) {
    Tree t;
    using V = std::vector<NodeId>;
    EXPECT_EQ(sort_by_document_order(t.doc, V{t.other, t.child, t.frame}), (V{t.frame, t.child, t.other}));
    EXPECT_EQ(sort_by_document_order(t.doc, V{t.other, t.on_b, t.frame}), (V{t.frame, t.other, t.on_b}));
    // An id that is not in the document sorts ahead of the known ones.
    EXPECT_EQ(sort_by_document_order(t.doc, V{999, t.other, t.frame}), (V{999, t.other, t.frame}));
    EXPECT_EQ(sort_by_document_order(t.doc, V{t.other, t.frame, t.other}), (V{t.frame, t.other, t.other}));
}

TEST(LayerLists, FindIgnoringCase) {
    EXPECT_EQ(find_chars_ignore_case(U"x\u00E9", U"\u00C9", 0), 1u);
    EXPECT_EQ(find_chars_ignore_case(U"xabc", U"ABC", 0), 1u);
    EXPECT_EQ(find_chars_ignore_case(U"xabc", U"", 0), std::nullopt);
    // A start equal to the text's length is accepted and finds nothing.
    EXPECT_EQ(find_chars_ignore_case(U"xabc", U"a", 4), std::nullopt);
    // The attempt at 0 fails on its third character, and the search must resume at 1, not after
    // the characters already compared.
    EXPECT_EQ(find_chars_ignore_case(U"aaab", U"aab", 0), 1u);
    // "İ" lower-cases to two characters; it matches only itself.
    EXPECT_EQ(find_chars_ignore_case(U"i\u0130", U"\u0130", 0), 1u);
    EXPECT_EQ(find_chars_ignore_case(U"i", U"\u0130", 0), std::nullopt);
    // Below U+00C0 only A-Z fold.
    EXPECT_EQ(find_chars_ignore_case(U"\u00B5", U"\u03BC", 0), std::nullopt);
}

TEST(LayerLists, SameIdSetIgnoresOrderAndRepeats) {
    EXPECT_TRUE(same_id_set({1, 2, 2}, {2, 1}));
    EXPECT_FALSE(same_id_set({1, 2}, {1, 3}));
    EXPECT_FALSE(same_id_set({1, 2}, {1}));
    EXPECT_TRUE(same_id_set({}, {}));
}

}  // namespace
}  // namespace brendosta::engine
