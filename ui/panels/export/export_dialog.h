#pragma once
// The Export dialog, as values: the layers exported with their own settings (a plan of named files) or
// together as one file in a fixed choice of formats, and the whole document as .fig; what each choice
// asks for. The window lives in export_dialog_draw.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "model/document.h"
#include "model/export_settings.h"
#include "ui/panels/ui_step.h"

namespace brendosta::ui {

using model::NodeId;

inline constexpr std::size_t kExportDialogNames = 6;
inline constexpr float kExportDialogWidth = 320;

struct FixedExport {
    std::string label;  // "PNG @2x", "SVG"
    model::ExportSetting setting;
};
// PNG @1x, @2x, @3x, JPG @2x, WebP @2x, SVG, PDF.
std::vector<FixedExport> fixed_exports();

struct ExportDialogModel {
    bool has_document = false;
    std::string document_name;
    std::vector<NodeId> one_file;     // the selection, else the page's top-level layers
    std::vector<NodeId> planned;      // the selection, else the page and everything under it
    std::vector<std::string> names;   // the first six planned files
    std::optional<std::string> more;  // "and {n} more"
    std::size_t plan_items = 0;
    std::string own_button;        // "Export {n} layers", distinct layers of the plan
    std::string one_file_heading;  // "{n} layers as one file"
    std::vector<FixedExport> fixed;
};
// No document: nothing to export in any way.
ExportDialogModel build_export_dialog(const model::Document* doc, const std::vector<NodeId>& selection,
                                      NodeId page);

struct ExportOwnSettings {};
struct ExportFixedChoice {
    std::size_t index = 0;
};
struct ExportFigChoice {};
using ExportChoice = std::variant<ExportOwnSettings, ExportFixedChoice, ExportFigChoice>;

struct ExportDialogAction {
    std::vector<UiStep> steps;
    bool fig = false;  // the .fig save dialog, whose answer goes through the .fig export notice
    bool close = true;
};
// A fixed setting takes the dialog's print options; with no one-file layers it says "Nothing to export".
ExportDialogAction act_export_dialog(const model::Document* doc, const ExportDialogModel& m,
                                     const ExportChoice& choice, const model::PrintSettings& print);

}  // namespace brendosta::ui
