#pragma once
// The selection routines several command modules share: selecting a list of layers (going to the page
// that holds them first) and the lenient reader of `ids` and `id` that selection commands use.

#include <vector>

#include "engine/errors.h"
#include "json/value.h"
#include "model/node.h"

namespace brendosta::engine {

struct Session;
using model::NodeId;

// Every id must name a layer. The tab goes to the page above the first id, then the ids are selected;
// a layer kept outside the pages is refused. Nothing changes on failure.
EngineResult<void> select_layers(Session& s, const std::vector<NodeId>& ids);

// `ids` entries that are whole non-negative numbers or id texts, others skipped; else `id`; else none.
// Never fails.
std::vector<NodeId> ids_from_params(const json::Json& params);

// {"selection": [ids]}.
json::Json selection_result(const std::vector<NodeId>& ids);

}  // namespace brendosta::engine
