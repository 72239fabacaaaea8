#pragma once
// The invite-link scheme on a freedesktop system: a desktop entry of the user's that opens pelto:// links
// with this program, made the scheme's default through xdg-mime where that tool is installed. A copy
// run from a build folder offers no registration.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/live/invite_links.h"
#include "platform/app_data.h"

namespace brendosta::app {

inline constexpr std::string_view kInviteDesktopFile = "pelto-invite-links.desktop";
inline constexpr std::string_view kInviteMimeType = "x-scheme-handler/pelto";

// The Exec value that starts the program with the link: the path quoted as desktop entries ask; none
// for a path a desktop entry cannot hold (not UTF-8, or with control characters).
std::optional<std::string> desktop_exec_line(std::string_view program);
// The whole desktop entry.
std::optional<std::string> invite_desktop_entry(std::string_view program);

// Whether the program lies inside a build folder (a folder above it holds CMakeCache.txt).
bool runs_from_build_folder(const std::string& program);

struct DesktopRegistrarSetup {
    std::string program;           // the running program's path
    std::string applications_dir;  // where the entry goes
    std::optional<std::string> xdg_mime;
    bool offered = true;
};

class DesktopLinkRegistrar final : public engine::InviteSchemeRegistrar {
  public:
    explicit DesktopLinkRegistrar(DesktopRegistrarSetup setup) : setup_(std::move(setup)) {}
    bool is_registered() override;
    bool can_register() override { return setup_.offered; }
    tl::expected<void, std::string> register_invite_scheme(bool on) override;

  private:
    std::string entry_path() const;
    DesktopRegistrarSetup setup_;
};

// The registrar of this run; none when the program's path or the user's data folder is unknown.
std::unique_ptr<engine::InviteSchemeRegistrar> desktop_link_registrar(const platform::EnvLookup& env);

}  // namespace brendosta::app
