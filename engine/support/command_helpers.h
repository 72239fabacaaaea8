#pragma once
// Small routines of the command modules, each with a rule or constant of its own: loose text equality,
// size and wrapper names, vector-tool names, code-connect sort keys, the instance's own keys, and the
// geometry the canvas tools, the shape builder and the eraser share.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "geom/geom.h"
#include "json/value.h"
#include "model/document.h"
#include "model/node.h"
#include "model/vector_network.h"
#include "pathops/regions.h"

namespace brendosta::engine {

using model::NodeId;

// ---- Texts and names

// Equal once trimmed of white space and lower-cased (Unicode).
bool text_eq_loose(std::string_view a, std::string_view b);
// "10" when a equals b, else "10×20".
std::string size_text(double a, double b);

inline constexpr std::string_view kFlattenedName = "Vector";

enum class WrapperKind : std::uint8_t { group, frame, section, booleanOp };
// The next free numbered form of the base name; a boolean operation keeps the base name ("Union").
std::string wrapper_name(const model::Document& doc, WrapperKind kind, std::string_view base);

enum class VectorTool : std::uint8_t { move, pen, bend, paint, lasso, cut, eraser, width };
inline constexpr std::array<std::string_view, 8> kVectorToolNames = {"move",  "pen", "bend",   "paint",
                                                                     "lasso", "cut", "eraser", "width"};
std::optional<VectorTool> parse_vector_tool(std::string_view text);

// The `component` and `language` texts of a code-connect link (empty when missing or not texts).
std::pair<std::string, std::string> connect_link_key(const json::Json& link);

// False for the keys an instance never takes from its main component's record.
bool not_instance_own_key(std::string_view key);

// ---- Snapping and guides

struct SnapSpan {
    double position = 0;
    double start = 0;
    double end = 0;
};
// Over the spans at x (within 1e-6): the smallest start (at least -1e6) and the largest end (at most 1e6).
std::optional<std::pair<double, double>> span_extent_at(std::span<const SnapSpan> spans, double x);

// The rectangle, given in the layer's coordinates, bounded in page coordinates; none for a missing
// layer or bounds that are not finite.
std::optional<geom::Rect> page_bounds_of_rect(const model::Document& doc, NodeId id, const geom::Rect& rect);

struct GuideSpans {
    std::vector<SnapSpan> vertical;    // x positions, spanning the extent's height
    std::vector<SnapSpan> horizontal;  // y positions, spanning the extent's width
};
// The layer's guides moved to the page by `transform`, each spanning `extent` along the other axis.
GuideSpans guides_in_page_space(const model::Node& layer, const geom::Affine& transform,
                                const geom::Rect& extent);

// ---- Shape builder

// The first region whose box holds the point (right and bottom edges excluded) and whose outline winds
// around it.
std::optional<std::size_t> region_at_point(std::span<const pathops::PathRegion> regions, double x, double y);

struct MergedRegions {
    geom::Path path;
    std::vector<std::size_t> regions;  // the regions joined, in order
};
// The outlines of every region not yet used that the input covers, joined into one path; "path contains
// invalid coordinates" when they do not form one.
tl::expected<MergedRegions, std::string> merge_region_paths(std::span<const pathops::PathRegion> regions,
                                                            const std::vector<bool>& used,
                                                            std::uint32_t input);
// The regions' outlines as the subpaths of one path; fails on a coordinate that is not finite.
tl::expected<geom::Path, std::string> join_region_outlines(std::span<const pathops::PathRegion> regions,
                                                           std::span<const std::size_t> which);

// ---- Vector tools

// Where in [a, b] the segment crosses the circle, by 30 halvings: the bracket end outside the circle.
double eraser_crossing(const geom::CubicBez& segment, geom::Point centre, double radius, double a, double b);

// The direction out of the path at an open end, times `length`; the fallback times `length` elsewhere.
geom::Vec2 open_end_direction(const model::VectorNetwork& network, double length, std::uint64_t vertex,
                              geom::Vec2 fallback);

// ---- Grids of layers

struct RowsAndColumns {
    struct Line {
        double position = 0;         // the top of a row, the left of a column
        std::vector<NodeId> layers;  // in the order given
    };
    std::vector<Line> rows;     // top to bottom
    std::vector<Line> columns;  // left to right
    double row_gap = 0;         // between rows
    double column_gap = 0;      // between columns
};
// Rows are runs of layers whose page bounds overlap vertically, columns horizontally; none when a
// layer is missing or has no finite bounds.
std::optional<RowsAndColumns> detect_rows_and_columns(const model::Document& doc,
                                                      std::span<const NodeId> ids);

struct SelectionGrid {
    std::map<std::pair<std::size_t, std::size_t>, NodeId> cells;  // (row, column) -> layer
    std::size_t columns = 0;
    std::size_t rows = 0;
    double column_gap = 0;
    double row_gap = 0;
};
// A full grid of more than one layer, each in its own cell and, with several rows and columns, within
// 0.01 of its row's top and its column's left.
std::optional<SelectionGrid> detect_selection_grid(const model::Document& doc, std::span<const NodeId> ids);

}  // namespace brendosta::engine
