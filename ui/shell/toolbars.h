#pragma once
// The floating bar at the bottom of the canvas: the main toolbar (six tool groups with flyouts, the
// assets and actions buttons, the draw / design / prototype / inspect switch), or in its place the
// view-only bar, the vector-edit bar or the shape-builder bar.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/session.h"
#include "json/value.h"
#include "ui-support/ui.h"
#include "ui-support/widget_memory.h"
#include "ui/i18n/lookup.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

struct ToolGroup {
    std::string_view id;
    std::string_view label;
    std::span<const engine::Tool> members;
};
inline constexpr engine::Tool kMoveGroup[] = {engine::Tool::move, engine::Tool::hand, engine::Tool::scale};
inline constexpr engine::Tool kFrameGroup[] = {engine::Tool::frame, engine::Tool::section,
                                               engine::Tool::slice};
inline constexpr engine::Tool kShapeGroup[] = {engine::Tool::rectangle, engine::Tool::line,
                                               engine::Tool::arrow,     engine::Tool::ellipse,
                                               engine::Tool::polygon,   engine::Tool::star};
inline constexpr engine::Tool kPenGroup[] = {engine::Tool::pen, engine::Tool::pencil,
                                             engine::Tool::shapeBuilder};
inline constexpr engine::Tool kTextGroup[] = {engine::Tool::text};
inline constexpr engine::Tool kCommentGroup[] = {engine::Tool::comment};

inline constexpr std::array<ToolGroup, 6> kToolGroups = {{{"move", i18n::tr_key("Move tools"), kMoveGroup},
                                                          {"frame", i18n::tr_key("Frame tools"), kFrameGroup},
                                                          {"shape", i18n::tr_key("Shape tools"), kShapeGroup},
                                                          {"pen", i18n::tr_key("Drawing tools"), kPenGroup},
                                                          {"text", "Text", kTextGroup},
                                                          {"comment", "Comment", kCommentGroup}}};

// The tool a group's button shows: the current tool when the group holds it, else the last one picked
// from its flyout (under ("tb_last", group)), else its first member.
engine::Tool group_shown_tool(const AppState& app, const ui_support::WidgetMemory& memory,
                              const ToolGroup& g);
// The translated label, two spaces, and the shortcut of the tool's command (nothing when it has none).
std::string tool_tooltip(engine::Tool tool);

// Where the main toolbar's controls sit for a canvas rectangle; on a canvas narrower than the bar and a
// margin of 8 each side, all of it at `scale` < 1, down to 0.3. A canvas with no room for even that
// gets no bar: `scale` 0.
struct MainToolbarLayout {
    float scale = 1;
    ui_support::Rect bar;
    std::array<ui_support::Rect, 6> groups;  // the tool buttons
    float groups_end = 0;                    // x after the sixth group and its gap
    ui_support::Rect resources, actions;
    float separator_x = 0;
    ui_support::Rect track;
    std::array<ui_support::Rect, 4> modes;
};
MainToolbarLayout main_toolbar_layout(ui_support::Rect canvas);

// The bar's commands; a runner answers whether the command succeeded.
using ToolbarRunner = std::function<bool(AppState&, std::string_view id, json::Json params)>;
struct ToolbarHooks {
    ToolbarRunner run;  // empty: run_ui_command
    // Why the tab cannot be edited now; empty: the engine's reason.
    std::function<std::optional<std::string>(const AppState&)> block_reason;
};

// What each control does when clicked.
void toolbar_group_clicked(AppState& app, const ui_support::WidgetMemory& memory, const ToolGroup& g,
                           bool enter, const ToolbarHooks& hooks = {});
void toolbar_flyout_picked(AppState& app, ui_support::WidgetMemory& memory, const ToolGroup& g,
                           engine::Tool tool, const ToolbarHooks& hooks = {});
void toolbar_mode_clicked(AppState& app, int index, const ToolbarHooks& hooks = {});
bool toolbar_mode_selected(const AppState& app, int index);
// The flyout open, as the bar keeps it in the widget memory; one at most.
std::optional<std::string> open_flyout(const ui_support::WidgetMemory& memory);
void toggle_flyout(ui_support::WidgetMemory& memory, std::string_view group);

enum class BottomBar : std::uint8_t { view_only, vector_edit, shape_builder, main };
BottomBar bottom_bar_kind(const AppState& app, const ToolbarHooks& hooks = {});
// "Publishing…" for the publishing reason, else "View only".
std::string_view view_only_chip_label(std::string_view reason);
// Under a block the tool goes back to Move once per entry into it, and not again after a failure.
void view_only_tool_step(AppState& app, ui_support::WidgetMemory& memory, const ToolbarHooks& hooks = {});
// In vector editing: whether the bar shows the vector tool (0 Move … 7 Variable width) active; Bend is
// held with the command key while Move is current.
bool vector_tool_active(engine::VectorTool current, engine::VectorTool tool, bool cmd_down);

// The whole bar for one frame inside `canvas`.
// The Help menu's entries: label, command (run with an empty object), its shortcut text or empty.
struct HelpMenuEntry {
    std::string_view label;
    std::string_view command;
    std::string shortcut;
};
std::vector<HelpMenuEntry> help_menu_entries();
// The round "?" button near the canvas's bottom-right corner and the Help menu it opens.
void help_button(ui_support::Ui& ui, AppState& app, ui_support::Rect canvas, const ToolbarHooks& hooks = {});

// Where the bottom toolbar drew last (its bar with an open flyout), else where the main toolbar goes:
// the window that holds the toolbar covers it, and nothing more of the canvas. A bar left out for want
// of room keeps a point-sized area, so that its window still runs it (and finds out when it fits again).
ui_support::Rect bottom_toolbar_area(const ui_support::WidgetMemory& memory, ui_support::Rect canvas);
// The bar of the last frame was left out: the canvas had no room for it even at its smallest. Its
// window then takes no input and the keyboard has no toolbar to go to.
bool bottom_toolbar_hidden(const ui_support::WidgetMemory& memory);
// The help button's circle: 32 in from the canvas's bottom-right corner, or above the bar drawn this
// frame when the bar reaches under it (a narrow canvas).
ui_support::Rect help_button_rect(const ui_support::WidgetMemory& memory, ui_support::Rect canvas);

void bottom_toolbar(ui_support::Ui& ui, AppState& app, ui_support::Rect canvas, bool cmd_down,
                    const ToolbarHooks& hooks = {});

}  // namespace brendosta::ui
