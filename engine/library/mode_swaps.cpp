/*
 * Rewrites a layer's collection and mode pairs when its library collections are replaced.
 */
#include "engine/library/mode_swaps.h"

namespace brendosta::engine {

void remap_var_modes(model::Node& node, const SwapTable& table) {
    // The node must have var_modes set; it is read without a check.
    std::map<std::string, std::string> modes = std::move(*node.var_modes);
    std::map<std::string, std::string> out;
    for (auto& [collection, mode] : modes) {
        auto entry = table.find(collection);
        if (entry != table.end()) {
            auto mapped = entry->second.modes.find(mode);
            if (mapped != entry->second.modes.end()) {
                // If two old collections map to the same new one, the later in key order wins.
                out.insert_or_assign(entry->second.collection, mapped->second);
                continue;
            }
        }
        out.insert_or_assign(collection, std::move(mode));
    }
    node.var_modes = std::move(out);
}

}  // namespace brendosta::engine
