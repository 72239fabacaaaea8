#pragma once
// The Home screen drawn through the toolkit: the sidebar with its search and sections, and the main area
// with the Recents page (start cards, tips, open files, recent files or template suggestions), the
// search results or the Templates page.

#include "ui-support/ui.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

void home_screen(AppState& app, ui_support::Ui& ui, ui_support::Rect area);

}  // namespace brendosta::ui
