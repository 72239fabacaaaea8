/*
 * Checks that groups and frames get a numbered name while a boolean operation keeps its bare one.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/layers/layer_names.h"
#include "engine/new_file.h"
#include "geom/bezier.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

TEST(LayerNames, WrapperNames) {
    model::Document doc = new_file_document(std::string("d"));
    (void)model::add_new_node(doc, doc.pages[0], model::Group{}, "Group 3", 0, 0, 1, 1);
    // The number follows the existing name, 3 giving 4; counting the groups would give 2.
    EXPECT_EQ(wrapper_name(doc, WrapperKind::group, "Group"), "Group 4");
    EXPECT_EQ(wrapper_name(doc, WrapperKind::frame, "Frame"), "Frame 1");
    EXPECT_EQ(wrapper_name(doc, WrapperKind::booleanOp, "Union"), "Union");
}

}  // namespace
}  // namespace brendosta::engine
