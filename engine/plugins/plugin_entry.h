#pragma once
// One plug-in as a server's plug-in directory lists it, in the answers of `plugin.directory.list` and
// `plugin.directory.publish`.

#include "collab/messages.h"
#include "json/value.h"

namespace brendosta::engine {

// The directory's own record, as the wire carries it.
using collab::PluginEntry;

// Every key always; `commands` and `versions` arrays even when empty.
json::Json plugin_entry_to_value(const PluginEntry& entry);

}  // namespace brendosta::engine
