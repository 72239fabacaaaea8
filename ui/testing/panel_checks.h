#pragma once
// A panel area's checks: each names an input, the panel's action under test and the exact steps it must
// hand over. Tests of the area run them (the steps, and that nothing in the input was written), check
// that every command id is one the system knows, and replay the commands with their exact parameters
// through the engine on the check's own document. Checks are registered when the test program loads,
// so every test case of a run (each in a process of its own) sees all of them.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/errors.h"
#include "engine/session.h"
#include "ui/panels/panel_input.h"
#include "ui/panels/ui_step.h"

namespace brendosta::ui::testing {

struct PanelCheck {
    std::string name;
    std::function<PanelInput()> input;
    std::function<std::vector<UiStep>(const PanelInput&)> act;
    std::vector<UiStep> expected;
};

void register_panel_checks(std::string_view area, std::vector<PanelCheck> checks);
// Empty for an area nobody registered.
const std::vector<PanelCheck>& panel_checks(std::string_view area);

// `static const PanelCheckRegistration r("layers", {...});` at namespace scope of a test file.
struct PanelCheckRegistration {
    PanelCheckRegistration(std::string_view area, std::vector<PanelCheck> checks) {
        register_panel_checks(area, std::move(checks));
    }
};

// The command ids of the steps, in order (a file dialog's follow-up command included).
std::vector<std::string> step_command_ids(std::span<const UiStep> steps);

struct ReplayedCommand {
    std::string id;
    bool registered = true;  // false: this build's registry lacks the id, so it was not run
    std::optional<engine::EngineError> error;
};
// Runs the steps' commands through execute_command on the session, in order, opening and ending the
// engine's gesture as their modes say; the other steps are the interface's and are skipped.
std::vector<ReplayedCommand> replay_steps(engine::Session& s, std::span<const UiStep> steps);

}  // namespace brendosta::ui::testing
