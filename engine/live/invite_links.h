#pragma once
// Invite links and online-file records between live sessions and the rest of the editor: keeping the
// system's registration of the invite-link scheme in line with the user's choice, the server the active
// file lives on, and the join code a person uses with a file's share links.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/live/live_entry.h"

namespace brendosta::engine {

struct Session;

inline constexpr std::string_view kInviteLinksLogTarget = "brendosta_engine::invite_links";

// The system's registration of the invite-link scheme; the networking side implements it.
class InviteSchemeRegistrar {
  public:
    virtual ~InviteSchemeRegistrar() = default;
    virtual bool is_registered() = 0;
    // Whether links are on while the user hasn't chosen: decided once when the registrar is made, false
    // for a copy run from a build folder.
    virtual bool on_by_default() = 0;
    virtual tl::expected<void, std::string> register_invite_scheme(bool on) = 0;
};

enum class InviteSchemeState : std::uint8_t { on, off, unknown };

// Once at start-up, after the preferences are read (`invite_links`: 0 off, 1 on, 2 not decided).
// A failure is only logged.
void sync_invite_scheme(InviteSchemeRegistrar* registrar, std::uint8_t invite_links);
InviteSchemeState invite_scheme_state(InviteSchemeRegistrar* registrar, std::uint8_t invite_links);

// The relay server the active file is synced through with edit access, or none.
std::optional<std::string> active_online_server(const Session& s);
bool same_online_file(const OnlineFile& record, std::string_view server, std::string_view file);
// The join code of the edit link, or of the view link with `view_only`; none when absent or invalid.
std::optional<std::string> join_code_of(const std::optional<Shared>& shared, bool view_only);

}  // namespace brendosta::engine
