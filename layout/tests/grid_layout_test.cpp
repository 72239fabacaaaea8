/*
 * Checks how a grid frame turns its track list and its children into positions and sizes, in three
 * stages. The first two tests call the track functions directly on plain vectors: one measures
 * what the content of each track needs, the other turns those needs and the available space into
 * final sizes. The later tests build a small document and go through compute_grid_layout or
 * run_auto_layout, so placement, track sizing, alignment and hugging work together there. Expected
 * values are exact, so the inputs are chosen to divide evenly.
 */
#include <gtest/gtest.h>

#include <vector>

#include "layout/auto_layout.h"
#include "layout/grid_layout.h"
#include "layout/tests/fixture.h"

namespace brendosta::layout {
namespace {

using model::GridTrack;
using model::Sizing;

// Leaves both track lists empty, so a test that sets none gets fill tracks of weight 1 in every
// column and row.
model::AutoLayout grid_layout(std::uint32_t columns, std::uint32_t rows, double padding, double gap) {
    model::AutoLayout al = stack(model::LayoutMode::grid, padding, gap);
    al.grid_columns = columns;
    al.grid_rows = rows;
    return al;
}

TEST(GridTracks, FillTracksShareByWeightAndFreezeAtContent) {
    // Weights 1 and 3 split 400 into quarters: 100 and 300.
    const std::vector<GridTrack> weights = {{Sizing::fill, 1}, {Sizing::fill, 3}};
    EXPECT_EQ(resolve_grid_tracks(weights, std::vector<double>{0, 0}, 2, true, 400),
              (std::vector<double>{100, 300}));
    // An even split of 300 would give 150 each, less than the 250 the first track needs. That
    // track is held at 250 and only the remaining 50 goes to the other.
    const std::vector<GridTrack> even = {{Sizing::fill, 1}, {Sizing::fill, 1}};
    EXPECT_EQ(resolve_grid_tracks(even, std::vector<double>{250, 0}, 2, true, 300),
              (std::vector<double>{250, 50}));
    // With the flag off no free space is handed out, so both tracks stay at their content size
    // although 300 is available.
    EXPECT_EQ(resolve_grid_tracks(even, std::vector<double>{250, 0}, 2, false, 300),
              (std::vector<double>{250, 0}));
    // Fixed sizes are limited to 0 through 1000000, and what they leave, 10000000 - 1000000, goes
    // to the third track.
    const std::vector<GridTrack> fixed = {{Sizing::fixed, 2000000}, {Sizing::fixed, -5}};
    EXPECT_EQ(resolve_grid_tracks(fixed, std::vector<double>{0, 0}, 3, true, 1e7),
              (std::vector<double>{1000000, 0, 9000000}));  // the third track is beyond the list: fill 1
    // A NaN for the available space must not spread into the tracks; they keep their content size
    // of 0.
    EXPECT_EQ(resolve_grid_tracks(even, std::vector<double>{0, 0}, 2, true, std::nan("")),
              (std::vector<double>{0, 0}));
}

TEST(GridTracks, ContentSizesOfSpanningItems) {
    const std::vector<GridTrack> hug = {{Sizing::hug, 0}, {Sizing::hug, 0}};
    // The fields are id, column, row, column span and row span. The third item covers both
    // columns, and content holds the widths in the same order.
    const std::vector<GridPlacement> p = {{1, 0, 0, 1, 1}, {2, 1, 0, 1, 1}, {3, 0, 0, 2, 1}};
    const std::vector<double> content = {30, 40, 100};
    // 100 against 30 + 10 + 40: both grow by 10.
    EXPECT_EQ(grid_track_content_sizes(p, content, hug, 2, 10, GridAxis::columns, false),
              (std::vector<double>{40, 50}));
    // A spanning item over a fill track is left to the free space unless the frame hugs.
    const std::vector<GridTrack> fill = {{Sizing::hug, 0}, {Sizing::fill, 1}};
    // The first item of the fill column still counts with its 40; only the spanning item's missing
    // 20 is dropped.
    EXPECT_EQ(grid_track_content_sizes(p, content, fill, 2, 10, GridAxis::columns, false),
              (std::vector<double>{30, 40}));
    // A hugging frame has no free space to cover the shortfall later, so the fill track takes its
    // half of the 20 here.
    EXPECT_EQ(grid_track_content_sizes(p, content, fill, 2, 10, GridAxis::columns, true),
              (std::vector<double>{40, 50}));
}

TEST(GridLayout, EmptyGridColumns) {
    Doc d;
    model::AutoLayout al = grid_layout(2, 1, 10, 20);
    al.column_tracks = {{Sizing::fill, 1}, {Sizing::fill, 1}};
    // The width 320 less 2 x 10 padding and one gap of 20 leaves 280, or 140 for each column: 10
    // to 150, then 170 to 310.
    const auto f = d.frame(d.page, 320, 100, al);
    const auto g = compute_grid_layout(d.doc, f);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->columns, (std::vector<TrackSpan>{{10, 150}, {170, 310}}));
    // A frame that is not a grid yields no layout at all rather than an empty one.
    EXPECT_FALSE(
        compute_grid_layout(d.doc, d.frame(d.page, 10, 10, stack(model::LayoutMode::horizontal, 0, 0))));
}

TEST(GridLayout, PlacesFillsAndAlignsChildren) {
    Doc d;
    model::AutoLayout al = grid_layout(2, 2, 10, -5);  // a negative gap counts 0
    // Only the first column is listed. The second falls back to fill 1 and takes 220 - 20 - 100 =
    // 100.
    al.column_tracks = {{Sizing::fixed, 100}};
    al.main_align = model::MainAlign::spaceBetween;
    const auto f = d.frame(d.page, 220, 120, al);
    // Without explicit cells the children fill row by row: a and b share the first row, c starts
    // the second.
    const auto a = d.rect(f, 0, 0, 40, 30);
    const auto b = d.rect(f, 0, 0, 10, 10);
    const auto c = d.rect(f, 0, 0, 10, 10);
    d.at(b).child_layout->sizing_h = Sizing::fill;
    d.at(c).child_layout->grid_align_h = model::CellAlign::max;
    d.at(c).child_layout->grid_align_v = model::CellAlign::center;
    run_auto_layout(d.doc, f, NoTextMeasure{});
    // Columns 100 (fixed) and 100 (fill); rows 50 and 50.
    EXPECT_EQ(d.x(a), 10);  // spaceBetween aligns to the cell start
    EXPECT_EQ(d.y(a), 10);
    EXPECT_EQ(d.get(b).width, 100);
    EXPECT_EQ(d.x(b), 110);
    // The cell of c spans 10 to 110 across and 60 to 110 down. Its right edge meets 110, giving x
    // 100, and its middle sits at 85, giving y 80.
    EXPECT_EQ(d.x(c), 100);
    EXPECT_EQ(d.y(c), 80);
    EXPECT_EQ(d.get(f).width, 220);
}

TEST(GridLayout, HuggingFrameSizesToContent) {
    Doc d;
    // The starting size of 500 x 500 has to vanish from the result, since both axes are set to hug
    // below.
    const auto f = d.frame(d.page, 500, 500, grid_layout(2, 1, 5, 10));
    d.at(f).child_layout->sizing_h = Sizing::hug;
    d.at(f).child_layout->sizing_v = Sizing::hug;
    const auto a = d.rect(f, 0, 0, 30, 20);
    const auto b = d.rect(f, 0, 0, 50, 40);
    d.at(a).child_layout->sizing_h = Sizing::fill;
    run_auto_layout(d.doc, f, NoTextMeasure{});
    EXPECT_EQ(d.get(a).width, 30);  // fill children keep their width in a hugging grid
    // The columns are unlisted fill tracks, yet they end at 30 and 50 instead of equal shares,
    // because a hugging frame sizes each one by its content.
    EXPECT_EQ(d.get(f).width, 5 + 30 + 10 + 50 + 5);
    // The taller child decides the row: 5 + 40 + 5.
    EXPECT_EQ(d.get(f).height, 50);
    EXPECT_EQ(d.x(b), 45);
}

}  // namespace
}  // namespace brendosta::layout
