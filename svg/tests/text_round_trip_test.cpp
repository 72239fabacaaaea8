/*
 * Exports a two-line text with one red run as live SVG text, imports the result into a second
 * document and compares characters, font, colours and positions. The import helper gathers text
 * layers breadth first, so the test can match them by index.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/tree.h"
#include "svg/import_layers.h"
#include "svg/tests/export_fixture.h"

namespace brendosta::svg {
namespace {

using namespace brendosta::model;

// A failed import is recorded and gives an empty list; the caller's check on the size then stops
// the test before it indexes.
std::vector<NodeRecord> imported_texts(Document& doc, const std::string& svg) {
    const NodeId page = add_page(doc, "Page 1");
    auto r = import_svg(doc, svg, page, 0, 0, "Drawing");
    EXPECT_TRUE(r) << (r ? "" : r.error()) << svg;
    std::vector<NodeRecord> out;
    if (!r) return out;
    std::vector<NodeId> todo{r->root_frame};
    for (std::size_t i = 0; i < todo.size() && i < 1000; ++i) {
        NodeRecord n = node_by_id(doc, todo[i]);
        if (std::holds_alternative<Text>(n->kind)) out.push_back(n);
        for (NodeId c : n->children)
            todo.push_back(c);
    }
    return out;
}

TEST(SvgTextRoundTrip, LiveTextComesBackAsText) {
    testing::ExportDoc d;
    TextData td;
    td.characters = "first line\nsecond line";
    td.style.font_size = 20;
    td.style.font_style = "Bold";
    td.style.line_height = LineHeightPixels{30};
    TextStyle red = td.style;
    red.fills = std::vector<model::Paint>{paint_solid({1, 0, 0, 1})};
    // Characters 6 up to but not including 10 are the word "line" of the first line. The run
    // copies the base style, so only its fill differs.
    td.runs = {StyleRun{6, 10, red}};
    const NodeId t = d.add(Text{td}, 0, 0, 300, 80);
    d.at(t).fills = {paint_solid({0, 0, 0, 1})};
    SvgExportOptions live;
    live.outline_text = false;
    const std::string svg = d.svg({t}, live);
    ASSERT_NE(svg.find("<text"), std::string::npos) << svg;

    // The writer places every span at its own x: each becomes a line of its own, and lines that do not
    // share one x stay separate layers.
    Document back = new_document("back");
    auto texts = imported_texts(back, svg);
    ASSERT_EQ(texts.size(), 3u) << svg;
    const char* want_chars[] = {"first ", "line", "second line"};
    const model::Color want_fill[] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 0, 1}};
    for (std::size_t i = 0; i < 3; ++i) {
        const TextData& got = *std::get<Text>(texts[i]->kind);
        EXPECT_EQ(got.characters, want_chars[i]) << svg;
        EXPECT_DOUBLE_EQ(got.style.font_size, 20);
        EXPECT_EQ(got.style.font_style, "Bold");
        EXPECT_EQ(got.style.font_family, "Inter");
        ASSERT_EQ(texts[i]->fills.size(), 1u);
        EXPECT_EQ(model::paint_get<SolidPaint>(texts[i]->fills[0].kind).color, want_fill[i]);
    }
    // Same face, same size: the pieces land where the original drew them.
    EXPECT_NEAR(texts[0]->transform.e, 0, 1e-9);
    // This is the width of "first " at size 20, or 2.249 times the font size; it depends on the
    // metrics of the bold face.
    EXPECT_NEAR(texts[1]->transform.e, 44.98, 1e-9);
    EXPECT_NEAR(texts[1]->transform.f, texts[0]->transform.f, 1e-9);
    // The second line sits one line height, 30 pixels, below the first.
    EXPECT_NEAR(texts[2]->transform.f - texts[0]->transform.f, 30, 1e-9);
    EXPECT_NEAR(texts[0]->transform.f, 0, 0.5);
}

}  // namespace
}  // namespace brendosta::svg
