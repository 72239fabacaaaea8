/*
 * Draws the export editors one frame at a time: each function lays out its rows, compares what the
 * widgets report with the value passed in, and hands back the difference. The setting being edited
 * is never written here, so an edit shows only after the caller has applied it and draws again. An
 * empty optional or an empty vector means that nothing happened in this frame. The page section is
 * split in two: page_png_export returns the steps of a press, and page_export_section, which has
 * the application state, runs them.
 */
#include "ui/panels/export/export_options_draw.h"

#include <algorithm>
#include <cmath>

#include "ui/panels/export/export_options.h"
#include "ui/panels/vector/scale_panel_draw.h"
#include "ui/widgets/text_fields.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

using ui_support::Rect;

std::optional<model::PrintSettings> pdf_print_options(ui_support::Ui& ui, const model::PrintSettings& given,
                                                      std::optional<float> width) {
    model::PrintSettings copy = given;
    const Rect row = ui.allocate(width.value_or(ui.available_width()), kControlHeight);
    const auto label = ui.text(tr("Bleed"), kUiFontSize);
    ui.painter().galley(label, {row.x0, (row.y0 + row.y1) / 2 - label->height / 2}, ui.tokens()[5]);
    // The field starts 8 after the label but at least 48 into the row: a label 30 wide gives 48,
    // one 60 wide gives 68.
    const float field_x = row.x0 + std::max(label->width + 8, 48.0f);
    // At least 48 wide, even when that runs past the row's right edge.
    const Rect field{field_x, row.y0, std::max(field_x + 48, row.x1), row.y1};
    // A stored bleed past two inches shows as the two inches it exports with.
    const std::string shown =
        usable_bleed(given.bleed) ? model::format_mm(std::min(given.bleed, model::kMaxBleed)) : std::string();
    // Text that committed_bleed turns down leaves the bleed as it was, so it causes no change by
    // itself.
    if (auto text =
            inline_text_field(ui, ui_support::key_id("pdf_bleed"), shown, field, tr("0 mm"), tr("Bleed")))
        if (auto bleed = committed_bleed(*text)) copy.bleed = *bleed;
    if (checkbox_row(ui, ui_support::key_id("pdf_crop_marks"), copy.cropMarks, tr("Crop marks")))
        copy.cropMarks = !copy.cropMarks;
    if (checkbox_row(ui, ui_support::key_id("pdf_bleed_marks"), copy.bleedMarks, tr("Bleed marks")))
        copy.bleedMarks = !copy.bleedMarks;
    if (checkbox_row(ui, ui_support::key_id("pdf_cmyk"), copy.cmyk, tr("CMYK colour")))
        copy.cmyk = !copy.cmyk;
    // Tests `given`, not `copy`: a box ticked in this frame brings the hint up once the caller has
    // stored it.
    if (given.bleedMarks && !usable_bleed(given.bleed))
        label_galley(ui, tr("Bleed marks need a bleed"), ui.tokens()[6]);
    const bool bleed_changed = copy.bleed != given.bleed || std::isnan(copy.bleed) || std::isnan(given.bleed);
    if (bleed_changed || copy.cropMarks != given.cropMarks || copy.bleedMarks != given.bleedMarks ||
        copy.cmyk != given.cmyk)
        return copy;
    return std::nullopt;
}

std::optional<json::Json> svg_options_patch(ui_support::Ui& ui, const model::ExportSetting& setting) {
    std::optional<json::Json> patch;
    for (const OptionBox& box : kExportOptionBoxes) {
        // A PNG setting therefore draws the first two boxes, an SVG setting all five.
        if (box.svg_only && setting.format != model::ExportFormat::svg) continue;
        const bool value = export_option_value(setting, box.key);
        if (checkbox_row(ui, ui_support::key_id(box.key), value, tr(box.label))) {
            // A fresh object for each click, so the patch carries one key.
            json::Json p = json::Json::object();
            p[std::string(box.key)] = !value;
            patch = std::move(p);
        }
    }
    return patch;
}

std::vector<UiStep> page_png_export(ui_support::Ui& ui, const model::Document& doc, model::NodeId page) {
    section_header(ui, tr("Export"), {}, false);
    const auto& t = ui.tokens();
    // The same full-width button as a selection's export.
    if (wide_button_row(ui, ui_support::key_id("export_page_png"), 40, 8, t[4], t[5], t[10],
                        tr("Export page as PNG")))
        return page_png_export_steps(doc, page);
    return {};
}

void page_export_section(AppState& app, ui_support::Ui& ui, const model::Document& doc, model::NodeId page) {
    const std::vector<UiStep> steps = page_png_export(ui, doc, page);
    if (!steps.empty()) run_ui_steps(app, steps);
}

}  // namespace brendosta::ui
