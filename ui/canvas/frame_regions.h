#pragma once
// The regions of a document window as the frame hands them out (the sidebar rail, the left panel, the
// right panel, the toolbar): each records its rectangle for UI automation and announces itself to the
// accessibility tree. Beside them small frame helpers: delayed repaints, the indented note, the layout
// grid's value setters and the split of the local variables window.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "geom/geom.h"
#include "model/layout_records.h"
#include "ui-support/ui.h"
#include "ui/state/app_state.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

// The frame empties the region rectangles before the regions draw.
void start_region_frame(AppState& app);

// The accessibility labels of the side panels by what they show.
std::string_view left_panel_access_label(const AppState& app);
std::string_view right_panel_access_label(const AppState& app);

// Each merges its rectangle into the app's field and announces the region; the caller draws the body.
void sidebar_region(AppState& app, ui_support::WidgetMemory& memory, ui_support::Rect area);
void left_panel_region(AppState& app, ui_support::WidgetMemory& memory, ui_support::Rect area);
void right_panel_region(AppState& app, ui_support::WidgetMemory& memory, ui_support::Rect area);
// The canvas: its region, its group "Canvas" described by the selection or the keyboard selection box,
// and its widget, which takes the focus in the canvas region.
void canvas_region(const AppState& app, ui_support::WidgetMemory& memory, ui_support::Rect area);
// The floating toolbar's node: role toolbar, "Tools".
void toolbar_region(ui_support::WidgetMemory& memory, ui_support::Rect area);

// A repaint of the current window after `seconds`: a value that is not finite asks for nothing, a
// negative one counts as 0. Whether one was asked for.
bool request_repaint_after_secs(AppState& app, double seconds, std::string_view reason,
                                RepaintCause at = {__builtin_FILE(), __builtin_LINE()});

// The frame statistics of one drawn frame: the frame counted and the repaint causes the toolkit
// collected since the last frame added to those kept.
void count_frame(AppState& app);

// A dragged or typed count: rounded, within 1..1000 (0..1000 when `allow_zero`).
void grid_count_setter(model::LayoutGrid& grid, double value, bool allow_zero);
// The grid colour's opacity typed in percent: /100 within 0..1, NaN as 0.
void grid_percent_setter(model::LayoutGrid& grid, double value);

// The local variables window: collections in a column exactly 200 wide, a 1-point divider, the table.
struct VariablesSplit {
    ui_support::Rect collections, divider, table;
    bool operator==(const VariablesSplit&) const = default;
};
VariablesSplit variables_window_split(ui_support::Rect area);

}  // namespace brendosta::ui
