#pragma once
// The saving module: the saves the engine queued run on threads of their own, one per job, with at
// most one save of a document at a time (a later one waits in `deferred_saves`); the frame collects the
// finished ones without waiting and turns their outcome into the status line.

#include <cstdint>
#include <string_view>

#include "engine/save_jobs.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

// One step of the frame: starts queued saves, collects finished ones, starts what they held back.
void save_poll(AppState& app);
// Blocks until nothing is queued, deferred or running, applying every outcome.
void join_save_threads(AppState& app);
void save_result_status(AppState& app, engine::SaveOutcome result, bool show_name);
// The answer of a save to `path` as `saved_status` reads it: the foreign design format's extension
// marks it an export.
json::Json save_path_result(std::string_view path);
// A background save of the document is running or waiting.
bool save_in_flight(const AppState& app, std::uint64_t document);

inline constexpr std::string_view kSaveStopped = "the save stopped";

}  // namespace brendosta::ui
