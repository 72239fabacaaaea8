#pragma once
// Small steps the structure module's command families share.

#include <optional>
#include <span>
#include <vector>

#include "engine/errors.h"
#include "json/value.h"
#include "model/document.h"

namespace brendosta::engine {

using model::NodeId;

// A JSON array of the ids as numbers.
json::Json ids_json(std::span<const NodeId> ids);

// The id in a command answer's "id": a number or an id text.
std::optional<NodeId> answer_id(const json::Json& answer);

// Moves the layers, in order, into `parent` at `index` (the end without one), each keeping its place on
// the page: what a move_node per layer does, in one pass over each parent's children. A layer listed
// twice ends where its last move puts it.
EngineResult<void> move_layers_into(model::Document& doc, std::span<const NodeId> ids, NodeId parent,
                                    std::optional<std::size_t> index = std::nullopt);

// `value` rounded to a whole number, halves away from zero.
double round_half_away(double value);

}  // namespace brendosta::engine
