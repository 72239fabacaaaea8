#pragma once
// The design panel's row grid and its two toolkit pieces: control rows (32 high, controls inset 16 and
// 4, 8 apart), caption rows (18 high), pop-ups that a field opens below itself, and the faded scope of
// controls that do not respond.

#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "ui-support/ui.h"
#include "ui/icons/icons.h"

namespace brendosta::ui {

inline constexpr float kControlRowHeight = 32;
inline constexpr float kCaptionRowHeight = 18;
inline constexpr float kRowInset = 16;
inline constexpr float kRowGap = 8;

// A two-column field: max((W − 72) / 2, 40).
float two_column_width(float available);

// Lays the controls of one control row out left to right; the layout cursor goes below the row when it
// ends.
class ControlRow {
  public:
    explicit ControlRow(ui_support::Ui& ui, float height = kControlRowHeight);
    ~ControlRow();
    ControlRow(const ControlRow&) = delete;
    ControlRow& operator=(const ControlRow&) = delete;
    // Places the layout cursor for the next control, `width` wide; its rectangle.
    ui_support::Rect next(float width, float height = 24);
    ui_support::Rect rect() const { return rect_; }
    float x() const { return x_; }

  private:
    ui_support::Rect rect_;
    float x_ = 0;
};

// Captions over the first and the second column (`second_x`: the second column's offset from the
// content's left).
void caption_row(ui_support::Ui& ui, std::string_view first, std::string_view second = {},
                 float second_x = 0);
void add_space(ui_support::Ui& ui, float points);

// The current window's height with all of its contents (as of the last frame), even when cut to its room.
float wanted_height();
// A pop-up that a click on `opener` opens below it (`above`: over it, for controls at the bottom of a
// window; it flips over it by itself when the window has no room below; a second click closes it),
// `width` wide or as wide as its widest row, inside the window; `body` draws its entries and a choice closes
// it (ImGui::CloseCurrentPopup). `max_height` 0: no limit but the window's.
void dropdown_popup(ui_support::Ui& ui, ui_support::WidgetId id, const ui_support::Response& opener,
                    float width, const std::function<void(ui_support::Ui&)>& body, float max_height = 0,
                    bool above = false);

// The open pop-up `iid` (the caller opened and placed it) in the panels' look: sized to its body, 4 points
// of padding, the menu fill with 8-point corners, its shapes on the pop-up's own list above the panels;
// `before_end` runs inside it after the body. False when it is not open.
bool painted_popup(ui_support::Ui& ui, unsigned iid, const std::function<void(ui_support::Ui&)>& body,
                   const std::function<void()>& before_end = {});

// The inner rectangle of one segment of a segmented control: raised when chosen (a lighter fill in the
// dark theme, where the panel colour would sink into the field), shaded while the pointer rests on it.
void paint_segment(ui_support::Ui& ui, ui_support::Rect inner, bool chosen, bool hovered);

// Icons side by side in one field, `segment` wide each; the clicked one. A control that chooses one of
// its segments shows the `selected` one raised; one of actions (align, flip) has none. With `names`, each
// segment is a button of the access tree by that name, with the shortcut of `shortcuts` when given.
std::optional<std::size_t> icon_segments(ui_support::Ui& ui, ui_support::WidgetId id, float segment,
                                         std::span<const Icon> icons, std::span<const std::string_view> tips,
                                         bool enabled = true,
                                         std::optional<std::size_t> selected = std::nullopt,
                                         std::span<const std::string_view> names = {},
                                         std::span<const std::string> shortcuts = {});

// A scope whose controls do not respond and whose drawing is faded; `hover` is the scope's tooltip
// while the pointer rests on it.
void disabled_scope(ui_support::Ui& ui, bool disabled, std::string_view hover,
                    const std::function<void(ui_support::Ui&)>& body);

// Per-row open flags under (salt, index) of a list of `count` items, renumbered with their items after a
// move (from, to: the index the item takes once taken out) or a removal.
bool open_flag(const ui_support::WidgetMemory& memory, std::string_view salt, std::size_t index);
void set_open_flag(ui_support::WidgetMemory& memory, std::string_view salt, std::size_t index, bool open);
void move_open_flags(ui_support::WidgetMemory& memory, std::string_view salt, std::size_t count,
                     std::size_t from, std::size_t to);
void remove_open_flag(ui_support::WidgetMemory& memory, std::string_view salt, std::size_t count,
                      std::size_t removed);

}  // namespace brendosta::ui
