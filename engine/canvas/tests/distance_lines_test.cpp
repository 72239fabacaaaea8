/*
 * Checks the measuring lines drawn between boxes, guides, neighbouring layers, paddings and gaps.
 * The functions return lists of MeasureLine, which texts turns into strings, so one comparison
 * covers the coordinates, the label and the order of the lines. Simple box and guide cases come
 * first, then cases that read layers from a document. Line order is part of every such
 * expectation.
 */
#include "engine/canvas/distance_lines.h"

#include <fmt/format.h>

#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"

namespace brendosta::engine::testing {
namespace {

// Each line as "x0,y0-x1,y1 label", a dashed one with "--" for its label.
std::vector<std::string> texts(const std::vector<MeasureLine>& lines) {
    // A solid line without a label prints as "?", so a missing label fails the comparison visibly.
    std::vector<std::string> out;
    for (const MeasureLine& l : lines)
        out.push_back(
            fmt::format("{},{}-{},{} {}", l.x0, l.y0, l.x1, l.y1, l.dashed ? "--" : l.label.value_or("?")));
    return out;
}
using Texts = std::vector<std::string>;

TEST(DistanceLines, LabelsRoundToTwoDecimalsAndTinyLinesVanish) {
    std::vector<MeasureLine> lines;
    push_measure_line(lines, 0, 0, 0.333, 0);
    push_measure_line(lines, 0, 0, 12.0, 0);
    push_measure_line(lines, 0, 0, 3, 4);
    push_measure_line(lines, 5, 5, 5 + 1e-7, 5);
    push_measure_line(lines, 0, 0, INFINITY, 0);
    push_extension_line(lines, 0, 0, 0, 1e-7);
    // The label is the length of the line, 5 for the 3-4-5 triangle, and 12 prints without
    // decimals. The lines of length 1e-7 and the infinite one are not added at all.
    EXPECT_EQ(texts(lines), (Texts{"0,0-0.333,0 0.33", "0,0-12,0 12", "0,0-3,4 5"}));
}

TEST(DistanceLines, BoxesSideBySideAndDiagonal) {
    // The boxes share y 5 to 10, so the line runs at the middle of that range, 7.5, over the gap
    // from 10 to 20.
    EXPECT_EQ(texts(box_distance_lines({0, 0, 10, 10}, {20, 5, 30, 15})), (Texts{"10,7.5-20,7.5 10"}));
    // With no shared range on either axis, each gap is measured from the middle of the first box,
    // at 5, and a dashed line leads from there to the second box.
    EXPECT_EQ(texts(box_distance_lines({0, 0, 10, 10}, {20, 30, 30, 40})),
              (Texts{"10,5-20,5 10", "20,5-20,30 --", "5,10-5,30 20", "5,30-20,30 --"}));
    // One inside the other: the inner edges to the outer ones.
    EXPECT_EQ(texts(box_distance_lines({10, 10, 20, 20}, {0, 0, 100, 50})),
              (Texts{"0,15-10,15 10", "20,15-100,15 80", "15,0-15,10 10", "15,20-15,50 30"}));
    EXPECT_TRUE(box_distance_lines({0, 0, NAN, 1}, {2, 2, 3, 3}).empty());
}

TEST(DistanceLines, GuideLinesFromABox) {
    EXPECT_EQ(texts(guide_lines({0, 0, 10, 20}, true, 25)), (Texts{"10,10-25,10 15"}));
    // A guide through the box splits it, measured to both sides: 4 and 6 of its width of 10.
    EXPECT_EQ(texts(guide_lines({0, 0, 10, 20}, true, 4)), (Texts{"0,10-4,10 4", "4,10-10,10 6"}));
    EXPECT_EQ(texts(guide_lines({0, 0, 10, 20}, false, -5)), (Texts{"5,-5-5,0 5"}));
}

TEST(DistanceLines, AGuideToTheNearestEdgesInItsFrame) {
    DocBuilder d;
    const NodeId frame = d.frame("F", 0, 0, 200, 100);
    // With no layers in the frame, the distances run to the frame's edges, at the middle of its
    // height. A guide on the edge or beyond the width of 200 gives none.
    EXPECT_EQ(texts(guide_distance_lines(d.doc, frame, true, 50)),
              (Texts{"0,50-50,50 50", "50,50-200,50 150"}));
    EXPECT_TRUE(guide_distance_lines(d.doc, frame, true, 0).empty());
    EXPECT_TRUE(guide_distance_lines(d.doc, frame, true, 250).empty());
    d.rect("A", 10, 0, 20, 20, frame);    // 10..30, centre y 10
    d.rect("B", 120, 40, 30, 40, frame);  // 120..150, centre y 60
    // At 60 to 65 this layer would be the nearest to the guide at 70, so the expected 40 to A
    // shows that hidden layers are skipped.
    d.node(d.rect("Hidden", 60, 0, 5, 5, frame)).visible = false;
    EXPECT_EQ(texts(guide_distance_lines(d.doc, frame, true, 70)),
              (Texts{"30,10-70,10 40", "70,60-120,60 50"}));
    EXPECT_EQ(texts(guide_distance_lines(d.doc, frame, false, 30)),
              (Texts{"20,20-20,30 10", "135,30-135,40 10"}));
}

TEST(DistanceLines, NeighbourSpacing) {
    DocBuilder d;
    const NodeId frame = d.frame("F", 0, 0, 200, 100);
    const NodeId moving = d.rect("M", 50, 40, 20, 20, frame);
    const std::vector<NodeId> ids{moving};
    // Alone in the frame: the four edges.
    EXPECT_EQ(texts(neighbour_spacing_lines(d.doc, d.page, ids, {50, 40, 70, 60})),
              (Texts{"50,50-0,50 50", "70,50-200,50 130", "60,40-60,0 40", "60,60-60,100 40"}));
    // The gap on the left is now 0, so no line is drawn there, and the frame's left edge doesn't
    // take its place.
    d.rect("Touching", 30, 45, 20, 10, frame);  // its right edge at the box's left
    d.rect("Right", 100, 30, 10, 40, frame);
    EXPECT_EQ(texts(neighbour_spacing_lines(d.doc, d.page, ids, {50, 40, 70, 60})),
              (Texts{"70,50-100,50 30", "60,40-60,0 40", "60,60-60,100 40"}));
    // Sticking out of the frame: siblings only.
    EXPECT_EQ(texts(neighbour_spacing_lines(d.doc, d.page, ids, {80, -10, 95, 35})),
              (Texts{"95,32.5-100,32.5 5"}));
}

TEST(DistanceLines, MeasuringFromTheSelection) {
    DocBuilder d;
    const NodeId frame = d.frame("F", 0, 0, 200, 100);
    const NodeId inner = d.rect("R", 10, 10, 20, 20, frame);
    const NodeId top = d.rect("T", 300, 0, 10, 10);
    const std::vector<NodeId> sel{inner};
    // To itself: against its frame.
    const MeasuredDistances self = measure_distance_lines(d.doc, d.page, sel, MeasureToLayer{inner});
    EXPECT_EQ(texts(self.lines),
              (Texts{"0,20-10,20 10", "30,20-200,20 170", "20,0-20,10 10", "20,30-20,100 70"}));
    // Measuring a layer against itself takes its parent frame as the target. The layer directly on
    // the page below has no such frame and gets no lines.
    EXPECT_EQ(self.target_box, (geom::Rect{0, 0, 200, 100}));
    const std::vector<NodeId> top_sel{top};
    EXPECT_TRUE(measure_distance_lines(d.doc, d.page, top_sel, MeasureToLayer{top}).lines.empty());
    EXPECT_EQ(texts(measure_distance_lines(d.doc, d.page, sel, MeasureToGuide{true, 50}).lines),
              (Texts{"30,20-50,20 20"}));
    d.node(frame).layout.emplace().padding = {5, 5, 5, 5};
    // Padding lines run from each frame edge to the padded area, 195 to 200 on the right, and sit
    // level with the selection's centre (20, 20), not the frame's.
    const MeasuredDistances padding = measure_distance_lines(d.doc, d.page, sel, MeasureToPadding{frame});
    EXPECT_EQ(texts(padding.lines),
              (Texts{"0,20-5,20 5", "195,20-200,20 5", "20,0-20,5 5", "20,95-20,100 5"}));
}

TEST(DistanceLines, PaddingAndGapsOfAnAutoLayoutFrame) {
    DocBuilder d;
    const NodeId frame = d.frame("F", 100, 0, 100, 40);
    d.node(frame).layout.emplace().padding = {0, 0, 0, 0};
    d.rect("A", 0, 0, 30, 40, frame);
    EXPECT_TRUE(padding_lines(d.doc, frame).empty());
    d.rect("B", 50, 10, 30, 20, frame);
    d.node(d.rect("Loose", 0, 0, 5, 5, frame)).child_layout->absolute = true;
    // Page coordinates: the frame sits at x = 100.
    EXPECT_EQ(texts(padding_lines(d.doc, frame)), (Texts{"130,20-150,20 20"}));
    EXPECT_TRUE(padding_lines(d.doc, d.rect("Plain", 0, 0)).empty());
}

}  // namespace
}  // namespace brendosta::engine::testing
