#pragma once
// A library swap's rewrite of the explicit variable modes of layers.

#include <map>
#include <string>

#include "model/node.h"

namespace brendosta::engine {

// Old collection id -> the new collection and its mode map (old mode id -> new mode id).
struct SwapTableEntry {
    std::string collection;
    std::map<std::string, std::string> modes;
};

using SwapTable = std::map<std::string, SwapTableEntry>;

// Pairs whose collection or mode the table doesn't know keep their old ids.
void remap_var_modes(model::Node& node, const SwapTable& table);

}  // namespace brendosta::engine
