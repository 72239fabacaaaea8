#pragma once
// The Plugins menu: its rows, made from the installed plug-ins, and what its items run.

#include <span>
#include <string_view>
#include <vector>

#include "plugin/manifest.h"
#include "ui/menus/model_menu.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

// The Plugins menu's plug-in rows at a menu path: under "Plugins" one row per plug-in (a command, or a
// submenu "Plugins/plugin:{id}" of several), "Widgets" ("Plugins/widgets") for the widget plug-ins, then
// a separator; nothing without a row. Items carry "plugin:{id}/{command}" or "widget:{id}".
std::vector<ModelMenuRow> plugins_menu_entries(std::span<const plugin::InstalledPlugin> installed,
                                               std::string_view path);
// Runs a menu action of those rows; false for any other id. "plugin:" without a "/" runs nothing.
bool run_plugin_menu_action(AppState& app, std::string_view id);

}  // namespace brendosta::ui
