#include "ui/state/async_commands.h"

#include <algorithm>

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

void deliver_finished_commands(AppState& app, Toolkit* toolkit) {
    while (auto done = engine::take_finished_command(app.session))
        deliver_finished_command(app, toolkit, done->command, done->result);
}

}  // namespace brendosta::ui
