#pragma once
// The left side drawn through the toolkit: the rail, and the left panel with its header, pages section
// and layer tree. Each is called once per frame with the area the window layout gives it.

#include <functional>

#include "ui-support/ui.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

// The bodies other panels draw inside the left side; an empty slot draws nothing.
struct PanelHooks {
    using Body = std::function<void(AppState&, ui_support::Ui&, ui_support::Rect)>;
    Body version_history;  // the whole panel while the version history is open
    Body assets;           // below the header in assets mode
    std::function<void(AppState&)> open_variables;
};

void left_rail_contents(AppState& app, ui_support::Ui& ui, ui_support::Rect area,
                        const PanelHooks& hooks = {});
// `main_window`: a pages height chosen here also goes to the preferences.
void left_panel(AppState& app, ui_support::Ui& ui, ui_support::Rect area, const PanelHooks& hooks = {},
                bool main_window = true);

}  // namespace brendosta::ui
