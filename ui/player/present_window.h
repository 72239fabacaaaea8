#pragma once
// The presentation: the prototype played in the window below its title bar, with its toolbar, until
// Close or Escape.

#include <optional>

#include "ui-support/ui.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

// The "present" and "present.options" interface requests start the presentation and change its options.
void install_present_hooks(AppState& app);
// Over `area` (the whole display when none is given): below the title bar in the editor.
void present_window(AppState& app, ui_support::Ui& ui, std::optional<ui_support::Rect> area = std::nullopt);

}  // namespace brendosta::ui
