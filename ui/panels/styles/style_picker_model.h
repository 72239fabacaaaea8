#pragma once
// The style picker's state and model: the open request, the actions its body reports and the command
// each sends, the folders of its list, its default names and summaries, and the styles a selection has
// in common. No drawing here.

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/document.h"
#include "ui/panels/ui_step.h"
#include "ui/state/style_picker_request.h"

namespace brendosta::ui {

using model::NodeId;

// The picker's width: its 240-point body and 8 of padding each side.
inline constexpr float kStylePickerWidth = 256;
inline constexpr std::array<std::string_view, 5> kStyleKindWhich = {"fill", "stroke", "effect", "grid",
                                                                    "text"};
// The label default names start with (untranslated) and the `type` of style.create.
std::string_view style_kind_label(StylePickerKind k);
std::string_view style_kind_type(StylePickerKind k);
std::string_view style_kind_title(StylePickerKind k);  // "Color styles", …
bool style_matches_kind(const model::Style& s, StylePickerKind k);
std::optional<StylePickerKind> style_kind_from_name(std::string_view which);

// A style offered by the picker: one of the file's own (no library) or one a team library publishes.
struct StyleRef {
    std::string id;
    std::optional<std::string> library;
    bool operator==(const StyleRef&) const = default;
};

struct PickApply {
    StyleRef style;
};
struct PickApplyVariable {
    std::string variable;
    std::optional<std::string> library;
};
struct PickCreate {};
struct PickDetach {};
struct PickEdit {
    std::string style;
};
struct PickBack {};
struct PickEditPaint {
    std::string style;
    std::size_t index = 0;
};
struct PickUnbindField {
    std::string style;
    std::string field;
};
struct PickUpdateText {
    std::string style;
    model::TextStyle value;
};
struct PickRedefine {
    std::string style;
};
struct PickDelete {
    std::string style;
};
struct PickToggleGroup {
    std::string key;
};
struct PickToggleView {};
using StylePickerAction = std::variant<std::monostate, PickApply, PickApplyVariable, PickCreate, PickDetach,
                                       PickEdit, PickBack, PickEditPaint, PickUnbindField, PickUpdateText,
                                       PickRedefine, PickDelete, PickToggleGroup, PickToggleView>;

// The label, a space and the smallest n from 1 that no style's full name uses.
std::string next_free_style_name(const model::StyleList& styles, std::string_view label);
// The part after the last "/" (trimmed), the whole name without one; and the folder before it.
std::string style_leaf_name(std::string_view name);
std::string style_folder(std::string_view name);
// A folder path as its header shows it: "Colors/Brand" → "Colors / Brand".
std::string folder_header_text(std::string_view path);
// "16/Auto": the size (two decimals, whole without) and the line height.
std::string text_style_summary(const model::TextStyle& s);

// style.apply for the file's own styles, library.applyStyle for a library's; fill and stroke pickers
// say which list.
Command style_apply_command(const StyleRef& style, std::span<const NodeId> ids, StylePickerKind kind);

// The search text trimmed and lower-cased; a style matches when its lower-cased name holds it.
std::string picker_query(std::string_view search);
bool name_matches_query(std::string_view name, std::string_view query);

// One folder of a list: the empty folder first, the others in the order of their first style.
struct StyleFolder {
    std::string path;
    std::vector<const model::Style*> styles;
};
std::vector<StyleFolder> style_folders(std::span<const model::Style* const> styles);
// Library folders are kept apart: "library id/path".
std::string folder_key(const std::optional<std::string>& library, std::string_view path);

// The file's own styles (linked library copies left out).
bool is_library_copy(const model::Document& doc, std::string_view style_id);
// The text of an empty list: "No matching styles" when a search hid the file's own styles.
std::string_view empty_list_text(const model::Document& doc, StylePickerKind kind);

// Grid tiles: text tiles 54 × 44 three to a row, others 24 × 24 seven to a row.
struct GridLayout {
    float width = 0, height = 0, pitch = 0;
    std::size_t columns = 1;
};
GridLayout grid_layout(bool text_tiles);
// Effect and grid pickers always list.
bool shows_grid(StylePickerKind kind, bool preference);

// Where the popup's top-left goes: left of the right panel (260 further with a colour picker open),
// its top clamped to [top + 48, max(top + 48, bottom − 460)]. With `opener_x` (where its opener was
// clicked, 12 below `anchor_y`): right-aligned 12 right of the click (inside the window), `height` tall,
// ending 16 above the click, or starting 16 below it when there is no room above (48 below the top);
// left of an open colour picker (`colour_left`, its left edge) that it would cover; never past the
// window's left edge.
struct PopupPlacement {
    float x = 0, y = 0;
};
PopupPlacement style_picker_position(float r_top, float r_right, float r_bottom, float right_width,
                                     bool colour_picker_open, float anchor_y,
                                     std::optional<float> opener_x = std::nullopt,
                                     std::optional<float> colour_left = std::nullopt, float height = 390);

// style.update with a trimmed non-empty changed name and a changed description; none when nothing
// changed or the style is gone.
std::optional<Command> commit_style_edit(const model::Document& doc, const StyleEdit& edit);
StyleEdit style_edit_from(const model::Style& s);
// The first style whose id, else whose full name, is the key.
const model::Style* find_style(const model::Document& doc, std::string_view key);

// The text style editor's line height and letter spacing: "auto" (any case) is Auto (line height only),
// "N%" a percentage, a number pixels; none for anything else.
std::optional<model::LineHeight> parse_style_line_height(std::string_view text);
std::optional<model::LetterSpacing> parse_style_letter_spacing(std::string_view text);

// What the targets share of one kind of style.
struct NoStyle {
    bool operator==(const NoStyle&) const = default;
};
struct MixedStyles {
    bool operator==(const MixedStyles&) const = default;
};
struct SharedStyle {
    std::string id;
    bool operator==(const SharedStyle&) const = default;
};
using StyleRowState = std::variant<NoStyle, MixedStyles, SharedStyle>;
// For text, the runs of the target text layers; while editing one with characters selected, only the
// runs that overlap the selection (`edit`: the edited layer and its selected range).
struct TextSelection {
    NodeId node = 0;
    std::uint64_t start = 0, end = 0;
};
StyleRowState common_applied_style(const model::Document& doc, std::span<const NodeId> ids,
                                   StylePickerKind kind, const std::optional<TextSelection>& edit = {});

// The local styles list of one kind: the file's own styles in groups by folder.
struct LocalStyleGroup {
    std::string folder;
    std::vector<const model::Style*> styles;
};
std::vector<LocalStyleGroup> local_style_groups(const model::Document& doc, StylePickerKind kind);
// A dragged style dropped at `drop` of the list without it: style.move with the new folder and the style
// it lands before (none at the end); none for a drop past the end or in a list of one.
std::optional<Command> local_style_drop(std::span<const model::Style* const> display_order,
                                        std::size_t dragged, std::size_t drop);

}  // namespace brendosta::ui
