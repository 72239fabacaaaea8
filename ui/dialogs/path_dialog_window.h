#pragma once
// The file dialog the interface draws when the host has none: a window of the dialog host's form over
// the model of ui/path_dialog. It takes Enter, Escape and the arrow keys while it is up.

#include "ui-support/ui.h"
#include "ui/files/path_dialog.h"

namespace brendosta::ui {

inline constexpr float kPathDialogWidth = 520;
inline constexpr float kPathRowHeight = 24;
inline constexpr std::size_t kPathRowsShown = 11;

// The dialog's body, `width` wide; every answer goes into the model.
void path_dialog_body(ui_support::Ui& ui, PathDialog& d, float width);
// The whole window, centred; its close button cancels.
void path_dialog_window(ui_support::Ui& ui, PathDialog& d);

}  // namespace brendosta::ui
