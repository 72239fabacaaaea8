#pragma once
// The unsaved-changes question the close flow asks (ui/shell/closing): its texts and its body. The
// dialog host draws it in the window that shows the document; the answer goes to the flow.

#include <optional>
#include <string>
#include <string_view>

#include "ui-support/ui.h"
#include "ui/state/close_flow.h"

namespace brendosta::ui {

struct AppState;

inline constexpr float kUnsavedDialogWidth = 360;
inline constexpr float kUnsavedDialogPadding = 16;
inline constexpr float kUnsavedDialogHeight = 136;

// The question's texts for the document's name: title, question, warning.
struct UnsavedTexts {
    std::string title, question, warning, save, dont_save, cancel;
};
UnsavedTexts unsaved_dialog_texts(std::string_view name);
// The dialog's body, at most 360 wide: the question, the warning, and Cancel, Don't Save and Save laid
// from the right; the button pressed this frame.
std::optional<UnsavedChoice> unsaved_changes_body(ui_support::Ui& ui, ui_support::WidgetId id,
                                                  const UnsavedTexts& texts);
// Shows the body while the flow asks, in the window that shows the document, and applies the answer.
// The dialog window around it (title, close button) is the dialog host's: `closed` is its close button.
void show_unsaved_changes_dialog(AppState& app, ui_support::Ui& ui, bool closed);

}  // namespace brendosta::ui
