/*
 * Checks three steps that place guide lines on the page: merging snap spans at one position into a
 * single extent, carrying a layer's local rectangle through its ancestors to a page box, and
 * moving a frame's guides into page space. Each test builds its own input and shares nothing with
 * the others. Where no result is possible, the expected answer is an empty optional.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/canvas/guide_spans.h"
#include "engine/new_file.h"
#include "geom/bezier.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

TEST(GuideSpans, SpanExtentAt) {
    // The span at 5.0000001 counts as lying at 5, the one at 6 does not. The start is the lowest,
    // -3, and the end of 2e7 is cut to 1e6.
    const std::vector<SnapSpan> spans = {{5, 0, 10}, {5.0000001, -3, 4}, {6, -100, 100}, {5, 2, 2e7}};
    EXPECT_EQ(span_extent_at(spans, 5), (std::pair<double, double>{-3, 1e6}));
    EXPECT_EQ(span_extent_at(spans, 7), std::nullopt);
    const std::vector<SnapSpan> far = {{0, -5e6, 1}};
    EXPECT_EQ(span_extent_at(far, 0), (std::pair<double, double>{-1e6, 1}));
}

TEST(GuideSpans, PageBoundsOfRectComposesAncestors) {
    model::Document doc = new_file_document(std::string("d"));
    NodeId frame = *model::add_new_node(doc, doc.pages[0], model::Frame{}, "f", 100, 50, 100, 100);
    NodeId rect = *model::add_new_node(doc, frame, model::Rectangle{}, "r", 10, 20, 30, 40);
    model::node_mut(doc, frame)->transform = {0, 1, -1, 0, 100, 50};  // a quarter turn
    auto got = page_bounds_of_rect(doc, rect, {0, 0, 30, 40});
    ASSERT_TRUE(got);
    // In the frame the rectangle covers x 10..40, y 20..60; the turn maps (x, y) to (100 - y, 50 +
    // x), giving x 40..80, y 60..90.
    EXPECT_EQ(*got, (geom::Rect{40, 60, 80, 90}));
    EXPECT_EQ(page_bounds_of_rect(doc, 9999, {0, 0, 1, 1}), std::nullopt);
    model::node_mut(doc, rect)->transform.e = std::numeric_limits<double>::infinity();
    EXPECT_EQ(page_bounds_of_rect(doc, rect, {0, 0, 1, 1}), std::nullopt);
}

TEST(GuideSpans, GuidesMoveToThePage) {
    model::Node frame = model::new_node(1, model::Frame{}, "f", 100, 50);
    frame.extras->guides = {{true, 10}, {false, 5}};
    GuideSpans g = guides_in_page_space(frame, geom::Affine::translate(200, 300), {200, 300, 300, 350});
    ASSERT_EQ(g.vertical.size(), 1u);
    ASSERT_EQ(g.horizontal.size(), 1u);
    // The vertical guide moves by the translation, 10 + 200, and runs over the box's height.
    EXPECT_EQ(g.vertical[0].position, 210);
    EXPECT_EQ(g.vertical[0].start, 300);
    EXPECT_EQ(g.vertical[0].end, 350);
    EXPECT_EQ(g.horizontal[0].position, 305);
    EXPECT_EQ(g.horizontal[0].end, 300);
}

}  // namespace
}  // namespace brendosta::engine
