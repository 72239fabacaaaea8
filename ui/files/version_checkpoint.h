#pragma once
// The version checkpoint of every open document: every 1800 seconds of the input clock each tab in turn
// gets "version.autosave". The frame asks for a repaint at the deadline instead of polling for it.

#include <optional>

#include "ui/state/app_state.h"

namespace brendosta::ui {

inline constexpr double kCheckpointSeconds = 1800;

// One frame's step at input time `now`: the first frame sets the deadline; a passed deadline runs the
// pass once (missed ones are not caught up) and sets the next. The repaint delay wanted, when finite.
std::optional<double> version_checkpoint(AppState& app, double now);

}  // namespace brendosta::ui
