// collab.join, collab.leave and collab.peers: into a session, out of it, and who is there.

#include <fmt/format.h>

#include "base/unicode.h"
#include "collab/join_codes.h"
#include "engine/catalogue.h"
#include "engine/cmd/collab/live_commands.h"
#include "engine/live/live.h"
#include "engine/live/live_entries.h"
#include "engine/live/live_status.h"
#include "engine/live/online_files.h"
#include "engine/params/params.h"

namespace brendosta::engine {

namespace {

// Characters that would end, add or hide a query parameter travel escaped.
std::string escape_query_value(std::string_view text) {
    // The input is read once, so escapes put in here are not escaped again. The percent sign is
    // covered too: %26 in the input becomes %2526 and reads back as %26.
    std::string out;
    for (char c : text) {
        switch (c) {
            case '%':
                out += "%25";
                break;
            case '&':
                out += "%26";
                break;
            case '#':
                out += "%23";
                break;
            case ' ':
                out += "%20";
                break;
            default:
                out += c;
        }
    }
    return out;
}

CommandResult join(Session& s, const json::Json& params) {
    constexpr std::string_view kId = "collab.join";
    // The code is looked at before the link, and both go through resolve_join_target, so a link
    // given as the code works as well.
    std::optional<std::string> typed = text_param(params, "code");
    if (!typed) typed = text_param(params, "link");
    if (!typed) {
        // Without either, a copy whose session was cut joins it again.
        const std::optional<std::uint64_t> tab = active_tab_id(s);
        if (const auto cut = tab ? cut_session_for_tab(s, *tab) : std::nullopt) {
            auto id = rejoin_cut_session(s, kId, *cut);
            if (!id) return fail(id.error());
            return live_session_descriptor(s, s.live.entries.at(*id), *id);
        }
        return invalid_params(kId, "give the join `code` you were told, or the invite `link`");
    }
    auto target = resolve_join_target(s.prefs.publish_server, *typed);
    if (!target) return invalid_params(kId, target.error());
    // A typed code brings no published file, no sharing and no resume point.
    auto id = start_join(s, kId, std::move(*target), std::nullopt, std::nullopt, std::nullopt);
    if (!id) return fail(id.error());
    // Looked up with find, so an entry that is not in the map gives a null answer instead of an
    // exception.
    auto it = s.live.entries.find(*id);
    if (it == s.live.entries.end()) return json::Json(nullptr);
    return live_session_descriptor(s, it->second, *id);
}

CommandResult leave(Session& s, const json::Json&) {
    return leave_session(s);
}

CommandResult peers(Session& s, const json::Json&) {
    return collab_status(s);
}

}  // namespace

// Turns typed text into an invite link. Text with :// or a question mark is taken to be a link
// already and returned trimmed but not parsed; the rest has to parse as a join code. The error is
// a plain text, which join reports as a bad parameter.
tl::expected<std::string, std::string> resolve_join_target(std::string_view server, std::string_view input) {
    const std::string_view text = base::trim_white_space(input);
    if (text.find("://") != std::string_view::npos || text.find('?') != std::string_view::npos)
        return std::string(text);
    auto code = collab::parse_join_code(text);
    if (!code) return tl::unexpected(code.error());
    // A local code carries its own address, port and token, so it works without a server being
    // set; an online code needs the server to complete its link.
    if (const auto* local = std::get_if<collab::LocalCode>(&*code))
        return collab::local_invite_link(local->address, local->port, local->token);
    const auto& relay = std::get<collab::RelayCode>(*code);
    // The address alone: a server key or another query stays out of the link.
    const std::string_view address = trim_server_address(server);
    if (address.empty())
        return tl::unexpected(fmt::format("that is an online join code, and {}", kOnlineSharingOff));
    return fmt::format("pelto://join?server={}&code={}", escape_query_value(address), relay.code);
}

// The entry starts as connecting, whereas start_hosting records a live one at once. The id counter
// moves only after the link has accepted the join, so a refused one leaves neither an entry nor a
// used number. The owner tab may be empty, as a join does not need an open file.
EngineResult<std::uint64_t> start_join(Session& s, std::string_view command, std::string target,
                                       std::optional<PublishedFile> published,
                                       std::optional<FileSharing> share, std::optional<ResumePoint> resume) {
    std::string name = live_display_name(s);
    const std::optional<std::uint64_t> origin = active_tab_id(s);
    if (!s.live.link) return live_unavailable(command);
    const std::uint64_t id = s.live.last_session_id + 1;
    auto joined = s.live.link->join(id, std::move(target), std::move(name), resume);
    if (!joined) return invalid_params(command, joined.error());
    s.live.last_session_id = id;
    LiveEntry e;
    e.owner_tab = origin;
    e.state = LiveConnection::connecting;
    if (share) e.server = share->server;
    e.published = std::move(published);
    // With a published file the sharing goes inside it, otherwise onto the entry, and not in both;
    // collab.share looks for it in the same order. The server was copied above because share is
    // moved from here.
    if (e.published && share)
        e.published->sharing = std::move(share);
    else
        e.share = std::move(share);
    add_live_session(s, id, std::move(e));
    return id;
}

// Serves collab.leave and also collab.stop when there are no links to withdraw. Without a session
// it changes nothing and answers that none ended.
json::Json leave_session(Session& s) {
    json::Json out = json::Json::object();
    auto id = active_session_id(s);
    if (!id) {
        out["ended"] = false;
        return out;
    }
    if (s.live.link) s.live.link->end_session(*id);
    // Moved out before the erase, because the state and role are still needed below for the notice
    // and the answer.
    LiveEntry e = std::move(s.live.entries.at(*id));
    s.live.entries.erase(*id);
    // Narrower than the test for ended: a guest who leaves while still connecting gets no notice
    // about a copy staying open.
    const bool connected = e.state == LiveConnection::live || e.state == LiveConnection::reconnecting;
    if (e.guest && connected && entry_role(e) == LiveRole::guest)
        s.notice = "You left the session; your copy stays open here";
    out["ended"] = connection_active(e.state);
    return out;
}

std::vector<CommandRecord> joining_commands() {
    return {
        {"collab.join", "Join live session", catalogue_entry("collab.join")->params, join, false},
        {"collab.leave", "Leave live session", catalogue_entry("collab.leave")->params, leave, false},
        {"collab.peers", "People in this file", catalogue_entry("collab.peers")->params, peers, false},
    };
}

}  // namespace brendosta::engine
