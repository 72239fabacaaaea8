#pragma once
// Drawing the people of a live session: the top bar's avatars with their menus and pop-ups, and the
// spotlight banner over the canvas.

#include "ui-support/ui.h"
#include "ui/panels/live/people_list.h"

namespace brendosta::ui {

// The requests of this frame; the caller runs them (act_people_list).
PeopleListRequests draw_people_list(const PeopleListModel& m, ui_support::Ui& ui, ui_support::Rect r);
// Builds, draws and runs the top bar's people in `r`.
void people_list(AppState& app, ui_support::Ui& ui, ui_support::Rect r);
// The banner hung 12 points below the canvas's top centre while somebody spotlights.
void spotlight_banner(AppState& app, ui_support::Ui& ui, ui_support::Rect canvas);

}  // namespace brendosta::ui
