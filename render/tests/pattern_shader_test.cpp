#include "render/pattern_shader.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "render/render.h"
#include "render/tests/fixtures.h"

namespace brendosta::render {
namespace {

using testing::Doc;
using testing::Px;
using testing::px;
using testing::solid;

model::PatternPaint pattern_of(model::NodeId source, double scale = 1, geom::Vec2 spacing = {},
                               model::PatternTile tile = model::PatternTile::grid) {
    model::PatternPaint p;
    p.source = source;
    p.scale = scale;
    p.spacing = spacing;
    p.tile = tile;
    return p;
}

Pixmap render_layer(const Doc& d, model::NodeId id, double w, double h) {
    const model::NodeId ids[1] = {id};
    return *render_region(d.doc, ids, {0, 0, w, h}, 1);
}

TEST(PatternTile, SizeFollowsTheDeviceScaleUpToTheCap) {
    Doc d;
    const model::NodeId source = d.rect(d.page, 500, 500, 100, 50, {solid(1, 0, 0)});
    const model::PatternPaint p = pattern_of(source, 2, {10, 0});
    struct Case {
        double scale;
        std::uint32_t w, h;
    };
    for (const Case& c : {Case{1, 210, 100}, Case{20, 2048, 976}, Case{0, 210, 100}, Case{NAN, 210, 100}}) {
        auto tile = render_pattern_tile(d.doc, p, 300, 300, c.scale, 0);
        ASSERT_TRUE(tile) << c.scale;
        EXPECT_EQ(tile->pixmap.width, c.w) << c.scale;
        EXPECT_EQ(tile->pixmap.height, c.h) << c.scale;
    }
    // The source is drawn in its own coordinates at the cell's start, scaled: 200 × 100 red, then the gap.
    auto tile = render_pattern_tile(d.doc, p, 300, 300, 1, 0);
    EXPECT_EQ(px(tile->pixmap, 0, 0), (Px{255, 0, 0, 255}));
    EXPECT_EQ(px(tile->pixmap, 199, 99), (Px{255, 0, 0, 255}));
    EXPECT_EQ(px(tile->pixmap, 205, 50)[3], 0);
}

TEST(PatternTile, HexagonalCopies) {
    Doc d;
    const model::NodeId source = d.rect(d.page, 0, 0, 100, 50, {solid(1, 0, 0)});
    // Cells 200 × 50; every second row shifted by half a cell.
    auto tile = render_pattern_tile(d.doc, pattern_of(source, 1, {100, 0}, model::PatternTile::horizontalHex),
                                    400, 400, 1, 0);
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->pixmap.width, 200u);
    EXPECT_EQ(tile->pixmap.height, 100u);
    EXPECT_EQ(px(tile->pixmap, 50, 25), (Px{255, 0, 0, 255}));
    EXPECT_EQ(px(tile->pixmap, 150, 25)[3], 0);
    EXPECT_EQ(px(tile->pixmap, 50, 75)[3], 0);
    EXPECT_EQ(px(tile->pixmap, 150, 75), (Px{255, 0, 0, 255}));
}

TEST(PatternShader, AlignmentStartsThePeriod) {
    Doc d;
    const model::NodeId source = d.rect(d.page, 0, 0, 100, 50, {solid(1, 0, 0)});
    model::PatternPaint p = pattern_of(source);
    p.align = model::PatternAlign::center;
    auto s = pattern_shader(d.doc, p, 300, 100, 1, 0, 1);
    ASSERT_TRUE(s);
    const auto& shader = std::get<PatternShader>(*s);
    EXPECT_DOUBLE_EQ(shader.transform.e, 100);
    EXPECT_DOUBLE_EQ(shader.transform.f, 25);
    EXPECT_EQ(shader.spread, Spread::repeat);
}

TEST(PatternShader, FillsTheLayer) {
    Doc d;
    const model::NodeId source = d.rect(d.page, 300, 0, 10, 10, {solid(0, 0, 1)});
    const model::NodeId layer = d.rect(d.page, 0, 0, 40, 20, {model::Paint{pattern_of(source, 1, {10, 10})}});
    const Pixmap p = render_layer(d, layer, 40, 20);
    EXPECT_EQ(px(p, 5, 5), (Px{0, 0, 255, 255}));
    EXPECT_EQ(px(p, 25, 5), (Px{0, 0, 255, 255}));
    EXPECT_EQ(px(p, 15, 5)[3], 0);
    EXPECT_EQ(px(p, 5, 15)[3], 0);
}

TEST(PatternShader, SourceMissingOrAPageDrawsNothing) {
    Doc d;
    const model::NodeId gone = d.rect(d.page, 300, 0, 10, 10, {solid(0, 0, 1)});
    const model::NodeId layer = d.rect(d.page, 0, 0, 40, 20, {model::Paint{pattern_of(gone)}});
    ASSERT_TRUE(model::delete_node(d.doc, gone));
    Pixmap p = render_layer(d, layer, 40, 20);
    EXPECT_TRUE(std::all_of(p.data.begin(), p.data.end(), [](std::uint8_t b) { return b == 0; }));
    EXPECT_FALSE(render_pattern_tile(d.doc, pattern_of(d.page), 40, 20, 1, 0));
}

// A frame whose pattern fill tiles the frame itself at half size, over a red child in its top-left
// quadrant. Each level of nesting shows the frame at half the size of the one before; the third
// level draws nothing.
TEST(PatternShader, SelfReferenceStopsAtTheNestingCap) {
    Doc d;
    const model::NodeId frame = d.add(d.page, model::Frame{}, 0, 0, 100, 100);
    d.rect(frame, 0, 0, 50, 50, {solid(1, 0, 0)});
    d.node(frame).fills = {model::Paint{pattern_of(frame, 0.5)}};
    const Pixmap p = render_layer(d, frame, 100, 100);
    EXPECT_EQ(px(p, 25, 25), (Px{255, 0, 0, 255}));  // the child itself
    EXPECT_EQ(px(p, 60, 5), (Px{255, 0, 0, 255}));   // first level: the child at half size
    EXPECT_EQ(px(p, 80, 5), (Px{255, 0, 0, 255}));   // second level: at a quarter
    EXPECT_EQ(px(p, 90, 2)[3], 0);                   // a third level would be red here
    EXPECT_EQ(px(p, 90, 20)[3], 0);                  // between the copies of the second level
}

TEST(PatternShader, MutualReferenceEnds) {
    Doc d;
    const model::NodeId a = d.rect(d.page, 0, 0, 20, 20);
    const model::NodeId b = d.rect(d.page, 100, 0, 20, 20);
    d.node(a).fills = {solid(0, 1, 0), model::Paint{pattern_of(b, 0.5, {10, 10})}};
    d.node(b).fills = {solid(1, 0, 0), model::Paint{pattern_of(a, 0.5, {10, 10})}};
    const Pixmap p = render_layer(d, a, 20, 20);
    EXPECT_EQ(px(p, 15, 15), (Px{0, 255, 0, 255}));  // a's own colour in the gap
    EXPECT_EQ(px(p, 7, 7), (Px{255, 0, 0, 255}));    // b over it
    EXPECT_EQ(px(p, 2, 2), (Px{0, 255, 0, 255}));    // a inside b again
}

}  // namespace
}  // namespace brendosta::render
