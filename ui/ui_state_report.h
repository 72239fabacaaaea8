#pragma once
// What the interface shows in the window being served, for automation clients: the entries of the state
// this build keeps (panels, Home, presentation options, the comment draft, tabs, windows, errors).

#include "json/value.h"
#include "ui/app_state.h"

namespace brendosta::ui {

json::Json ui_state_snapshot(const AppState& app);

}  // namespace brendosta::ui
