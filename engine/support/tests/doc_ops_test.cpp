/*
 * Checks the document helpers: creating a file document, comparing id lists, reading character
 * styles, finding the component that owns a property, inverting transforms and copying layers. The
 * component tests share one fixture tree, in which an id is first resolved to its owner and the
 * owner then to the layers that carry the property. Each test builds that tree anew, so changes in
 * one cannot reach another.
 */
#include "engine/support/doc_ops.h"

#include <cmath>

#include <gtest/gtest.h>

#include "model/tree.h"

namespace brendosta::engine {
namespace {

TEST(DocOps, NewFileDocumentHasOneCurrentPageNamedPage1) {
    model::Document doc = new_file_document(std::string_view("Untitled"));
    EXPECT_EQ(doc.name, "Untitled");
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(doc.current_page, doc.pages[0]);
    EXPECT_EQ(model::node_by_id(doc, doc.pages[0])->name, "Page 1");
    EXPECT_TRUE(doc.styles.empty());
    // The change model's page-less document stays page-less.
    EXPECT_TRUE(model::new_document("x").pages.empty());
}

TEST(DocOps, SameIdSetIgnoresOrderAndRepeats) {
    // Both lists are treated as sets, so the repeated 2 does not count.
    EXPECT_TRUE(same_id_set({1, 2, 2}, {2, 1}));
    EXPECT_FALSE(same_id_set({1, 2}, {1, 3}));
    // The comparison works in both directions: a list that is merely contained in the other is not
    // equal to it.
    EXPECT_FALSE(same_id_set({1, 2}, {1}));
    EXPECT_TRUE(same_id_set({}, {}));
}

TEST(DocOps, CharStylesFollowRunsElseTheBaseStyle) {
    model::TextData text;
    text.characters = "abcdef";
    text.style.font_size = 10;
    model::TextStyle big;
    big.font_size = 20;
    model::TextStyle bigger;
    bigger.font_size = 30;
    // Overlapping runs: the first that holds a position wins.
    text.runs = {{2, 4, big}, {3, 5, bigger}};
    // The end is exclusive, so positions 1 to 5 give five styles. Position 1 has the base size 10,
    // positions 2 and 3 take 20 from the first run, position 4 takes 30 from the second, and
    // position 5 is back at 10.
    auto styles = char_styles_in_range(text, 1, 6);
    std::vector<double> sizes;
    for (const auto& s : styles)
        sizes.push_back(s.font_size);
    EXPECT_EQ(sizes, (std::vector<double>{10, 20, 20, 30, 10}));
    // An empty range gives no styles even where a run covers the position.
    EXPECT_TRUE(char_styles_in_range(text, 3, 3).empty());
    text.runs.clear();
    for (const auto& s : char_styles_in_range(text, 0, 6))
        EXPECT_EQ(s, text.style);
}

struct ComponentDoc {
    // The document must be declared before page, which reads it during initialisation.
    model::Document doc = new_file_document(std::string("d"));
    NodeId page = doc.pages[0];
    NodeId set = 0, variant_a = 0, variant_b = 0, inside_variant = 0, lone = 0, inside_lone = 0, rect = 0,
           stray = 0;
    ComponentDoc() {
        set = *model::add_new_node(doc, page, model::ComponentSet{}, "Button", 0, 0, 200, 100);
        variant_a = *model::add_new_node(doc, set, model::Component{}, "State=On", 0, 0, 50, 50);
        // This frame sits between the two variants, so a helper that took all children of the set
        // would return it as well.
        stray = *model::add_new_node(doc, set, model::Frame{}, "not a variant", 0, 0, 5, 5);
        variant_b = *model::add_new_node(doc, set, model::Component{}, "State=Off", 60, 0, 50, 50);
        NodeId frame = *model::add_new_node(doc, variant_a, model::Frame{}, "f", 0, 0, 10, 10);
        inside_variant = *model::add_new_node(doc, frame, model::Rectangle{}, "r", 0, 0, 5, 5);
        lone = *model::add_new_node(doc, page, model::Component{}, "Card", 300, 0, 50, 50);
        inside_lone = *model::add_new_node(doc, lone, model::Rectangle{}, "r", 0, 0, 5, 5);
        rect = *model::add_new_node(doc, page, model::Rectangle{}, "r", 500, 0, 5, 5);
    }
};

TEST(DocOps, PropertyOwnerFindsSetComponentOrNothing) {
    ComponentDoc c;
    // The walk goes up through the frame and the variant and settles on the set, not on the nearer
    // component, because variants share the properties of their set.
    EXPECT_EQ(property_owner(c.doc, c.inside_variant), (PropertyOwner{PropertyOwnerKind::set, c.set}));
    EXPECT_EQ(property_owner(c.doc, c.set), (PropertyOwner{PropertyOwnerKind::set, c.set}));
    EXPECT_EQ(property_owner(c.doc, c.inside_lone), (PropertyOwner{PropertyOwnerKind::component, c.lone}));
    // A layer outside any component and an id without a layer both give the default owner, so
    // callers need only one check.
    EXPECT_EQ(property_owner(c.doc, c.rect), PropertyOwner{});
    EXPECT_EQ(property_owner(c.doc, 999999), PropertyOwner{});
}

TEST(DocOps, PropertyTargetsAreTheComponentOrTheSetsVariants) {
    ComponentDoc c;
    // The variants come back in child order, and the frame between them is left out.
    EXPECT_EQ(property_targets(PropertyOwnerKind::set, c.set, c.doc),
              (std::vector<NodeId>{c.variant_a, c.variant_b}));
    EXPECT_EQ(property_targets(PropertyOwnerKind::component, c.lone, c.doc), std::vector<NodeId>{c.lone});
    EXPECT_TRUE(property_targets(PropertyOwnerKind::set, 999999, c.doc).empty());
    // The kind decides how the id is read. With none, even a valid set leads to no targets.
    EXPECT_TRUE(property_targets(PropertyOwnerKind::none, c.set, c.doc).empty());
}

TEST(DocOps, InvertTransformUndoesIt) {
    // The determinant is 2 * 3 - 1 * (-1) = 7, so an inverse exists.
    geom::Affine m{2, 1, -1, 3, 10, -4};
    geom::Affine inv = invert_transform(m);
    geom::Point p{3.5, -2};
    geom::Point back = inv.apply(m.apply(p));
    EXPECT_NEAR(back.x, p.x, 1e-12);
    EXPECT_NEAR(back.y, p.y, 1e-12);
    // Here the determinant is 1 * 4 - 2 * 2 = 0. The function reports no error but returns values
    // that are not finite, which callers have to test for.
    geom::Affine singular = invert_transform({1, 2, 2, 4, 0, 0});
    EXPECT_FALSE(std::isfinite(singular.a));
}

TEST(DocOps, CopyNodeKeepsEveryField) {
    ComponentDoc c;
    model::Node copy = copy_node(*model::node_by_id(c.doc, c.inside_variant));
    EXPECT_EQ(copy, *model::node_by_id(c.doc, c.inside_variant));
}

}  // namespace
}  // namespace brendosta::engine
