#pragma once
// Small pieces of dialogs, popups and inline forms: caption labels, the confirm-and-cancel pair, the body
// of a delete confirmation and the full-width option row of the export dialog. None keeps state.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "ui-support/ui.h"

namespace brendosta::ui {

// An 11-point label in the colour.
void caption_label(ui_support::Ui& ui, std::string_view text, ui_support::Colour colour);
ui_support::Response dialog_caption_label(ui_support::Ui& ui, ui_support::Colour colour,
                                          std::string_view text);

inline constexpr int kConfirmPrimary = 1, kConfirmCancel = 0, kConfirmNone = 2;
// 1 when the primary button was clicked (whatever "Cancel" did), else 0 for "Cancel", else 2.
int confirm_cancel_outcome(bool primary_clicked, bool cancel_clicked);
// A row across the width, 24 high: the primary button at the right, "Cancel" 8 points left of it. A
// disabled primary button never yields 1.
int confirm_cancel_buttons(ui_support::Ui& ui, ui_support::WidgetId id, std::string_view primary_label,
                           bool primary_enabled);

struct DeleteEntry {
    std::string id;  // the entry's identifier text
    bool operator==(const DeleteEntry&) const = default;
};
struct CancelDelete {
    bool operator==(const CancelDelete&) const = default;
};
using DeleteAction = std::variant<DeleteEntry, CancelDelete>;

// "Delete “{name}”? This can't be undone." over "Cancel" and "Delete"; the slot is replaced every frame:
// the entry's id on "Delete", a cancel on "Cancel", nothing otherwise.
void delete_confirmation_body(ui_support::Ui& ui, ui_support::WidgetId id, std::string_view entry_id,
                              std::string_view entry_name, ui_support::Colour colour,
                              std::optional<DeleteAction>& slot);

// The indent rounded to the nearest 1/32 point.
float inline_form_indent(float indent);
// The caller's inline form, indented, under an identity of its own (derived from `id`) so its widgets
// keep their state apart from the row's; the rows after it start where they did before.
void indented_inline_form(ui_support::Ui& ui, ui_support::WidgetId id, float indent,
                          const std::function<void(ui_support::Ui&, ui_support::WidgetId)>& form);

// A 320 × 30 row of 12-point text that fills with the hover colour under the pointer; true on a click.
bool option_row(ui_support::Ui& ui, ui_support::WidgetId id, ui_support::Colour text_colour,
                ui_support::Colour hover_colour, std::string_view text);

}  // namespace brendosta::ui
