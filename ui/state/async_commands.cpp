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

// Every client waiting for the run is told how it ended, which is kept for one that asks by the run's id.
void end_control_plugin_run(AppState& app, ControlOutcome outcome) {
    ControlPluginRun run = std::move(*app.control_plugin_run);
    app.control_plugin_run.reset();
    for (ControlRunWaiter& w : run.waiting)
        w.request.answer(outcome);
    app.ended_control_runs.push_back(EndedControlRun{std::move(run.run), std::move(outcome)});
    if (app.ended_control_runs.size() > kKeptControlRunEnds)
        app.ended_control_runs.erase(app.ended_control_runs.begin());
}

// A run a control client started answers that client, not the status line.
void answer_control_plugin_run(AppState& app, const engine::CommandResult& result) {
    drain_ui_requests(app);
    if (!result) {
        end_control_plugin_run(app, tl::unexpected(result.error().text()));
        return;
    }
    json::Json answer = *result;
    const json::Json& warnings = app.control_plugin_run->warnings;
    if (!warnings.is_null() && answer.is_object()) answer["warnings"] = warnings;
    end_control_plugin_run(app, std::move(answer));
}

}  // namespace

json::Json still_running_answer(const ControlPluginRun& run) {
    return json::Json{
        {"message",
         fmt::format("{} is still running: `plugin.run` with {{\"run\": \"{}\"}} waits for its end "
                     "without starting it again",
                     run.plugin, run.run)},
        {"plugin", run.plugin},
        {"run", run.run},
        {"running", true}};
}

void deliver_finished_commands(AppState& app, Toolkit* toolkit) {
    while (auto done = engine::take_finished_command(app.session)) {
        if (app.control_plugin_run && done->command == "plugin.run") {
            answer_control_plugin_run(app, done->result);
            continue;
        }
        deliver_finished_command(app, toolkit, done->command, done->result);
    }
    if (!app.session.plugin_run) answer_cancelled_control_plugin_run(app);
    answer_waiting_control_runs(app, std::chrono::steady_clock::now());
}

void answer_cancelled_control_plugin_run(AppState& app) {
    if (!app.control_plugin_run) return;
    end_control_plugin_run(app, tl::unexpected(fmt::format("{} was cancelled: nothing it changed was kept",
                                                           app.control_plugin_run->plugin)));
}

void answer_waiting_control_runs(AppState& app, std::chrono::steady_clock::time_point now) {
    if (!app.control_plugin_run) return;
    ControlPluginRun& run = *app.control_plugin_run;
    std::erase_if(run.waiting, [&](ControlRunWaiter& w) {
        if (now < w.answer_by) return false;
        w.request.answer(still_running_answer(run));
        return true;
    });
}

}  // namespace brendosta::ui
