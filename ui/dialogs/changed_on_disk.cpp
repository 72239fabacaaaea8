#include "ui/dialogs/changed_on_disk.h"

#include <algorithm>

#include "ui/files/file_actions.h"
#include "ui/i18n/lookup.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

using ui_support::Rect;

std::optional<ChangedOnDiskChoice> changed_on_disk_body(ui_support::Ui& ui, ChangedOnDiskPrompt& prompt,
                                                        float width) {
    const auto& t = ui.tokens();
    width = std::min(ui.available_width(), width);
    auto paragraph = [&](std::string_view text) {
        const auto g = ui.text(text, 12, ui_support::FontFamily::proportional, width);
        const Rect r = ui.allocate(width, g->height);
        ui.painter().galley(g, {r.x0, r.y0}, t[5]);
    };
    paragraph(i18n::tr_format("{path} changed on disk since it was opened", {{"path", prompt.path}}));
    ui.allocate(width, 12);
    const Rect row = ui.allocate(width, kControlHeight);
    const std::string overwrite(i18n::tr_or_key("Overwrite"));
    const std::string save_as = i18n::command_label_lookup(true, "file.saveAs", "Save as\u2026");
    const std::string cancel(i18n::tr_or_key("Cancel"));
    const float overwrite_w = text_button_width(ui, overwrite);
    const float save_as_w = text_button_width(ui, save_as);
    const float cancel_w = text_button_width(ui, cancel);
    const Rect over_r{row.x1 - overwrite_w, row.y0, row.x1, row.y1};
    const Rect save_r{over_r.x0 - 8 - save_as_w, row.y0, over_r.x0 - 8, row.y1};
    const Rect cancel_r{save_r.x0 - 8 - cancel_w, row.y0, save_r.x0 - 8, row.y1};
    prompt.buttons = {std::array{over_r.x0, over_r.y0, over_r.x1, over_r.y1},
                      std::array{save_r.x0, save_r.y0, save_r.x1, save_r.y1},
                      std::array{cancel_r.x0, cancel_r.y0, cancel_r.x1, cancel_r.y1}};
    const ui_support::WidgetId id = ui_support::key_id("changed_on_disk");
    std::optional<ChangedOnDiskChoice> choice;
    if (text_button_at(ui, ui_support::child_id(id, "cancel"), cancel_r, cancel, false, true).clicked)
        choice = ChangedOnDiskChoice::cancel;
    // Keeping both versions is the safe default; writing over the other program's file is not.
    if (text_button_at(ui, ui_support::child_id(id, "save_as"), save_r, save_as, true, true).clicked)
        choice = ChangedOnDiskChoice::save_as;
    if (text_button_at(ui, ui_support::child_id(id, "overwrite"), over_r, overwrite, false, true).clicked)
        choice = ChangedOnDiskChoice::overwrite;
    return choice;
}

void apply_changed_on_disk_choice(AppState& app, ChangedOnDiskChoice choice) {
    const std::optional<ChangedOnDiskPrompt> prompt = std::exchange(app.changed_on_disk, std::nullopt);
    if (!prompt || choice == ChangedOnDiskChoice::cancel) return;
    const engine::DocumentTab* tab = saved_tab_of_active(app);
    // The question was about another tab (closed meanwhile, say): nothing is written.
    if (!tab || tab->id != prompt->document) return;
    if (choice == ChangedOnDiskChoice::save_as) return show_save_as_dialog(app);
    run_ui_command(app, "file.save", json::Json{{"background", true}, {"overwrite", true}});
}

}  // namespace brendosta::ui
