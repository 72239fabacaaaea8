#pragma once
// What the file commands share: requests to the host, tab results, flags, and telling whether two path
// texts name one file.

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/session.h"
#include "json/value.h"

namespace brendosta::engine {

void emit_ui_event(Session& s, std::string name, json::Json params = json::Json::object());
json::Json ok_json();
json::Json index_json(std::size_t index);
// Appends the tab, makes it active and answers its position.
std::size_t append_active_tab(Session& s, DocumentTab tab);

// Absent, null or not readable as a boolean is false.
bool flag_param(const json::Json& params, std::string_view key);

// Equal texts, or texts of existing entries whose canonical paths are equal.
bool same_file(std::string_view a, std::string_view b);

// The active tab, or for a branch tab the open tab of its main file (the active one when that is gone).
std::size_t save_tab_index(const Session& s);

// The position among the tabs, "no such document" past the last.
EngineResult<std::size_t> tab_position_param(std::string_view command, const Session& s,
                                             const json::Json& params, std::string_view key);

}  // namespace brendosta::engine
