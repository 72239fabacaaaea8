#pragma once
// The values kept when something a layer or variable depends on is replaced: an instance swapped to
// another main component keeps its property values by exact name, and a file's copy of a library
// variable keeps its own values for the modes it overrides.

#include <map>
#include <set>
#include <string>

#include "model/prop_value.h"
#include "model/variables.h"

namespace brendosta::engine {

using PropValues = std::map<std::string, model::PropValue>;
using ModeValues = std::map<std::string, model::VariableValue>;

// One value per property of the new component: the instance's own under exactly that name, else the
// default. Values under names the new component lacks are dropped.
PropValues swapped_instance_values(const PropValues& new_defaults, const PropValues& current);

// One value per mode of the library variable: the copy's own for an overridden mode it holds a value for,
// else the library's. Modes the library variable has no value for are dropped.
ModeValues updated_copy_values(const ModeValues& library, const ModeValues& current,
                               const std::set<std::string>& overrides);

}  // namespace brendosta::engine
