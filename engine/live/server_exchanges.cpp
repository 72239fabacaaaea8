/*
 * Turns the one server call of the replay layer into typed exchanges: a request goes out, the kind
 * of the answer is checked, and an error text inside it becomes the error of the command. That
 * call may fail merely because the answer is still on its way, so its error is handed up unchanged
 * and the command can run again later. The share request of the active tab is built from its live
 * entry, with the owner token taken from there or else from the preferences.
 */
#include "engine/live/server_exchanges.h"

#include <vector>

#include <fmt/format.h>

#include "engine/live/live.h"
#include "engine/live/live_events.h"
#include "engine/live/online_files.h"
#include "engine/live/server_replay.h"

namespace brendosta::engine {

EngineResult<ManageAnswer::Ok> manage_request(Session& s, std::string_view command, std::string server,
                                              std::string file, std::string owner,
                                              std::optional<ManageAction> action) {
    auto answer = request_from_server(
        s, ManageRequest{std::move(server), std::move(file), std::move(owner), std::move(action)});
    if (!answer) return fail(answer.error());
    auto* manage = std::get_if<ManageAnswer>(&*answer);
    if (!manage) return fail(Message{fmt::format("{}: the server answered something else", command)});
    if (!manage->outcome) return fail(Message{manage->outcome.error()});
    ManageAnswer::Ok ok = std::move(*manage->outcome);
    // The reply is optional, and one that isn't `Failed` stays in the result for the caller to
    // read.
    if (ok.reply) {
        if (auto* failed = std::get_if<reply::Failed>(&*ok.reply)) return fail(Message{failed->reason});
    }
    ok.host = clean_host_info(std::move(ok.host));
    return ok;
}

EngineResult<std::optional<Shared>> share_request(Session& s, ShareRequest request) {
    auto answer = request_from_server(s, std::move(request));
    if (!answer) return fail(answer.error());
    auto* share = std::get_if<ShareAnswer>(&*answer);
    if (!share) return fail(Message{"the server answered something else"});
    if (!share->shared) return fail(Message{share->shared.error()});
    return std::move(*share->shared);
}

std::optional<std::string> recorded_owner(const Session& s, std::string_view server, std::string_view file) {
    // The first match wins. A record with an empty owner is passed over, so a later record of the
    // same file can still supply the token.
    for (const OnlineFile& f : s.prefs.online_files)
        if (f.file == file && same_server(f.server, server) && !f.owner.empty()) return f.owner;
    return std::nullopt;
}

std::optional<ShareRequest> tab_share_request(const Session& s, std::vector<std::string> revoke, bool share) {
    const LiveEntry& e = collab_state(s);
    if (!e.published || !e.published->sharing) return std::nullopt;
    const FileSharing& sharing = *e.published->sharing;
    if (sharing.via == ShareVia::local || e.state != LiveConnection::live) return std::nullopt;
    std::string owner;
    // The entry's own token goes before the recorded one. With neither, the request is still
    // built, with an empty owner.
    if (e.published->owner && !e.published->owner->empty())
        owner = *e.published->owner;
    else if (auto recorded = recorded_owner(s, sharing.server, e.published->file))
        owner = *recorded;
    return ShareRequest{sharing.server, e.published->file, std::move(owner), std::move(revoke), share};
}

}  // namespace brendosta::engine
