/*
 * Checks two helpers on the regions that overlapping shapes are cut into: finding the region at a
 * point, and joining the regions one source covers into a single path. Each region pairs its
 * outline with the indices of the sources that cover it.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/vector/region_outlines.h"
#include "geom/bezier.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

geom::Path square(double x0, double y0, double x1, double y1) {
    geom::Path p;
    p.move_to({x0, y0});
    p.line_to({x1, y0});
    p.line_to({x1, y1});
    p.line_to({x0, y1});
    p.close();
    return p;
}

TEST(RegionOutlines, RegionAtPointHonoursEdgesAndWinding) {
    geom::Path ring = square(0, 0, 10, 10);
    // With y0 above y1 the corners run the other way round, so the windings of ring and hole
    // cancel to zero inside the hole.
    geom::Path hole = square(3, 7, 7, 3);  // opposite direction
    ring.els.insert(ring.els.end(), hole.els.begin(), hole.els.end());
    const std::vector<pathops::PathRegion> regions = {{ring, {0}}, {square(0, 0, 10, 10), {1}}};
    // Both regions hold this point; the first in the list wins.
    EXPECT_EQ(region_at_point(regions, 1, 1), 0u);
    EXPECT_EQ(region_at_point(regions, 5, 5), 1u);  // in the hole of the first
    EXPECT_EQ(region_at_point(regions, 0, 0), 0u);  // left and top edges count
    EXPECT_EQ(region_at_point(regions, 10, 5), std::nullopt);
    EXPECT_EQ(region_at_point(regions, std::nan(""), 5), std::nullopt);
}

TEST(RegionOutlines, MergeRegionPathsJoinsUnusedCoveredRegions) {
    const std::vector<pathops::PathRegion> regions = {{square(0, 0, 1, 1), {0}},
                                                      {square(1, 0, 2, 1), {0, 1}},
                                                      {square(2, 0, 3, 1), {1}},
                                                      {square(3, 0, 4, 1), {0}}};
    const std::vector<bool> used = {false, false, false, true};
    auto got = merge_region_paths(regions, used, 0);
    ASSERT_TRUE(got);
    // Region 2 is not covered by source 0, and region 3 is covered but already used.
    EXPECT_EQ(got->regions, (std::vector<std::size_t>{0, 1}));
    // Two squares of five elements each: a move, three lines and a close.
    EXPECT_EQ(got->path.els.size(), 10u);
    std::vector<pathops::PathRegion> broken = regions;
    // The bad coordinate sits in region 1, one of those to be joined, so the merge has to fail.
    broken[1].path.els[1] = geom::LineTo{{std::nan(""), 0}};
    auto bad = merge_region_paths(broken, used, 0);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), "path contains invalid coordinates");
}

}  // namespace
}  // namespace brendosta::engine
