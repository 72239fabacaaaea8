/*
 * Checks that layer ids turn into names, that the first id present in a document is found, and
 * that a layer's developer resources are read back as entries.
 */
#include <gtest/gtest.h>

#include "engine/dev/dev_resources.h"
#include "engine/layers/layer_lists.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

TEST(DevResources, LayersAndResources) {
    model::Document doc = model::new_document("D");
    NodeId page = model::add_page(doc, "P");
    NodeId f = *model::add_new_node(doc, page, model::Frame{}, "F", 0, 0, 1, 1);
    NodeId child = *model::add_new_node(doc, f, model::Rectangle{}, "c", 0, 0, 1, 1);
    // The id 12345 belongs to no layer. The name list keeps its place with an empty name, while
    // the search passes over it to the next id.
    const NodeId ids[] = {12345, child, f};
    auto names = layer_name_pairs(doc, ids);
    EXPECT_EQ(names[0], (std::pair<std::string, NodeId>{"", 12345}));
    EXPECT_EQ(names[1].first, "c");
    EXPECT_EQ(first_existing_layer(doc, ids), child);
    const NodeId missing[] = {777};
    EXPECT_FALSE(first_existing_layer(doc, missing));

    model::node_mut(doc, f)->extras->dev_resources = {{"https://a", "Docs"}, {"https://b", "Code"}};
    auto res = dev_resources_of(doc, f);
    ASSERT_EQ(res.size(), 2u);
    // An entry carries its position in the layer's list, so the second resource has index 1.
    EXPECT_EQ(res[1], (DevResourceEntry{1, std::nullopt, "https://b", "Code"}));
}

}  // namespace
}  // namespace brendosta::engine
