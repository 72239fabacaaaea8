// collab.host, collab.share and collab.stop: letting others into the open file, and stopping that.

#include <cmath>

#include <fmt/format.h>

#include "base/unicode.h"
#include "collab/join_codes.h"
#include "engine/catalogue.h"
#include "engine/cmd/collab/ip_text.h"
#include "engine/cmd/collab/live_commands.h"
#include "engine/live/live.h"
#include "engine/live/live_entries.h"
#include "engine/live/live_events.h"
#include "engine/live/live_status.h"
#include "engine/live/server_exchanges.h"
#include "engine/params/params.h"

namespace brendosta::engine {

namespace {

// Given both for a local share that is already running and for a new one.
constexpr std::string_view kLocalViewRefused =
    "everyone who joins a file shared on the local network can edit it: share it online for a view-only code";

// Has three outcomes: an error for a bad value, an empty optional when the port is missing or
// null, and otherwise the number. The reader is given 65535 as its limit, so the cast to 16 bits
// cuts nothing off: 0 is accepted and 65536 is refused.
EngineResult<std::optional<std::uint16_t>> read_port(std::string_view command, const json::Json& params) {
    const json::Json* v = param_value(params, "port");
    if (!v || v->is_null()) return std::optional<std::uint16_t>{};
    auto refuse = [&] { return invalid_params(command, "`port` must be a whole number from 0 to 65535"); };
    auto n = whole_number_up_to(*v, 65535);
    if (!n) return refuse();
    return std::optional<std::uint16_t>(static_cast<std::uint16_t>(*n));
}

// The fallback applies only when bind is missing; a value that yields no text leaves t empty and
// ends in the refusal. t is a view into text, so an address is copied into its own string before
// returning.
EngineResult<BindTarget> read_bind(std::string_view command, const json::Json& params, BindTarget fallback) {
    const json::Json* v = param_value(params, "bind");
    if (!v) return fallback;
    auto text = text_param(params, "bind");
    const std::string_view t = text ? base::trim_white_space(*text) : std::string_view();
    if (t == "local") return BindTarget{BindTarget::Kind::local, {}};
    if (t == "lan") return BindTarget{BindTarget::Kind::lan, {}};
    if (text && is_ip_text(t)) return BindTarget{BindTarget::Kind::address, std::string(t)};
    return invalid_params(command, "`bind` must be \"local\", \"lan\" or an IP address");
}

// Takes the address, port and token out of an invite link and packs them into a join code. A link
// that does not parse gives no code, and the share then carries the link alone.
std::optional<std::string> local_code_of(std::string_view invite) {
    auto local = collab::parse_invite_link(invite);
    if (!local) return std::nullopt;
    return collab::encode_local_join_code(local->address, local->port, local->token);
}

// Takes the same path as a local share, but with the default bind target and without recording a
// link and code on the entry.
CommandResult host(Session& s, const json::Json& params) {
    auto id = start_hosting(s, "collab.host", params, BindTarget{}, false);
    if (!id) return fail(id.error());
    return collab_status(s);
}

// Goes one of three ways: a file already shared is adjusted in place, local hosts it from here,
// and otherwise it is published to a server. via and access are both read before that choice, so a
// bad word in either is refused before a session starts.
CommandResult share(Session& s, const json::Json& params) {
    constexpr std::string_view kId = "collab.share";
    std::optional<ShareVia> via;
    if (const json::Json* v = param_value(params, "via"); v && !v->is_null()) {
        auto text = text_param(params, "via");
        const std::string_view t = text ? base::trim_white_space(*text) : std::string_view();
        if (t == "local")
            via = ShareVia::local;
        else if (t == "online")
            via = ShareVia::online;
        else
            return invalid_params(kId, "`via` must be \"online\" or \"local\"");
    }
    std::optional<LinkAccess> access;
    if (param_value(params, "access")) {
        auto text = text_param(params, "access");
        switch (collab::parse_link_access(text ? base::trim_white_space(*text) : std::string_view())) {
            case collab::LinkAccess::edit:
                access = LinkAccess::edit;
                break;
            case collab::LinkAccess::view:
                access = LinkAccess::view;
                break;
            default:
                return invalid_params(kId, "`access` must be \"edit\" or \"view\"");
        }
    }

    const LiveEntry& current = collab_state(s);
    const FileSharing* existing = entry_sharing(current);
    // A share whose connection is no longer active does not count, and a new one is started below.
    if (existing && connection_active(current.state)) {
        if (via && *via != existing->via)
            return invalid_params(
                kId,
                "this file is shared the other way already: stop sharing it first (collab.stop), "
                "or leave its session (collab.leave)");
        if (existing->via == ShareVia::local && access == LinkAccess::view)
            return invalid_params(kId, std::string(kLocalViewRefused));
        // A sharing record can exist without links, which is how the online path at the end of
        // this function leaves it. Nothing is revoked here, links are only asked for, and the
        // answer is an error, a success without links, or the links.
        if (!existing->shared) {
            if (auto request = tab_share_request(s, {}, true)) {
                auto links = share_request(s, std::move(*request));
                if (!links) return fail(links.error());
                if (!*links) return fail(Message{"the server made no links"});
                refresh_shared_sessions(s, normalize_share_codes(std::move(**links)));
            }
        }
        // Done last, so a failed link request above leaves the old access in place. The sharing
        // sits either in the published record or on the entry itself, and the published one is
        // looked at first.
        if (access) {
            if (LiveEntry* e = active_session(s)) {
                if (e->published && e->published->sharing)
                    e->published->sharing->access = *access;
                else if (e->share)
                    e->share->access = *access;
            }
        }
        return collab_status(s);
    }

    if (via == ShareVia::local) {
        if (access == LinkAccess::view) return invalid_params(kId, std::string(kLocalViewRefused));
        // Defaults to the local network so that others there can reach the file; a bind parameter
        // still wins over it.
        auto id = start_hosting(s, kId, params, BindTarget{BindTarget::Kind::lan, {}}, true);
        if (!id) return fail(id.error());
        LiveEntry& e = s.live.entries.at(*id);
        const std::string& invite = e.connection->invite_link;
        Shared links;
        // The link's id is empty because no server keeps this link, and no view link is set beside
        // it.
        links.edit = SharedLink{"", invite, local_code_of(invite)};
        e.share = FileSharing{
            .server = "", .via = ShareVia::local, .shared = std::move(links), .access = LinkAccess::edit};
        return collab_status(s);
    }

    std::string server;
    // A given server wins over the preference even when it trims to nothing: that ends in the
    // refusal below instead of falling back.
    if (auto given = text_param(params, "server"))
        server = std::string(base::trim_white_space(*given));
    else
        server = std::string(base::trim_white_space(s.prefs.publish_server));
    if (server.empty()) return unavailable(kId, std::string(kOnlineSharingOff));
    auto id = publish_to_server(s, kId, server, params, true);
    if (!id) return fail(id.error());
    LiveEntry& e = s.live.entries.at(*id);
    // The links start out empty, which is what makes a later collab.share on this session ask for
    // them. Without an access parameter the share is for editing.
    e.share = FileSharing{.server = std::string(trim_server_address(server)),
                          .via = ShareVia::online,
                          .shared = std::nullopt,
                          .access = access.value_or(LinkAccess::edit)};
    return collab_status(s);
}

// Ends in one of two ways. When there are links and a request can be made, the links are withdrawn
// and the session goes on, so ended is false; otherwise the session is left altogether.
CommandResult stop(Session& s, const json::Json&) {
    const LiveEntry& current = collab_state(s);
    const FileSharing* sharing = entry_sharing(current);
    const bool shared = sharing && sharing->shared;
    std::vector<std::string> revoke;
    if (shared) {
        revoke.push_back(sharing->shared->edit.id);
        if (sharing->shared->view) revoke.push_back(sharing->shared->view->id);
    }
    auto request = tab_share_request(s, std::move(revoke), false);
    if (request && shared) {
        auto done = share_request(s, std::move(*request));
        // Returns before the refresh, so the recorded links stay as they are while they still let
        // people in.
        if (!done)
            return fail(Message{
                fmt::format("couldn't stop sharing (the others can still get in): {}", done.error().text())});
        refresh_shared_sessions(s, std::nullopt);
        s.notice = "Sharing stopped: the file stays on the server, open only to you";
        json::Json out = json::Json::object();
        out["ended"] = false;
        out["shared"] = false;
        return out;
    }
    return leave_session(s);
}

}  // namespace

// Serves both collab.host and collab.share. Parameters, open tab and live link are checked in that
// order before hosting begins, so a refusal leaves no entry behind. The entry is filled completely
// and then added, and the returned id is its key among the live entries.
EngineResult<std::uint64_t> start_hosting(Session& s, std::string_view command, const json::Json& params,
                                          BindTarget default_bind, bool shared) {
    auto port = read_port(command, params);
    if (!port) return fail(port.error());
    auto bind = read_bind(command, params, std::move(default_bind));
    if (!bind) return fail(bind.error());
    auto tab = current_tab(s);
    if (!tab) return fail(NoOpenDocument{});
    // Kept as an id because the tab is looked up again after the host call instead of reusing the
    // earlier pointer.
    const std::uint64_t tab_id = (*tab)->id;
    std::string name = live_display_name(s);
    if (!s.live.link) return live_unavailable(command);
    // The number is used up only once hosting has succeeded: with 4 as the last id, a failed start
    // leaves 4 and the next try takes 5 again.
    const std::uint64_t id = s.live.last_session_id + 1;
    auto info = s.live.link->host(
        id, HostRequest{std::move(name), (*tab)->document, *port, std::move(*bind), shared});
    if (!info) return fail(Message{fmt::format("couldn't start the live session: {}", info.error())});
    s.live.last_session_id = id;
    LiveEntry e;
    e.owner_tab = tab_id;
    e.shared_tab = tab_id;
    e.state = LiveConnection::live;
    ConnectionInfo c = std::move(*info);
    c.role = LiveRole::host;
    // Layers made before the session's welcome comes back take ids in this client's space, so that they
    // go out with it instead of being refused.
    if (DocumentTab* t = tab_by_id(s, tab_id);
        t && c.client_id != 0 && t->document->client_id != c.client_id) {
        // Entering the id space changes the document, which would make a saved file look edited.
        // So whether the tab was clean is read first, and a clean tab gets the changed document as
        // its saved one.
        const bool clean = !has_unsaved_changes(*t);
        model::enter_client_id_space(document_make_mut(t->document), c.client_id);
        if (clean) t->saved = t->document;
    }
    e.connection = std::move(c);
    // Taken after the id space change, so the sync point is the document the tab holds now.
    if (DocumentTab* t = tab_by_id(s, tab_id)) e.last_synced = t->document;
    add_live_session(s, id, std::move(e));
    return id;
}

std::vector<CommandRecord> hosting_commands() {
    // The catalogue entries are used without a check, so an id listed here must also be in the
    // catalogue.
    return {
        {"collab.host", "Start live session", catalogue_entry("collab.host")->params, host, false},
        {"collab.share", "Share with a join code", catalogue_entry("collab.share")->params, share, false},
        {"collab.stop", "Stop live session", catalogue_entry("collab.stop")->params, stop, false},
    };
}

}  // namespace brendosta::engine
