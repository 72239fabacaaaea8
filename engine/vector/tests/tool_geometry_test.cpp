/*
 * Checks where an eraser circle crosses a segment and which way a path leaves an open end, on
 * shapes simple enough to work out by hand.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/vector/tool_geometry.h"
#include "geom/bezier.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

TEST(ToolGeometry, EraserCrossingReturnsTheOutsideEnd) {
    // The control points are evenly spaced, so x is 10t: a circle of radius 4 around x = 0 is
    // crossed at t = 0.4, one around x = 10 at t = 0.6.
    const geom::CubicBez line{{0, 0}, {10.0 / 3, 0}, {20.0 / 3, 0}, {10, 0}};
    const double out = eraser_crossing(line, {0, 0}, 4, 0, 1);  // starts inside
    EXPECT_NEAR(out, 0.4, 1e-8);
    // The same slightly reduced radius that eraser_crossing compares with, so the returned point
    // must count as outside by its own rule.
    EXPECT_GE(std::abs(geom::eval(line, out).x), 4 * 0.999999999 - 1e-9);
    const double in = eraser_crossing(line, {10, 0}, 4, 0, 1);  // ends inside
    EXPECT_NEAR(in, 0.6, 1e-8);
    EXPECT_LE(in, 0.6);
}

TEST(ToolGeometry, OpenEndDirection) {
    model::VectorNetwork net;
    net.vertices = {model::new_vertex({0, 0}), model::new_vertex({10, 0}), model::new_vertex({10, 10})};
    net.segments = {{0, 1, {0, 0}, {0, 0}}, {1, 2, {0, 0}, {0, 3}}};
    // Vertex 0: straight segment, out along 1 -> 0.
    geom::Vec2 d0 = open_end_direction(net, 2, 0, {0, 1});
    EXPECT_EQ(d0.x, -2);
    EXPECT_EQ(d0.y, 0);
    // Vertex 2: opposite its handle (0, 3).
    geom::Vec2 d2 = open_end_direction(net, 2, 2, {0, 1});
    EXPECT_EQ(d2.x, 0);
    EXPECT_EQ(d2.y, -2);
    // Vertex 1 joins two segments: the fallback.
    geom::Vec2 d1 = open_end_direction(net, 2, 1, {1, 0});
    EXPECT_EQ(d1.x, 2);
    EXPECT_EQ(d1.y, 0);
}

}  // namespace
}  // namespace brendosta::engine
