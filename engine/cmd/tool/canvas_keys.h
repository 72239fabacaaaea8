#pragma once
// The canvas's first look at a key, before the shortcut table: vector edit mode's own keys, the arrows
// and Delete on a selected ruler guide, and Enter leaving the shape builder. And the Escape and confirm
// steps the editor's key handling runs for the current tool.

#include <string_view>

#include "engine/errors.h"
#include "engine/session.h"

namespace brendosta::engine {

// Whether the key was used.
EngineResult<bool> handle_canvas_key(Session& s, std::string_view key, bool shift, bool alt, bool cmd);

// Ends the pen's path or the vector edit in progress.
EngineResult<void> confirm_edit_step(Session& s);
// Escape: ends a path or vector edit in progress, else drops the drag in progress, else leaves a drawing
// tool for the move tool, else clears the selection.
EngineResult<void> escape_key_step(Session& s);

}  // namespace brendosta::engine
