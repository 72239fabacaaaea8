#pragma once
// The presentation: the prototype played over the whole window, with its toolbar, until Close or
// Escape.

#include "ui-support/ui.h"
#include "ui/app_state.h"

namespace brendosta::ui {

// The "present" and "present.options" interface requests start the presentation and change its options.
void install_present_hooks(AppState& app);
void present_window(AppState& app, ui_support::Ui& ui);

}  // namespace brendosta::ui
