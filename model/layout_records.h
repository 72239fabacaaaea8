#pragma once
// What a layer holds for its place in a layout: corner rounding, constraints inside a resized parent, its
// own auto layout, its settings as an auto-layout child, and the guide grids drawn over a frame.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "model/colour.h"

namespace brendosta::model {

struct Corners {
    std::array<double, 4> radii{};  // top-left, top-right, bottom-right, bottom-left
    double smoothing = 0;           // 0..1; 0 gives circular corners
    bool operator==(const Corners&) const = default;
};

enum class HConstraint { left, right, leftRight, center, scale };
inline constexpr std::array<std::string_view, 5> kHConstraintNames = {"left", "right", "leftRight", "center",
                                                                      "scale"};
enum class VConstraint { top, bottom, topBottom, center, scale };
inline constexpr std::array<std::string_view, 5> kVConstraintNames = {"top", "bottom", "topBottom", "center",
                                                                      "scale"};

struct Constraints {
    HConstraint horizontal = HConstraint::left;
    VConstraint vertical = VConstraint::top;
    bool operator==(const Constraints&) const = default;
};

enum class LayoutMode { horizontal, vertical, grid };
inline constexpr std::array<std::string_view, 3> kLayoutModeNames = {"horizontal", "vertical", "grid"};

enum class MainAlign { min, center, max, spaceBetween, spaceAround, spaceEvenly };
inline constexpr std::array<std::string_view, 6> kMainAlignNames = {
    "min", "center", "max", "spaceBetween", "spaceAround", "spaceEvenly"};

enum class CrossAlign { min, center, max, baseline };
inline constexpr std::array<std::string_view, 4> kCrossAlignNames = {"min", "center", "max", "baseline"};

// `auto` is a keyword, hence the trailing underscore; its name is "auto".
enum class ContentAlign { auto_, spaceBetween };
inline constexpr std::array<std::string_view, 2> kContentAlignNames = {"auto", "spaceBetween"};

enum class Sizing { fixed, hug, fill };
inline constexpr std::array<std::string_view, 3> kSizingNames = {"fixed", "hug", "fill"};

enum class CellAlign { min, center, max };
inline constexpr std::array<std::string_view, 3> kCellAlignNames = {"min", "center", "max"};

enum class GridKind { grid, columns, rows };
inline constexpr std::array<std::string_view, 3> kGridKindNames = {"grid", "columns", "rows"};

enum class GridAlign { stretch, min, center, max };
inline constexpr std::array<std::string_view, 4> kGridAlignNames = {"stretch", "min", "center", "max"};

// A column or row of a layout grid: `value` units when fixed, a share of the free space when fill.
struct GridTrack {
    Sizing sizing = Sizing::fill;
    double value = 1;
    bool operator==(const GridTrack&) const = default;
};

struct AutoLayout {
    LayoutMode mode = LayoutMode::horizontal;
    bool wrap = false;
    double gap = 10;                                // along the main axis; between columns of a grid
    double cross_gap = 10;                          // between wrapped lines; between rows of a grid
    std::array<double, 4> padding{10, 10, 10, 10};  // top, right, bottom, left
    MainAlign main_align = MainAlign::min;
    CrossAlign cross_align = CrossAlign::min;
    ContentAlign content_align = ContentAlign::auto_;
    std::uint32_t grid_columns = 2;
    std::uint32_t grid_rows = 2;
    std::vector<GridTrack> column_tracks;
    std::vector<GridTrack> row_tracks;
    bool strokes_included = true;  // an inside stroke takes up layout space
    bool reverse_z = false;        // the first child is drawn on top
    bool operator==(const AutoLayout&) const = default;
};

// A layer's settings as the child of an auto-layout frame.
struct ChildLayout {
    Sizing sizing_h = Sizing::fixed;
    Sizing sizing_v = Sizing::fixed;
    bool absolute = false;  // ignores the auto layout and follows its constraints
    std::optional<double> min_w;
    std::optional<double> max_w;
    std::optional<double> min_h;
    std::optional<double> max_h;
    std::optional<std::uint32_t> grid_column;  // 0-based anchor cell; none places it automatically
    std::optional<std::uint32_t> grid_row;
    std::uint32_t grid_column_span = 0;  // 0 counts as 1
    std::uint32_t grid_row_span = 0;
    std::optional<CellAlign> grid_align_h;  // none: the frame's alignment
    std::optional<CellAlign> grid_align_v;
    bool operator==(const ChildLayout&) const = default;
};

struct LayoutGrid {
    GridKind kind = GridKind::grid;
    double size = 10;  // cell size; the column width (row height) when not stretched
    std::uint32_t count = 5;
    double gutter = 20;
    double offset = 0;  // margin from both edges when stretched, else from the aligned edge
    GridAlign align = GridAlign::stretch;
    Color color{1, 0, 0, 0.1f};
    bool visible = true;
    bool operator==(const LayoutGrid&) const = default;
};

std::uint32_t grid_column_span_of(const ChildLayout& child);
std::uint32_t grid_row_span_of(const ChildLayout& child);

LayoutGrid default_columns_grid();
LayoutGrid default_rows_grid();

}  // namespace brendosta::model
