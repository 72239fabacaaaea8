/*
 * Joins the records of six groups of component commands into one vector, in the order creation,
 * instances, properties, slots, overrides, look-ups.
 */
#include "engine/cmd/component/component_module.h"

#include "engine/cmd/component/create_commands.h"
#include "engine/cmd/component/instance_commands.h"
#include "engine/cmd/component/lookup_commands.h"
#include "engine/cmd/component/override_commands.h"
#include "engine/cmd/component/property_commands.h"
#include "engine/cmd/component/slot_commands.h"

namespace brendosta::engine {

std::vector<CommandRecord> component_commands() {
    std::vector<CommandRecord> out;
    // The elements of the braced list are const, so `rows` and the records appended from it are
    // copies.
    for (auto rows : {component_creation_commands(), instance_commands(), component_property_commands(),
                      slot_commands(), override_commands(), lookup_commands()})
        out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

}  // namespace brendosta::engine
