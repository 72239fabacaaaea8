#pragma once
// The component playground: a component tried with chosen property values on a private copy of the
// document, reported with its properties, its code and its size, and optionally drawn as a PNG.

#include <utility>
#include <vector>

#include "engine/errors.h"
#include "engine/registry.h"
#include "json/value.h"
#include "model/document.h"

namespace brendosta::engine {

// A copy of the document with a new instance of the layer's component (an instance keeps its current
// choices) given `properties`, far from any content, and the instance's id.
EngineResult<std::pair<model::Document, model::NodeId>> playground_preview(const model::Document& document,
                                                                           model::NodeId id,
                                                                           const json::Json& properties);

std::vector<CommandRecord> playground_commands();

}  // namespace brendosta::engine
