#pragma once
// Undo steps and gestures: a change becomes one step holding the snapshot from before it; a continuous
// edit (a drag, a slider) becomes one step however many commands it runs.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/errors.h"
#include "engine/live/live.h"
#include "engine/session.h"

namespace brendosta::engine {

inline constexpr std::string_view kEarlierVersionReason =
    "you're viewing an earlier version: restore it or go back to the current version to edit";
// A tab joined as a guest hands the change to its live session instead (no step). Otherwise no label
// (the command does not change the document) or no such tab: nothing is recorded.
void record_undo_step(Session& s, std::uint64_t tab_id, std::optional<std::string_view> label,
                      Snapshot before, std::vector<NodeId> before_selection, NodeId before_page);

EngineResult<void> begin_gesture(Session& s, std::string_view label);
EngineResult<void> end_gesture(Session& s);
// Puts the tab back to its state when the gesture began; no step.
EngineResult<void> cancel_gesture(Session& s);
// Whether a tab has a gesture open: a drag or a slider is going on.
bool any_gesture_open(const Session& s);

// Whether a step was taken in the tab's live session (only for a tab joined as a guest).
bool history_result(Session& s, bool undo);

// Whether a step was taken.
EngineResult<bool> session_undo(Session& s);
EngineResult<bool> session_redo(Session& s);

EngineError nothing_to_undo_error();

}  // namespace brendosta::engine
