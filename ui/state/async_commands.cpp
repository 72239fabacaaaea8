#include "ui/state/async_commands.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/live/server_replay.h"
#include "ui/state/ui_requests.h"

namespace brendosta::ui {

void run_command_async(AppState& app, Toolkit* toolkit, std::string_view id, json::Json params,
                       Completion completion) {
    std::erase_if(app.pending_commands, [&](const PendingCommand& p) { return p.id == id; });
    if (app.cancel_parked) app.cancel_parked(app.session, id);
    DeferrableOutcome outcome = app.deferrable ? app.deferrable(app.session, id, params)
                                               : ui::run_deferrable_command(app.session, id, params);
    drain_ui_requests(app);
    if (auto* answer = std::get_if<json::Json>(&outcome)) {
        if (completion) completion(app, toolkit, *answer);
    } else if (std::holds_alternative<AnswerLater>(outcome)) {
        app.pending_commands.push_back(PendingCommand{std::string(id), std::move(completion)});
    } else {
        report_command_error(app, id, std::get<engine::EngineError>(outcome));
    }
}

void cancel_async_command(AppState& app, std::string_view id) {
    if (app.cancel_parked) app.cancel_parked(app.session, id);
    std::erase_if(app.pending_commands, [&](const PendingCommand& p) { return p.id == id; });
}

void deliver_finished_command(AppState& app, Toolkit* toolkit, std::string_view id,
                              const engine::CommandResult& result) {
    drain_ui_requests(app);
    std::optional<PendingCommand> entry;
    auto it = std::find_if(app.pending_commands.begin(), app.pending_commands.end(),
                           [&](const PendingCommand& p) { return p.id == id; });
    if (it != app.pending_commands.end()) {
        entry = std::move(*it);
        app.pending_commands.erase(it);
    }
    if (!result) {
        report_command_error(app, id, result.error());
        return;
    }
    if (entry && entry->completion) entry->completion(app, toolkit, *result);
}

namespace {

// A run a control client started answers that client, not the status line.
void answer_control_plugin_run(AppState& app, const engine::CommandResult& result) {
    ControlPluginRun waiting = std::move(*app.control_plugin_run);
    app.control_plugin_run.reset();
    drain_ui_requests(app);
    if (!result) {
        waiting.request.answer(tl::unexpected(result.error().text()));
        return;
    }
    json::Json answer = *result;
    if (!waiting.warnings.is_null() && answer.is_object()) answer["warnings"] = std::move(waiting.warnings);
    waiting.request.answer(std::move(answer));
}

}  // namespace

void deliver_finished_commands(AppState& app, Toolkit* toolkit) {
    while (auto done = engine::take_finished_command(app.session)) {
        if (app.control_plugin_run && done->command == "plugin.run") {
            answer_control_plugin_run(app, done->result);
            continue;
        }
        deliver_finished_command(app, toolkit, done->command, done->result);
    }
    if (!app.session.plugin_run) answer_cancelled_control_plugin_run(app);
}

void answer_cancelled_control_plugin_run(AppState& app) {
    if (!app.control_plugin_run) return;
    ControlPluginRun waiting = std::move(*app.control_plugin_run);
    app.control_plugin_run.reset();
    waiting.request.answer(
        tl::unexpected(fmt::format("{} was cancelled: nothing it changed was kept", waiting.plugin)));
}

}  // namespace brendosta::ui
