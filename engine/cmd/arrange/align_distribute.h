#pragma once
// Lining layers up against a common edge or centre, spreading them with equal gaps and packing them edge
// to edge, all on their page bounds.

#include <optional>
#include <span>
#include <vector>

#include "engine/registry.h"
#include "geom/geom.h"
#include "model/document.h"

namespace brendosta::engine {

// What the align edges refer to: a single layer's parent (none directly on a page), else the union of
// the layers' page bounds.
std::optional<geom::Rect> align_reference_box(const model::Document& doc,
                                              std::span<const model::NodeId> layers);
// Whether aligning the layers can do anything.
bool has_align_reference(const model::Document& doc, std::span<const model::NodeId> ids);

std::vector<CommandRecord> align_distribute_commands();

}  // namespace brendosta::engine
