#pragma once
// The plug-in directory commands: browse, install from, publish to and unpublish from a server's plug-in
// directory. Each sends one request through the session's server link; the request and reply travel as
// JSON bodies:
//   {"kind": "list", "query"} | {"kind": "fetch", "id", "version"} | {"kind": "publish", "bundle"} |
//   {"kind": "unpublish", "id", "version"}   (a version may be null; the bundle is base64)
// answered by
//   {"kind": "list", "plugins": [entry]} | {"kind": "bundle", "entry", "bundle"} |
//   {"kind": "published", "entry"} | {"kind": "removed", "versions": [text]} | {"kind": "failed", "reason"}

#include <optional>
#include <vector>

#include "engine/plugins/plugin_entry.h"
#include "engine/registry.h"
#include "json/value.h"

namespace brendosta::engine {

std::vector<CommandRecord> directory_commands();

// An entry as a server sends it; none when it is no object or lacks a text `id`.
std::optional<PluginEntry> plugin_entry_from_value(const json::Json& v);

}  // namespace brendosta::engine
