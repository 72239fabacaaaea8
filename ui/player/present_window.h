#pragma once
// The presentation: the prototype played in a window of its own (or, where the editor keeps to one
// window, below the main window's title bar), with its toolbar, until Close or Escape.

#include <optional>

#include "ui-support/ui.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

// The "present" and "present.options" interface requests start the presentation and change its options.
void install_present_hooks(AppState& app);
// Over `area` (the whole display when none is given): below the title bar in the editor. With
// `own_window`, the serial of the presentation's own window: it plays its tab's document whichever tab
// the editor shows, and its repaints are that window's.
void present_window(AppState& app, ui_support::Ui& ui, std::optional<ui_support::Rect> area = std::nullopt,
                    std::optional<std::uint64_t> own_window = std::nullopt);

}  // namespace brendosta::ui
