#pragma once
// The comments panel drawn through the toolkit in the right panel's body while the Comment tool is
// active: header with the filter-and-sort button and its menu, search, filter notice, the rows or the
// empty state. Rows open their thread through `comment.open`.

#include "ui-support/ui.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

void comments_panel(AppState& app, ui_support::Ui& ui);
// The filter and sort menu's body (a choice closes the pop-up).
void comments_filter_menu(AppState& app, ui_support::Ui& ui);

}  // namespace brendosta::ui
