/*
 * Holds the logic behind the list of online files, without drawing. The rows come from the
 * recorded files in the session's preferences; online_file_menu decides what a row offers and
 * run_online_file_action carries out the choice. Opening and forgetting run a command and use its
 * answer at once, while refreshing, sharing, renaming and removing go out asynchronously. Rename
 * and remove first fill a dialog slot in the app state, and the confirm functions later empty it
 * and send the request.
 */
#include "ui/panels/live/online_files.h"

#include <algorithm>

#include "base/ascii.h"
#include "engine/live/online_files.h"
#include "ui/panels/live/share_actions.h"
#include "ui/panels/live/share_model.h"
#include "ui/state/async_commands.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

namespace {

// Server and file together name a record in the commands, so both are sent.
json::Json server_and_file(const engine::OnlineFile& f) {
    json::Json p = json::Json::object();
    p["server"] = f.server;
    p["file"] = f.file;
    return p;
}

bool gone(const engine::OnlineFile& f) {
    return f.state == engine::OnlineFileState::gone;
}

void put_on_clipboard(AppState& app, const std::string& text) {
    if (app.platform.clipboard_set_text) app.platform.clipboard_set_text(text);
}

}  // namespace

void refresh_online_files(AppState& app) {
    if (app.session.prefs.online_files.empty() || online_files_checking(app)) return;
    json::Json p = json::Json::object();
    p["refresh"] = true;
    run_command_async(app, app.toolkit, "collab.files", std::move(p), ignore_result);
}

void online_section_drawn(AppState& app, std::uint64_t frame) {
    const auto last = app.live_share.online_section_frame;
    // Last drawn on frame 10, frame 11 asks nothing (11 < 11 is false) but frame 12 does, as the
    // section was away for a frame. A section never drawn before refreshes too. The highest frame
    // number is kept as it is, since adding 1 would wrap to 0 and look like a gap.
    if (!last || (*last == UINT64_MAX ? UINT64_MAX : *last + 1) < frame) refresh_online_files(app);
    app.live_share.online_section_frame = frame;
}

// A refresh can be known to the session as a server request or to the interface as a waiting
// command; either one counts, which keeps refresh_online_files from starting a second.
bool online_files_checking(const AppState& app) {
    return server_request_pending(app.session, "collab.files") || async_command_pending(app, "collab.files");
}

bool online_files_busy(const AppState& app) {
    return async_command_pending(app, "collab.manageFile");
}

std::string online_file_status_text(const engine::OnlineFile& f) {
    const std::string server(engine::server_label(f.server));
    if (gone(f)) return tr_format("{server} · No longer on the server", {{"server", server}});
    const std::string shared(f.shared ? tr("Shared") : tr("Not shared"));
    return tr_format(
        "{server} · {shared} · Opened {date}",
        {{"server", server},
         {"shared", shared},
         {"date", utc_date_text(static_cast<std::int64_t>(std::min<std::uint64_t>(f.opened, INT64_MAX)))}});
}

// A file gone from its server can just be cleared. A shared file with a code, when not busy,
// offers open, unshare, copy_code, copy_link, separator, rename, remove, forget. While a request
// is pending, the entries that would send another one are left out: an unshared file then has
// open, separator and forget.
std::vector<OnlineFileAction> online_file_menu(const engine::OnlineFile& f, bool busy) {
    using A = OnlineFileAction;
    if (gone(f)) return {A::clear};
    std::vector<A> out{A::open};
    if (!busy) out.push_back(f.shared ? A::unshare : A::share);
    if (f.shared) {
        // The link is offered even when there is no code to copy.
        if (f.shared->edit.code && !f.shared->edit.code->empty()) out.push_back(A::copy_code);
        out.push_back(A::copy_link);
    }
    out.push_back(A::separator);
    if (!busy) {
        out.push_back(A::rename);
        out.push_back(A::remove);
    }
    out.push_back(A::forget);
    return out;
}

