#pragma once
// Aliases that lead out of a set of variables.

#include <set>
#include <span>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "model/document.h"

namespace brendosta::engine {

// For each variable not held by the map (by id), the first alias met taking its values from the last mode
// backwards; the ids in variable order.
std::vector<std::string> variable_alias_outside_map(std::span<const model::Variable> variables,
                                                    const std::set<std::string, std::less<>>& held);

// The same, skipping the variables that are the local copy of one of the library's imported records.
std::vector<std::string> variable_alias_outside_imports(std::span<const model::Variable> variables,
                                                        const model::Libraries& libraries);

}  // namespace brendosta::engine
