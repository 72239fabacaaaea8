/*
 * Passes requests for dialogs, panels and pages on to the interface as events, and keeps whether
 * the Getting started tips are dismissed in the session's preferences. None of the handlers looks
 * for an open tab, so they also work with no document.
 */
#include "engine/cmd/view/app_help.h"

#include "engine/params/params.h"
#include "engine/session.h"
#include "engine/ui_requests.h"

namespace brendosta::engine {
namespace {

// One handler body serves the plain requests; the event name is fixed when the template is
// instantiated, which gives each command a function of its own.
template <const char* Request>
CommandResult request_only(Session& s, const json::Json&) {
    emit_ui_event(s, Request, json::Json::object());
    return json::Json{{"ok", true}};
}
// These are named arrays because a string literal can't be a template argument.
constexpr char kPreferences[] = "dialog.preferences";
constexpr char kActions[] = "palette.actions";
constexpr char kShortcuts[] = "panel.shortcuts";
constexpr char kAbout[] = "dialog.about";
constexpr char kHelp[] = "open.help";
constexpr char kLibraries[] = "panel.libraries";

CommandResult getting_started(Session& s, const json::Json& params) {
    // Only a value read as false closes the tips. A missing or unreadable `show` compares unequal
    // to false and shows them.
    if (bool_param(params, "show") == false) {
        s.prefs.getting_started_dismissed = true;
        return json::Json{{"shown", false}};
    }
    s.prefs.getting_started_dismissed = false;
    emit_ui_event(s, "home.gettingStarted", json::Json::object());
    return json::Json{{"shown", true}};
}

}  // namespace

std::vector<CommandRecord> app_help_commands() {
    return {
        {"app.preferences", "Preferences", "{}", request_only<kPreferences>, false},
        {"app.actions", "Actions", "{}", request_only<kActions>, false},
        {"help.shortcuts", "Keyboard shortcuts", "{}", request_only<kShortcuts>, false},
        {"help.about", "About Pelto", "{}", request_only<kAbout>, false},
        {"help.page", "Help page", "{}", request_only<kHelp>, false},
        {"help.gettingStarted", "Getting started",
         "{show? (default true; false closes them)}  the Getting started tips on the home screen: shows them "
         "again (the app opens the home screen), or closes them until asked for \u2192 {shown}",
         getting_started, false},
        {"libraries.open", "Libraries", "{}", request_only<kLibraries>, false},
    };
}

}  // namespace brendosta::engine
