/*
 * Runs prepare_session on fake steps that write their names and arguments to a list, so the tests
 * can compare the order of startup as a whole. The Recorder's fields decide what the steps return:
 * the folders, the stored preferences and the number of recovered documents. prepare_session takes
 * the session, a control flag and these steps, fills the session in place and returns the rest.
 * Two tests compare the full list, and the last looks just for new_document.
 */
#include "apps/brendosta/startup_steps.h"

#include <gtest/gtest.h>

#include "engine/live/live_link_fake.h"
#include "model/document.h"

namespace brendosta::app {
namespace {

// Reports the scheme as not registered but on by default, so with no stored answer it is expected
// to be switched on. It writes to the Recorder's list through a pointer it doesn't own, so the
// Recorder has to outlive it.
struct FakeRegistrar final : engine::InviteSchemeRegistrar {
    std::vector<std::string>* calls;
    explicit FakeRegistrar(std::vector<std::string>* c) : calls(c) {}
    bool is_registered() override { return false; }
    bool on_by_default() override { return true; }
    tl::expected<void, std::string> register_invite_scheme(bool on) override {
        calls->push_back(on ? "register on" : "register off");
        return {};
    }
};

// Every step records its name and what it was given.
struct Recorder {
    std::vector<std::string> calls;
    // Both folders exist by default; a test resets one to act as a system that has none.
    std::optional<std::string> config = "/cfg/pelto";
    std::optional<std::string> state = "/state/pelto";
    // Empty means that no preferences were read, as on a first run.
    std::optional<Prefs> stored;
    std::size_t recovered = 0;

    // The closures capture this and read the fields when they run, not when they are made. The
    // Recorder must therefore stay in place until prepare_session has returned.
    StartupSteps steps() {
        StartupSteps s;
        s.config_dir = [this] {
            calls.push_back("config_dir");
            return config;
        };
        s.state_dir = [this] {
            calls.push_back("state_dir");
            return state;
        };
        s.load_services = [this](std::shared_ptr<RecoveryCell> cell, std::optional<std::string> dir) {
            // A missing folder is written as "-", which keeps it apart from an empty name.
            calls.push_back("load_services " + dir.value_or("-"));
            Services out;
            out.data_dir = dir;
            out.prefs = stored;
            out.system_language = "fi-FI";
            // Hands back the cell it was given, so a test can check that services and the prepared
            // session share one.
            out.recovery = std::move(cell);
            return out;
        };
        s.live_link = [this] {
            calls.push_back("live_link");
            return std::make_shared<engine::FakeLiveLink>();
        };
        // Notes the theme and the link as they are at this moment. That is how the list shows that
        // preferences were applied and the live link set before recovery touches the session.
        s.open_recovery = [this](const std::optional<std::string>& folder, engine::Session& session,
                                 RecoveryCell&) {
            calls.push_back("open_recovery " + folder.value_or("-") + " theme " + session.prefs.theme +
                            (session.live.link ? " with the link" : ""));
            return recovered;
        };
        s.set_plugins_folder = [this](const std::optional<std::string>& f) {
            calls.push_back("plugins " + f.value_or("-"));
        };
        s.link_registrar = [this] {
            calls.push_back("link_registrar");
            return std::make_unique<FakeRegistrar>(&calls);
        };
        // Adds a real tab, as the true step would, so later steps see a session with a document.
        s.new_document = [this](engine::Session& session) {
            calls.push_back("new_document");
            session.tabs.push_back(engine::new_tab_from_document(model::new_document("Untitled")));
        };
        s.set_language = [this](std::string_view pref, const std::optional<std::string>& system) {
            calls.push_back("language " + std::string(pref) + " " + system.value_or("-"));
        };
        return s;
    }
};

TEST(StartupSteps, RunInOrderWithTheStoredPreferences) {
    Recorder r;
    Prefs stored = default_prefs();
    stored.theme = "dark";
    stored.language = "de";
    stored.invite_links = false;
    r.stored = stored;
    r.recovered = 2;
    engine::Session s;
    PreparedSession out = prepare_session(s, false, r.steps());
    // config_dir appears twice: once for loading, once for the plugins folder, with Recovery and
    // Plugins appended to the folder names. No register line follows link_registrar, because the
    // stored answer is off and the fake is already unregistered. The language step gets de from
    // the preferences and fi-FI from the services.
    EXPECT_EQ(r.calls,
              (std::vector<std::string>{"config_dir", "state_dir", "load_services /cfg/pelto", "live_link",
                                        "open_recovery /state/pelto/Recovery theme dark with the link",
                                        "config_dir", "plugins /cfg/pelto/Plugins", "link_registrar",
                                        "new_document", "language de fi-FI"}));
    EXPECT_EQ(out.recovered, 2U);
    EXPECT_EQ(s.prefs.theme, "dark");
    EXPECT_EQ(out.carried.invite_links, false);
    // Compares pointers: both must refer to the same cell, or a lock taken through one would not
    // guard the other.
    EXPECT_EQ(out.services.recovery, out.recovery);
}

TEST(StartupSteps, WithoutAFolderNothingIsReadScannedOrMade) {
    Recorder r;
    // Without a config folder state_dir isn't asked, although the Recorder has one to give, so
    // recovery gets no folder either. The missing preferences also explain the rest of the list:
    // the theme and language are the defaults, the scheme is registered because it is on by
    // default, and no document is made even with control on.
    r.config.reset();
    engine::Session s;
    PreparedSession out = prepare_session(s, true, r.steps());
    EXPECT_EQ(r.calls, (std::vector<std::string>{"config_dir", "load_services -", "live_link",
                                                 "open_recovery - theme system with the link", "plugins -",
                                                 "link_registrar", "register on", "language system fi-FI"}));
    EXPECT_FALSE(out.plugins_folder.has_value());
    EXPECT_TRUE(s.tabs.empty());
}

TEST(StartupSteps, EmptyDocumentOnlyWithStoredPrefsAndNoTab) {
    struct Case {
        bool stored;
        bool start_on_home;
        bool control;
        bool tab_open;
        bool made;
    };
    // Stored preferences are needed for a document. start_on_home then prevents it, unless control
    // is on, as in the fourth row; a tab already open prevents it too.
    const Case cases[] = {
        {false, false, false, false, false},  // first run
        {true, false, false, false, true},   {true, true, false, false, false},
        {true, true, true, false, true},     {true, false, false, true, false},
    };
    for (const Case& c : cases) {
        Recorder r;
        if (c.stored) {
            r.stored = default_prefs();
            r.stored->start_on_home = c.start_on_home;
        }
        engine::Session s;
        if (c.tab_open) s.tabs.push_back(engine::new_tab_from_document(model::new_document("Open")));
        prepare_session(s, c.control, r.steps());
        // Counts the calls, so making two documents would fail as well.
        const bool made = std::count(r.calls.begin(), r.calls.end(), "new_document") == 1;
        // A failing case prints its flags as digits: 1110 is stored, home, control, no tab.
        EXPECT_EQ(made, c.made) << c.stored << c.start_on_home << c.control << c.tab_open;
    }
}

}  // namespace
}  // namespace brendosta::app
