#pragma once
// Commands answered later: a panel hands over a completion, which receives the command's answer in a
// later frame when the command waits for a server. One waiting completion per command id: a newer run of
// the same command replaces the older one.

#include <chrono>
#include <string_view>

#include "engine/errors.h"
#include "json/value.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

void run_command_async(AppState& app, Toolkit* toolkit, std::string_view id, json::Json params,
                       Completion completion);
// Forgets every waiting run of the command: its completions are never called.
void cancel_async_command(AppState& app, std::string_view id);
// A command the engine reports finished (oldest first): its first waiting completion gets the answer; an
// error is reported instead, and an answer nobody waits for is dropped.
void deliver_finished_command(AppState& app, Toolkit* toolkit, std::string_view id,
                              const engine::CommandResult& result);
// Every command the engine finished since the last frame, oldest first, through `deliver_finished_command`;
// the end of a plug-in run a control client started answers that client instead (a cancelled one too).
void deliver_finished_commands(AppState& app, Toolkit* toolkit);
// The clients waiting for a run that is no longer the session's (it was cancelled in the window) are told
// that nothing of it was kept.
void answer_cancelled_control_plugin_run(AppState& app);
// Clients of the run whose time is up by `now` are told that it goes on, with its id.
void answer_waiting_control_runs(AppState& app, std::chrono::steady_clock::time_point now);
// {message, plugin, run, running: true}
json::Json still_running_answer(const ControlPluginRun& run);

}  // namespace brendosta::ui
