#pragma once
// The cursor-chat box beside the own pointer: the field while typing, the bubble while the message shows.

#include "ui-support/ui.h"

namespace brendosta::ui {

struct AppState;

void cursor_chat_box(AppState& app, ui_support::Ui& ui);

}  // namespace brendosta::ui
