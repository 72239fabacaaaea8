#pragma once
// The right panel of a document window: a fixed two-row bar (live-session people, Present, Share; the
// Design and Prototype tabs, the zoom control) over a scrolling body that shows the chosen tab. The bar
// reads and writes the app state and runs commands; the widget memory keeps only what it draws alike
// from frame to frame (texts, galleys), and the toolkit's memory its three open pop-ups.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ui-support/ui.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

// What a tab's body draws; the caller owns the Design and Prototype bodies (an empty one draws nothing).
using RightPanelBody = std::function<void(AppState&, ui_support::Ui&)>;
struct RightPanelBodies {
    RightPanelBody design;
    RightPanelBody prototype;
    // Whether the active tab shows a prototype preview (the Present menu offers "Close preview" then);
    // none: no preview is open.
    std::function<bool(const AppState&)> preview_open;
};

inline constexpr float kTopBarFirstRow = 48;
inline constexpr float kTopBarSecondRow = 40;

// Where the bar's controls go, from the two rows' rectangles and the measured label widths.
struct TopBarGeometry {
    ui_support::Rect share, present, play, play_menu, people, zoom;
    std::array<ui_support::Rect, 2> tabs;
    bool operator==(const TopBarGeometry&) const = default;
};
TopBarGeometry top_bar_geometry(ui_support::Rect first_row, ui_support::Rect second_row,
                                float share_text_width, const std::array<float, 2>& tab_label_widths);

// The zoom control's text: the zoom × 100 rounded half away from zero, then "%"; 100% without a zoom.
std::string zoom_percent_text(std::optional<double> zoom);
// The active tab's view zoom, none without a document tab.
std::optional<double> active_zoom(const AppState& app);
// The key binding of `proto.present` in the platform's notation, empty without one.
std::string present_shortcut_text();
// "Present", two spaces, the binding.
std::string present_tooltip(std::string_view shortcut);
// A click on a right-panel tab: another tab closes the interaction editor first; the chosen one does
// nothing.
void choose_right_tab(AppState& app, RightTab tab);

// Both rows, then the body of the chosen tab in a scroll area filling the rest of the panel.
void right_panel_top_bar(AppState& app, ui_support::Ui& ui, const RightPanelBodies& bodies);
// The body under the bar: the comments while the Comment tool is active, else by `right_tab`: Design (the
// frame presets while the Frame tool is active), Prototype (the caller's) or Inspect; then 80 points of
// margin and the pending scroll target.
void right_panel_body(AppState& app, ui_support::Ui& ui, const RightPanelBodies& bodies);
// Takes `right_scroll_target`: a widget the body announced this frame and that is not wholly in view is
// scrolled to, by the least amount.
void scroll_to_pending_target(AppState& app, ui_support::Ui& ui);
// The scroll offset that shows `r` in the visible span [top, bottom] scrolled by `scroll` (screen
// points), none when it shows already. A rectangle taller than the span shows its top.
std::optional<float> scroll_to_show(float top, float bottom, float scroll, ui_support::Rect r);

}  // namespace brendosta::ui
