#pragma once
// The annotation callouts painted on the canvas's overlay pass.

#include "ui/canvas/canvas_overlay.h"

namespace brendosta::ui {

struct AppState;

// Nothing unless the right panel shows Inspect, nothing is presented and a tab is open.
void annotation_callouts(AppState& app, OverlayContext& ctx);

}  // namespace brendosta::ui
