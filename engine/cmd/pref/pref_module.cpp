/*
 * Passes the preference commands on as the module's own list.
 */
#include "engine/cmd/pref/pref_module.h"

#include "engine/cmd/pref/preferences.h"

namespace brendosta::engine {

std::vector<CommandRecord> pref_commands() {
    return preference_commands();
}

}  // namespace brendosta::engine
