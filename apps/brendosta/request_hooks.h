#pragma once
// Every request hook the editor installs: the dialogs, prompts and panels that menu entries, shortcuts
// and engine requests open by name. One list, so that a test sees the hooks the program has.

#include "ui/state/app_state.h"

namespace brendosta::app {

void install_request_hooks(ui::AppState& app);

}  // namespace brendosta::app
