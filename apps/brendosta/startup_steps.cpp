/*
 * Runs the start-up steps through the slots of StartupSteps and gathers what they yield in a
 * PreparedSession, changing the session on the way. An empty slot is skipped and leaves its
 * default result. The order carries data: the stored preferences fill the session before the later
 * steps read them, and the recovery scan comes before the test for open tabs.
 * default_startup_steps fills the slots with the real platform calls, except the one for the
 * plug-ins folder.
 */
#include "apps/brendosta/startup_steps.h"

#include "apps/brendosta/file_associations.h"
#include "apps/brendosta/invite_registrar.h"
#include "collab-net/link.h"
#include "engine/dispatcher.h"
#include "platform/files.h"
#include "platform/reduce_motion.h"
#include "platform/system_language.h"
#include "ui-support/native_window.h"
#include "ui/i18n/interface_language.h"

namespace brendosta::app {

// Presence is tested before the value, so a stored false gives 0 and an unset preference gives 2.
std::uint8_t invite_links_code(const std::optional<bool>& invite_links) {
    return invite_links ? (*invite_links ? 1 : 0) : 2;
}

PreparedSession prepare_session(engine::Session& session, bool control_port, const StartupSteps& steps) {
    PreparedSession out;
    const std::optional<std::string> data_dir = steps.config_dir ? steps.config_dir() : std::nullopt;
    std::optional<std::string> recovery_folder;
    if (data_dir && steps.state_dir) {
        if (auto state = steps.state_dir()) recovery_folder = *state + "/Recovery";
    }
    if (steps.load_services) out.services = steps.load_services(out.recovery, data_dir);
    // Set again after loading, so the services share this result's cell even when the slot is
    // empty or returned another one.
    out.services.recovery = out.recovery;
    const bool prefs_read = out.services.prefs.has_value();
    if (prefs_read) {
        out.carried = *out.services.prefs;
        apply_prefs_to_session(out.carried, session);
    }
    if (steps.live_link) session.live.link = steps.live_link();
    if (steps.open_recovery) out.recovered = steps.open_recovery(recovery_folder, session, *out.recovery);
    if (data_dir && steps.config_dir) {
        if (auto again = steps.config_dir()) out.plugins_folder = *again + "/Plugins";
    }
    // Directory installs go there (none without a configuration folder).
    session.plugins_folder = out.plugins_folder;
    if (steps.set_plugins_folder) steps.set_plugins_folder(out.plugins_folder);
    std::unique_ptr<engine::InviteSchemeRegistrar> registrar;
    if (steps.link_registrar) registrar = steps.link_registrar();
    // The registrar is used through a plain pointer first and moved into the session afterwards;
    // after the move this pointer would be null.
    engine::sync_invite_scheme(registrar.get(), invite_links_code(out.carried.invite_links));
    // Kept for `collab.registerLinks` (the Preferences checkbox).
    session.live.invite_registrar = std::move(registrar);
    if (steps.file_associations) steps.file_associations(out.carried.invite_links.value_or(false));
    // Without stored preferences no document is made. With them, start_on_home true and no control
    // port leaves the session empty, while a control port gets its document.
    if (session.tabs.empty() && prefs_read && (!session.prefs.start_on_home || control_port) &&
        steps.new_document)
        steps.new_document(session);
    if (steps.set_language) steps.set_language(session.prefs.language, out.services.system_language);
    return out;
}

// The slots capture `env` by copy, so they can run after the caller's reference is gone.
StartupSteps default_startup_steps(const platform::EnvLookup& env) {
    StartupSteps steps;
    steps.config_dir = [env] { return platform::app_config_dir(env); };
    steps.state_dir = [env] { return platform::app_state_dir(env); };
    steps.load_services = [env](std::shared_ptr<RecoveryCell> cell, std::optional<std::string> data_dir) {
        Services s = load_services(
            std::move(cell), std::move(data_dir), [env] { return platform::system_language(env); },
            platform::app_data_dir(env));
        read_reduce_motion(s, [env] { return platform::system_reduce_motion(env); });
        // gsettings can take its time: its answer replaces the variable's when it comes.
        s.desktop = std::make_shared<platform::DesktopSettingsReader>();
        // The callback holds its own copy of the pointer, since `s` is returned before the answer
        // may come. The value is inverted: animations on stores false for reduced motion.
        s.desktop->start(env, [motion = s.system_reduce_motion](const platform::DesktopSettings& d) {
            motion->store(!d.animations);
        });
        return s;
    };
    steps.live_link = [] {
        return std::make_shared<collab_net::LiveNetwork>(
            collab_net::new_live_options([] { ui_support::wake_event_loop(); }));
    };
    steps.open_recovery = [](const std::optional<std::string>& folder, engine::Session& s,
                             RecoveryCell& cell) {
        return open_recovery(folder, s, cell, platform::process_id());
    };
    steps.link_registrar = [env] { return desktop_link_registrar(env); };
    steps.file_associations = [env](bool invite_links) {
        // An unset preference arrives here as false, although the registrar step is told 2 for it.
        auto setup = association_setup(env, invite_links);
        // A copy run from a build folder leaves the user's desktop alone.
        if (setup && !runs_from_build_folder(setup->program)) ensure_file_associations(*setup);
    };
    steps.set_language = [](std::string_view preference, const std::optional<std::string>& system) {
        ui::set_language(preference, system);
    };
    steps.new_document = [](engine::Session& s) {
        (void)engine::execute_command(s, "file.new", json::Json::object());
    };
    return steps;
}

}  // namespace brendosta::app
