#pragma once
// The "Local variables" window and its "Edit variable" window, drawn by the dialog host while
// `variables_window` is set: the header with export, import and close, the collections column with its
// groups and library sources, and the table of the chosen collection with one column per mode.

#include <optional>
#include <string>
#include <string_view>

#include "ui-support/ui.h"
#include "ui/panels/variables/variables_window.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

void show_variables_window(AppState& app, ui_support::Ui& ui);
// The same two windows, each in a native window of its own: the "Local variables" body over the whole
// `area` with its pickers above it, and the "Edit variable" body inside the dialog margins.
void local_variables_in_own_window(AppState& app, ui_support::Ui& ui, ui_support::Rect area);
void variable_details_in_own_window(AppState& app, ui_support::Ui& ui, ui_support::Rect area);
// The height of the "Edit variable" rows for the variable: its scope rows, when it has any, below the
// name, description, publishing and code-syntax rows.
float variable_details_height(const model::Variable& variable);
// Closes the window, and with it a variable's colour picker; the window's kept snapshot is let go.
void close_variables_window(AppState& app);

// Replaces the rename target and asks the next rename field for the keyboard focus.
void begin_rename(VariablesWindowState& state, RenameTarget target);
// The in-place name field of the item being renamed; the committed text on the frame it is committed.
std::optional<std::string> rename_cell(ui_support::Ui& ui, VariablesWindowState& state,
                                       const RenameTarget& target, std::string_view current,
                                       ui_support::Rect rect, float size);
// Runs `variable.createCollection` and selects the new collection with its name open for editing.
void create_collection(AppState& app, const model::Document& doc, VariablesWindowState& state);

// One value cell of the table (nothing when the variable has no value in the mode).
void variable_cell(AppState& app, ui_support::Ui& ui, const model::Variables& vars, bool read_only,
                   const model::Variable& variable, const model::Collection& collection,
                   std::string_view mode, ui_support::Rect rect);
// The body of the "Edit variable" window for a variable of this file.
void variable_details_body(AppState& app, ui_support::Ui& ui, const model::Variable& variable,
                           ui_support::Colour label_colour);

}  // namespace brendosta::ui
