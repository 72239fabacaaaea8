/*
 * Fills the pop-up with the frame-or-group choice, then the presets under their category headings.
 * The table is walked in order and a heading is drawn whenever the category changes, so a
 * category's presets must be adjacent. A pick sends the new size for all ids in one call and
 * closes the pop-up.
 */
#include "ui/panels/design/frame_presets_menu.h"

#include <imgui.h>

#include "base/number_text.h"
#include "engine/reports/presets.h"
#include "ui/panels/properties/design_menus_draw.h"
#include "ui/panels/properties/live_edit.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

void frame_presets_menu(AppState& app, ui_support::Ui& ui, std::span<const NodeId> ids) {
    frame_or_group_menu(app, ui, ids, true);
    menu_separator(ui);
    std::string_view previous;
    for (std::size_t i = 0; i < engine::kFramePresets.size(); ++i) {
        const engine::FramePreset& p = engine::kFramePresets[i];
        if (i == 0 || p.category != previous) {
            const auto g = ui.text(tr(p.category), kUiFontSize, ui_support::FontFamily::semibold);
            const ui_support::Rect r = ui.allocate(ui.available_width(), 26);
            ui.painter().galley(g, {r.x0 + 8, (r.y0 + r.y1) / 2 - g->height / 2}, ui.tokens()[6]);
            previous = p.category;
        }
        const std::string size = frame_preset_size_text(p.width, p.height);
        // The id comes from the table index, so equal names in two categories would not clash.
        if (menu_item(ui, ui_support::keyed_number("frame_preset", i), p.name, size)) {
            json::Json props = json::Json::object();
            props["width"] = json::json_f64(p.width);
            props["height"] = json::json_f64(p.height);
            node_set_for_ids(app, ids, std::move(props));
            // ImGui closes the pop-up being built, so this has to run inside the menu body.
            ImGui::CloseCurrentPopup();
        }
    }
}

}  // namespace brendosta::ui
