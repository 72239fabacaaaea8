#pragma once
// The export editors drawn through the toolkit: a PDF setting's print options, the content and SVG
// check boxes, and the page export section shown when nothing is selected.

#include <optional>
#include <vector>

#include "json/value.h"
#include "model/document.h"
#include "model/export_settings.h"
#include "ui-support/ui.h"
#include "ui/panels/ui_step.h"

namespace brendosta::ui {

// The edited copy when the bleed or a flag changed in this frame, else none.
// `width`: the rows' width, the room left in the window when none.
std::optional<model::PrintSettings> pdf_print_options(ui_support::Ui& ui, const model::PrintSettings& options,
                                                      std::optional<float> width = std::nullopt);
// {key: flipped value} of the box clicked (the later one when two were), else none.
std::optional<json::Json> svg_options_patch(ui_support::Ui& ui, const model::ExportSetting& setting);
// The "Export" section with its "Export page as PNG" button; the steps of a press.
std::vector<UiStep> page_png_export(ui_support::Ui& ui, const model::Document& doc, model::NodeId page);
// The same as the design panel draws it for a page with nothing selected: a press is carried out.
void page_export_section(AppState& app, ui_support::Ui& ui, const model::Document& doc, model::NodeId page);

}  // namespace brendosta::ui
