#pragma once
// The Prototype tab of the right panel and the interaction editor window beside it, drawn from the
// models of proto_tab, interaction_editor and proto_actions.

#include <optional>

#include "ui-support/ui.h"
#include "ui/panels/prototype/proto_tab.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

// The interaction the editor shows, kept in the toolkit's memory under "proto_editor".
std::optional<ProtoEditorTarget> proto_editor_target(const ui_support::WidgetMemory& memory);
void set_proto_editor(ui_support::WidgetMemory& memory, std::optional<ProtoEditorTarget> target);
// Whether the Key/Gamepad field waits for a key ("proto_key_capture").
bool is_capturing_proto_key(const ui_support::WidgetMemory& memory);

// The whole tab, every frame it is shown; it also installs the keyboard's editor hooks.
void proto_interactions_section(AppState& app, ui_support::Ui& ui);

}  // namespace brendosta::ui