std::string_view online_file_action_label(OnlineFileAction a) {
    switch (a) {
        case OnlineFileAction::open:
            return tr("Open");
        case OnlineFileAction::share:
            return tr("Start sharing");
        case OnlineFileAction::unshare:
            return tr("Stop sharing");
        case OnlineFileAction::copy_code:
            return tr("Copy code");
        case OnlineFileAction::copy_link:
            return tr("Copy link");
        case OnlineFileAction::separator:
            return {};
        case OnlineFileAction::rename:
            return tr("Rename on the server…");
        case OnlineFileAction::remove:
            return tr("Remove from server…");
        case OnlineFileAction::forget:
            return tr("Forget on this computer");
        case OnlineFileAction::clear:
            return tr("Clear from this list");
    }
    // Reached only by a value outside the enum; the switch has no default, so compilers can warn
    // when a new action lacks a label.
    return {};
}

void run_online_file_action(AppState& app, const engine::OnlineFile& f, OnlineFileAction a) {
    switch (a) {
        case OnlineFileAction::open:
            online_file_command(app, f);
            break;
        case OnlineFileAction::share:
            manage_online_file(app, f.server, f.file, "share", json::Json::object(),
                               [](AppState& s, Toolkit*, const json::Json&) {
                                   // The completion works on the state it is handed and captures
                                   // nothing, so it does not depend on `f` still existing when the
                                   // answer comes.
                                   set_status(s, tr("Shared: copy its code from the file's menu"));
                               });
            break;
        case OnlineFileAction::unshare:
            manage_online_file(
                app, f.server, f.file, "unshare", json::Json::object(),
                [](AppState& s, Toolkit*, const json::Json&) {
                    set_status(s, tr("Sharing stopped: the file stays on the server, open only to you"));
                });
            break;
        case OnlineFileAction::copy_code:
            // The caller may pass an action without having asked the menu, so the optionals are
            // tested before use.
            if (f.shared && f.shared->edit.code) {
                put_on_clipboard(app, display_join_code(*f.shared->edit.code));
                set_status(app, tr("Join code copied"));
            }
            break;
        case OnlineFileAction::copy_link:
            if (f.shared) {
                put_on_clipboard(app, f.shared->edit.link);
                set_status(app, tr("Invite link copied"));
            }
            break;
        case OnlineFileAction::separator:
            break;
        case OnlineFileAction::rename:
            // The dialog keeps its own copies of the names, so the list may change while it is
            // open.
            app.live_share.online_rename_dialog = LiveRenameOnlineFile{f.server, f.file, f.name, true};
            break;
        case OnlineFileAction::remove:
            app.live_share.online_remove_dialog = LiveRemoveOnlineFile{f.server, f.file, f.name};
            break;
        case OnlineFileAction::forget:
        case OnlineFileAction::clear:
            // Both entries run the same command; forget_online_file picks the message by the
            // file's state.
            forget_online_file(app, f);
            break;
    }
}

// The answer leads to one of three ends: a document already open leaves Home, a session number is
// remembered as pending, and anything else drops the pending session. A failed command changes
// nothing here.
void online_file_command(AppState& app, const engine::OnlineFile& f) {
    const auto answer = run_ui_command(app, "collab.openFile", server_and_file(f));
    if (!answer) return;
    if (answer->is_object()) {
        const auto already = answer->find("alreadyOpen");
        const auto document = answer->find("document");
        // The type is checked before the value is read. A null document does not count as open and
        // falls through to the session test.
        if (already != answer->end() && already->is_boolean() && already->get<bool>() &&
            document != answer->end() && !document->is_null()) {
            app.home_shown = false;
            return;
        }
        const auto session = answer->find("session");
        // A negative or fractional number is not taken as a session id.
        if (session != answer->end() && session->is_number_unsigned()) {
            app.live_share.pending_online_session = session->get<std::uint64_t>();
            return;
        }
    }
    app.live_share.pending_online_session.reset();
}

void forget_online_file(AppState& app, const engine::OnlineFile& f) {
    // Copied first: the command takes the record out of the list the reference may point into.
    const engine::OnlineFile record = f;
    if (!run_ui_command(app, "collab.forgetFile", server_and_file(record))) return;
    if (gone(record))
        set_status_owned(app, tr_format("{name} cleared from the list", {{"name", record.name}}));
    else
        set_status_owned(app, tr_format("{name} is forgotten on this computer; the file stays on {server}",
                                        {{"name", record.name},
                                         {"server", std::string(engine::server_label(record.server))}}));
}

