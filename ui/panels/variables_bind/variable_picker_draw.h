#pragma once
// The binding widgets of the property rows and the variable picker they open: a bound variable's chip
// with its detach button, the full-width bound row, the "Apply variable" button, the number field that
// binds, and the popup the window layout shows every frame while a request is pending.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/document.h"
#include "ui-support/ui.h"
#include "ui/panels/variables_bind/variable_binding.h"
#include "ui/state/app_state.h"
#include "ui/widgets/number_field.h"

namespace brendosta::ui {

// The bound variable's field over `rect` when every layer shares one (true), else nothing (false): the
// caller then draws its own editor.
bool bound_variable_chip(AppState& app, ui_support::Ui& ui, std::span<const NodeId> ids,
                         std::string_view field, VariableTypeFilter type, ui_support::Rect rect);
// A full-width 32-point row holding the bound variable's field; nothing when the property is not bound.
void bound_row(AppState& app, ui_support::Ui& ui, std::span<const NodeId> ids, std::string_view field,
               VariableTypeFilter type, const FieldLabel& label, float width);
// The 18-point "Apply variable" button at the right end of `row`; true on a click.
bool variable_button(ui_support::Ui& ui, ui_support::Rect row, ui_support::WidgetId id);
// The number field of a bindable property: the bound chip when every layer shares a variable, else the
// plain field with the variable button. Detach and picking are handled here (number variables).
NumberFieldOutput number_field_with_variable(AppState& app, ui_support::Ui& ui, ui_support::WidgetId id,
                                             std::span<const NodeId> ids, std::string_view field,
                                             NumberFieldArgs args);

// One 26-point row of the list: a swatch or the variable icon with its value, then the name.
bool variable_picker_row(ui_support::Ui& ui, const model::Document& owner, const model::Variable& variable,
                         float width);
ui_support::Response variable_picker_group_header(ui_support::Ui& ui, const PickerGroup& group);

struct PickerPopupInput {
    std::string* search = nullptr;
    std::span<const PickerGroup> groups;
    const model::Document* doc = nullptr;
    std::span<const LoadedLibrary> libraries;
    VariableTypeFilter type = VariableTypeFilter::any;
    bool just_opened = false;  // the first frame of a request: the caret goes to the search field
};
// The popup's body: title, search, the groups' rows or the empty text; the pick, when one was clicked.
std::optional<PickedVariable> variable_picker_popup(ui_support::Ui& ui, const PickerPopupInput& in);

// Once per frame: shows the pending request's picker; a pick runs its command, Escape or a press outside
// closes without one.
void show_variable_picker(AppState& app, ui_support::Ui& ui);

}  // namespace brendosta::ui
