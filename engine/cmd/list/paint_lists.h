#pragma once
// The fill and stroke paint lists edited item by item: add, remove and change one paint on every target
// layer. One body per edit serves both lists.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

// `fill.set` and `stroke.set`: changes one paint of the list (the top one by default); a layer whose
// list is empty first gets the list's default paint. Also the body of the pattern fill.
CommandResult set_list_paint(Session& s, const json::Json& params, bool fills);

std::vector<CommandRecord> paint_list_commands();

}  // namespace brendosta::engine
