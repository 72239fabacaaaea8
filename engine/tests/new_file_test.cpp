#include <cmath>

#include <gtest/gtest.h>

#include "engine/layers/layer_copies.h"
#include "engine/new_file.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using model::NodeId;

struct ComponentDoc {
    model::Document doc = new_file_document(std::string("d"));
    NodeId page = doc.pages[0];
    NodeId set = 0, variant_a = 0, variant_b = 0, inside_variant = 0, lone = 0, inside_lone = 0, rect = 0,
           stray = 0;
    ComponentDoc() {
        set = *model::add_new_node(doc, page, model::ComponentSet{}, "Button", 0, 0, 200, 100);
        variant_a = *model::add_new_node(doc, set, model::Component{}, "State=On", 0, 0, 50, 50);
        stray = *model::add_new_node(doc, set, model::Frame{}, "not a variant", 0, 0, 5, 5);
        variant_b = *model::add_new_node(doc, set, model::Component{}, "State=Off", 60, 0, 50, 50);
        NodeId frame = *model::add_new_node(doc, variant_a, model::Frame{}, "f", 0, 0, 10, 10);
        inside_variant = *model::add_new_node(doc, frame, model::Rectangle{}, "r", 0, 0, 5, 5);
        lone = *model::add_new_node(doc, page, model::Component{}, "Card", 300, 0, 50, 50);
        inside_lone = *model::add_new_node(doc, lone, model::Rectangle{}, "r", 0, 0, 5, 5);
        rect = *model::add_new_node(doc, page, model::Rectangle{}, "r", 500, 0, 5, 5);
    }
};

TEST(NewFile, NewFileDocumentHasOneCurrentPageNamedPage1) {
    model::Document doc = new_file_document(std::string_view("Untitled"));
    EXPECT_EQ(doc.name, "Untitled");
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(doc.current_page, doc.pages[0]);
    EXPECT_EQ(model::node_by_id(doc, doc.pages[0])->name, "Page 1");
    EXPECT_TRUE(doc.styles.empty());
    // The change model's page-less document stays page-less.
    EXPECT_TRUE(model::new_document("x").pages.empty());
}

TEST(NewFile, CopyNodeKeepsEveryField) {
    ComponentDoc c;
    model::Node copy = copy_node(*model::node_by_id(c.doc, c.inside_variant));
    EXPECT_EQ(copy, *model::node_by_id(c.doc, c.inside_variant));
}

}  // namespace
}  // namespace brendosta::engine
