/*
 * Checks what document a new file starts with and that copying a layer keeps its contents.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/layers/layer_copies.h"
#include "engine/new_file.h"
#include "engine/tests/component_doc.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using model::NodeId;
using testing::ComponentDoc;

TEST(NewFile, NewFileDocumentHasOneCurrentPageNamedPage1) {
    model::Document doc = new_file_document(std::string_view("Untitled"));
    EXPECT_EQ(doc.name, "Untitled");
    // Stops the test when there is no page, since the lines below read pages[0].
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
    // Compares whole nodes, so a field that copy_node drops shows up only where the fixture's
    // layer holds something other than the default.
    EXPECT_EQ(copy, *model::node_by_id(c.doc, c.inside_variant));
}

}  // namespace
}  // namespace brendosta::engine
