#pragma once
// The "Selection colors" section of the design panel: one row per distinct colour of the selection.

#include <span>

#include "model/document.h"
#include "ui-support/ui.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

void selection_colors_section(AppState& app, ui_support::Ui& ui, const model::Document& doc,
                              std::span<const model::NodeId> ids);

}  // namespace brendosta::ui
