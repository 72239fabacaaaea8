#pragma once
// The selection colours tool: every solid and gradient paint the selected layers (and everything inside
// them) show, grouped by paint, style and variable; a colour style given to a group; the layers owning a
// group selected.

#include <span>
#include <vector>

#include "engine/layers/paint_targets.h"
#include "engine/registry.h"
#include "model/document.h"

namespace brendosta::engine {

using model::NodeId;

// Depth first from the ids, each layer once; masks and their contents and the children of boolean
// operations left out; a text layer whose characters carry fills of their own gives one target per
// uniform stretch.
std::vector<SelectionColor> selection_colors(const model::Document& doc, std::span<const NodeId> ids);

// The paint list the target addresses, or none.
std::optional<std::vector<model::Paint>> target_paint_list(const PaintTarget& target,
                                                           const model::Document& doc);

std::vector<CommandRecord> selection_color_commands();

}  // namespace brendosta::engine