// Copies its arguments into the request before it is started, so the views need not outlive the
// call. An `extra` of {"name": "Plan"} adds a fourth member beside server, file and action; an
// `extra` that is not an object is ignored.
void manage_online_file(AppState& app, std::string_view server, std::string_view file,
                        std::string_view action, const json::Json& extra, Completion completion) {
    json::Json p = json::Json::object();
    p["server"] = std::string(server);
    p["file"] = std::string(file);
    p["action"] = std::string(action);
    // Runs after the built-in members are set, which is what lets `extra` replace them.
    if (extra.is_object())
        for (auto it = extra.begin(); it != extra.end(); ++it)
            p[it.key()] = it.value();
    run_command_async(app, app.toolkit, "collab.manageFile", std::move(p), std::move(completion));
}

bool confirm_online_remove(AppState& app) {
    auto& slot = app.live_share.online_remove_dialog;
    if (!slot) return true;
    // Copied out because the next line empties the slot. Emptying it before the request also means
    // a second confirmation finds nothing to run.
    const LiveRemoveOnlineFile r = *slot;
    slot.reset();
    manage_online_file(
        app, r.server, r.file, "remove", json::Json::object(),
        [name = r.name](AppState& s, Toolkit*, const json::Json&) {
            set_status_owned(s, tr_format("{name} was removed from the server", {{"name", name}}));
        });
    return true;
}

bool confirm_online_rename(AppState& app) {
    auto& slot = app.live_share.online_rename_dialog;
    // With no dialog open there is nothing to run, and true tells the caller it is closed.
    if (!slot) return true;
    // "  Plan " is sent as "Plan"; a name of nothing but spaces becomes empty, and the slot is
    // left as it is for further typing.
    const std::string name(base::trim_ascii_space(slot->name));
    if (name.empty()) return false;
    const LiveRenameOnlineFile r = *slot;
    slot.reset();
    json::Json extra = json::Json::object();
    extra["name"] = name;
    manage_online_file(app, r.server, r.file, "rename", extra, ignore_result);
    return true;
}

// Returns true only when a dialog was closed, so the caller can tell whether the key was used.
bool close_online_dialogs_on_escape(AppState& app, bool escape_pressed) {
    LiveShareState& st = app.live_share;
    if (!escape_pressed || (!st.online_remove_dialog && !st.online_rename_dialog)) return false;
    st.online_remove_dialog.reset();
    st.online_rename_dialog.reset();
    return true;
}

std::vector<std::pair<std::string, bool>> online_problem_servers(const AppState& app) {
    std::vector<std::pair<std::string, bool>> out;
    // The flag tells an unreachable server from one with another kind of problem.
    for (const auto& [server, problem] : app.session.live.online_problems)
        out.emplace_back(server, std::holds_alternative<engine::ServerOffline>(problem));
    return out;
}

json::Json online_state_report(const AppState& app) {
    json::Json o = json::Json::object();
    o["open"] = app.home_section == HomeSection::online;
    json::Json files = json::Json::array();
    for (const engine::OnlineFile& f : app.session.prefs.online_files) {
        json::Json e = json::Json::object();
        e["file"] = f.file;
        e["name"] = f.name;
        e["detail"] = online_file_status_text(f);
        e["shared"] = f.shared.has_value();
        e["state"] = engine::file_state_value(f.state);
        e["hasOwnerToken"] = true;
        files.push_back(std::move(e));
    }
    o["files"] = std::move(files);
    o["checking"] = online_files_checking(app);
    o["problems"] = json::json_uint(app.session.live.online_problems.size());
    const auto& st = app.live_share;
    o["confirmRemove"] =
        st.online_remove_dialog ? json::Json(st.online_remove_dialog->name) : json::Json(nullptr);
    // The name as the dialog holds it, before the trimming that confirm_online_rename does.
    o["rename"] = st.online_rename_dialog ? json::Json(st.online_rename_dialog->name) : json::Json(nullptr);
    return o;
}

}  // namespace brendosta::ui
