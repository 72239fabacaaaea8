/*
 * Checks that the image filter lookup finds an image paint behind a solid one when no index is
 * given, and looks only at the indexed paint otherwise.
 */
#include <gtest/gtest.h>

#include "engine/layers/image_filters.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

TEST(ImageFilters, ImagePaintFilters) {
    model::Document doc = model::new_document("D");
    NodeId page = model::add_page(doc, "P");
    NodeId a = *model::add_new_node(doc, page, model::Rectangle{}, "a", 0, 0, 1, 1);
    model::ImagePaint img;
    img.filters.contrast = 0.5f;
    model::Node* n = model::node_mut(doc, a);
    n->fills = {model::paint_solid({1, 0, 0, 1}), model::Paint{img}};
    // 999 is not a layer here; placed first, it shows that the search moves on to the next id.
    const NodeId ids[] = {999, a};
    EXPECT_EQ(image_paint_filters(doc, ids, false, std::nullopt)->contrast, 0.5f);
    EXPECT_FALSE(image_paint_filters(doc, ids, false, 0));  // the paint there is solid
    EXPECT_TRUE(image_paint_filters(doc, ids, false, 1));
    EXPECT_FALSE(image_paint_filters(doc, ids, false, 5));
    EXPECT_FALSE(image_paint_filters(doc, ids, true, std::nullopt));
}

}  // namespace
}  // namespace brendosta::engine
