#pragma once
// The prototype preview: a small floating window over the canvas that plays the active document's
// prototype while the user edits, following edits and the selected top-level frame.

#include <optional>

#include "ui-support/ui.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

// The "preview" and "preview.close" interface requests open and close the pane.
void install_preview_hooks(AppState& app);
// Where the pane sits until the user moves or resizes it: 16 px inside the canvas's top-right corner,
// or, when that spot is under the open interaction editor (which sits beside the right panel, over the
// same corner), 16 px to the editor's left, never past the canvas's left edge + 16.
ui_support::Point preview_pane_origin(const ui_support::Rect& canvas, float width, float height,
                                      const std::optional<ui_support::Rect>& editor);
// Draws the pane for this frame, or closes it (another tab active, Close preview).
void proto_preview_pane(AppState& app, ui_support::Ui& ui);

}  // namespace brendosta::ui
