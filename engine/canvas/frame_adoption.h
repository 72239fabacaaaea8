#pragma once
// A frame or section drawn over layers takes them in.

#include "engine/errors.h"
#include "model/document.h"

namespace brendosta::engine {

// Moves into the new frame or section the sibling layers its page box encloses, keeping their order
// and their place on the page; nothing when its parent has auto layout. Sections are taken only by a
// section. Document errors become engine errors.
EngineResult<void> adopt_enclosed_layers(model::Document& doc, model::NodeId frame);

}  // namespace brendosta::engine
