/*
 * Draws the preset list as clickable rows and runs the preset that was clicked. frame_preset_rows
 * delivers the rows before the loop starts, so toggling a heading changes the flag in memory but
 * not the rows of this pass. Each row is also given an accessibility button, with its open state
 * or size as extra detail.
 */
#include <imgui.h>

#include <array>
#include <string>

#include "engine/reports/presets.h"
#include "ui/a11y/access_tree.h"
#include "ui/icons/icons.h"
#include "ui/panels/design/frame_presets.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

using ui_support::FontFamily;
using ui_support::Rect;
using ui_support::Response;
using ui_support::Sense;

void frame_presets_panel(AppState& app, ui_support::Ui& ui) {
    const auto& t = ui.tokens();
    (void)section_header(ui, tr("Frame"), {}, false);
    std::optional<std::string_view> chosen;
    for (const FramePresetRow& row : frame_preset_rows(ui.memory())) {
        if (row.heading) {
            const Rect r = ui.allocate(ui.available_width(), kPresetCategoryRow);
            const ui_support::WidgetId id = frame_preset_category_id(row.category);
            const Response resp = ui.interact(id, r, Sense::click);
            if (resp.hovered) ui.painter().fill_rect({r.x0 + 8, r.y0 + 2, r.x1 - 8, r.y1 - 2}, t[10], 5);
            // Icon and text are centred on the row's middle: a heading from y 100 to 132 has cy
            // 116 and a chevron from 111 to 121.
            const float cy = (r.y0 + r.y1) / 2;
            paint_icon(ui.painter(), {r.x0 + 15, cy - 5, r.x0 + 25, cy + 5},
                       row.open ? Icon::Chevron : Icon::ChevronRight, t[9], ui.ppp());
            const std::string_view name = tr(row.category);
            const auto g = ui.text(name, kUiFontSize, FontFamily::semibold);
            ui.painter().galley(g, {r.x0 + 32, cy - g->height / 2}, t[5]);
            a11y_button(ui, resp, name);
            // The node may be absent, hence the test. It gets the state this pass has drawn,
            // before a click below flips it.
            if (TreeNode* n = frame_node(ui.memory(), id)) n->expanded = row.open;
            if (resp.clicked) toggle_frame_preset_category(ui.memory(), row.category);
            // A heading's preset is 0, a valid index, so going on would draw the table's first
            // preset as well.
            continue;
        }
        const engine::FramePreset& p = engine::kFramePresets[row.preset];
        const Rect r = ui.allocate(ui.available_width(), kPresetRow);
        const Response resp =
            ui.interact(ui_support::keyed_number("frame_preset_row", row.preset), r, Sense::click);
        if (resp.hovered) ui.painter().fill_rect({r.x0 + 8, r.y0 + 1, r.x1 - 8, r.y1 - 1}, t[10], 5);
        const float cy = (r.y0 + r.y1) / 2;
        const auto name = ui.text(p.name, kUiFontSize);
        ui.painter().galley(name, {r.x0 + 32, cy - name->height / 2}, t[5]);
        // The table never changes: its size texts are made once.
        static const std::array<std::string, engine::kFramePresets.size()> kSizes = [] {
            // Filled in table order, so row.preset indexes both the sizes and the presets.
            std::array<std::string, engine::kFramePresets.size()> out;
            for (std::size_t i = 0; i < out.size(); ++i)
                out[i] =
                    frame_preset_size_label(engine::kFramePresets[i].width, engine::kFramePresets[i].height);
            return out;
        }();
        const std::string& size_text = kSizes[row.preset];
        const auto size = ui.text(size_text, kUiFontSize);
        // Subtracting the text's width aligns it right, ending 16 before the edge.
        ui.painter().galley(size, {r.x1 - 16 - size->width, cy - size->height / 2}, t[6]);
        a11y_button(ui, resp, p.name);
        if (TreeNode* n = frame_node(ui.memory(), resp.id)) n->value = size_text;
        // Only noted here, so that the commands run after the last row is drawn and not in the
        // middle of the list.
        if (resp.clicked) chosen = p.name;
    }
    if (chosen) choose_frame_preset(app, *chosen);
}

}  // namespace brendosta::ui
