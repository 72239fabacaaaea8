/*
 * Answers the questions the collab commands have in common: which live session belongs to the
 * active tab, what name others see, which owner token a file was recorded with. Requests to a
 * server go through dispatch_server_request here; manage_request and share_request then unwrap the
 * answer layer by layer, so a caller gets either a usable value or one error. tab_share_request
 * only builds a request, and sending it is a separate step through share_request. Sessions sit in
 * s.live.entries by id, and add_live_session leaves just the new one for its owner tab.
 */
#include "engine/cmd/collab/live_common.h"

#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "base/unicode.h"
#include "engine/live/live.h"
#include "engine/live/live_events.h"
#include "engine/live/online_files.h"
#include "engine/live/server_replay.h"
#include "engine/values/text_cutting.h"

namespace brendosta::engine {

tl::unexpected<EngineError> live_unavailable(std::string_view command) {
    return unavailable(command, std::string(kLiveUnavailableReason));
}

// With `max` 100, 7 and 7.0 both give 7, while -1, 7.5, 101 and the string "7" give none.
std::optional<std::uint64_t> whole_number_up_to(const json::Json& v, std::uint64_t max) {
    std::uint64_t n = 0;
    if (v.is_number_unsigned()) {
        n = v.get<std::uint64_t>();
    } else if (v.is_number_integer()) {
        const auto i = v.get<std::int64_t>();
        if (i < 0) return std::nullopt;
        n = static_cast<std::uint64_t>(i);
    } else if (v.is_number_float()) {
        const double d = v.get<double>();
        // The range test is negated as a whole so that NaN, which fails both comparisons, is
        // refused too.
        if (!(d >= 0 && d <= static_cast<double>(max)) || std::floor(d) != d) return std::nullopt;
        n = static_cast<std::uint64_t>(d);
    } else {
        return std::nullopt;
    }
    if (n > max) return std::nullopt;
    return n;
}

std::string live_display_name(const Session& s) {
    std::string_view name = base::trim_white_space(s.prefs.user_name);
    // Compared after trimming and with case: " You " becomes empty, "you" is sent as it is.
    if (name == "You") return {};
    return take_printable_chars(name, kMaxDisplayNameChars);
}

std::optional<std::uint64_t> active_session_id(const Session& s) {
    return live_session_for_tab(s.live, active_tab_id(s));
}

LiveEntry* active_session(Session& s) {
    auto id = active_session_id(s);
    return id ? &s.live.entries.at(*id) : nullptr;
}

void add_live_session(Session& s, std::uint64_t id, LiveEntry entry) {
    // Ids are gathered first because erasing inside the loop would invalidate the iterator it runs
    // on. The new id itself is skipped, so adding a session again replaces its entry without
    // ending it.
    std::vector<std::uint64_t> old;
    for (const auto& [key, e] : s.live.entries)
        if (key != id && e.owner_tab == entry.owner_tab) old.push_back(key);
    for (std::uint64_t key : old) {
        if (s.live.link) s.live.link->end_session(key);
        s.live.entries.erase(key);
    }
    s.live.entries.insert_or_assign(id, std::move(entry));
}

EngineResult<ServerAnswer> dispatch_server_request(Session& s, ServerRequest request) {
    return request_from_server(s, std::move(request));
}

EngineResult<ManageAnswer::Ok> manage_request(Session& s, std::string_view command, std::string server,
                                              std::string file, std::string owner,
                                              std::optional<ManageAction> action) {
    auto answer = dispatch_server_request(
        s, ManageRequest{std::move(server), std::move(file), std::move(owner), std::move(action)});
    if (!answer) return fail(answer.error());
    // Each check makes the next one possible: the kind must match before `outcome` is read, and
    // `outcome` must hold a value before its reply is looked at.
    auto* manage = std::get_if<ManageAnswer>(&*answer);
    if (!manage) return fail(Message{fmt::format("{}: the server answered something else", command)});
    if (!manage->outcome) return fail(Message{manage->outcome.error()});
    ManageAnswer::Ok ok = std::move(*manage->outcome);
    if (ok.reply) {
        if (auto* failed = std::get_if<reply::Failed>(&*ok.reply)) return fail(Message{failed->reason});
    }
    ok.host = clean_host_info(std::move(ok.host));
    return ok;
}

EngineResult<std::optional<Shared>> share_request(Session& s, ShareRequest request) {
    auto answer = dispatch_server_request(s, std::move(request));
    if (!answer) return fail(answer.error());
    auto* share = std::get_if<ShareAnswer>(&*answer);
    if (!share) return fail(Message{"the server answered something else"});
    if (!share->shared) return fail(Message{share->shared.error()});
    return std::move(*share->shared);
}

std::optional<std::string> recorded_owner(const Session& s, std::string_view server, std::string_view file) {
    // A match with an empty owner doesn't end the search, so a later record of the same file can
    // still supply the token.
    for (const OnlineFile& f : s.prefs.online_files)
        if (f.file == file && same_server(f.server, server) && !f.owner.empty()) return f.owner;
    return std::nullopt;
}

std::optional<ShareRequest> tab_share_request(const Session& s, std::vector<std::string> revoke, bool share) {
    const LiveEntry& e = collab_state(s);
    if (!e.published || !e.published->sharing) return std::nullopt;
    const FileSharing& sharing = *e.published->sharing;
    if (sharing.via == ShareVia::local || e.state != LiveConnection::live) return std::nullopt;
    // The token the session carries wins over the recorded one. With neither, the request is still
    // built, with an empty owner.
    std::string owner;
    if (e.published->owner && !e.published->owner->empty())
        owner = *e.published->owner;
    else if (auto recorded = recorded_owner(s, sharing.server, e.published->file))
        owner = *recorded;
    return ShareRequest{sharing.server, e.published->file, std::move(owner), std::move(revoke), share};
}

}  // namespace brendosta::engine
