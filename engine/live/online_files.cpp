/*
 * Turns recorded online files and server problems into JSON list entries. online_file_entry joins
 * three sources: the record itself, the live entry that same_server matches to it, and the
 * session's tabs for the document position. The address helpers build on server_without_query, so
 * text after the first "?" reaches neither the reported addresses nor a comparison. Nothing here
 * changes the session or keeps state between calls.
 */
#include "engine/live/online_files.h"

#include "base/ascii.h"
#include "collab/join_codes.h"
#include "engine/session.h"

namespace brendosta::engine {

namespace {

json::Json optional_uint(const std::optional<std::uint64_t>& v) {
    return v ? json::json_uint(*v) : json::Json(nullptr);
}

json::Json display_code(const std::optional<std::string>& code) {
    return code ? json::Json(collab::format_join_code(*code)) : json::Json(nullptr);
}

}  // namespace

std::string_view server_without_query(std::string_view server) {
    // Without a "?" find gives npos and substr keeps the whole address. The view returned points
    // into the caller's text, which must outlive it.
    return server.substr(0, server.find('?'));
}

std::string_view server_label(std::string_view server) {
    // The query goes first, so a "://" inside it cannot be taken for the end of the scheme.
    std::string_view s = server_without_query(server);
    if (auto scheme = s.find("://"); scheme != std::string_view::npos) s.remove_prefix(scheme + 3);
    while (!s.empty() && s.back() == '/')
        s.remove_suffix(1);
    return s;
}

std::string_view trim_server_address(std::string_view address) {
    // Cutting before trimming also removes white space that stood just before the "?".
    return base::trim_ascii_space(server_without_query(address));
}

std::string normalize_server_address(std::string_view address) {
    std::string s(trim_server_address(address));
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    while (!s.empty() && s.back() == '/')
        s.pop_back();
    const std::string_view port = s.starts_with("wss://") ? ":443" : ":80";
    std::size_t host = s.find("://");
    host = host == std::string::npos ? 0 : host + 3;
    std::size_t host_end = s.find('/', host);
    if (host_end == std::string::npos) host_end = s.size();
    std::string_view host_part = std::string_view(s).substr(host, host_end - host);
    // Only the end of the host part is tested, so a path stays: under wss, "host:443/live" becomes
    // "host/live", while "host:80/live" is kept.
    if (host_part.ends_with(port)) s.erase(host_end - port.size(), port.size());
    return s;
}

bool same_server(std::string_view a, std::string_view b) {
    return normalize_server_address(a) == normalize_server_address(b);
}

json::Json file_state_value(OnlineFileState state) {
    switch (state) {
        case OnlineFileState::unknown:
            return "unknown";
        case OnlineFileState::online:
            return "online";
        default:
            return "gone";
    }
}

const OnlineSessionRef* session_for_online_file(std::span<const OnlineSessionRef> live,
                                                const OnlineFile& record) {
    for (const auto& entry : live) {
        // The file id alone is not enough, because two servers may use the same one.
        if (entry.file == record.file && same_server(entry.server, record.server)) return &entry;
    }
    return nullptr;
}

json::Json online_file_entry(const Session& session, std::span<const OnlineSessionRef> live,
                             const OnlineFile& record) {
    json::Json o = json::Json::object();
    o["server"] = std::string(server_without_query(record.server));
    o["host"] = std::string(server_label(record.server));
    o["file"] = record.file;
    o["name"] = record.name;
    o["created"] = json::json_uint(record.created);
    o["opened"] = json::json_uint(record.opened);
    o["shared"] = record.shared.has_value();
    o["code"] = record.shared ? display_code(record.shared->edit.code) : json::Json(nullptr);
    o["viewCode"] =
        record.shared && record.shared->view ? display_code(record.shared->view->code) : json::Json(nullptr);
    o["state"] = file_state_value(record.state);
    o["expires"] = optional_uint(record.expires);
    json::Json session_id = nullptr;
    json::Json document = nullptr;
    if (const OnlineSessionRef* entry = session_for_online_file(live, record)) {
        session_id = json::json_uint(entry->id);
        if (entry->document) {
            // "document" is the tab's position in session.tabs, not its id, so it changes when the
            // tabs are reordered. It stays null when the bound tab is not in the list.
            for (std::size_t i = 0; i < session.tabs.size(); ++i) {
                if (session.tabs[i].id == *entry->document) {
                    document = json::json_uint(i);
                    break;
                }
            }
        }
    }
    o["session"] = std::move(session_id);
    o["document"] = std::move(document);
    o["hasOwnerToken"] = true;
    return o;
}

json::Json server_problem_entry(std::string_view server, const ServerProblem& problem) {
    json::Json o = json::Json::object();
    o["server"] = std::string(server_without_query(server));
    o["host"] = std::string(server_label(server));
    // A problem other than ServerOffline reports as unsupported; "reason" is then null, not
    // absent, so both forms have the same keys.
    if (const auto* off = std::get_if<ServerOffline>(&problem)) {
        o["state"] = "offline";
        o["reason"] = off->reason;
    } else {
        o["state"] = "unsupported";
        o["reason"] = nullptr;
    }
    return o;
}

json::Json server_problem_entries(const std::map<std::string, ServerProblem, std::less<>>& problems) {
    json::Json out = json::Json::array();
    for (const auto& [server, problem] : problems)
        out.push_back(server_problem_entry(server, problem));
    return out;
}

}  // namespace brendosta::engine
