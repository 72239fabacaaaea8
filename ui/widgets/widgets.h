#pragma once
// The plain controls every panel draws with: one look (11-point text, 24-point rows, 5-point corners,
// theme token colours) and one behaviour (a widget is called each frame with its value and returns what
// the user did in that frame). Built on the toolkit's Ui; none issues commands.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "ui-support/ui.h"
#include "ui/i18n/bidi.h"
#include "ui/icons/icons.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

inline constexpr float kControlHeight = 24;
inline constexpr float kFieldRadius = 5;
inline constexpr float kUiFontSize = 11;
inline constexpr ui_support::Colour kFocusColour{0x00, 0x87, 0x5F, 255};

// The text itself when it fits the width on one line, else the longest prefix of whole grapheme clusters
// that fits with "…" after it (white space before the "…" dropped), else "…" alone; see elide_to_width.
std::string elide_text_to_width(ui_support::Ui& ui, std::string_view text, float size, float max_width,
                                ui_support::FontFamily family = ui_support::FontFamily::proportional);
// The galley of that text, looked up once when the text fits.
ui_support::SharedGalley elided_galley(ui_support::Ui& ui, std::string_view text, float size, float max_width,
                                       ui_support::FontFamily family = ui_support::FontFamily::proportional);
// The same shortened from the front.
std::string elide_text_front(ui_support::Ui& ui, std::string_view text, float size, float max_width);

struct LeadingIcon {
    Icon icon;
};
struct LeadingDot {
    ui_support::Colour colour;
};
using DropdownLeading = std::variant<std::monostate, LeadingIcon, LeadingDot>;

ui_support::Response dropdown_field(ui_support::Ui& ui, ui_support::WidgetId id, std::string_view label,
                                    float width, DropdownLeading leading = {});
// The same in a rectangle the caller placed.
ui_support::Response dropdown_field_at(ui_support::Ui& ui, ui_support::WidgetId id, ui_support::Rect rect,
                                       std::string_view label, DropdownLeading leading = {});
// Whether a dropdown field `width` wide shows `label` whole, not cut.
bool dropdown_shows_whole(ui_support::Ui& ui, std::string_view label, float width,
                          DropdownLeading leading = {});
// The width of a dropdown field on a row of its own: `usual`, or as much more as `label` needs to show
// whole, up to `most`.
float dropdown_row_width(ui_support::Ui& ui, std::string_view label, float usual, float most,
                         DropdownLeading leading = {});
// The width of the pop-up a dropdown opens: as wide as the field, never narrower than 48.
float dropdown_popup_width(float field_width);

// Where a pop-up, list or popover opens by its anchor, inside the window `bounds` (with a 4-point margin):
// below the anchor (`gap` apart) when it fits there, else above it when it fits there, else on the side
// with more room and no taller than that room (its body scrolls); `x` moved inside. A side chosen once
// (`keep`) stays while the pop-up is open, so it does not jump as its height settles: below, its top stays
// by the anchor; above, its bottom does.
struct PopoverPlace {
    float x = 0, y = 0;
    float max_height = 0;
    bool above = false;
};
PopoverPlace place_popover(ui_support::Rect anchor, float x, float width, float height,
                           ui_support::Rect bounds, float gap, std::optional<bool> keep = std::nullopt);

// The square icon button of toolbars and panels, `selected` filled.
ui_support::Response selectable_icon_button(ui_support::Ui& ui, ui_support::WidgetId id, Icon icon,
                                            float size, bool selected, std::string_view tooltip);
bool icon_button(ui_support::Ui& ui, ui_support::WidgetId id, ui_support::Rect rect, Icon icon,
                 std::string_view tooltip);

struct HeaderAction {
    Icon icon;
    std::string_view tooltip;
};
std::optional<std::size_t> section_header(ui_support::Ui& ui, std::string_view title,
                                          std::span<const HeaderAction> actions, bool dimmed);
std::optional<std::size_t> text_segmented_control(ui_support::Ui& ui, ui_support::WidgetId id,
                                                  std::span<const std::string_view> labels,
                                                  std::size_t selected);
ui_support::Response text_button(ui_support::Ui& ui, ui_support::WidgetId id, std::string_view label,
                                 bool primary, bool enabled);
// The same in a rectangle the caller placed; a button is as wide as its label plus 24.
ui_support::Response text_button_at(ui_support::Ui& ui, ui_support::WidgetId id, ui_support::Rect rect,
                                    std::string_view label, bool primary, bool enabled);
float text_button_width(ui_support::Ui& ui, std::string_view label);
// A check box and its label, announced as a checkbox; as wide as `width`, else the room up to 200.
bool checkbox_row(ui_support::Ui& ui, ui_support::WidgetId id, bool checked, std::string_view label,
                  std::optional<float> width = std::nullopt);
bool radio_row(ui_support::Ui& ui, ui_support::WidgetId id, bool selected, std::string_view label);
void section_divider(ui_support::Ui& ui);
ui_support::Response label_galley(ui_support::Ui& ui, std::string_view text, ui_support::Colour colour);

// Menu entries: 26-point rows on the dark menu frame.
bool menu_item(ui_support::Ui& ui, ui_support::WidgetId id, std::string_view label,
               std::string_view shortcut = {});
bool menu_check_item(ui_support::Ui& ui, ui_support::WidgetId id, bool checked, std::string_view label,
                     std::string_view shortcut = {});
void menu_separator(ui_support::Ui& ui);
// A popup's list of texts, one entry each: the one clicked (the caller stores it and closes the popup).
std::optional<std::string> string_choice_popup(ui_support::Ui& ui, ui_support::WidgetId id,
                                               std::span<const std::string> choices);
// The label of the plug-in directory's tabs: "Browse" or "Installed", translated.
std::string_view plugin_directory_tab_label(bool browse);

struct BlendMenuEntry {
    std::uint8_t mode;  // the document model's blend mode number
    std::string_view label;
    bool separator_after;
};
// The entries in order; "Pass through" first when asked for.
std::vector<BlendMenuEntry> blend_mode_entries(bool pass_through);
std::optional<std::uint8_t> blend_mode_menu(ui_support::Ui& ui, ui_support::WidgetId id, bool pass_through);

}  // namespace brendosta::ui
