/*
 * Checks how compute_path_regions splits a list of filled paths into pieces tagged with the
 * indices of the inputs covering them. Helpers build shapes whose areas can be worked out by hand,
 * and the tests compare region counts, covering keys, subpaths and areas with those. The result is
 * asserted before it is dereferenced, since a refused call holds an error instead of regions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <variant>

#include "geom/arc.h"
#include "geom/path_ops.h"
#include "pathops/regions.h"

namespace brendosta::pathops {
namespace {

using Key = std::vector<std::uint32_t>;

geom::Path square(double x0, double y0, double x1, double y1, bool reverse = false) {
    geom::Path p;
    p.move_to({x0, y0});
    if (reverse) {
        p.line_to({x0, y1});
        p.line_to({x1, y1});
        p.line_to({x1, y0});
    } else {
        p.line_to({x1, y0});
        p.line_to({x1, y1});
        p.line_to({x0, y1});
    }
    p.close();
    return p;
}

// The second path keeps its own move_to, so the result has separate subpaths that share one fill
// rule. Taking a by value lets the grid loop below move its growing path in instead of copying it.
geom::Path join(geom::Path a, const geom::Path& b) {
    a.els.insert(a.els.end(), b.els.begin(), b.els.end());
    return a;
}

std::size_t subpaths(const geom::Path& p) {
    std::size_t n = 0;
    for (const auto& el : p.els)
        n += std::holds_alternative<geom::MoveTo>(el) ? 1 : 0;
    return n;
}

// Both squares have area 100 and share 5 to 10 on each axis, so the overlap is 25 and each
// remainder 75. Indexing the result also pins the order of the regions.
TEST(Regions, TwoOverlappingSquares) {
    const std::vector<RegionInput> in = {{square(0, 0, 10, 10)}, {square(5, 5, 15, 15)}};
    auto r = compute_path_regions(in);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->size(), 3u);
    EXPECT_EQ((*r)[0].covering, (Key{0}));
    EXPECT_EQ((*r)[1].covering, (Key{0, 1}));
    EXPECT_EQ((*r)[2].covering, (Key{1}));
    EXPECT_NEAR(std::fabs(geom::signed_area((*r)[0].path)), 75, 1e-9);
    EXPECT_NEAR(std::fabs(geom::signed_area((*r)[1].path)), 25, 1e-9);
    EXPECT_NEAR(std::fabs(geom::signed_area((*r)[2].path)), 75, 1e-9);
}

TEST(Regions, HoleStaysWithItsOuter) {
    // Drawn in the same direction, so only even-odd makes the inner square a hole.
    const geom::Path ring = join(square(0, 0, 10, 10), square(3, 3, 7, 7));
    auto eo = compute_path_regions(std::vector<RegionInput>{{ring, model::WindingRule::evenOdd}});
    ASSERT_TRUE(eo);
    ASSERT_EQ(eo->size(), 1u);
    EXPECT_EQ((*eo)[0].covering, (Key{0}));
    EXPECT_EQ(subpaths((*eo)[0].path), 2u);
    EXPECT_NEAR(std::fabs(geom::signed_area((*eo)[0].path)), 84, 1e-9);
    // Winding 0 here means the two returned rings run opposite ways, so the hole survives a
    // non-zero fill although the input rings ran the same way.
    EXPECT_EQ(geom::winding((*eo)[0].path, {5, 5}), 0);
    // Under non-zero the inner square has winding 2 and is filled, so its edge bounds nothing and
    // only the outer ring is left.
    auto nz = compute_path_regions(std::vector<RegionInput>{{ring, model::WindingRule::nonZero}});
    ASSERT_TRUE(nz);
    ASSERT_EQ(nz->size(), 1u);
    EXPECT_EQ(subpaths((*nz)[0].path), 1u);
}

TEST(Regions, FillRulesOnSelfCrossingInput) {
    // The diagonals cross at (5, 5), leaving two triangles of area 25 each.
    geom::Path bow;
    bow.move_to({0, 0});
    bow.line_to({10, 10});
    bow.line_to({10, 0});
    bow.line_to({0, 10});
    bow.close();
    // Starting at x = 20 keeps this clear of the bow-tie, so no region has both indices and one
    // test against Key{0} can sort the areas.
    const geom::Path twice = join(square(20, 0, 30, 10), square(20, 0, 30, 10));
    for (auto rule : {model::WindingRule::nonZero, model::WindingRule::evenOdd}) {
        auto r = compute_path_regions(std::vector<RegionInput>{{bow, rule}, {twice, rule}});
        ASSERT_TRUE(r);
        double bow_area = 0, twice_area = 0;
        for (const PathRegion& reg : *r) {
            (reg.covering == Key{0} ? bow_area : twice_area) += std::fabs(geom::signed_area(reg.path));
        }
        // Both lobes of the bow-tie are inside under both rules; a square wound twice only under non-zero.
        EXPECT_NEAR(bow_area, 50, 1e-9);
        EXPECT_NEAR(twice_area, rule == model::WindingRule::nonZero ? 100 : 0, 1e-9);
    }
}

TEST(Regions, NestedShapes) {
    const geom::Path circle = geom::ellipse_to_path({0, 0}, {3, 3}, 0, 0.01);
    auto r = compute_path_regions(std::vector<RegionInput>{{square(-10, -10, 10, 10)}, {circle}});
    ASSERT_TRUE(r);
    ASSERT_EQ(r->size(), 2u);
    EXPECT_EQ((*r)[0].covering, (Key{0}));
    EXPECT_EQ(subpaths((*r)[0].path), 2u);
    EXPECT_EQ((*r)[1].covering, (Key{0, 1}));
    // The circle comes back as curves.
    std::size_t cubics = 0;
    for (const auto& el : (*r)[1].path.els)
        cubics += std::holds_alternative<geom::CubicTo>(el) ? 1 : 0;
    EXPECT_GE(cubics, 4u);
    EXPECT_NEAR(std::fabs(geom::signed_area((*r)[1].path)), std::fabs(geom::signed_area(circle)), 1e-6);
}

TEST(Regions, EmptyAndRefusedInputs) {
    auto none = compute_path_regions({});
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    auto empties = compute_path_regions(std::vector<RegionInput>{{geom::Path{}}, {geom::Path{}}});
    ASSERT_TRUE(empties);
    EXPECT_TRUE(empties->empty());

    // One input too many fails the whole call, while 256 pass; too many regions, tested below, are
    // cut without an error.
    std::vector<RegionInput> many(257, RegionInput{square(0, 0, 1, 1)});
    auto too_many = compute_path_regions(many);
    ASSERT_FALSE(too_many);
    EXPECT_EQ(to_string(too_many.error()), "path contains invalid coordinates");
    many.resize(256);
    EXPECT_TRUE(compute_path_regions(many));

    auto far = compute_path_regions(std::vector<RegionInput>{{square(0, 0, 1e9, 1)}});
    EXPECT_FALSE(far);
}

TEST(Regions, CutAtTheRegionCap) {
    // A grid of 4200 small disjoint squares in one input and nothing else: 4200 regions, cut to 4096.
    geom::Path grid;
    for (int i = 0; i < 4200; ++i) {
        // 70 columns by 60 rows with gaps of 2, so i = 71 lands at (3, 3). All squares share one
        // covering key, so it is their being apart that makes them separate regions.
        const double x = (i % 70) * 3.0, y = (i / 70) * 3.0;
        grid = join(std::move(grid), square(x, y, x + 1, y + 1));
    }
    auto r = compute_path_regions(std::vector<RegionInput>{{grid}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->size(), kMaxRegions);
}

}  // namespace
}  // namespace brendosta::pathops
