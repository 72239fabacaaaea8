/*
 * Carries out what the sharing dialogs ask for by running commands. run_ui_command hands its
 * answer straight back to the caller, while run_command_async passes it to a completion. For
 * publishing, request_server_info asks about an address, keep_server_info stores the answer
 * together with that address, and publish_values uses it only while the dialog still holds the
 * same address; publish_now then sends the dialog's values and remembers the server on success.
 */
#include "ui/panels/live/share_actions.h"

#include "base/ascii.h"
#include "engine/live/live.h"
#include "ui/state/async_commands.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

void ignore_result(AppState&, Toolkit*, const json::Json&) {}

void start_sharing(AppState& app, json::Json params) {
    run_command_async(app, app.toolkit, "collab.share", std::move(params), ignore_result);
}

void switch_share_access(AppState& app, bool view) {
    json::Json p = json::Json::object();
    p["access"] = view ? "view" : "edit";
    (void)run_ui_command(app, "collab.share", std::move(p));
}

bool stop_sharing_enabled(const AppState& app) {
    return !async_command_pending(app, "collab.stop");
}

void stop_sharing(AppState& app) {
    // Checked here as well as for the button, so a second call while one is waiting does nothing.
    if (!stop_sharing_enabled(app)) return;
    run_command_async(app, app.toolkit, "collab.stop", json::Json::object(), ignore_result);
}

void stop_session(AppState& app) {
    (void)run_ui_command(app, "collab.stop", json::Json::object());
}

void leave_session(AppState& app) {
    (void)run_ui_command(app, "collab.leave", json::Json::object());
}

void remove_from_server(AppState& app, const LiveRemovalTarget& target,
                        const std::optional<std::string>& owner) {
    // The status line is set in the completion, so it isn't shown just because the command was
    // started.
    run_command_async(
        app, app.toolkit, "collab.manageFile", remove_from_server_params(target, owner),
        [](AppState& a, Toolkit*, const json::Json&) { set_status(a, tr("Removed from the server")); });
}

// ---- Joining

std::optional<std::string> usable_join_code(std::string_view text) {
    std::string code(base::trim_ascii_space(text));
    if (code.empty()) return std::nullopt;
    return code;
}

std::optional<std::uint64_t> submit_join(AppState& app, std::string& text) {
    const auto code = usable_join_code(text);
    if (!code) return std::nullopt;
    json::Json p = json::Json::object();
    p["code"] = *code;
    const auto answer = run_ui_command(app, "collab.join", std::move(p));
    // Each failure returns before the text is cleared, so what the user typed stays there to be
    // corrected. Only an answer whose "session" is an unsigned number counts as joined.
    if (!answer || !answer->is_object()) return std::nullopt;
    const auto it = answer->find("session");
    if (it == answer->end() || !it->is_number_unsigned()) return std::nullopt;
    text.clear();
    return it->get<std::uint64_t>();
}

void open_join_dialog(AppState& app, std::string text) {
    // Giving this optional a value is what makes the dialog count as open, even when the text is
    // empty; close_live_dialogs_on_escape resets it.
    app.live_share.join_dialog_text = std::move(text);
    app.live_share.join_dialog_focus = true;
}

bool close_live_dialogs_on_escape(AppState& app, bool escape_pressed) {
    LiveShareState& st = app.live_share;
    // False when neither dialog is open, so the caller can tell an Escape that closed something
    // from one that didn't.
    if (!escape_pressed || (!st.join_dialog_text && !st.publish_dialog)) return false;
    st.join_dialog_text.reset();
    // Pending requests belong to the publish dialog, so they are dropped only when that one was
    // open, and this has to be tested before the reset below.
    if (st.publish_dialog) drop_server_info_requests(app);
    st.publish_dialog.reset();
    return true;
}

// ---- Publishing

