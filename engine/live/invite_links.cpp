/*
 * Keeps the system's invite-link registration in line with the preference, and answers what the
 * rest of the editor asks about online files and their share links. The functions hold no state of
 * their own: they work from their arguments, and a missing registrar, tab or link ends them early.
 */
#include "engine/live/invite_links.h"

#include <fmt/format.h>

#include "base/log.h"
#include "collab/join_codes.h"
#include "engine/live/live.h"
#include "engine/live/online_files.h"
#include "engine/session.h"

namespace brendosta::engine {

void sync_invite_scheme(InviteSchemeRegistrar* registrar, std::uint8_t invite_links) {
    if (!registrar) return;
    bool want = false;
    // While the user hasn't decided, a registration is only ever added, and only where links are
    // on by default; an existing one is not removed. An explicit 0 or 1 can go either way.
    if (invite_links == 2) {
        if (!registrar->on_by_default() || registrar->is_registered()) return;
        want = true;
    } else {
        want = invite_links == 1;
        if (registrar->is_registered() == want) return;
    }
    if (auto r = registrar->register_invite_scheme(want); !r) {
        if (base::log_enabled(kInviteLinksLogTarget, base::LogLevel::Warn))
            base::log(kInviteLinksLogTarget, base::LogLevel::Warn,
                      fmt::format("invite links: {}", r.error()));
    }
}

// The answer comes from the preference and the default; the actual registration isn't asked.
InviteSchemeState invite_scheme_state(InviteSchemeRegistrar* registrar, std::uint8_t invite_links) {
    if (!registrar) return InviteSchemeState::unknown;
    if (invite_links == 0) return InviteSchemeState::off;
    if (invite_links == 1) return InviteSchemeState::on;
    return registrar->on_by_default() ? InviteSchemeState::on : InviteSchemeState::off;
}

std::optional<std::string> active_online_server(const Session& s) {
    auto tab = current_tab(s);
    if (!tab) return std::nullopt;
    const LiveEntry& e = collab_state_for_tab(s, (*tab)->id);
    // The entry found may be the local fallback or one that the tab owns without being shared in
    // it, so the shared tab has to match as well.
    if (!e.guest || e.shared_tab != (*tab)->id || !e.connection) return std::nullopt;
    // A session hosted on the local network has no server; a view-only link cannot publish.
    if (e.server.empty() || e.guest->view_only || e.connection->access == LinkAccess::view)
        return std::nullopt;
    return e.server;
}

bool same_online_file(const OnlineFile& record, std::string_view server, std::string_view file) {
    return record.file == file && same_server(record.server, server);
}

std::optional<std::string> join_code_of(const std::optional<Shared>& shared, bool view_only) {
    if (!shared) return std::nullopt;
    const SharedLink* link = view_only ? (shared->view ? &*shared->view : nullptr) : &shared->edit;
    if (!link || !link->code) return std::nullopt;
    auto code = collab::decode_join_code(*link->code);
    if (!code) return std::nullopt;
    return *code;
}

}  // namespace brendosta::engine
