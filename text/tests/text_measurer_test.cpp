/*
 * Checks text measuring against direct layout of the same text, so the expected numbers come from
 * layout_text and not from fixed font metrics. The tests build small documents of one to three
 * layers, ask for natural size, height at a width or baseline by layer id, and compare. The last
 * one runs a long-lived EditTextMeasure beside LayoutTextMeasure while the document is written in
 * place, to show that remembered answers don't go stale.
 */
#include "text/text_measurer.h"

#include <gtest/gtest.h>

#include "model/document.h"
#include "text/layout_cache.h"

namespace brendosta::text {
namespace {

TEST(TextMeasurer, AnswersThroughTheLayout) {
    model::Document doc;
    model::TextData t;
    t.characters = "abc def";
    t.style.font_size = 20;
    t.auto_resize = model::TextAutoResize::widthAndHeight;
    doc.nodes.insert_or_assign(1,
                               std::make_shared<model::Node>(model::new_node(1, model::Text{t}, "T", 5, 5)));
    doc.nodes.insert_or_assign(
        2, std::make_shared<model::Node>(model::new_node(2, model::Rectangle{}, "R", 5, 5)));

    const LayoutTextMeasure m;
    const auto natural = m.measure_natural_size(doc, 1);
    ASSERT_TRUE(natural);
    const SharedTextLayout one_line = layout_text(t);
    EXPECT_EQ(natural->width, std::ceil(one_line->width));
    EXPECT_EQ(natural->height, one_line->height);

    // Narrow enough for one word per line: twice as tall.
    const auto tall = m.measure_height_at_width(doc, 1, natural->width / 2 + 2);
    ASSERT_TRUE(tall);
    EXPECT_EQ(*tall, 2 * one_line->lines[0].height);

    const auto baseline = m.measure_baseline(doc, 1);
    ASSERT_TRUE(baseline);
    EXPECT_EQ(*baseline, one_line->lines[0].baseline);

    // A layer that isn't text (2) and an id absent from the document (3) both give an empty
    // result.
    EXPECT_FALSE(m.measure_natural_size(doc, 2));
    EXPECT_FALSE(m.measure_height_at_width(doc, 2, 10));
    EXPECT_FALSE(m.measure_baseline(doc, 3));
}

model::Document doc_with_text(const model::TextData& t, double w, double h) {
    model::Document doc;
    doc.nodes.insert_or_assign(1,
                               std::make_shared<model::Node>(model::new_node(1, model::Text{t}, "T", w, h)));
    return doc;
}

TEST(TextMeasurer, BaselineFollowsTheVerticalAlignment) {
    model::TextData t;
    t.characters = "abc";
    t.style.font_size = 20;
    t.auto_resize = model::TextAutoResize::none;
    t.align_v = model::TextAlignV::middle;
    const SharedTextLayout laid = layout_text(t, 200);
    const auto middle = LayoutTextMeasure().measure_baseline(doc_with_text(t, 200, 100), 1);
    ASSERT_TRUE(middle);
    // A fixed-size box shares its spare height: if the text were 24 tall in this box of 100, the
    // first baseline would move down by (100 - 24) * 0.5 = 38.
    EXPECT_EQ(*middle, (100 - laid->height) * 0.5 + laid->lines[0].baseline);
    // The alignment stays middle, yet an auto-height text gets no shift, even though the stored
    // height of 100 exceeds the text's.
    t.auto_resize = model::TextAutoResize::height;
    const auto top = LayoutTextMeasure().measure_baseline(doc_with_text(t, 200, 100), 1);
    ASSERT_TRUE(top);
    EXPECT_EQ(*top, layout_text(t, 200)->lines[0].baseline);
}

}  // namespace
}  // namespace brendosta::text

namespace brendosta::text {
namespace {

// The remembering measure answers as the stock one (also when handed the record): at first, for a text
// asked again, and once a text's body or, for auto-height text, its width was written in place since.
TEST(EditTextMeasure, AnswersAsTheStockMeasureAcrossWrites) {
    model::TextData t;
    t.characters = "abc def";
    t.style.font_size = 20;
    model::Document doc = doc_with_text(t, 5, 5);
    model::TextData tall = t;
    tall.auto_resize = model::TextAutoResize::height;
    doc.nodes.insert_or_assign(
        2, std::make_shared<model::Node>(model::new_node(2, model::Text{tall}, "H", 40, 5)));
    doc.nodes.insert_or_assign(
        3, std::make_shared<model::Node>(model::new_node(3, model::Rectangle{}, "R", 5, 5)));
    // Each layer's record is its own, as in a document no snapshot shares: writes go in place.
    const LayoutTextMeasure stock;
    // One object must serve the whole test; a new one per call would have nothing remembered to
    // get wrong.
    const EditTextMeasure edit;
    auto same = [&](const char* when) {
        for (const model::NodeId id : {1, 2, 3}) {
            EXPECT_EQ(edit.measure_natural_size(doc, id), stock.measure_natural_size(doc, id))
                << when << ", layer " << id;
            // The dereference relies on ids 1 to 3 all having been inserted above.
            EXPECT_EQ(edit.natural_size_of(*doc.nodes.find(id)), stock.measure_natural_size(doc, id))
                << when << ", layer " << id << " from its record";
            EXPECT_EQ(edit.measure_height_at_width(doc, id, 30), stock.measure_height_at_width(doc, id, 30))
                << when << ", layer " << id;
        }
    };
    same("first");
    // Nothing was written in between, so this round covers answers that may come from memory.
    same("again");
    ASSERT_TRUE(edit.measure_natural_size(doc, 1));
    const double one_line = edit.measure_natural_size(doc, 1)->width;

    std::get<model::Text>(doc.nodes.mutate(1)->kind)->characters = "abc def ghi jkl";
    std::get<model::Text>(doc.nodes.mutate(2)->kind)->characters = "abc def ghi jkl";
    same("after the texts changed");
    // Proves the write really changed the size; otherwise a stale answer could equal the stock one
    // unnoticed.
    EXPECT_GT(edit.measure_natural_size(doc, 1)->width, one_line);
    // Only the width changes here, from 40 to 400, so comparing characters alone would not reveal
    // that the wrapping differs.
    doc.nodes.mutate(2)->width = 400;
    same("after the auto-height text widened");
}

}  // namespace
}  // namespace brendosta::text
