#include "ui/widgets/dialog_pieces.h"

#include <cmath>

#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

using ui_support::Rect;

void caption_label(ui_support::Ui& ui, std::string_view text, ui_support::Colour colour) {
    label_galley(ui, text, colour);
}

ui_support::Response dialog_caption_label(ui_support::Ui& ui, ui_support::Colour colour,
                                          std::string_view text) {
    return label_galley(ui, text, colour);
}

int confirm_cancel_outcome(bool primary_clicked, bool cancel_clicked) {
    if (primary_clicked) return kConfirmPrimary;
    if (cancel_clicked) return kConfirmCancel;
    return kConfirmNone;
}

int confirm_cancel_buttons(ui_support::Ui& ui, ui_support::WidgetId id, std::string_view primary_label,
                           bool primary_enabled) {
    const std::string_view cancel = tr("Cancel");
    const Rect row = ui.allocate(ui.available_width(), kControlHeight);
    const float primary_w = text_button_width(ui, primary_label);
    const float cancel_w = text_button_width(ui, cancel);
    const Rect primary{row.x1 - primary_w, row.y0, row.x1, row.y1};
    const Rect cancel_rect{primary.x0 - 8 - cancel_w, row.y0, primary.x0 - 8, row.y1};
    const bool p =
        text_button_at(ui, ui_support::child_id(id, "primary"), primary, primary_label, true, primary_enabled)
            .clicked;
    const bool c =
        text_button_at(ui, ui_support::child_id(id, "cancel"), cancel_rect, cancel, false, true).clicked;
    return confirm_cancel_outcome(p && primary_enabled, c);
}

void delete_confirmation_body(ui_support::Ui& ui, ui_support::WidgetId id, std::string_view entry_id,
                              std::string_view entry_name, ui_support::Colour colour,
                              std::optional<DeleteAction>& slot) {
    const std::string question =
        tr_format("Delete \u201c{name}\u201d? This can't be undone.", {{"name", std::string(entry_name)}});
    caption_label(ui, question, colour);
    ui.allocate(ui.available_width(), 8);
    switch (confirm_cancel_buttons(ui, id, tr("Delete"), true)) {
        case kConfirmPrimary:
            slot = DeleteEntry{std::string(entry_id)};
            break;
        case kConfirmCancel:
            slot = CancelDelete{};
            break;
        default:
            slot.reset();
    }
}

float inline_form_indent(float indent) {
    return std::round(indent * 32) / 32;
}

void indented_inline_form(ui_support::Ui& ui, ui_support::WidgetId id, float indent,
                          const std::function<void(ui_support::Ui&, ui_support::WidgetId)>& form) {
    const float by = inline_form_indent(indent);
    if (!std::isfinite(by)) return;
    ui.indent(by);
    if (form) form(ui, ui_support::child_id(id, "inline_form"));
    ui.indent(-by);
}

bool option_row(ui_support::Ui& ui, ui_support::WidgetId id, ui_support::Colour text_colour,
                ui_support::Colour hover_colour, std::string_view text) {
    const Rect r = ui.allocate(320, 30);
    const ui_support::Response resp = ui.interact(id, r, ui_support::Sense::click);
    if (resp.hovered) ui.painter().fill_rect(r, hover_colour, 5);
    const auto g = ui.text(text, 12);
    ui.painter().galley(g, {r.x0 + 10, (r.y0 + r.y1) / 2 - g->height / 2}, text_colour);
    record_node(ui.memory(), id, AccessNode{AccessRole::button, std::string(text), {}, {}, {}, r});
    return resp.clicked;
}

}  // namespace brendosta::ui
