#pragma once
// The outlines by which the pointer picks layers, and the layers a pick leaves out.

#include <optional>
#include <span>

#include "geom/geom.h"
#include "model/document.h"

namespace brendosta::engine {

using model::NodeId;

// Whether the candidate is one of the excluded layers or an ancestor of one.
bool excluded_from_pick(std::span<const NodeId> excluded, const model::Document& doc, NodeId candidate);

// The outline of a boolean operation's result in its own space: its visible operands' outlines (nested
// operations' results, at most kMaxBooleanNesting deep) combined by its operation; none when no operand
// gives one.
inline constexpr std::size_t kMaxBooleanNesting = 64;

std::optional<geom::Path> boolean_result_outline(const model::Document& doc, NodeId id);

// The candidate's outline in its own space unless excluded (the result's outline for a boolean
// operation); none when it has none.
std::optional<geom::Path> layer_outline_unless_excluded(std::span<const NodeId> excluded,
                                                        const model::Document& doc, NodeId candidate);

}  // namespace brendosta::engine
