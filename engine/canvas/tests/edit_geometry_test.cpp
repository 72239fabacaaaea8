// Spacing neighbours, loop directions through a segment, anchors in page space.

#include <gtest/gtest.h>

#include "engine/canvas/edit_geometry.h"

namespace brendosta::engine {
namespace {

TEST(EditGeometry, SplitNeighboursHorizontal) {
    const geom::Rect ref{10, 0, 20, 10};
    const geom::Rect rects[] = {
        {0, 0, 5, 10},    // before
        {30, 5, 40, 15},  // after
        {12, 0, 18, 10},  // same centre: after
        {0, 10, 5, 20},   // touches the span's high end only: out
        {0, -5, 5, 0},    // touches the low end: out
    };
    auto n = split_neighbours(rects, ref, 0, 10, true);
    ASSERT_EQ(n.before.size(), 1u);
    EXPECT_EQ(n.before[0], rects[0]);
    ASSERT_EQ(n.after.size(), 2u);
    EXPECT_EQ(n.after[0], rects[1]);
    EXPECT_EQ(n.after[1], rects[2]);
}

TEST(EditGeometry, SplitNeighboursVerticalSwapsAxes) {
    // Vertical: the main axis is y; the reference is given main first (y0, x0, y1, x1).
    const geom::Rect ref{10, 0, 20, 10};
    const geom::Rect above{2, 0, 8, 5};  // x 2..8 overlaps the span 0..10, y centre 2.5 < 15
    auto n = split_neighbours(std::span(&above, 1), ref, 0, 10, false);
    ASSERT_EQ(n.before.size(), 1u);
    EXPECT_EQ(n.before[0], (geom::Rect{0, 2, 5, 8}));
    EXPECT_TRUE(n.after.empty());
}

TEST(EditGeometry, LoopDirections) {
    model::VectorNetwork net;
    net.vertices.resize(4);
    auto seg = [](std::uint64_t a, std::uint64_t b) {
        model::Segment s;
        s.a = a;
        s.b = b;
        return s;
    };
    // Triangle 0-1-2 with segment 1 stored backwards (2 -> 1), and a lone segment 3.
    net.segments = {seg(0, 1), seg(2, 1), seg(2, 0), seg(2, 3)};
    model::Region tri;
    tri.loops = {{0, 1, 2}, {3}};
    model::Region other;
    other.loops = {{2, 1, 0}};
    std::vector<model::Region> regions = {tri, other};
    auto flags = loop_directions(net, regions, 1);
    ASSERT_EQ(flags.size(), 2u);
    EXPECT_EQ(flags[0], (std::vector<bool>{true, false}));  // the lone loop doesn't use segment 1
    EXPECT_EQ(flags[1], (std::vector<bool>{false}));
}

TEST(EditGeometry, AnchorsInPage) {
    const Anchor anchors[] = {{{1, 1}, {0, 0}, {0, 0}}, {{0, 0}, {-1, 0}, {2, 1}}};
    auto out = anchor_points_in_page(anchors, geom::Affine{2, 0, 0, 2, 10, 0});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], (AnchorInPage{{12, 2}, {12, 2}, {12, 2}}));
    EXPECT_EQ(out[1], (AnchorInPage{{10, 0}, {8, 0}, {14, 2}}));
}

}  // namespace
}  // namespace brendosta::engine
