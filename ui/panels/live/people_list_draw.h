#pragma once
// Drawing the people of a live session: the top bar's avatars with their menus and pop-ups (the
// spotlight banner is one of the canvas banners, ui/panels/versions/banners.h).

#include "ui-support/ui.h"
#include "ui/panels/live/people_list.h"

namespace brendosta::ui {

// The requests of this frame; the caller runs them (act_people_list).
PeopleListRequests draw_people_list(const PeopleListModel& m, ui_support::Ui& ui, ui_support::Rect r);
// Builds, draws and runs the top bar's people in `r`.
void people_list(AppState& app, ui_support::Ui& ui, ui_support::Rect r);

}  // namespace brendosta::ui
