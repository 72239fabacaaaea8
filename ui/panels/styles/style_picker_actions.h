#pragma once
// What the style picker does with the action its body reported: the command it sends and how the open
// request changes. Also the openers of the picker.

#include <span>

#include "ui/panels/styles/style_picker_model.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

// Replaces any open request (its edit dropped unsaved) with one for the targets, at `anchor_y`.
// `anchor_x`, where the opener was clicked across, puts the picker beside its opener.
void open_style_picker(AppState& app, std::span<const NodeId> ids, StylePickerKind kind, float anchor_y,
                       std::optional<float> anchor_x = std::nullopt);
// The automation's opener: the selection, and the style `edit_key` names already in its edit view.
void open_style_picker_for_automation(AppState& app, StylePickerKind kind,
                                      std::optional<std::string> edit_key);
// Sends the edit's name and description when they changed.
void save_style_edit(AppState& app, const StylePickerRequest& request);
// Carries the action out on the request; true when the picker closes.
bool run_style_picker_action(AppState& app, StylePickerRequest& request, const StylePickerAction& action);
// The text being edited with characters selected, for the text kind's shared style.
std::optional<TextSelection> edited_text_selection(const AppState& app);

}  // namespace brendosta::ui
