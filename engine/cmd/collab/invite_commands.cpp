// collab.registerLinks: whether pelto:// invite links open this app, through the system's registration
// that the editor hands the session.

#include <fmt/format.h>

#include "engine/catalogue.h"
#include "engine/cmd/collab/live_commands.h"
#include "engine/live/invite_links.h"
#include "engine/params/params.h"

namespace brendosta::engine {

namespace {

constexpr std::string_view kId = "collab.registerLinks";

CommandResult register_links(Session& s, const json::Json& params) {
    InviteSchemeRegistrar* registrar = s.live.invite_registrar.get();
    if (!registrar) {
        return unavailable(kId,
                           "this app doesn't register link openers itself (the Windows desktop app does; the "
                           "macOS and Linux packages declare pelto:// when installed)");
    }
    // Without a choice the current state is the default, which is off for a copy run from a build folder;
    // asked explicitly, such a copy registers too.
    const bool current = s.prefs.invite_links ? *s.prefs.invite_links : registrar->on_by_default();
    const bool on = bool_param(params, "on").value_or(!current);
    if (auto r = registrar->register_invite_scheme(on); !r)
        return fail(
            Message{fmt::format("couldn't {} invite links: {}", on ? "register" : "unregister", r.error())});
    s.prefs.invite_links = on;
    return json::Json{{"on", on}, {"registered", registrar->is_registered()}};
}

}  // namespace

std::vector<CommandRecord> invite_link_commands() {
    return {{kId, "Open invite links in Pelto", catalogue_entry(kId)->params, register_links, false}};
}

}  // namespace brendosta::engine
