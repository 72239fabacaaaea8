#pragma once
// The question asked when a save would write over a file that another program changed since the tab
// read or wrote it: write over it anyway, save the document elsewhere, or leave the file alone.

#include <optional>

#include "ui-support/ui.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

inline constexpr float kChangedOnDiskWidth = 380;

enum class ChangedOnDiskChoice : std::uint8_t { overwrite, save_as, cancel };

// The question's text and its three buttons, whose places it keeps in the prompt; the choice made this
// frame.
std::optional<ChangedOnDiskChoice> changed_on_disk_body(ui_support::Ui& ui, ChangedOnDiskPrompt& prompt,
                                                        float width);
// Closes the question and does what was chosen: Overwrite saves the tab over the file, Save as... asks
// for another place.
void apply_changed_on_disk_choice(AppState& app, ChangedOnDiskChoice choice);

}  // namespace brendosta::ui
