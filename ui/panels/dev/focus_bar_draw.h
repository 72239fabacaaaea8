#pragma once
// The focus view bar floating at the top of the canvas, drawn through the toolkit: its frame and its
// contents (the frame's icon, name and status, "Compare changes", the previous and next arrows with
// the position label, and the exit button), and the command of a clicked button.

#include <optional>

#include "ui-support/ui.h"
#include "ui/panels/dev/focus_bar.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

// The bar's contents in a row starting at `at` and centred on `cy`; the clicked action and the x where
// the row ended.
struct FocusBarOutcome {
    std::optional<FocusBarAction> action;
    float end_x = 0;
};
FocusBarOutcome focus_bar_content(ui_support::Ui& ui, const model::Document& doc, const FocusBarModel& m,
                                  ui_support::Point at, float cy);

// Called by the canvas each frame with its rectangle.
void dev_focus_bar(AppState& app, ui_support::Ui& ui, ui_support::Rect canvas);

}  // namespace brendosta::ui