void open_publish_dialog(AppState& app) {
    if (!live_can_host(app)) {
        set_status(
            app,
            tr("Publishing to a server needs the desktop app; in the browser you can join a server's files"));
        return;
    }
    LivePublishDialog d;
    // Starts from the server of the last successful publish; the name comes from the active tab's
    // document, or stays empty without one.
    d.server_text = app.live_share.last_publish_server;
    if (const engine::DocumentTab* tab = active_tab(app); tab && tab->document)
        d.name_text = tab->document->name;
    app.live_share.publish_dialog = std::move(d);
    app.live_share.publish_dialog_focus = true;
}

void request_server_info(AppState& app, std::string_view address) {
    json::Json p = json::Json::object();
    p["server"] = std::string(address);
    // The completion keeps its own copy of the address, since the caller's view may no longer be
    // valid when the answer arrives.
    run_command_async(app, app.toolkit, "collab.serverInfo", std::move(p),
                      [asked = std::string(address)](AppState& a, Toolkit*, const json::Json& answer) {
                          keep_server_info(a, asked, answer);
                      });
}

void keep_server_info(AppState& app, std::string_view address, const json::Json& answer) {
    LiveShareState& st = app.live_share;
    // The user may have edited the address since asking, so the dialog takes the answer only if
    // its trimmed text still matches. `address` therefore has to be passed in trimmed. The cache
    // below takes the answer either way.
    if (st.publish_dialog && base::trim_ascii_space(st.publish_dialog->server_text) == address) {
        st.publish_dialog->info_server = std::string(address);
        st.publish_dialog->info = answer;
    }
    st.server_info_cache = std::make_pair(std::string(address), answer);
}

LivePublishValues publish_values(const AppState& app, const LivePublishDialog& d) {
    LivePublishValues v;
    v.trimmed = std::string(base::trim_ascii_space(d.server_text));
    v.carries_key = address_carries_key(v.trimmed);
    // An answer for another address is left out. `open_to_public` then stays false, and
    // may_publish() holds only for an address that carries a key.
    if (d.info_server && *d.info_server == v.trimmed) v.info = d.info;
    v.asking = server_request_pending(app.session, "collab.serverInfo");
    v.open_to_public = v.info && server_open_to_public(*v.info);
    return v;
}

void drop_server_info_requests(AppState& app) {
    // The engine's parked runs go too, so a late answer finds nobody.
    cancel_async_command(app, "collab.serverInfo");
}

bool publish_now(AppState& app, const LivePublishDialog& d) {
    const LivePublishValues v = publish_values(app, d);
    json::Json p = json::Json::object();
    p["server"] = v.trimmed;
    p["name"] = std::string(base::trim_ascii_space(d.name_text));
    // A failed publish returns before anything is remembered, so the last server and the published
    // flag keep their values.
    if (!run_ui_command(app, "collab.publish", std::move(p))) return false;
    LiveShareState& st = app.live_share;
    st.last_publish_server = v.trimmed;
    st.file_published = !v.carries_key;
    // The session is noted only for an address without a key; otherwise the earlier id stays and
    // `file_published` is false.
    if (st.file_published) st.file_published_session = engine::active_session_id(app.session).value_or(0);
    drop_server_info_requests(app);
    return true;
}

// ---- The report form

bool send_report(AppState& app, std::string_view reason) {
    const std::string r(base::trim_ascii_space(reason));
    // A reason of nothing but spaces is treated as empty, and no command is run.
    if (r.empty()) return false;
    json::Json p = json::Json::object();
    p["reason"] = r;
    // Any answer counts as success; its content isn't looked at.
    return run_ui_command(app, "collab.report", std::move(p)).has_value();
}

void set_user_name(AppState& app, std::string_view name) {
    json::Json p = json::Json::object();
    // Passed on as given: unlike the report's reason, the name is neither trimmed nor tested for
    // being empty.
    p["name"] = std::string(name);
    (void)run_ui_command(app, "pref.userName", std::move(p));
}

}  // namespace brendosta::ui
