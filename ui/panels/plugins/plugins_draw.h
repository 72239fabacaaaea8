#pragma once
// The plug-in windows drawn once per frame by the dialog host: "Plugins" (Installed and Browse), the
// install prompt, the command form and the panels of running plug-ins, and the controls grid both of the
// last two use.

#include <optional>
#include <span>
#include <string_view>

#include "plugin/manifest.h"
#include "ui-support/ui.h"
#include "ui/panels/plugins/plugins_model.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

// The Plugins window, its install prompt and the command form, in the dialog host; what their bodies
// reported is acted on after each.
void show_plugin_windows(AppState& app, ui_support::Ui& ui);
// The panels of running plug-ins, each a floating window of its own over the canvas.
void show_plugin_panel_windows(AppState& app, ui_support::Ui& ui);

// The bodies (they only report).
PluginsAction plugins_window_body(ui_support::Ui& ui, AppState& app);
struct InstallPromptOutcome {
    bool install = false;
    bool cancel = false;
};
InstallPromptOutcome install_confirm_body(ui_support::Ui& ui, const engine::PluginEntry& entry,
                                          std::string_view server, bool installing, bool is_update);
// One control grid; widget ids are derived from "plugin_control", `salt` and each control's name.
PluginControlEvent plugin_controls_grid(ui_support::Ui& ui, std::string_view salt,
                                        std::span<const plugin::Param> controls, const PluginValues& values);

// Where the plug-in's form or panel window was last drawn, none before it was.
std::optional<ui_support::Rect> plugin_window_rect(const AppState& app, ui_support::Ui& ui,
                                                   std::string_view plugin);

}  // namespace brendosta::ui
