// A click near a vector whose path reaches far beyond any screen must end, and miss.

#include <gtest/gtest.h>

#include "geom/svg_path.h"
#include "model/hit_test.h"
#include "model/node.h"

namespace brendosta::model {
namespace {

TEST(HitTestFarCurves, ClickNearACurveAt1e200Ends) {
    // Every squared distance to the cubic overflows; the nearest-point search used to run for minutes.
    auto path = geom::parse_svg_path("M0 0 L10 0 M1e200 1e200 C2e200 1e200 2e200 2e200 1e200 2e200");
    ASSERT_TRUE(path);
    Node node;
    node.kind = Vector{};
    EXPECT_FALSE(point_hits_path(node, *path, {5, 1000}, 1, false));
    EXPECT_TRUE(point_hits_path(node, *path, {5, 0.5}, 1, false));
}

}  // namespace
}  // namespace brendosta::model
