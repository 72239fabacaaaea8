#pragma once
// Mains that would show themselves: an instance inside a main component whose own main shows, directly
// or through the mains it shows in turn, that enclosing main. Rebuilding such an instance would copy the
// main into itself again at every change, so a file holding one is opened with the cycle cut.

#include <string>
#include <vector>

#include "model/document.h"

namespace brendosta::engine {

// Turns every instance that closes a cycle into a frame (its layers stay); answers one note for each.
std::vector<std::string> cut_component_cycles(model::Document& doc);

}  // namespace brendosta::engine
