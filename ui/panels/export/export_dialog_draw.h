#pragma once
// The Export dialog's window, drawn by the dialog host while it is open.

#include "ui-support/ui.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

void export_dialog_window(AppState& app, ui_support::Ui& ui);

}  // namespace brendosta::ui
