/*
 * Renders text nodes and counts inked pixels by colour and place instead of comparing exact
 * images, so the checks don't hang on the precise shapes of a font's glyphs.
 */
#include <gtest/gtest.h>

#include "render/render.h"
#include "render/tests/fixtures.h"
#include "text/layout_cache.h"

namespace brendosta::render {
namespace {

using testing::solid;

TEST(TextPaint, RunsUseTheirOwnFillsAndDecorations) {
    testing::Doc d;
    model::TextData t;
    t.characters = "HHHH HHHH";
    t.style.font_size = 40;
    model::StyleRun run;
    // The run is half open, 5 to 9, and takes in the second four letters, past the space at 4. The
    // first four keep the layer's black.
    run.start = 5;
    run.end = 9;
    run.style = t.style;
    run.style.fills = std::vector<model::Paint>{solid(1, 0, 0)};
    run.style.decoration = model::TextDecoration::underline;
    t.runs = {run};
    const model::NodeId id = d.add(d.page, model::Text{t}, 0, 0, 400, 80, {solid(0, 0, 0)});
    const auto laid = text::layout_node_text(d.node(id));
    ASSERT_TRUE(laid && !laid->layout->glyphs.empty());
    // The first glyph whose text starts at 5 or later marks where red should begin. If none is
    // found, split stays 0 and the assertion below stops the test.
    double split = 0;
    for (const auto& g : laid->layout->glyphs)
        if (g.cluster_start >= 5) {
            split = g.x;
            break;
        }
    ASSERT_GT(split, 0);
    const Pixmap p = render_page(d.doc, d.page, {0, 0, 1, 400, 80}, {});
    int black_left = 0, red_left = 0, red_right = 0, black_right = 0;
    int lowest_red_row = -1;
    for (std::uint32_t y = 0; y < p.height; ++y)
        for (std::uint32_t x = 0; x < p.width; ++x) {
            const auto c = testing::px(p, x, y);
            // Partly covered edge pixels have blended values, so just the nearly opaque ones are
            // counted.
            if (c[3] < 250) continue;
            const bool red = c[0] > 240 && c[1] < 10;
            const bool black = c[0] < 10 && c[1] < 10 && c[2] < 10;
            if (x < split) {
                black_left += black;
                red_left += red;
            } else {
                red_right += red;
                black_right += black;
                if (red) lowest_red_row = std::max<int>(lowest_red_row, int(y));
            }
        }
    EXPECT_GT(black_left, 100);
    EXPECT_EQ(red_left, 0);
    EXPECT_GT(red_right, 100);
    EXPECT_EQ(black_right, 0);
    // The underline lies below the glyphs and runs across the whole run in red.
    ASSERT_GT(lowest_red_row, 0);
    // The lowest red row should be the underline's, and a line under the whole run colours far
    // more of a row than letter stems would.
    int underline = 0;
    for (std::uint32_t x = std::uint32_t(split); x < p.width; ++x)
        underline += testing::px(p, x, std::uint32_t(lowest_red_row))[0] > 200;
    EXPECT_GT(underline, 60);
}

TEST(TextPaint, CentredBoxMovesTheTextDown) {
    testing::Doc d;
    model::TextData t;
    t.characters = "H";
    t.style.font_size = 20;
    t.auto_resize = model::TextAutoResize::none;
    t.align_v = model::TextAlignV::middle;
    const model::NodeId id = d.add(d.page, model::Text{t}, 0, 0, 40, 100, {solid(0, 0, 0)});
    const Pixmap p = render_page(d.doc, d.page, {0, 0, 1, 40, 100}, {});
    // Text set at the top of the box would put ink in the first 30 rows; centred in 100, it should
    // leave them empty.
    int top_ink = 0, middle_ink = 0;
    for (std::uint32_t y = 0; y < 100; ++y)
        for (std::uint32_t x = 0; x < 40; ++x)
            (y < 30 ? top_ink : middle_ink) += testing::px(p, x, y)[3] > 128;
    EXPECT_EQ(top_ink, 0);
    EXPECT_GT(middle_ink, 20);
    (void)id;
}

}  // namespace
}  // namespace brendosta::render
