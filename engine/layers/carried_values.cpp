/*
 * Merges two maps by walking the replacement's keys and looking each one up in the current values,
 * so the result has exactly the replacement's keys.
 */
#include "engine/layers/carried_values.h"

namespace brendosta::engine {

PropValues swapped_instance_values(const PropValues& new_defaults, const PropValues& current) {
    PropValues out;
    for (const auto& [name, fallback] : new_defaults) {
        auto own = current.find(name);
        // Keys arrive in ascending order, so the end is the right hint for each insertion.
        out.emplace_hint(out.end(), name, own != current.end() ? own->second : fallback);
    }
    return out;
}

ModeValues updated_copy_values(const ModeValues& library, const ModeValues& current,
                               const std::set<std::string>& overrides) {
    ModeValues out;
    for (const auto& [mode, value] : library) {
        auto own = current.find(mode);
        bool keep = own != current.end() && overrides.contains(mode);
        out.emplace_hint(out.end(), mode, keep ? own->second : value);
    }
    return out;
}

}  // namespace brendosta::engine
