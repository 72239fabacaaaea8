#pragma once
// The commands a plug-in may run through `call`, each with the access it needs. A command not on the
// list is refused, so a new command stays out of plug-ins' reach until it is placed here.

#include <span>
#include <string_view>

#include "engine/registry.h"

namespace brendosta::engine {

struct PluginCommand {
    std::string_view id;
    PluginUse use = PluginUse::refused;
};

// Sorted by id.
std::span<const PluginCommand> plugin_command_list();
PluginUse plugin_command_use(std::string_view id);
// Sets every row's `plugin` from the list.
void place_plugin_commands(std::span<CommandRecord> rows);

}  // namespace brendosta::engine
