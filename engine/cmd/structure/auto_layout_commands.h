#pragma once
// Giving frames auto layout inferred from how their layers lie, taking it away, and sizing the tracks
// of a grid layout.

#include <vector>

#include "engine/registry.h"
#include "model/document.h"

namespace brendosta::engine {

// Direction, gap and padding read from the frame's children as they lie; the rest at its defaults.
model::AutoLayout infer_auto_layout(const model::Document& doc, model::NodeId frame);

std::vector<CommandRecord> auto_layout_commands();

}  // namespace brendosta::engine
