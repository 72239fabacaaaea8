/*
 * Runs commands against the engine session and turns their results into interface state. A command
 * passes through run_ui_command, which executes it, serves the interface requests it queued,
 * starts its saves and only then reports a failure through the log and the status line.
 * run_command_with_report adds the import report and the missing-fonts queue on success. The
 * remaining functions swap per-window state, set status messages and keep tool, draft and panel
 * tab consistent, all on the one AppState they are given.
 */
#include "ui/state/app_state.h"

#include <fmt/format.h>

#include "base/log.h"
#include "engine/cmd/plugin/plugin_run.h"
#include "engine/dispatcher.h"
#include "engine/live/server_replay.h"
#include "ui-support/widget_memory.h"
#include "ui/state/ui_requests.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

// With this file built as "/src/ui/state/app_state.cpp" the root is "/src/", so
// "/src/ui/shell/windows.h" becomes "ui/shell/windows.h". A path outside the root comes back
// whole.
std::string repaint_cause_file(std::string_view file) {
    // This file's own path tells where the source root is, however the build spelled it.
    static const std::string_view root = [] {
        std::string_view self = __FILE__;
        constexpr std::string_view tail = "ui/state/app_state.cpp";
        // An empty root, from a relative spelling or an unexpected one, turns the stripping off.
        return self.ends_with(tail) ? self.substr(0, self.size() - tail.size()) : std::string_view{};
    }();
    if (!root.empty() && file.starts_with(root)) file.remove_prefix(root.size());
    return std::string(file);
}

// An outcome that holds no CommandResult means the command is still waiting; otherwise its value
// or its error is moved out.
DeferrableOutcome run_deferrable_command(engine::Session& s, std::string_view id, const json::Json& params) {
    auto outcome = engine::run_deferrable_command(s, id, params);
    auto* result = std::get_if<engine::CommandResult>(&outcome);
    if (!result) return AnswerLater{};
    if (*result) return std::move(**result);
    return std::move(result->error());
}

void drop_parked_runs(engine::Session& s, std::string_view id) {
    std::erase_if(s.replay.pending, [&](const engine::PendingServerCommand& p) { return p.command == id; });
}

// The exchange is its own inverse: a second call with the same record puts both sides back, so
// calls must come in pairs around a window's frame.
void swap_window_interface(AppState& app, WindowInterfaceState& state) {
    using std::swap;
#define BRENDOSTA_WINDOW_SWAP(name) swap(app.name, state.name);
    BRENDOSTA_WINDOW_FIELDS(BRENDOSTA_WINDOW_SWAP)
#undef BRENDOSTA_WINDOW_SWAP
    swap(app.menus.main_menu_open, state.main_menu_open);
    // These menu fields sit inside app.menus, where the field list's app.name pattern can't reach
    // them, so they are swapped by hand.
    swap(app.menus.main_menu_request, state.main_menu_request);
    swap(app.menus.palette, state.palette);
}

std::uint64_t window_viewport_id(std::uint64_t serial) {
    return serial == 0 ? 0 : ui_support::keyed_number("brendosta_window", serial);
}

AppState app_state_new(engine::Session session, PlatformServices platform) {
    AppState app;
    app.session = std::move(session);
    app.platform = std::move(platform);
    return app;
}

std::optional<json::Json> run_ui_command(AppState& app, std::string_view id, json::Json params) {
    return run_ui_command(app, id, std::move(params), nullptr);
}

std::optional<json::Json> run_ui_command(AppState& app, std::string_view id, json::Json params,
                                         engine::FileBytes file) {
    // A long plug-in run goes on between frames, with its notice: the window keeps drawing.
    const bool plugin_run = id == "plugin.run" || id == "plugins.runLast";
    // Set for this one call and reset right after it, before requests and saves are served, so
    // that commands run later don't inherit the handover.
    if (plugin_run) app.session.plugin_run_handover = engine::kPluginRunHandover;
    auto result = file ? engine::execute_command(app.session, id, std::move(params), std::move(file))
                       : engine::execute_command(app.session, id, params);
    if (plugin_run) app.session.plugin_run_handover.reset();
    after_tool_set(app, id, result.has_value());
    // Requests and saves first: a command that fails after queuing them still gets them served.
    drain_ui_requests(app);
    if (!app.session.save_jobs.empty()) {
        if (app.start_saves)
            app.start_saves(app, id == "file.saveAs");
        else
            dispatch_saves(app, id == "file.saveAs");
    }
    if (!result) {
        // A tab with unsaved changes is asked about instead of closed: that refusal is no error.
        if (id == "file.close" && app.close_flow.state == CloseState::asking) return std::nullopt;
        // Callers get none both here and for the close refusal above; only this path touches
        // last_error and the status line.
        report_command_error(app, id, result.error());
        return std::nullopt;
    }
    return std::move(*result);
}

