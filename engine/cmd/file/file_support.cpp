/*
 * Small helpers for file commands: queueing requests for the host, building short JSON answers,
 * adding a tab, and reading flags and tab positions from parameters. The tab helpers treat
 * `s.active` as an index into `s.tabs`.
 */
#include "engine/cmd/file/file_support.h"

#include "engine/params/params.h"
#include "platform/files.h"

namespace brendosta::engine {

void emit_ui_event(Session& s, std::string name, json::Json params) {
    s.ui_requests.push_back(UiRequest{std::move(name), std::move(params)});
}

json::Json ok_json() {
    return json::Json{{"ok", true}};
}

json::Json index_json(std::size_t index) {
    json::Json out = json::Json::object();
    out["index"] = json::json_uint(index);
    return out;
}

std::size_t append_active_tab(Session& s, DocumentTab tab) {
    s.tabs.push_back(std::move(tab));
    s.active = s.tabs.size() - 1;
    return s.active;
}

bool flag_param(const json::Json& params, std::string_view key) {
    const json::Json* v = param_value(params, key);
    if (!v || v->is_null()) return false;
    return value_as_bool(*v).value_or(false);
}

bool same_file(std::string_view a, std::string_view b) {
    if (a == b) return true;
    // The file system is asked only when the texts differ, so a path still matches itself after
    // its file is gone.
    auto ca = platform::canonical_path(std::string(a));
    if (!ca) return false;
    auto cb = platform::canonical_path(std::string(b));
    return cb && *ca == *cb;
}

std::size_t save_tab_index(const Session& s) {
    // An index past the end is handed back unchanged, so a caller must check it before using it.
    if (s.active >= s.tabs.size()) return s.active;
    const DocumentTab& tab = s.tabs[s.active];
    if (tab.branch_of) {
        for (std::size_t i = 0; i < s.tabs.size(); ++i)
            if (s.tabs[i].id == tab.branch_of->tab) return i;
    }
    return s.active;
}

EngineResult<std::size_t> tab_position_param(std::string_view command, const Session& s,
                                             const json::Json& params, std::string_view key) {
    auto n = required_count_param(command, params, key);
    if (!n) return tl::unexpected(n.error());
    // Positions count from 0: with three tabs open, 2 is accepted and 3 is refused.
    if (*n >= s.tabs.size()) return invalid_params(command, "no such document");
    return static_cast<std::size_t>(*n);
}

}  // namespace brendosta::engine
