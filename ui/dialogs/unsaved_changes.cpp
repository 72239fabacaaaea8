/*
 * Asks whether to save a document's changes and passes the choice to the close flow's answer
 * function. show_unsaved_changes_dialog checks that the current window is the one to ask in and
 * finds the document's name; unsaved_changes_body lays out the texts and buttons and returns a
 * choice only in the frame of the click.
 */
#include "ui/dialogs/unsaved_changes.h"

#include <algorithm>

#include "engine/session.h"
#include "ui/i18n/lookup.h"
#include "ui/state/app_state.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

using ui_support::Rect;

// The values are matched by position, so their order must follow the fields of UnsavedTexts.
UnsavedTexts unsaved_dialog_texts(std::string_view name) {
    return {std::string(i18n::tr_or_key("Unsaved changes")),
            i18n::tr_format("Do you want to save the changes to {name}?", {{"name", name}}),
            std::string(i18n::tr_or_key("Your changes will be lost if you don't save them.")),
            std::string(i18n::tr_or_key("Save")),
            std::string(i18n::tr_or_key("Don't Save")),
            std::string(i18n::tr_or_key("Cancel"))};
}

std::optional<UnsavedChoice> unsaved_changes_body(ui_support::Ui& ui, ui_support::WidgetId id,
                                                  const UnsavedTexts& texts) {
    const auto& t = ui.tokens();
    const float width = std::min(ui.available_width(), kUnsavedDialogWidth);
    auto paragraph = [&](std::string_view text) {
        // The text is laid out before space is taken, because its wrapped height decides how much
        // is needed.
        const auto g = ui.text(text, 12, ui_support::FontFamily::proportional, width);
        const Rect r = ui.allocate(width, g->height);
        ui.painter().galley(g, {r.x0, r.y0}, t[5]);
    };
    paragraph(texts.question);
    ui.allocate(width, 4);
    paragraph(texts.warning);
    ui.allocate(width, 12);
    const Rect row = ui.allocate(width, kControlHeight);
    const float save_w = text_button_width(ui, texts.save);
    const float dont_w = text_button_width(ui, texts.dont_save);
    const float cancel_w = text_button_width(ui, texts.cancel);
    // Each button is placed from the left edge of the one before. In a row ending at 360, a Save
    // 60 wide spans 300 to 360 and a Don't Save 80 wide spans 212 to 292.
    const Rect save{row.x1 - save_w, row.y0, row.x1, row.y1};
    const Rect dont{save.x0 - 8 - dont_w, row.y0, save.x0 - 8, row.y1};
    const Rect cancel{dont.x0 - 8 - cancel_w, row.y0, dont.x0 - 8, row.y1};
    std::optional<UnsavedChoice> choice;
    if (text_button_at(ui, ui_support::child_id(id, "cancel"), cancel, texts.cancel, false, true).clicked)
        choice = UnsavedChoice::cancel;
    if (text_button_at(ui, ui_support::child_id(id, "dont_save"), dont, texts.dont_save, false, true).clicked)
        choice = UnsavedChoice::dont_save;
    if (text_button_at(ui, ui_support::child_id(id, "save"), save, texts.save, true, true).clicked)
        choice = UnsavedChoice::save;
    return choice;
}

void show_unsaved_changes_dialog(AppState& app, ui_support::Ui& ui, bool closed) {
    const CloseFlow& flow = app.close_flow;
    if (flow.state != CloseState::asking || window_showing(app, flow.asked) != app.current_window) return;
    // Stays empty when the asked tab is gone or has no document.
    std::string name;
    for (const engine::DocumentTab& tab : app.session.tabs)
        if (tab.id == flow.asked && tab.document) name = tab.document->name;
    std::optional<UnsavedChoice> choice =
        unsaved_changes_body(ui, ui_support::key_id("unsaved_changes"), unsaved_dialog_texts(name));
    // The dialog's close button counts as Cancel and overrides a button pressed in the same frame.
    if (closed) choice = UnsavedChoice::cancel;
    if (!choice) return;
    if (flow.answer) flow.answer(app, *choice);
    if (app.toolkit) app.toolkit->request_repaint(app.current_window);
}

}  // namespace brendosta::ui
