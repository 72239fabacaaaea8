#pragma once
// Deleting, duplicating and reparenting layers.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> delete_duplicate_commands();

// `edit.delete`, which `edit.cut` ends with.
CommandResult edit_delete(Session& s, const json::Json& params);

// The name a renamed duplicate gets: "Card 9" -> "Card 10", "Frame" -> "Frame 2".
std::string duplicate_name(std::string_view name);

}  // namespace brendosta::engine
