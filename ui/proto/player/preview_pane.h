#pragma once
// The prototype preview: a small floating window over the canvas that plays the active document's
// prototype while the user edits, following edits and the selected top-level frame.

#include "ui-support/ui.h"
#include "ui/app_state.h"

namespace brendosta::ui {

// The "preview" and "preview.close" interface requests open and close the pane.
void install_preview_hooks(AppState& app);
// Draws the pane for this frame, or closes it (another tab active, Close preview).
void proto_preview_pane(AppState& app, ui_support::Ui& ui);

}  // namespace brendosta::ui
