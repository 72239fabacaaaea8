#pragma once
// Small steps the structure module's command families share.

#include <optional>
#include <span>
#include <vector>

#include "json/value.h"
#include "model/document.h"

namespace brendosta::engine {

using model::NodeId;

// A JSON array of the ids as numbers.
json::Json ids_json(std::span<const NodeId> ids);

// The id in a command answer's "id": a number or an id text.
std::optional<NodeId> answer_id(const json::Json& answer);

// Removes the layer's variable bindings of the auto-layout properties; the others stay.
void drop_auto_layout_bindings(model::Node& node);

// `value` rounded to a whole number, halves away from zero.
double round_half_away(double value);

}  // namespace brendosta::engine
