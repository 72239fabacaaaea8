#pragma once
// The `live` member of the UI-state report: the active tab's live session as its record holds it and the
// live-session interface's own app-wide values. Reads only.

#include "json/value.h"

namespace brendosta::ui {

struct AppState;

json::Json live_state_report(const AppState& app);

}  // namespace brendosta::ui
