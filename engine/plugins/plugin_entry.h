#pragma once
// One plug-in as a server's plug-in directory lists it, in the answers of `plugin.directory.list` and
// `plugin.directory.publish`.

#include <cstdint>
#include <string>
#include <vector>

#include "json/value.h"

namespace brendosta::engine {

struct PluginEntry {
    std::string id;
    std::string name;
    std::string version;  // the listed (latest) one
    std::string description;
    std::string author;
    std::uint64_t api = 0;
    std::string access;  // as the directory states it
    std::vector<std::string> commands;
    bool widget = false;
    std::uint64_t bytes = 0;  // of the bundle
    std::string sha256;       // of the bundle, as the directory gives it
    std::uint64_t published = 0;
    std::vector<std::string> versions;
    bool operator==(const PluginEntry&) const = default;
};

// Every key always; `commands` and `versions` arrays even when empty.
json::Json plugin_entry_to_value(const PluginEntry& entry);

}  // namespace brendosta::engine
