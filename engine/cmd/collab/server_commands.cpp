// collab.publish, collab.serverInfo, collab.manageFile, collab.report and collab.removePerson: the open
// file on a relay server, the server's own account, and moderation.

#include <algorithm>

#include <fmt/format.h>

#include "base/overloaded.h"
#include "base/unicode.h"
#include "collab/join_codes.h"
#include "engine/catalogue.h"
#include "engine/cmd/collab/live_commands.h"
#include "engine/live/live.h"
#include "engine/live/live_entries.h"
#include "engine/live/live_events.h"
#include "engine/live/live_status.h"
#include "engine/live/online_files.h"
#include "engine/live/server_exchanges.h"
#include "engine/params/params.h"
#include "engine/values/json_values.h"
#include "engine/values/text_cutting.h"

namespace brendosta::engine {

namespace {

// The result owns its characters, so it stays valid after the parameter text it was cut from is
// gone.
std::string trimmed(std::string_view text) {
    return std::string(base::trim_white_space(text));
}

// The first n characters, each control character turned into a space.
std::string take_spaced_chars(std::string_view text, std::size_t n) {
    std::string out;
    std::size_t pos = 0;
    // n counts decoded characters, not bytes, so the cut can't land inside a multi-byte UTF-8
    // sequence. next_char moves pos past what it read, and text shorter than n ends the loop
    // early.
    for (std::size_t count = 0; count < n; ++count) {
        auto c = base::next_char(text, pos);
        if (!c) break;
        // Covers the ASCII controls, DEL and the range 0x80 to 0x9f. Each becomes one space, so
        // "a\tb" turns into "a b" and the character count stays the same.
        if (*c <= 0x1f || (*c >= 0x7f && *c <= 0x9f)) c = U' ';
        base::append_utf8(out, *c);
    }
    return out;
}

// Answers both share and unshare with the same five keys, so a caller can read them without
// testing for presence: whatever doesn't exist is null, and an unshared file gives shared false
// with four nulls.
json::Json sharing_json(const std::optional<Shared>& shared) {
    json::Json o = json::Json::object();
    // Takes an optional link so that the edit link, which a shared file has, and the view link,
    // which it may lack, go through the same path. A link without a code gives null too.
    auto code = [](const std::optional<SharedLink>& l) -> json::Json {
        if (!l || !l->code) return nullptr;
        return collab::format_join_code(*l->code);
    };
    o["shared"] = shared.has_value();
    o["code"] = shared ? code(shared->edit) : json::Json(nullptr);
    o["viewCode"] = shared ? code(shared->view) : json::Json(nullptr);
    o["editLink"] = shared ? json::Json(shared->edit.link) : json::Json(nullptr);
    o["viewLink"] = shared && shared->view ? json::Json(shared->view->link) : json::Json(nullptr);
    return o;
}

// These are the same two words createLink accepts for its access parameter, so a listed value can
// be passed back in.
std::string_view access_name(LinkAccess a) {
    return a == LinkAccess::view ? "view" : "edit";
}

// Success only means that the link took the request. The reply is the status at that moment, with
// the session still connecting; the outcome arrives later as live events.
CommandResult publish(Session& s, const json::Json& params) {
    auto server = required_text_param("collab.publish", params, "server");
    if (!server) return fail(server.error());
    auto id = publish_to_server(s, "collab.publish", *server, params, false);
    if (!id) return fail(id.error());
    return collab_status(s);
}

CommandResult server_info(Session& s, const json::Json& params) {
    auto server = required_text_param("collab.serverInfo", params, "server");
    if (!server) return fail(server.error());
    // An empty file and owner with no action make this a question about the server itself, so only
    // the host part of the answer is used.
    auto answer = manage_request(s, "collab.serverInfo", trimmed(*server), "", "", std::nullopt);
    if (!answer) return fail(answer.error());
    return host_info_json(answer->host);
}

// The online-file record of the id (and the server, when given): one, or the lookup's refusal.
EngineResult<const OnlineFile*> find_online_file(const Session& s, std::string_view command,
                                                 std::string_view file,
                                                 const std::optional<std::string>& server) {
    // Points into s.prefs.online_files, so the caller must finish with it before that list is
    // changed.
    const OnlineFile* found = nullptr;
    std::size_t servers = 0;
    for (const OnlineFile& f : s.prefs.online_files) {
        if (f.file != file) continue;
        if (server && !same_server(f.server, *server)) continue;
        // The first match counts one server, and a later match adds to the count only if its
        // server differs from the first match's. Two records on one server therefore stay at 1,
        // while records on two servers reach 2 and are refused below.
        if (!found || !same_server(found->server, f.server)) ++servers;
        if (!found) found = &f;
    }
    if (!found)
        return invalid_params(
            command, "no online file with that id is recorded on this computer (`collab.files` lists them)");
    if (servers > 1)
        return invalid_params(command, "files on several servers have that id: say which with `server`");
    return found;
}

// A name renames the record and nullopt erases it. Callers use it after the server has confirmed
// the change, so the local list follows the server.
void rename_or_drop_online_file(Session& s, std::string_view server, std::string_view file,
                                const std::optional<std::string>& name) {
    auto& files = s.prefs.online_files;
    auto it = std::find_if(files.begin(), files.end(), [&](const OnlineFile& f) {
        return f.file == file && same_server(f.server, server);
    });
    // A file managed with an explicit server and owner need not be recorded here, so finding
    // nothing is normal and leaves the list and its changed flag alone.
    if (it == files.end()) return;
    if (name)
        it->name = take_printable_chars(base::trim_white_space(*name), kMaxOnlineNameChars);
    else
        files.erase(it);
    if (files.size() > kMaxOnlineFiles) files.resize(kMaxOnlineFiles);
    s.live.online_files_changed = true;
}

void end_sessions_for_file(Session& s, std::string_view server, std::string_view file) {
    // The ids are gathered first because erasing from the map inside the loop over it would
    // invalidate the iterator the loop stands on.
    std::vector<std::uint64_t> ids;
    for (const auto& [id, e] : s.live.entries) {
        auto where = session_server_and_file(e);
        if (where && where->second == file && same_server(where->first, server)) ids.push_back(id);
    }
    for (std::uint64_t id : ids) {
        if (s.live.link) s.live.link->end_session(id);
        s.live.entries.erase(id);
    }
}

// Shares or unshares by what the local record says. When the record already matches the wish, the
// answer comes from it and the server isn't asked.
CommandResult share_online_file(Session& s, const std::string& server, const std::string& file,
                                const std::string& owner, bool share) {
    const OnlineFile* record = nullptr;
    for (const OnlineFile& f : s.prefs.online_files)
        if (f.file == file && same_server(f.server, server)) {
            record = &f;
            break;
        }
    // Repeating a share hands back the recorded links, so codes people already hold keep working
    // and no second set is made.
    if (share && record && record->shared) return sharing_json(record->shared);
    if (!share && record && !record->shared) return sharing_json(std::nullopt);
    if (!share && !record)
        return invalid_params(
            "collab.manageFile",
            "the links others got aren't recorded on this computer: revoke them by id (action: "
            "links, then revoke)");
    // Filled only when unsharing, because a shared record has already returned above when sharing.
    // It holds the edit link's id and, if there is one, the view link's id.
    std::vector<std::string> revoke;
    if (record && record->shared) {
        revoke.push_back(record->shared->edit.id);
        if (record->shared->view) revoke.push_back(record->shared->view->id);
    }
    auto links = share_request(s, ShareRequest{server, file, owner, std::move(revoke), share});
    if (!links) return fail(links.error());
    // The server may answer without links. That is the expected result of unsharing, but an error
    // after a request to share.
    std::optional<Shared> now;
    if (*links) now = normalize_share_codes(std::move(**links));
    if (share && !now) return fail(Message{"the server made no links"});
    // Open sessions on this file get the new links, or the lack of them, so their status agrees
    // with the reply.
    update_sessions_for_file(s, server, file, now);
    return sharing_json(now);
}

// Settles the file, then the server and owner, then the action, and reports the first thing that
// is wrong. An unknown file is therefore reported before a misspelt action.
CommandResult manage_file(Session& s, const json::Json& params) {
    constexpr std::string_view kId = "collab.manageFile";
    auto file_param = required_text_param(kId, params, "file");
    if (!file_param) return fail(file_param.error());
    const std::string file = trimmed(*file_param);
    std::optional<std::string> server = text_param(params, "server");
    std::optional<std::string> owner = text_param(params, "owner");
    if (server) server = trimmed(*server);
    if (owner) owner = trimmed(*owner);
    // The local record is consulted only for what the caller left out. With both server and owner
    // given, a file that was never recorded here can be managed too.
    if (!server || !owner) {
        auto record = find_online_file(s, kId, file, server);
        if (!record) {
            // The lookup's refusal is wrapped so that the message also names the missing
            // parameter: the server if that is absent, otherwise the owner.
            if (const auto* bad = std::get_if<InvalidParams>(&record.error().kind))
                return invalid_params(
                    kId, fmt::format("{} is missing, and {}", server ? "`owner`" : "`server`", bad->message));
            return fail(record.error());
        }
        // Given values win over recorded ones, so an explicit owner is sent even when the record
        // holds another.
        if (!server) server = (*record)->server;
        if (!owner) owner = (*record)->owner;
    }
    auto action_param = required_text_param(kId, params, "action");
    if (!action_param) return fail(action_param.error());
    const std::string action = trimmed(*action_param);
    // These two leave early because they may revoke several links at once and update open
    // sessions, which a single ManageAction doesn't cover.
    if (action == "share" || action == "unshare")
        return share_online_file(s, *server, file, *owner, action == "share");
    std::optional<ManageAction> act;
    if (action == "links") {
        act = manage::Links{file};
    } else if (action == "createLink") {
        // Without an access parameter the new link is view-only, so edit rights are handed out
        // only when asked for.
        manage::CreateLink c{file, LinkAccess::view, {}};
        if (param_value(params, "access")) {
            auto a = text_param(params, "access");
            // A value that isn't text becomes an empty string here, which matches neither word and
            // is refused like any other wrong value.
            const std::string t = a ? trimmed(*a) : std::string();
            if (t == "edit")
                c.access = LinkAccess::edit;
            else if (t != "view")
                return invalid_params(kId, "`access` must be \"edit\" or \"view\"");
        }
        c.label = text_param(params, "label").value_or("");
        act = std::move(c);
    } else if (action == "revoke") {
        auto link = required_text_param(kId, params, "link");
        if (!link) return fail(link.error());
        act = manage::Revoke{file, trimmed(*link)};
    } else if (action == "rename") {
        auto name = required_text_param(kId, params, "name");
        if (!name) return fail(name.error());
        act = manage::Rename{file, *name};
    } else if (action == "remove") {
        act = manage::Remove{file};
    } else {
        return invalid_params(kId,
                              "`action` must be links, createLink, revoke, share, unshare, rename or remove");
    }
    // The action is moved into the request below, but the local follow-up still has to know
    // whether it was a rename or a removal.
    const ManageAction sent = *act;
    auto answer = manage_request(s, kId, *server, file, *owner, std::move(act));
    if (!answer) return fail(answer.error());
    // Only a Done reply may touch local state. After a Failed reply the record and the open
    // sessions stay as they were.
    const bool done = answer->reply && std::holds_alternative<reply::Done>(*answer->reply);
    if (done) {
        if (const auto* rename = std::get_if<manage::Rename>(&sent))
            rename_or_drop_online_file(s, *server, file, rename->name);
        if (std::holds_alternative<manage::Remove>(sent)) {
            // Once the server has removed the file, its record goes first and then the sessions
            // still open on it.
            rename_or_drop_online_file(s, *server, file, std::nullopt);
            end_sessions_for_file(s, *server, file);
        }
    }
    if (!answer->reply) return invalid_params(kId, "the server answered something else");
    // The typed handlers cover the replies these actions expect; the generic one at the end turns
    // a reply of another kind into an error.
    return std::visit(
        base::Overloaded{
            [&](const reply::Links& l) -> CommandResult {
                json::Json list = json::Json::array();
                for (const LinkInfo& i : l.links) {
                    json::Json o = json::Json::object();
                    o["access"] = std::string(access_name(i.access));
                    o["created"] = json::json_uint(i.created);
                    o["id"] = i.id;
                    o["label"] = i.label;
                    list.push_back(std::move(o));
                }
                json::Json out = json::Json::object();
                out["links"] = std::move(list);
                return out;
            },
            [&](const reply::Link& l) -> CommandResult {
                json::Json out = json::Json::object();
                out["access"] = std::string(access_name(l.link.link.access));
                out["id"] = l.link.link.id;
                // The complete link text comes from the answer beside the reply, while the access
                // and id come from the reply itself.
                out["link"] = answer->link;
                return out;
            },
            [&](const reply::Done&) -> CommandResult {
                json::Json out = json::Json::object();
                out["done"] = true;
                return out;
            },
            [&](const reply::Failed& f) -> CommandResult { return fail(Message{f.reason}); },
            [&](const auto&) -> CommandResult {
                return fail(Message{fmt::format("{}: the server answered something else", kId)});
            },
        },
        *answer->reply);
}

// The reason is checked before the session, so an empty one gets its own message even when no file
// has been joined.
CommandResult report(Session& s, const json::Json& params) {
    constexpr std::string_view kId = "collab.report";
    auto given = required_text_param(kId, params, "reason");
    if (!given) return fail(given.error());
    // Trimming comes before the cut, so leading blanks don't use up any of the 500 characters.
    const std::string reason = take_spaced_chars(base::trim_white_space(*given), 500);
    // Checked again after cleaning, because a reason made only of control characters has by now
    // turned into spaces.
    if (std::string_view(base::trim_white_space(reason)).empty())
        return invalid_params(kId, "say in a few words what is wrong with the file (`reason`)");
    auto id = active_session_id(s);
    const LiveEntry& e = collab_state(s);
    if (!id || e.state != LiveConnection::live || !e.connection || e.connection->role != LiveRole::guest)
        return invalid_params(kId,
                              "join a file on a Pelto server first: reports go to that server's operator");
    // Without host info from the server the report is refused here instead of being sent.
    if (!e.hosting)
        return invalid_params(
            kId,
            "this server doesn't take reports (it is older than this app); contact its operator "
            "another way");
    // The server's verdict isn't awaited: it arrives later as an event::ReportAnswered, which sets
    // the notice.
    if (s.live.link) s.live.link->send_to_session(*id, collab::client::Report{reason});
    json::Json out = json::Json::object();
    out["sent"] = true;
    return out;
}

// Has two routes: the hosting side tells its own link to drop the person, while a guest who holds
// the file's owner token asks the server to do it.
CommandResult remove_person(Session& s, const json::Json& params) {
    constexpr std::string_view kId = "collab.removePerson";
    const json::Json* v = param_value(params, "client");
    // The bound is the largest 32-bit value, so the cast below loses nothing: 4294967295 passes
    // and 4294967296 is refused.
    auto number = v ? whole_number_up_to(*v, 0xffffffffu) : std::nullopt;
    // A number written as a float is refused even when it is whole, such as 3.0. v is dereferenced
    // only once number is set, which requires v to be non-null.
    if (!number || v->is_number_float()) return invalid_params(kId, "`client` must be a client id");
    const auto client = static_cast<std::uint32_t>(*number);
    auto id = active_session_id(s);
    const LiveEntry& e = collab_state(s);
    if (!id || e.state != LiveConnection::live)
        return invalid_params(kId, "the open file isn't in a live session");
    auto person = e.people.find(client);
    if (person == e.people.end())
        return invalid_params(kId, fmt::format("nobody with client id {} is in the session", client));
    // Copied out of the entry because the error texts, the notice and the reply still need the
    // name after the removal was requested.
    const std::string name = person->second.name;
    const std::optional<LiveRole> role = entry_role(e);
    if (role == LiveRole::host) {
        if (!s.live.link) return live_unavailable(kId);
        if (auto r = s.live.link->remove_person(*id, client); !r) return fail(Message{r.error()});
    } else {
        auto where = session_server_and_file(e);
        if (!role || !where)
            return invalid_params(
                kId, "only the person hosting the session, or the file's owner, can remove people");
        // The owner token from this session's own publishing comes first, then the one recorded
        // for the file. An empty token counts as none.
        std::optional<std::string> owner;
        if (e.published && e.published->owner && !e.published->owner->empty()) owner = e.published->owner;
        if (!owner) owner = recorded_owner(s, where->first, where->second);
        if (!owner) return invalid_params(kId, "only the file's owner can remove people from it");
        auto answer = manage_request(s, kId, where->first, where->second, *owner,
                                     manage::RemovePerson{where->second, client});
        if (!answer)
            return fail(
                Message{fmt::format("couldn't remove {}: {} (the server may be older than removing people)",
                                    name, answer.error().text())});
        // Only Done counts as a removal. A missing reply or one of another kind is an error, and
        // the notice below isn't set.
        if (!answer->reply || !std::holds_alternative<reply::Done>(*answer->reply))
            return fail(Message{fmt::format("couldn't remove {}: the server answered something else", name)});
    }
    s.notice = fmt::format("{} was removed from the session", name);
    json::Json out = json::Json::object();
    out["name"] = name;
    out["removed"] = true;
    return out;
}

}  // namespace

// Nothing in the session changes until the link has accepted the request, so each refusal leaves
// the session list and the id counter untouched.
EngineResult<std::uint64_t> publish_to_server(Session& s, std::string_view command, std::string_view server,
                                              const json::Json& params, bool share) {
    std::optional<std::string> key;
    // A blank key counts as no key.
    if (auto k = text_param(params, "key"); k && !base::trim_white_space(*k).empty()) key = trimmed(*k);
    auto tab = current_tab(s);
    if (!tab) return fail(NoOpenDocument{});
    // The same snapshot goes to the server and into the entry as last_synced, so edits made while
    // connecting can be told from what was published.
    Snapshot document = (*tab)->document;
    const std::uint64_t tab_id = (*tab)->id;
    std::string name;
    if (auto n = text_param(params, "name"))
        name = take_printable_chars(base::trim_white_space(*n), kMaxOnlineNameChars);
    // A name that is missing, or empty after trimming and cleaning, falls back to the document's
    // own name.
    if (name.empty()) name = document->name;
    const std::string address = trimmed(server);
    if (!s.live.link) return live_unavailable(command);
    // Only a proposed id: the counter moves on after the link accepts, so a refused publish
    // doesn't use up a number.
    const std::uint64_t id = s.live.last_session_id + 1;
    auto r = s.live.link->publish(
        id, PublishRequest{address, key, std::move(name), live_display_name(s), document, share});
    if (!r) return invalid_params(command, r.error());
    s.live.last_session_id = id;
    LiveEntry e;
    e.owner_tab = tab_id;
    e.shared_tab = tab_id;
    e.state = LiveConnection::connecting;
    e.server = address;
    e.publishing = Publishing{document, share, std::string(command)};
    e.last_synced = document;
    add_live_session(s, id, std::move(e));
    return id;
}

// Answers from local state alone, following the same two routes as remove_person: the host may,
// and a guest may only with an owner token from this session or from the records. The server can
// still refuse the actual request.
bool can_remove_people(const Session& s) {
    const LiveEntry& e = collab_state(s);
    if (e.state != LiveConnection::live || !e.connection) return false;
    if (e.connection->role == LiveRole::host) return true;
    auto where = session_server_and_file(e);
    if (!where) return false;
    if (e.published && e.published->owner && !e.published->owner->empty()) return true;
    return recorded_owner(s, where->first, where->second).has_value();
}

std::vector<CommandRecord> server_commands() {
    // Each row takes its parameters from the catalogue entry of the same id. The entry must exist,
    // because the lookup result is dereferenced at once.
    return {
        {"collab.publish", "Publish to server", catalogue_entry("collab.publish")->params, publish, false},
        {"collab.serverInfo", "Server info", catalogue_entry("collab.serverInfo")->params, server_info,
         false},
        {"collab.manageFile", "Manage published file", catalogue_entry("collab.manageFile")->params,
         manage_file, false},
        {"collab.report", "Report file to server operator", catalogue_entry("collab.report")->params, report,
         false},
        {"collab.removePerson", "Remove from session", catalogue_entry("collab.removePerson")->params,
         remove_person, false},
    };
}

}  // namespace brendosta::engine
