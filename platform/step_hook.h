#pragma once
// A point between two steps of a file operation where a test acts as another program would (replacing
// the file that was just read, say), so that a race is reproduced at one exact moment. The programs
// install none.

#include <functional>
#include <string_view>

namespace brendosta::platform {

// The steps named: "read" after a document's bytes were read from its file; "staged" after a save's
// staging file is written, before the target is checked again and replaced.
using StepHook = std::function<void(std::string_view step)>;

// Replaces the hook (none to remove it); called on whichever thread reaches the step.
void set_step_hook(StepHook hook);
void run_step_hook(std::string_view step);

}  // namespace brendosta::platform
