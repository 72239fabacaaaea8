/*
 * Covers the small text helpers behind folders and variants, and the search for the component
 * whose name spells out a wanted set of values.
 */
#include <gtest/gtest.h>

#include "engine/layers/variant_values.h"
#include "engine/values/text_checks.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

TEST(VariantValues, FoldersPositionsVariants) {
    // Slashes and blanks alone do not make a segment.
    for (const char* none : {"", "/", " / /  ", "//"})
        EXPECT_FALSE(folder_has_segment(none)) << none;
    EXPECT_TRUE(folder_has_segment("Brand/"));
    const std::string texts[] = {"a", "b", "a"};
    EXPECT_EQ(position_of_text(texts, "a"), 0u);
    EXPECT_FALSE(position_of_text(texts, "A"));

    // Spaces around names and values are trimmed, and a part without an equals sign is dropped.
    EXPECT_EQ(variant_name_assignments("Size = Large, State=On,junk"),
              (VariantValues{{"Size", "Large"}, {"State", "On"}}));
    model::Document doc = model::new_document("D");
    NodeId page = model::add_page(doc, "P");
    NodeId a = *model::add_new_node(doc, page, model::Component{}, "Size=Small", 0, 0, 1, 1);
    NodeId b = *model::add_new_node(doc, page, model::Component{}, "State=On, Size=Large", 0, 0, 1, 1);
    const NodeId ids[] = {a, b};
    EXPECT_EQ(layer_with_variant_values(doc, ids, {{"Size", "Large"}, {"State", "On"}}), b);
    // The whole set must match: b also has State=On, so Size=Large alone finds nothing.
    EXPECT_FALSE(layer_with_variant_values(doc, ids, {{"Size", "Large"}}));
    const NodeId deleted[] = {4242};
    // An id with no layer behind it matches the empty set.
    EXPECT_EQ(layer_with_variant_values(doc, deleted, {}), 4242u);
}

}  // namespace
}  // namespace brendosta::engine
