/*
 * Works on the session's list of open tabs and on `active`, a position in that list. Positions
 * shift when a tab is erased or inserted, so closing and moving remember the active tab by its id
 * and look its position up again afterwards. Switching and stepping change `active` alone, and the
 * listing reads the same state without changing it. Where the user has to decide or the view
 * changes, a UI event is emitted.
 */
#include "engine/cmd/file/tab_commands.h"

#include <algorithm>
#include <optional>

#include "engine/params/params.h"
#include "engine/session.h"
#include "engine/tabs/branch_tabs.h"
#include "engine/ui_requests.h"
#include "json/value.h"

namespace brendosta::engine {
namespace {

// The position among the tabs, "no such document" past the last.
EngineResult<std::size_t> tab_position_param(std::string_view command, const Session& s,
                                             const json::Json& params, std::string_view key) {
    auto n = required_count_param(command, params, key);
    if (!n) return tl::unexpected(n.error());
    // The count is compared before it is narrowed to size_t, so a huge number is refused and can't
    // wrap to a valid position.
    if (*n >= s.tabs.size()) return invalid_params(command, "no such document");
    return static_cast<std::size_t>(*n);
}

std::optional<std::size_t> position_of(const Session& s, std::uint64_t tab_id) {
    for (std::size_t i = 0; i < s.tabs.size(); ++i)
        if (s.tabs[i].id == tab_id) return i;
    return std::nullopt;
}

std::size_t last_position(const Session& s) {
    return s.tabs.empty() ? 0 : s.tabs.size() - 1;
}

// Closes the tab at `index`, or the active one when `index` is absent or null. A branch tab closes
// without the question about unsaved changes.
CommandResult file_close(Session& s, const json::Json& params) {
    std::size_t index = s.active;
    if (const json::Json* v = param_value(params, "index"); v && !v->is_null()) {
        auto n = required_count_param("file.close", params, "index");
        if (!n) return fail(n.error());
        // Any position past the end becomes the tab count, so the check below refuses it together
        // with the case of no open tabs.
        index = *n >= s.tabs.size() ? s.tabs.size() : static_cast<std::size_t>(*n);
    }
    if (index >= s.tabs.size()) return invalid_params("file.close", "no such document");
    const DocumentTab& tab = s.tabs[index];
    if (!tab.branch_of && has_unsaved_changes(tab) && !bool_param(params, "force").value_or(false)) {
        emit_ui_event(s, "dialog.unsaved", json::Json::object({{"index", json::json_uint(index)}}));
        return unavailable("file.close", "the document has unsaved changes (pass force: true to discard)");
    }
    std::optional<std::uint64_t> active_id;
    if (s.active < s.tabs.size()) active_id = s.tabs[s.active].id;
    // `tab` refers into the vector and is no longer valid after the erase, so the id is taken
    // first.
    const std::uint64_t closed = tab.id;
    s.tabs.erase(s.tabs.begin() + static_cast<std::ptrdiff_t>(index));

    // Closing position 0 of three while 2 is active finds the active tab again at 1. Closing the
    // active tab at 2 finds nothing, and min(2, 1) picks the new last tab.
    std::optional<std::size_t> kept =
        active_id && *active_id != closed ? position_of(s, *active_id) : std::nullopt;
    s.active = kept ? *kept : std::min(index, last_position(s));
    std::optional<std::uint64_t> chosen;
    if (s.active < s.tabs.size()) chosen = s.tabs[s.active].id;

    // This can shift positions once more, so the chosen tab is looked up by id again; if it is
    // gone, the clamp below keeps `active` in range.
    close_branch_tabs(s, closed, std::nullopt);
    if (chosen)
        if (auto at = position_of(s, *chosen)) s.active = *at;
    s.active = std::min(s.active, last_position(s));
    return json::Json{{"ok", true}};
}

CommandResult file_move_tab(Session& s, const json::Json& params) {
    auto from = required_count_param("file.moveTab", params, "from");
    if (!from) return fail(from.error());
    auto to = required_count_param("file.moveTab", params, "to");
    if (!to) return fail(to.error());
    if (*from >= s.tabs.size() || *to >= s.tabs.size())
        return invalid_params("file.moveTab", "no such document");
    if (*from != *to) {
        std::optional<std::uint64_t> active_id;
        if (s.active < s.tabs.size()) active_id = s.tabs[s.active].id;
        DocumentTab moved = std::move(s.tabs[*from]);
        s.tabs.erase(s.tabs.begin() + static_cast<std::ptrdiff_t>(*from));
        // `to` is the final position, counted after the removal: moving 0 to 2 in A B C D leaves B
        // C D, then B C A D.
        s.tabs.insert(s.tabs.begin() + static_cast<std::ptrdiff_t>(*to), std::move(moved));
        auto at = active_id ? position_of(s, *active_id) : std::nullopt;
        s.active = at.value_or(0);
    }
    return json::Json::object({{"index", json::json_uint(*to)}});
}

CommandResult doc_switch(Session& s, const json::Json& params) {
    auto index = tab_position_param("doc.switch", s, params, "index");
    if (!index) return fail(index.error());
    s.active = *index;
    return json::Json{{"ok", true}};
}

CommandResult step_tab(Session& s, long step) {
    if (s.tabs.empty()) return fail(NoOpenDocument{});
    const long n = static_cast<long>(s.tabs.size());
    // The remainder of a negative number is negative in C++, hence the added n: with three tabs,
    // stepping back from 0 gives -1, then 2.
    const long at = ((static_cast<long>(s.active) + step) % n + n) % n;
    s.active = static_cast<std::size_t>(at);
    return json::Json::object({{"index", json::json_uint(s.active)}});
}

CommandResult doc_next_tab(Session& s, const json::Json&) {
    return step_tab(s, 1);
}
CommandResult doc_previous_tab(Session& s, const json::Json&) {
    return step_tab(s, -1);
}

// What a tab holds: a branch of another tab, a live session's file, a file of its own, or nothing saved.
std::string_view tab_kind(const Session& s, const DocumentTab& t) {
    // The order decides: a branch is never reported as live, and a live file that also has a path
    // is "live", not "file".
    if (t.branch_of) return "branch";
    for (const auto& [id, e] : s.live.entries) {
        (void)id;
        if (e.shared_tab == t.id) return "live";
    }
    return t.path ? "file" : "untitled";
}

CommandResult doc_list(Session& s, const json::Json&) {
    json::Json out = json::Json::array();
    for (std::size_t i = 0; i < s.tabs.size(); ++i) {
        const DocumentTab& t = s.tabs[i];
        json::Json e = json::Json::object();
        e["index"] = json::json_uint(i);
        e["name"] = t.document ? t.document->name : std::string();
        e["kind"] = std::string(tab_kind(s, t));
        e["path"] = t.path ? json::Json(*t.path) : json::Json(nullptr);
        e["dirty"] = has_unsaved_changes(t);
        e["active"] = i == s.active;
        out.push_back(std::move(e));
    }
    return out;
}

// Leaves the tabs and `active` as they are; going home is left to the UI.
CommandResult doc_home(Session& s, const json::Json&) {
    emit_ui_event(s, "home");
    return json::Json{{"ok", true}};
}

}  // namespace

std::vector<CommandRecord> tab_commands() {
    return {
        {"file.close", "Close tab", "{index?, force? (discard unsaved changes)}", file_close, false},
        {"file.moveTab", "Move tab", "{from, to} (indices among open documents)", file_move_tab, false},
        {"doc.switch", "Switch document", "{index}", doc_switch, false},
        {"doc.nextTab", "Next tab", "{}", doc_next_tab, false},
        {"doc.previousTab", "Previous tab", "{}", doc_previous_tab, false},
        {"doc.list", "List documents", "{}", doc_list, false},
        {"doc.home", "Home", "{}", doc_home, false},
    };
}

}  // namespace brendosta::engine
