#pragma once
// Opening the Rename layers dialog for a set of layers: a "layers.rename" request with more than one id
// and `object.batchRename` with a selection both come here.

#include <span>

#include "ui/app_state.h"

namespace brendosta::ui {

// Without an active document tab nothing opens. The ids go in the layer order of the page of the first
// one; an open dialog is replaced (texts emptied, start 1, regex off).
void begin_layers_rename(AppState& app, std::span<const engine::NodeId> ids);
// The "layers.batchRename" hook (ids from the request) and the "object.batchRename" hook (the selection).
void install_rename_layers_requests(AppState& app);

}  // namespace brendosta::ui
