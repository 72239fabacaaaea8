/*
 * Exercises start_svg_import, which returns either a root frame appended to the given parent or an
 * error string. Each test builds its own document with one page, makes the call and reads the
 * result back through the document, so no state passes between tests.
 */
#include <gtest/gtest.h>

#include "model/document.h"
#include "model/node.h"
#include "model/tree.h"
#include "svg/import_entry.h"

namespace brendosta::svg {
namespace {

using namespace brendosta::model;

TEST(SvgImportEntryTest, RootFrameTakesTheDrawingsSizeAndNoFills) {
    Document doc = new_document("d");
    NodeId page = add_page(doc, "Page 1");
    // A sibling added first lets the order be checked: with the frame as sole child, front and
    // back would be the same node.
    NodeId other = *add_new_node(doc, page, Frame{}, "Other", 0, 0, 10, 10);
    auto start =
        start_svg_import(doc, "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 30 20'><rect/></svg>",
                         page, 5, 7, "Drawing");
    ASSERT_TRUE(start) << start.error();
    auto frame = node_by_id(doc, start->root_frame);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->name, "Drawing");
    EXPECT_TRUE(frame->fills.empty());
    EXPECT_EQ(frame->transform, geom::Affine::translate(5, 7));
    // The root element has no width or height, so 30 by 20 comes from the viewBox.
    EXPECT_EQ(frame->width, 30);
    EXPECT_EQ(frame->height, 20);
    auto parent = node_by_id(doc, page);
    ASSERT_FALSE(parent->children.empty());
    EXPECT_EQ(parent->children.back(), start->root_frame);
    EXPECT_NE(parent->children.front(), start->root_frame);
    (void)other;
}

TEST(SvgImportEntryTest, ErrorsLeaveTheDocumentUnchanged) {
    Document doc = new_document("d");
    NodeId page = add_page(doc, "Page 1");
    NodeId rect = *add_new_node(doc, page, Rectangle{}, "R", 0, 0, 10, 10);
    const Document before = doc;
    auto refused = start_svg_import(doc, "<svg xmlns='http://www.w3.org/2000/svg' width='1' height='1'/>",
                                    rect, 0, 0, "x");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), std::to_string(rect) + " can't contain children");
    // An unchanged counter means the refused call used up no node id.
    EXPECT_EQ(doc.next_id, before.next_id);
    auto empty = start_svg_import(doc, "", page, 0, 0, "x");
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error(), "SVG data parsing failed cause the document is empty");
    EXPECT_EQ(doc.next_id, before.next_id);
}

}  // namespace
}  // namespace brendosta::svg
