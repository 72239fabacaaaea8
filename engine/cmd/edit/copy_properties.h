#pragma once
// The look of one layer (paints, stroke weight and alignment, effects, opacity, blend, corners and, for
// text, the base typography) copied into the session as a property object, and pasted onto other layers
// through the property applier.

#include <vector>

#include "engine/registry.h"
#include "json/value.h"
#include "model/document.h"

namespace brendosta::engine {

// The copied-properties object of the layer; null when the document has no such layer.
json::Json copied_properties_of(const model::Document& doc, model::NodeId id);

std::vector<CommandRecord> copy_properties_commands();

}  // namespace brendosta::engine
