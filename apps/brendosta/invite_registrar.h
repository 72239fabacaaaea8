#pragma once
// The invite-link scheme on a freedesktop system: the editor's one desktop entry (its file associations)
// opens pelto:// links too, and registering makes it the scheme's default in the user's mimeapps.list;
// turning links off removes that default. A copy run from a build folder offers no registration.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "apps/brendosta/file_associations.h"
#include "engine/live/invite_links.h"
#include "platform/app_data.h"

namespace brendosta::app {

// The Exec value that starts the program with the link: the path quoted as desktop entries ask; none
// for a path a desktop entry cannot hold (not UTF-8, or with control characters).
std::optional<std::string> desktop_exec_line(std::string_view program);

// Whether the program lies inside a build folder: a folder above it holds a file CACHEDIR.TAG (the
// configure step writes one at the top of each build folder).
bool runs_from_build_folder(const std::string& program);

struct DesktopRegistrarSetup {
    AssociationSetup associations;  // the program and the user's folders
    bool on_by_default = true;
};

class DesktopLinkRegistrar final : public engine::InviteSchemeRegistrar {
  public:
    explicit DesktopLinkRegistrar(DesktopRegistrarSetup setup) : setup_(std::move(setup)) {}
    // The scheme's default entry starts this program (its path compared without regard to ASCII case).
    bool is_registered() override;
    bool on_by_default() override { return setup_.on_by_default; }
    tl::expected<void, std::string> register_invite_scheme(bool on) override;

  private:
    DesktopRegistrarSetup setup_;
};

// The registrar of this run; none when the program's path or the user's data folder is unknown.
std::unique_ptr<engine::InviteSchemeRegistrar> desktop_link_registrar(const platform::EnvLookup& env);

}  // namespace brendosta::app
