/*
 * Draws the name field under its caption and the description area below it, and passes back what
 * each reports as edited; nothing is stored here.
 */
#include "ui/panels/versions/branch_fields.h"

#include "ui/widgets/text_fields.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

BranchFieldsEdit branch_fields(ui_support::Ui& ui, ui_support::WidgetId id, BranchNameLabel label,
                               std::string_view name, std::string_view description) {
    const std::string_view caption = tr(label == BranchNameLabel::title ? "Title" : "Branch name");
    BranchFieldsEdit out;
    label_galley(ui, caption, ui.tokens()[6]);
    // The field's space is taken after the caption is laid out, which puts it underneath.
    const ui_support::Rect field = ui.allocate(ui.available_width(), kControlHeight);
    out.name = inline_text_field(ui, ui_support::child_id(id, "name"), name, field, {}, caption);
    out.description =
        text_area(ui, ui_support::child_id(id, "description"), description, tr("Describe what changed"));
    return out;
}

}  // namespace brendosta::ui
