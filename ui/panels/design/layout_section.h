#pragma once
// The layout section of the design panel: the header with "Add auto layout" or "Remove auto layout",
// the direction row, the dimensions (size, sizing, limits), the alignment box with the gap controls,
// baselines, padding, the cross gap or the grid counts, the advanced rows, the selection's spacing, a
// grid child's cell and "Clip content". Every change leaves as a command.

#include <span>

#include "model/document.h"
#include "ui-support/ui.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

using model::NodeId;

void auto_layout_section(AppState& app, ui_support::Ui& ui, const model::Document& doc,
                         std::span<const NodeId> ids);
// The gap mode menu: "Fixed" and the three automatic distributions, one `node.set` of `mainAlign`.
void spacing_mode_menu(AppState& app, ui_support::Ui& ui, std::span<const NodeId> ids);

}  // namespace brendosta::ui
