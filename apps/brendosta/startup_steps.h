#pragma once
// The start-up steps between opening the command line's files and building the interface state: the
// stored preferences, the live network, the recovery scan, the plug-ins folder, the invite-link registration,
// the empty document and the interface language, in that order. Each step that reaches the system or another
// subsystem is a slot, so that the order can be driven with fakes.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "apps/brendosta/prefs_file.h"
#include "apps/brendosta/recovery.h"
#include "apps/brendosta/services.h"
#include "engine/live/invite_links.h"
#include "engine/session.h"
#include "platform/app_data.h"

namespace brendosta::app {

struct StartupSteps {
    // The folder of state.json and Plugins, and the one that holds Recovery.
    std::function<std::optional<std::string>()> config_dir;
    std::function<std::optional<std::string>()> state_dir;
    std::function<Services(std::shared_ptr<RecoveryCell>, std::optional<std::string> data_dir)> load_services;
    // The network side of live sessions, in place before recovered online files ask to rejoin.
    std::function<std::shared_ptr<engine::LiveLink>()> live_link;
    std::function<std::size_t(const std::optional<std::string>& recovery_folder, engine::Session&,
                              RecoveryCell&)>
        open_recovery;
    // The plug-in loader takes the folder; none is built yet, so the default slot is empty.
    std::function<void(const std::optional<std::string>& plugins_folder)> set_plugins_folder;
    // The system's registration of the invite-link scheme; none where the program can't register it.
    std::function<std::unique_ptr<engine::InviteSchemeRegistrar>()> link_registrar;
    // The user's file associations, the link scheme's default included while invite links are on.
    std::function<void(bool invite_links)> file_associations;
    std::function<void(engine::Session&)> new_document;
    // The interface language from the preference and the system's language.
    std::function<void(std::string_view preference, const std::optional<std::string>& system)> set_language;
};

struct PreparedSession {
    Services services;
    Prefs carried = default_prefs();  // what was read, else the defaults: the base of every save
    std::size_t recovered = 0;
    std::optional<std::string> plugins_folder;
    std::shared_ptr<RecoveryCell> recovery = std::make_shared<RecoveryCell>();
};

// `control_port`: a control port was found (the empty document is then made even with start_on_home).
PreparedSession prepare_session(engine::Session& session, bool control_port, const StartupSteps& steps);

// The real steps: folders from the XDG variables, state.json, the recovery folder under the state
// folder, session folders named by this process id, file.new.
StartupSteps default_startup_steps(const platform::EnvLookup& env);

// 0 off, 1 on, 2 not chosen: the engine's form of the `invite_links` preference.
std::uint8_t invite_links_code(const std::optional<bool>& invite_links);

}  // namespace brendosta::app
