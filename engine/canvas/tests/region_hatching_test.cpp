/*
 * Checks the stripes drawn over vector regions in three stages: spacing parallel lines across a
 * box, cutting a line to the inside of polygons, and combining both for a region of a real layer
 * at several zooms. The first two use bare geometry; the last builds a document and an edit state
 * that points at the layer.
 */
#include "engine/canvas/region_hatching.h"

#include <cmath>

#include <gtest/gtest.h>

#include "model/tree.h"
#include "model/vector_network.h"

namespace brendosta::engine {
namespace {

using geom::Point;

TEST(RegionHatching, LinesAreSpacedAlongTheNormal) {
    const auto lines = hatch_lines({0, 0, 100, 100}, {0, 0}, {1, 0}, 10);
    // A box 100 high at spacing 10 gets lines at 0, 10 and so on to 100, both edges included,
    // hence 11.
    ASSERT_EQ(lines.size(), 11u);
    for (const auto& [line, k] : lines) {
        EXPECT_DOUBLE_EQ(line.p0.y, 10.0 * static_cast<double>(k));
        EXPECT_DOUBLE_EQ(line.p0.y, line.p1.y);
    }
    // A zero direction has no normal to space along, so there are no lines.
    EXPECT_TRUE(hatch_lines({0, 0, 100, 100}, {0, 0}, {0, 0}, 10).empty());
    // Spacing 1 over a box of 1e9 would need about a billion lines; the result is empty instead.
    EXPECT_TRUE(hatch_lines({0, 0, 1e9, 1e9}, {0, 0}, {1, 0}, 1).empty());
}

TEST(RegionHatching, ClippingKeepsTheInsidePieces) {
    const std::vector<std::vector<Point>> square{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}};
    const auto pieces = clip_line_to_polygons({{-5, 5}, {15, 5}}, square, false);
    // The line enters at x 0 and leaves at x 10, so one piece remains of its 20 units.
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_NEAR(pieces[0].p0.x, 0, 1e-12);
    EXPECT_NEAR(pieces[0].p1.x, 10, 1e-12);
    EXPECT_TRUE(clip_line_to_polygons({{-5, 20}, {15, 20}}, square, false).empty());
}

TEST(RegionHatching, StripesStayNearEightPixelsApartAtAnyZoom) {
    model::Document doc = model::new_document("D");
    const NodeId page = model::add_page(doc, "P");
    const NodeId v =
        *model::add_new_node(doc, page,
                             model::Vector{model::vector_network_from_points(
                                 std::vector<Point>{{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true)},
                             "V", 0, 0, 100, 100);
    VectorEditState st;
    st.layer = v;
    const std::vector<std::size_t> regions{0};
    struct Case {
        double zoom;
        double spacing;
    };
    // The spacing follows 8 × zoom, then doubles or halves: 1.5 gives 12, halved to 6; 3 gives 24,
    // quartered to 6; 0.7 gives 5.6, doubled to 11.2.
    for (Case c : {Case{1, 8}, Case{1.5, 6}, Case{3, 6}, Case{0.7, 11.2}}) {
        const auto lines =
            region_hatch_lines(doc, st, regions, geom::Affine::scale(c.zoom, c.zoom), std::nullopt);
        // This must stop the test on failure, because the first two lines are read below.
        ASSERT_GE(lines.size(), 2u) << c.zoom;
        // Successive stripes run at 45 degrees; their x + y differs by spacing × √2.
        const double a = lines[0].p0.x + lines[0].p0.y;
        const double b = lines[1].p0.x + lines[1].p0.y;
        EXPECT_NEAR(std::abs(b - a), c.spacing * std::sqrt(2.0), 1e-6) << c.zoom;
    }
    // This rectangle lies wholly beyond the 100-unit square, so no stripe is left.
    EXPECT_TRUE(region_hatch_lines(doc, st, regions, geom::Affine::identity(), geom::Rect{500, 500, 600, 600})
                    .empty());
}

}  // namespace
}  // namespace brendosta::engine
