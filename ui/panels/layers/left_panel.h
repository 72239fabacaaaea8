#pragma once
// The left side's behaviour without drawing: which mode the panel shows, what the rail's tabs do, the
// active tab as the tree reads it, the splitter's height choice, and the interface requests the tree
// answers ("layers.rename", "layers.collapseAll").

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "ui/i18n/lookup.h"
#include "ui/icons/icons.h"
#include "ui/panels/layers/layer_tree.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

enum class LeftPanelMode : std::uint8_t { version_history, layers, assets };
LeftPanelMode left_panel_mode(const AppState& app);

struct RailTab {
    std::string_view label;
    Icon icon;
};
inline constexpr std::array<RailTab, 3> kRailTabs = {{{i18n::tr_key("File"), static_cast<Icon>(38)},
                                                      {"Assets", static_cast<Icon>(88)},
                                                      {"Variables", static_cast<Icon>(70)}}};
// "File" and "Assets" are active while their mode shows; "Variables" never is.
bool rail_tab_active(const AppState& app, std::size_t tab);
// A click on "File" or "Assets": shows that mode, or collapses the panel when it already shows; closes
// the version history.
void rail_tab_click(AppState& app, std::size_t tab);

TreeView tree_view(const AppState& app);

// `page.delete`; "Page deleted" when it succeeded.
void delete_page_with_toast(AppState& app, NodeId page);
// The page menu's entries: "Rename page", "Duplicate page", "Delete page".
inline constexpr std::array<std::string_view, 3> kPageMenuEntries = {
    i18n::tr_key("Rename page"), i18n::tr_key("Duplicate page"), i18n::tr_key("Delete page")};
void page_menu_choice(AppState& app, NodeId page, std::string_view name, std::size_t entry);

// The splitter: a double click forgets the chosen height; a drag chooses one. In the main window the
// choice is also kept for the preferences. Whether the height changed.
bool pages_splitter_reset(LeftPanelState& s, bool main_window);
bool pages_splitter_drag(LeftPanelState& s, float height, bool main_window);

// Carries out a tree request's steps on the app and copies the selection back.
void run_tree_steps(AppState& app, const std::vector<UiStep>& steps);
// An arrow key ("Left", "Right", "Up" or "Down") for the layers list: Up and Down move the selection
// through the visible rows (Shift extends it), Left and Right collapse and expand. Whether the list took
// the key.
bool layers_arrow_key(AppState& app, std::string_view key, bool shift);
// The handlers of "layers.rename" (one id or none; more go to the batch rename dialog's hook
// "layers.batchRename") and "layers.collapseAll".
void layers_rename_request(AppState& app, const json::Json& params);
void layers_collapse_all_request(AppState& app);
void install_layer_tree_requests(AppState& app);

}  // namespace brendosta::ui