std::optional<json::Json> run_command_with_report(AppState& app, std::string_view id,
                                                  const json::Json& params) {
    auto answer = run_ui_command(app, id, params);
    if (answer) store_import_report(app, id, params, *answer);
    return answer;
}

void store_import_report(AppState& app, std::string_view id, const json::Json& params,
                         const json::Json& answer) {
    // A command that makes no report leaves the previous one in place. The report is tied to the
    // tab active after the command, or to no document when no tab is open.
    if (auto report = build_import_report(id, params, answer)) {
        std::optional<std::uint64_t> document;
        if (app.session.active < app.session.tabs.size()) document = app.session.tabs[app.session.active].id;
        app.import_report = std::pair{std::move(*report), document};
    }
    if ((id == "file.open" || id == "file.openRecent" || id == "file.import") && answer.is_object() &&
        answer.contains("summary") && app.session.active < app.session.tabs.size())
        app.missing_fonts.push_back(app.session.tabs[app.session.active].id);
}

// A log_warning hook replaces the log write, while the status line is set either way.
void report_command_error(AppState& app, std::string_view id, const engine::EngineError& error) {
    std::string message = error.text();
    const std::string record = fmt::format("{}: {}", id, message);
    if (app.log_warning)
        app.log_warning(record);
    else if (base::log_enabled(kUiLogTarget, base::LogLevel::Warn))
        base::log(kUiLogTarget, base::LogLevel::Warn, record);
    set_error_status(app, std::move(message));
}

void set_status(AppState& app, std::string_view text) {
    set_status_owned(app, std::string(text));
}

// Replaces the message at once and restarts its toast from the fresh phase, even when the text is
// the same.
void set_status_owned(AppState& app, std::string text) {
    app.status = StatusMessage{std::move(text), ToastPhase::fresh, 0};
}

// last_error outlives the toast, since later ordinary messages replace only the status.
void set_error_status(AppState& app, std::string text) {
    app.last_error = text;
    set_status_owned(app, std::move(text));
}

void show_recovery_notice(AppState& app, std::size_t count) {
    if (count == 0) return;
    set_status_owned(
        app, tr_plural("Recovered {n} unsaved file after the app quit unexpectedly: save it to keep it",
                       "Recovered {n} unsaved files after the app quit unexpectedly: save them to keep them",
                       count));
}

// The preference can only add to the system setting: turned off, it still yields to a system that
// reduces motion. Without the platform hook, motion stays on.
bool motion_reduced(const AppState& app) {
    if (app.session.prefs.reduce_motion) return true;
    return app.platform.system_reduces_motion && app.platform.system_reduces_motion();
}

// Checks the tool now in the session rather than the parameters, so it must run after the command.
// Choosing the comment tool again keeps the draft.
void after_tool_set(AppState& app, std::string_view id, bool succeeded) {
    if (id == "tool.set" && succeeded && app.session.tools.current != engine::Tool::comment)
        app.comment_draft.reset();
}

void follow_right_tab_tool(AppState& app) {
    if (app.right_tab == app.right_tab_seen) return;
    // Recorded before the command runs, so one switch is handled once even if the tool is set back
    // to the pen afterwards.
    app.right_tab_seen = app.right_tab;
    if ((app.right_tab == RightTab::prototype || app.right_tab == RightTab::inspect) &&
        app.session.tools.current == engine::Tool::pen)
        run_ui_command(app, "tool.set", json::Json{{"tool", "move"}});
}

// Null before the first refined image. A partial render of 1200 pixels gives {"kind": "partial",
// "pixels": 1200}; other kinds carry no pixel count.
json::Json render_work_json(const CanvasTimings& t) {
    if (!t.render_work) return json::Json(nullptr);
    json::Json work{{"kind", *t.render_work}};
    if (*t.render_work == "partial") work["pixels"] = json::json_uint(t.render_pixels);
    return work;
}

}  // namespace brendosta::ui
