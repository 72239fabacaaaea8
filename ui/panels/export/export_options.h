#pragma once
// What the export places share: the summary and JSON form of a PDF setting's print options, the file
// name of an export, the default page export, and the steps that export layers (one file through a save
// dialog, several through a folder dialog). The editors are in export_options_draw.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.h"
#include "model/document.h"
#include "model/export_settings.h"
#include "ui/i18n/lookup.h"
#include "ui/panels/ui_step.h"

namespace brendosta::ui {

// A finite bleed above 0.
bool usable_bleed(double bleed);
// {"bleed", "cropMarks", "bleedMarks", "cmyk"}; the bleed within 0 … 144, 0 when not finite.
json::Json print_options_to_json(const model::PrintSettings& options);
// "3 mm bleed, crop marks, bleed marks, CMYK", "RGB, no bleed", "Crop marks, RGB" …
std::string print_summary(const model::PrintSettings& options);
// {name}{label}.{extension}: the layer's name (when asked for and it exists) or the fallback.
std::string export_file_name(const model::Document& doc, model::NodeId layer, bool use_layer_name,
                             const model::ExportSetting& setting, std::string_view fallback);
// Scale 1, PNG, contents only, outlined text and simplified strokes.
model::ExportSetting default_page_export_setting();
// A committed bleed text read as a length, kept only up to 144 points.
std::optional<double> committed_bleed(std::string_view text);

// The parameters of file.export for one layer and setting (the path comes from the dialog).
json::Json export_params(model::NodeId id, const model::ExportSetting& setting);
// The page's top-level layers into "{page}.png" ("Page" when the page is missing), through a save dialog.
std::vector<UiStep> page_png_export_steps(const model::Document& doc, model::NodeId page);
// The layers by their export settings (or, with `assets`, the assets they use): nothing without items,
// one file through a save dialog proposing the name after its last "/", several into a chosen folder.
std::vector<UiStep> export_nodes_steps(const model::Document& doc, const std::vector<model::NodeId>& ids,
                                       bool assets);

struct OptionBox {
    std::string_view label;
    std::string_view key;
    bool svg_only;
};
inline constexpr OptionBox kExportOptionBoxes[] = {
    {i18n::tr_key("Contents only"), "contentsOnly", false},
    {i18n::tr_key("Include bounding box"), "includeBoundingBox", false},
    {i18n::tr_key("Outline text"), "svgOutlineText", true},
    {i18n::tr_key("Include id attribute"), "svgIdAttribute", true},
    {i18n::tr_key("Simplify stroke"), "svgSimplifyStroke", true},
};
bool export_option_value(const model::ExportSetting& setting, std::string_view key);

}  // namespace brendosta::ui
