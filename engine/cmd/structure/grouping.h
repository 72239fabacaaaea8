#pragma once
// Putting layers into a new parent made in their place (group, frame, section or boolean group), taking
// them out again, and turning frames, groups and sections into one another in place.

#include <string_view>
#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

// The kind of parent `wrap_layers` makes; the first four follow the order of the boolean operations.
enum class WrapKind { union_, subtract, intersect, exclude, group, frame, section };

// Moves the chosen layers (`ids`, `id` or the selection) into a new parent directly above the topmost
// of them and selects it; answers {"id"}. `command` names the caller in errors; `name` is optional.
CommandResult wrap_layers(Session& s, const json::Json& params, std::string_view command, WrapKind kind);

std::vector<CommandRecord> grouping_commands();

}  // namespace brendosta::engine
