#pragma once
// The Export section of the design panel drawn through the toolkit: header with its plus action, one row
// per shared setting (a PDF's print row under it), the preview and the export button.

#include <span>

#include "model/document.h"
#include "ui-support/ui.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

void export_section(AppState& app, ui_support::Ui& ui, const model::Document& doc,
                    std::span<const model::NodeId> ids);

}  // namespace brendosta::ui
