#pragma once
// What the vector point section shows while a vector layer is edited point by point: the selected width
// point's position and widths under the width tool, else the selected points' shared position, size,
// corner radius, handle mirroring, stroke cap and join. Read from the document and the edit session each
// frame; the rows send `vector.edit.*` commands that act on the session's selection (no point ids).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/session.h"
#include "json/value.h"
#include "model/document.h"
#include "ui/i18n/lookup.h"

namespace brendosta::ui {

// The shared value of a cap, join or mirroring: a kind's number, or one of these.
inline constexpr std::uint8_t kSameAsLayer = 254;  // no point has its own
inline constexpr std::uint8_t kMixedCode = 255;    // the points differ

struct WidthPointValues {
    std::uint64_t index = 0;
    double t = 0;       // 0..1 along the path
    double width = 1;   // a scale of the stroke weight
    double offset = 0;  // -1..1
    double left = 1;    // (1 − offset) × width
    double right = 1;   // (1 + offset) × width
    double weight = 1;  // the layer's stroke weight
    bool operator==(const WidthPointValues&) const = default;
};

struct PointValues {
    std::vector<std::uint64_t> points;                // selected vertices and the ends of selected segments
    std::optional<std::array<double, 2>> position;    // top-left in the parent's coordinates
    std::optional<std::array<double, 2>> dimensions;  // the box in the vector's own axes (2+ points)
    std::optional<double> radius;                     // none: mixed
    std::uint8_t mirroring = kMixedCode;              // 0 none, 1 angle, 2 angle and length
    std::uint8_t cap = kSameAsLayer;                  // model::StrokeCap, or the two codes above
    std::uint8_t join = kSameAsLayer;                 // model::StrokeJoin, or the two codes above
    bool operator==(const PointValues&) const = default;
};

struct VectorPointModel {
    bool width_tool = false;
    std::string title;                            // English key: "Width point", "Point", "Points"
    std::string hint;                             // English key, empty when fields show
    std::optional<WidthPointValues> width_point;  // width tool with a selected width point
    std::optional<PointValues> points;            // other tools with selected points
};

// None: nothing is drawn (no such layer, or it is no vector network; the width tool always shows).
std::optional<VectorPointModel> vector_point_model(const model::Document* doc,
                                                   const engine::VectorEditState& state);

// What the fields show, rounded to two decimals: the position in percent, the full width and each side's
// distance from the centre line, in pixels.
double width_point_shown_position(const WidthPointValues& w);
double width_point_shown_width(const WidthPointValues& w);
double width_point_shown_side(const WidthPointValues& w, bool right_side);
double round_hundredths(double v);

// The labels of the select fields and their menus (English keys).
inline constexpr std::array<std::string_view, 8> kPointCapLabels = {
    i18n::tr_key("None"),       i18n::tr_key("Round"),          i18n::tr_key("Square"),
    i18n::tr_key("Line arrow"), i18n::tr_key("Triangle arrow"), i18n::tr_key("Reversed triangle"),
    i18n::tr_key("Circle"),     i18n::tr_key("Diamond")};
inline constexpr std::array<std::string_view, 3> kPointJoinLabels = {
    i18n::tr_key("Miter"), i18n::tr_key("Bevel"), i18n::tr_key("Round")};
inline constexpr std::array<std::string_view, 3> kMirroringLabels = {
    i18n::tr_key("No mirroring"), i18n::tr_key("Mirror angle"), i18n::tr_key("Mirror angle and length")};
std::string_view cap_field_key(std::uint8_t code);
std::string_view join_field_key(std::uint8_t code);
std::string_view mirroring_field_key(std::uint8_t code);

// The commands of the menus: a cap kind (none: "Same as layer"), a join, a mirroring mode.
json::Json point_cap_params(std::optional<model::StrokeCap> cap);
json::Json point_join_params(std::optional<model::StrokeJoin> join);
json::Json mirroring_params(model::VertexMirroring mode);

// A cap menu row: the menu's width, at least 8 + the label + 88 for the glyph, whole pixels.
float cap_menu_row_width(float available, float label_width);

}  // namespace brendosta::ui
