// collab.files, collab.openFile, collab.forgetFile and collab.recoverFile: the files this computer published
// without a server key, which only their owner token lets it manage; and collab.diff, what a live session
// would send for the last edit.

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "base/unicode.h"
#include "base/unix_time.h"
#include "collab/change_ops.h"
#include "collab/diff_ops.h"
#include "collab/position_keys.h"
#include "engine/catalogue.h"
#include "engine/cmd/collab/live_commands.h"
#include "engine/cmd/file/open_commands.h"
#include "engine/live/live.h"
#include "engine/live/online_file_lookup.h"
#include "engine/live/online_files.h"
#include "engine/live/server_replay.h"
#include "engine/params/params.h"
#include "engine/values/text_cutting.h"
#include "json/print.h"

namespace brendosta::engine {

namespace {

// Called after changes to the list. Cutting happens at the back, so what open_online_file has just
// put in front survives, and the flag is set even when nothing was cut.
void cut_and_mark(Session& s) {
    auto& files = s.prefs.online_files;
    if (files.size() > kMaxOnlineFiles) files.resize(kMaxOnlineFiles);
    s.live.online_files_changed = true;
}

// Gathered once per listing, so that `files` can match each record against the same set of
// sessions. Entries without an active connection, or without a server and file, are left out.
std::vector<OnlineSessionRef> live_file_refs(const Session& s) {
    std::vector<OnlineSessionRef> out;
    for (const auto& [id, e] : s.live.entries) {
        if (!connection_active(e.state)) continue;
        auto where = session_server_and_file(e);
        if (!where) continue;
        // The shared tab is preferred, with the tab the session started from as the fallback;
        // open_file picks its tab the same way.
        out.push_back({id, where->first, where->second, e.shared_tab ? e.shared_tab : e.owner_tab});
    }
    return out;
}

// Names from a server are trimmed and limited to 256 printable characters before they are compared
// or stored. The result can be empty, which refresh_server takes as no new name.
std::string clean_name(std::string_view name) {
    return take_printable_chars(base::trim_white_space(name), 256);
}

// Asks one server what became of its files; the problem to record, or none when it answered in full.
EngineResult<std::optional<ServerProblem>> refresh_server(Session& s, const std::string& server) {
    // Failure has two levels here. An error from request_from_server is returned as an error and
    // stops the whole command, while a ServerProblem concerns this server alone and lets `files`
    // go on to the next.
    manage::Owned owned;
    // The order of this list matters: the reply carries no file ids that are checked here, and its
    // entries are matched to these by position.
    for (const OnlineFile& f : s.prefs.online_files)
        if (same_server(f.server, server)) owned.files.emplace_back(f.file, f.owner);
    auto answer = request_from_server(s, ManageRequest{server, "", "", ManageAction{owned}});
    if (!answer) return tl::unexpected(answer.error());
    const auto* manage = std::get_if<ManageAnswer>(&*answer);
    if (!manage) return ServerProblem{ServerOffline{"the server answered something else"}};
    if (!manage->outcome) {
        // The two cases are told apart by the wording of the error, so this phrase must stay in
        // step with the text that reports an unreadable answer.
        if (manage->outcome.error().find("couldn't be read") != std::string::npos)
            return ServerProblem{ServerUnsupported{}};
        return ServerProblem{ServerOffline{manage->outcome.error()}};
    }
    const auto& reply = manage->outcome->reply;
    if (reply)
        if (const auto* failed = std::get_if<reply::Failed>(&*reply))
            return ServerProblem{ServerOffline{failed->reason}};
    // A missing reply, a reply of another kind and a wrong number of entries all end here. The
    // count must match before the loop below, which indexes both lists with the same `i`.
    const auto* entries = reply ? std::get_if<reply::Owned>(&*reply) : nullptr;
    if (!entries || entries->files.size() != owned.files.size())
        return ServerProblem{ServerOffline{"the server answered something else"}};

    for (std::size_t i = 0; i < owned.files.size(); ++i) {
        auto& files = s.prefs.online_files;
        // The record is looked up again by file and server, since `i` counts only this server's
        // files and isn't a position in the full list. A record that can't be found is skipped.
        auto it = std::find_if(files.begin(), files.end(), [&](const OnlineFile& f) {
            return f.file == owned.files[i].first && same_server(f.server, server);
        });
        if (it == files.end()) continue;
        const std::optional<OwnedFile>& entry = entries->files[i];
        bool drop_sharing = false;
        // An empty slot means the server no longer has the file. The record stays in the list as
        // gone, so open_file can refuse it and forget_file can clear it.
        if (!entry) {
            it->state = OnlineFileState::gone;
            it->expires.reset();
            drop_sharing = it->shared.has_value();
        } else {
            it->state = OnlineFileState::online;
            it->expires = entry->expires;
            const std::string name = clean_name(entry->name);
            // An empty name never replaces the recorded one.
            const bool renamed = !name.empty() && name != it->name;
            if (renamed) it->name = name;
            if (it->shared) {
                auto listed = [&](const std::string& id) {
                    return std::find(entry->links.begin(), entry->links.end(), id) != entry->links.end();
                };
                // The recorded links count only while the server lists them all. With edit id "a"
                // and view id "b", a reply listing just "a" drops the sharing; without a view
                // link, "a" alone is enough.
                drop_sharing =
                    !listed(it->shared->edit.id) || (it->shared->view && !listed(it->shared->view->id));
            }
            // Of the plain updates, only a new name marks the list as changed here; a new state or
            // expiry alone doesn't.
            if (!drop_sharing && renamed) cut_and_mark(s);
        }
        if (drop_sharing) {
            // Server and file are copied because the call gets the whole session, and references
            // into the record would depend on the list staying as it is.
            const std::string at = it->server, file = it->file;
            update_sessions_for_file(s, at, file, std::nullopt);
        }
    }
    return std::optional<ServerProblem>();
}

CommandResult files(Session& s, const json::Json& params) {
    constexpr std::string_view kId = "collab.files";
    bool refresh = false;
    if (params.is_object()) {
        if (auto it = params.find("refresh"); it != params.end()) {
            if (!it->is_boolean()) return invalid_params(kId, "`refresh` must be true or false");
            refresh = it->get<bool>();
        }
    }
    if (refresh) {
        // One request per server, however many files it holds: three records on two servers make
        // two requests. same_server decides what counts as the same, not plain string equality.
        std::vector<std::string> servers;
        for (const OnlineFile& f : s.prefs.online_files)
            if (std::none_of(servers.begin(), servers.end(),
                             [&](const std::string& x) { return same_server(x, f.server); }))
                servers.push_back(f.server);
        for (const std::string& server : servers) {
            auto problem = refresh_server(s, server);
            // Stops at the first hard error; what earlier servers in this loop reported has
            // already been stored by then.
            if (!problem) return fail(problem.error());
            // The old problem goes first, under whichever spelling of the server it was stored, so
            // a server that now answers in full ends up with none.
            auto& problems = s.live.online_problems;
            for (auto it = problems.begin(); it != problems.end();)
                it = same_server(it->first, server) ? problems.erase(it) : std::next(it);
            if (*problem) problems.emplace(server, std::move(**problem));
        }
    }
    const std::vector<OnlineSessionRef> live = live_file_refs(s);
    json::Json list = json::Json::array();
    for (const OnlineFile& f : s.prefs.online_files)
        list.push_back(online_file_entry(s, live, f));
    json::Json out = json::Json::object();
    out["files"] = std::move(list);
    out["problems"] = server_problem_entries(s.live.online_problems);
    out["max"] = json::json_uint(kMaxOnlineFiles);
    return out;
}

// Takes the reply by value and hands it back, so both endings of open_file can finish with the
// same three fields. The server is passed through server_without_query instead of being shown as
// recorded.
json::Json file_identity(json::Json out, const OnlineFile& record) {
    out["file"] = record.file;
    out["server"] = std::string(server_without_query(record.server));
    out["name"] = record.name;
    return out;
}

CommandResult open_file(Session& s, const json::Json& params) {
    constexpr std::string_view kId = "collab.openFile";
    auto index = online_file_param(s, kId, params);
    if (!index) return fail(index.error());
    // A copy, because open_online_file erases and reinserts the record, and the reply is built
    // from it afterwards.
    const OnlineFile record = s.prefs.online_files[*index];
    if (record.state == OnlineFileState::gone)
        return invalid_params(kId,
                              "this file is no longer on its server (it was removed or expired): "
                              "`collab.forgetFile` clears it from the list");
    json::Json out = json::Json::object();
    // A file that already has a session isn't joined again: the reply describes that session and
    // its tab becomes the active one.
    if (auto open = session_for_online_file(s, record)) {
        const LiveEntry& e = *open->second;
        const auto tab = e.shared_tab ? e.shared_tab : e.owner_tab;
        json::Json document = nullptr;
        // `document` is the tab's position, not its id. It stays null, and the active tab stays as
        // it was, when the session has no tab or its tab isn't in the list.
        for (std::size_t i = 0; tab && i < s.tabs.size(); ++i) {
            if (s.tabs[i].id != *tab) continue;
            s.active = i;
            document = json::json_uint(i);
        }
        out["session"] = json::json_uint(open->first);
        // The name is picked by the enum's numeric value, so kLiveConnectionNames must keep the
        // order of LiveConnection.
        out["status"] = std::string(kLiveConnectionNames[static_cast<std::size_t>(e.state)]);
        out["document"] = std::move(document);
        out["alreadyOpen"] = true;
        return file_identity(std::move(out), record);
    }
    auto id = open_online_file(s, kId, *index, std::nullopt);
    if (!id) return fail(id.error());
    out["session"] = json::json_uint(*id);
    out["status"] = "connecting";
    out["document"] = nullptr;
    out["alreadyOpen"] = false;
    return file_identity(std::move(out), record);
}

CommandResult forget_file(Session& s, const json::Json& params) {
    constexpr std::string_view kId = "collab.forgetFile";
    auto index = online_file_param(s, kId, params);
    if (!index) return fail(index.error());
    auto& files = s.prefs.online_files;
    // Copied before the erase, since the reply still needs its fields. Only the local record goes;
    // no request is sent to the server.
    const OnlineFile record = files[*index];
    files.erase(files.begin() + static_cast<std::ptrdiff_t>(*index));
    cut_and_mark(s);
    json::Json out = json::Json::object();
    out["forgotten"] = true;
    out["file"] = record.file;
    out["server"] = std::string(server_without_query(record.server));
    // True means only that the file isn't known to be gone, as of the last state recorded.
    out["onServer"] = record.state != OnlineFileState::gone;
    return out;
}

// A missing key, a value that isn't a whole number and params that aren't an object all give the
// same error. The message names collab.recoverFile, so another command can't use this helper as it
// stands.
EngineResult<std::uint64_t> whole_param(const json::Json& params, std::string_view key) {
    constexpr std::string_view kId = "collab.recoverFile";
    const auto it = params.is_object() ? params.find(key) : params.end();
    std::optional<std::uint64_t> v;
    if (it != params.end()) v = whole_number_up_to(*it, std::numeric_limits<std::uint64_t>::max());
    if (!v)
        return tl::unexpected(
            EngineError{InvalidParams{std::string(kId), fmt::format("`{}` must be a whole number", key)}});
    return *v;
}

// The parameters, the open-session check and the recovery copy all come before the join, so a
// failure in any of them starts no session and leaves the list of files alone.
CommandResult recover_file(Session& s, const json::Json& params) {
    constexpr std::string_view kId = "collab.recoverFile";
    auto path = required_text_param(kId, params, "path");
    if (!path) return fail(path.error());
    auto index = online_file_param(s, kId, params);
    if (!index) return fail(index.error());
    auto client = whole_param(params, "client");
    if (!client) return fail(client.error());
    auto session = whole_param(params, "session");
    if (!session) return fail(session.error());
    auto seq = whole_param(params, "seq");
    if (!seq) return fail(seq.error());
    // whole_param accepts 64-bit values, but client ids are 32 bits wide. Without this check the
    // cast below would silently cut a larger id down to a different one.
    if (*client > std::numeric_limits<std::uint32_t>::max())
        return invalid_params(kId, "`client` must be a client id");
    if (session_for_online_file(s, s.prefs.online_files[*index]))
        return invalid_params(kId, "this file is open already");
    const std::optional<std::string> images = text_param(params, "images");
    // The copy and its images folder are read through the same guard as any opened file.
    auto copy = open_recovery_copy(*path, images ? std::optional<std::string_view>(*images) : std::nullopt);
    if (!copy) return fail(copy.error());
    const auto client_id = static_cast<std::uint32_t>(*client);
    // From here on `*index` may name another record, because a successful open moves this one to
    // the front.
    auto id = open_online_file(s, kId, *index,
                               ResumePoint{*session, client_id, std::numeric_limits<std::uint64_t>::max()});
    if (!id) return fail(id.error());
    // Stored only once the join has given an id, since the recovered copy is tied to the new
    // session through it.
    s.live.recovered.push_back(RecoveredItem{std::move(*copy), *id, SessionIdentity{*session, 0, client_id}});
    json::Json out = json::Json::object();
    out["session"] = json::json_uint(*id);
    out["status"] = "connecting";
    return out;
}

// Works out the changes without sending them or altering the tab. `against` chooses the starting
// point: the document before the last undo step by default, or the last saved one.
CommandResult sync_diff(Session& s, const json::Json& params) {
    constexpr std::string_view kId = "collab.diff";
    if (s.tabs.empty() || s.active >= s.tabs.size()) return fail(NoOpenDocument{});
    const DocumentTab& tab = s.tabs[s.active];
    const std::string against = text_param(params, "against").value_or("undo");
    Snapshot base;
    if (against == "saved") {
        base = tab.saved;
    } else if (against == "undo") {
        if (tab_syncs_live(s, tab.id))
            return fail(Unavailable{std::string(kId),
                                    "in a live session undo is per user: compare against \"saved\""});
        if (tab.history.undo.empty()) return fail(Unavailable{std::string(kId), "nothing to undo"});
        base = tab.history.undo.back().document;
    } else {
        return invalid_params(kId, fmt::format("`against` is \"undo\" or \"saved\", not {}",
                                               json::json_to_compact_text(json::Json(against))));
    }
    // Either snapshot can be empty, and both are dereferenced just below.
    if (!base || !tab.document) return fail(NoOpenDocument{});
    // The base gets its position keys first, because the diff is taken from a keyed document to
    // the plain current one.
    const collab::KeyedDocument keyed = collab::assign_position_keys(*base);
    auto diff = collab::diff_to_ops(keyed, *tab.document);
    if (!diff) return fail(Message{collab::fmt_collab_error(diff.error())});
    // The frame a session sends: the wire version, then the batch.
    const std::size_t bytes = 1 + collab::encode_batch(diff->ops).size();
    json::Json changes = json::Json::array();
    for (const collab::ChangeOp& op : diff->ops)
        changes.push_back(collab::op_to_json(op));
    json::Json out = json::Json::object();
    out["changes"] = std::move(changes);
    out["count"] = json::json_uint(diff->ops.size());
    out["bytes"] = json::json_uint(bytes);
    return out;
}

}  // namespace

// The result is a position in s.prefs.online_files and holds only until that list is reordered or
// shortened, so callers use it before they change the list.
EngineResult<std::size_t> online_file_param(const Session& s, std::string_view command,
                                            const json::Json& params) {
    auto file = required_text_param(command, params, "file");
    if (!file) return tl::unexpected(file.error());
    const std::optional<std::string> server = text_param(params, "server");
    std::optional<std::string_view> at;
    // Declared outside the `if` because `at` is only a view of it and must stay valid until the
    // lookup. A server that was given but is blank is passed on as an empty text, which differs
    // from none given.
    std::string trimmed_server;
    if (server) {
        trimmed_server = std::string(base::trim_white_space(*server));
        at = trimmed_server;
    }
    return online_file_index(s.prefs.online_files, command, base::trim_white_space(*file), at);
}

EngineResult<std::uint64_t> open_online_file(Session& s, std::string_view command, std::size_t index,
                                             std::optional<ResumePoint> resume) {
    if (index >= s.prefs.online_files.size())
        return tl::unexpected(EngineError{InvalidParams{std::string(command), "no such file"}});
    // Copied so that the record can be filled in and moved to the front after its old place is
    // erased.
    OnlineFile record = s.prefs.online_files[index];
    PublishedFile published{record.server, record.file, std::nullopt, record.name,
                            record.edit,   record.view, std::nullopt, record.expires};
    FileSharing share{record.server, ShareVia::online, record.shared, LinkAccess::edit};
    // The join comes first, so a failed one leaves the list, the opened time and the changed flag
    // untouched. start_join must keep the order of the list, as the same index is erased
    // afterwards.
    auto id = start_join(s, command, record.edit, std::move(published), std::move(share), resume);
    if (!id) return id;
    auto& files = s.prefs.online_files;
    record.opened = base::unix_seconds();
    // Erase, then insert at the front: opening index 2 of a, b, c gives c, a, b. The length is the
    // same as before.
    files.erase(files.begin() + static_cast<std::ptrdiff_t>(index));
    files.insert(files.begin(), std::move(record));
    cut_and_mark(s);
    return id;
}

// Each id needs an entry in the catalogue, since its params are read straight from the lookup
// result while this list is built.
std::vector<CommandRecord> online_file_commands() {
    return {
        {"collab.files", "Your online files", catalogue_entry("collab.files")->params, files, false},
        {"collab.openFile", "Open online file", catalogue_entry("collab.openFile")->params, open_file, false},
        {"collab.forgetFile", "Forget online file", catalogue_entry("collab.forgetFile")->params, forget_file,
         false},
        {"collab.recoverFile", "Recover online file", catalogue_entry("collab.recoverFile")->params,
         recover_file, false},
        {"collab.diff", "Show sync changes", catalogue_entry("collab.diff")->params, sync_diff, false},
    };
}

}  // namespace brendosta::engine
