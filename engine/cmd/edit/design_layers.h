#pragma once
// Layers copied in another design app: the clipboard's HTML, or its base64 design data alone, read like a
// .fig file into a document of its own, put on the engine's clipboard and pasted as `edit.paste` pastes.

#include "engine/registry.h"
#include "json/value.h"

namespace brendosta::engine {

CommandResult edit_paste_design_layers(Session& s, const json::Json& params);

}  // namespace brendosta::engine
