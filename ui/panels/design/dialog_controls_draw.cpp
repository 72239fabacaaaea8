/*
 * Lays the token buttons out from left to right, each as wide as its translated label, and hands
 * the index of a clicked one to append_rename_token.
 */
#include "ui/panels/design/dialog_controls.h"

#include "ui/i18n/lookup.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

using ui_support::Rect;
using ui_support::Ui;
using ui_support::WidgetId;

void rename_token_buttons(Ui& ui, Rect row, std::string& pattern, WidgetId pattern_field) {
    // Shares its index with kRenameTokens, so both orders must match: index 1 reads "Number ↑" and
    // appends "$n".
    static constexpr std::array<std::string_view, 3> kLabels = {
        i18n::tr_key("Current name"), i18n::tr_key("Number \u2191"), i18n::tr_key("Number \u2193")};
    float x = row.x0;
    for (std::size_t i = 0; i < kLabels.size(); ++i) {
        const std::string_view label = tr(kLabels[i]);
        const float w = text_button_width(ui, label);
        if (text_button_at(ui, ui_support::child_id(pattern_field, kRenameTokens[i]),
                           {x, row.y0, x + w, row.y1}, label, false, true)
                .clicked) {
            append_rename_token(pattern, i);
            ui.request_focus(pattern_field);
        }
        x += w + 6;
    }
}

}  // namespace brendosta::ui
