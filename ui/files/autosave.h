#pragma once
// Automatic saving: with the preference on, every changed document that has a file is written back to
// it a few seconds after the last change. A thread per document encodes it and writes a staging file
// beside the file; the UI thread only checks that the tab still is the one encoded and renames the
// staging file over the file (or drops it).

#include "ui/state/app_state.h"

namespace brendosta::ui {

inline constexpr double kAutosaveDelay = 3;
inline constexpr double kAutosaveRetry = 60;

// The tab needs an automatic save now.
bool needs_autosave(const AppState& app, const engine::DocumentTab& tab);
// One step of the frame, `now` the input clock in seconds.
void autosave_step(AppState& app, double now);

}  // namespace brendosta::ui
