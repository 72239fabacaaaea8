#pragma once
// The frame presets the Design tab shows while the Frame tool is active: the preset table's categories,
// each opening its presets (only Phone open at first, the flags kept in the toolkit's memory), and the
// three commands a chosen preset runs. The model half takes no window; frame_presets_panel draws it.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ui-support/ui.h"
#include "ui-support/widget_memory.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

inline constexpr float kPresetCategoryRow = 32;
inline constexpr float kPresetRow = 28;

ui_support::WidgetId frame_preset_category_id(std::string_view category);
bool frame_preset_category_open(const ui_support::WidgetMemory& memory, std::string_view category);
void toggle_frame_preset_category(ui_support::WidgetMemory& memory, std::string_view category);

// "595×842": each side rounded to hundredths, whole numbers without decimals.
std::string frame_preset_size_label(double width, double height);

// The rows top to bottom: each category, then its presets while it is open (by table index).
struct FramePresetRow {
    bool heading = false;
    std::string_view category;
    std::size_t preset = 0;  // rows of presets
    bool open = false;       // headings
    bool operator==(const FramePresetRow&) const = default;
};
std::vector<FramePresetRow> frame_preset_rows(const ui_support::WidgetMemory& memory);

// `frame.create {preset}`, then the Move tool, then a zoom to the new frame, each whatever the one before
// did.
void choose_frame_preset(AppState& app, std::string_view name);

// Draws the list and runs the chosen preset.
void frame_presets_panel(AppState& app, ui_support::Ui& ui);

}  // namespace brendosta::ui
