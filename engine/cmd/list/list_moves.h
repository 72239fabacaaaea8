#pragma once
// Moving one item of a layer's fills, strokes, effects or layout grids to another place in its list.

#include <string_view>
#include <vector>

#include "engine/layers/paint_slots.h"
#include "engine/registry.h"

namespace brendosta::engine {

// The item at `from` ends at `to` on every target whose list holds both places; the list's bindings go
// with their items and the layer stops following a shared style for that list.
CommandResult move_list_item(Session& s, const json::Json& params, std::string_view command, PaintList list);

std::vector<CommandRecord> list_move_commands();

}  // namespace brendosta::engine
