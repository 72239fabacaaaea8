/*
 * Copies a directory entry field by field into a JSON object, without skipping empty values.
 */
#include "engine/plugins/plugin_entry.h"

#include "engine/values/json_values.h"

namespace brendosta::engine {

json::Json plugin_entry_to_value(const PluginEntry& e) {
    json::Json o = json::Json::object();
    o["id"] = e.id;
    o["name"] = e.name;
    o["version"] = e.version;
    o["description"] = e.description;
    o["author"] = e.author;
    o["api"] = json::json_uint(e.api);
    o["access"] = e.access;
    o["commands"] = texts_to_json(e.commands);
    o["widget"] = e.widget;
    // Stored as an unsigned integer, so a size such as 5000000000 is written in full, without a
    // fraction.
    o["bytes"] = json::json_uint(e.bytes);
    o["sha256"] = e.sha256;
    o["published"] = json::json_uint(e.published);
    o["versions"] = texts_to_json(e.versions);
    return o;
}

}  // namespace brendosta::engine
