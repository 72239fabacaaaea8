#pragma once
// What the layout section shows for a selection, as values: the shared auto layout (none, mixed or one),
// whether the layers are frames, in instances or children of grids, their clipping, the dimensions with
// sizing and limits, the alignment box's cells and the parameters its controls send. No drawing; the
// section's drawing file reads these and acts.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "json/value.h"
#include "model/document.h"
#include "ui/i18n/lookup.h"
#include "ui/panels/ui_step.h"
#include "ui/panels/vector/vector_points.h"  // round_hundredths

namespace brendosta::ui {

using model::NodeId;

struct LayoutNone {
    bool operator==(const LayoutNone&) const = default;
};
struct LayoutMixed {
    bool operator==(const LayoutMixed&) const = default;
};
using SharedLayout = std::variant<LayoutNone, LayoutMixed, model::AutoLayout>;

struct SelectionLayoutState {
    bool frame_like = true;        // frames, components, sets and instances only; a missing id: false
    SharedLayout shared_layout;    // the first found layer's, when every found layer has an equal one
    bool any_instance = false;     // some layer is an instance or lies inside one
    bool inside_instance = false;  // some layer lies inside an instance
    bool parents_are_grids = false;
    bool all_not_absolute = false;   // every found layer takes part in its parent's layout
    std::optional<bool> clip_state;  // none: mixed
};
// Each selected id with its layer and that layer's parent (none when not found), looked up once for
// both the layout and the dimensions.
struct FoundLayer {
    NodeId id = 0;
    const model::Node* node = nullptr;
    const model::Node* parent = nullptr;
};
const model::AutoLayout* shared_auto_layout(const SelectionLayoutState& s);

// ---- Dimensions

enum class Tristate : std::uint8_t { off, on, mixed };
struct LimitState {
    bool any = false;             // some layer has this bound
    std::optional<double> value;  // shared by every layer (two decimals); none: mixed or unset
    bool operator==(const LimitState&) const = default;
};
struct DimensionsState {
    std::optional<double> width, height;  // two decimals; none: "Mixed"
    Tristate constrain = Tristate::off;
    std::optional<model::Sizing> sizing_h, sizing_v;  // none: mixed
    std::array<LimitState, 4> limits;                 // minWidth, maxWidth, minHeight, maxHeight
    bool all_text = false;
    bool all_in_auto_layout = false;
    bool can_fill = false;
    bool shows_limits = false;
    bool has_auto_layout = false;
    // The first selected id's size (0 when it names no layer) and its own bounds.
    double first_width = 0, first_height = 0;
    std::array<bool, 4> first_has{};
    // The first found layer's size, for the add cells.
    double found_width = 0, found_height = 0;
    bool any_limit(bool horizontal) const;
    bool sizing_row() const { return has_auto_layout || all_in_auto_layout || all_text; }
};
inline constexpr std::array<std::string_view, 4> kLimitKeys = {"minWidth", "maxWidth", "minHeight",
                                                               "maxHeight"};

struct SizingMenuEntry {
    std::string_view label;  // English key; empty: a separator
    json::Json props;
};
std::vector<SizingMenuEntry> sizing_menu_entries(const DimensionsState& d, bool horizontal);
// "Fixed", "Hug", "Fill|sizing" or "Mixed".
std::string_view sizing_label(const std::optional<model::Sizing>& s);
// {key: the first found layer's width or height}.
json::Json add_limit_props(const DimensionsState& d, std::size_t limit);
json::Json remove_limits_props(bool horizontal);
json::Json constrain_props(Tristate state);

// Both models of the layout section from one walk over the selection, each layer looked up once.
struct LayoutSectionModel {
    SelectionLayoutState layout;
    DimensionsState dimensions;  // `has_auto_layout` set from the layout's shared auto layout
};
LayoutSectionModel layout_section_model(const model::Document& doc, std::span<const NodeId> ids);

// ---- Alignment box

// Whether the cell (column c, row r, 0 to 2) shows the bar of the current alignment.
bool alignment_cell_active(const model::AutoLayout& layout, int c, int r);
// {"mainAlign", "crossAlign"} a click on the cell sends.
json::Json alignment_cell_props(const model::AutoLayout& layout, int c, int r);
json::Json baseline_props(const model::AutoLayout& layout);

// ---- Gaps and padding

// The main-axis alignment spreads the free space: the gap shows "Auto".
bool auto_gap(const model::AutoLayout& layout);
// "Space between", "Space around", "Space evenly" or "Fixed gap".
std::string_view gap_mode_label(const model::AutoLayout& layout);
// The spacing-mode menu's rows and the `mainAlign` each sets.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kSpacingModes = {
    {{i18n::tr_key("Fixed"), "min"},
     {i18n::tr_key("Auto (space between)"), "spaceBetween"},
     {i18n::tr_key("Auto (space evenly)"), "spaceEvenly"},
     {i18n::tr_key("Auto (space around)"), "spaceAround"}}};
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kCrossGapModes = {
    {{i18n::tr_key("Fixed"), "auto"}, {i18n::tr_key("Auto (space between)"), "spaceBetween"}}};
// The horizontal (left and right) or vertical (top and bottom) padding; none when the sides differ.
std::optional<double> combined_padding(const model::AutoLayout& layout, bool horizontal);

}  // namespace brendosta::ui
