#pragma once
// Collections that extend another collection follow it: its modes, and for each of its variables one of
// their own that inherits the values and may override them per mode.

#include <span>
#include <string_view>
#include <vector>

#include "model/document.h"

namespace brendosta::engine {

// Every extending collection brought in line with the collection it extends. A collection whose chain of
// `extends` comes back to itself has no parent (it would otherwise gain copies of its own variables on
// every run), and neither has one whose parent is missing: both become ordinary collections.
void sync_extended_collections(model::Document& doc);

// The library variables, in order, that no variable of the target collection extends yet.
std::vector<model::Variable> variables_not_yet_extended(std::span<const model::Variable> library,
                                                        const model::Variables& vars,
                                                        std::string_view collection);

}  // namespace brendosta::engine
