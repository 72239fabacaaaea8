#pragma once
// What the interface keeps of the plug-ins: the Plugins window (its tab, the Browse tab's fields, the last
// directory listing and the entry waiting for its install prompt) and the one open command form. Nothing
// of it is saved; the installed plug-ins and the open panels live in the engine's session.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/plugins/plugin_entry.h"
#include "json/value.h"

namespace brendosta::ui {

enum class PluginsTab : std::uint8_t { installed, browse };

// A listing `plugin.directory.list` answered: the server as it names itself and its entries.
struct PluginDirectoryListing {
    std::string server;
    std::vector<engine::PluginEntry> entries;
};

// The parameter form of one plug-in command, with the values edited so far (every parameter has one).
struct PluginForm {
    std::string plugin;
    std::string command;
    std::map<std::string, json::Json, std::less<>> values;
};

struct PluginsUiState {
    bool window_open = false;
    PluginsTab tab = PluginsTab::installed;
    std::optional<std::string> server_text;  // none until the server field commits a text
    std::string query;
    std::optional<PluginDirectoryListing> listing;
    std::optional<std::string> install_candidate;
    std::optional<PluginForm> form;
};

}  // namespace brendosta::ui
