#pragma once
// The assets view's libraries picker: a header with a way back to the listing, then the form that
// publishes this file as a team library, lists the libraries the file uses (remove, swap) and adds more.

#include <functional>

#include "ui-support/ui.h"

namespace brendosta::ui {

struct AppState;

// Draws the picker into `area` and runs what was clicked; the back button clears the picker mode.
void libraries_picker(AppState& app, ui_support::Ui& ui, ui_support::Rect area);

// A popup under `anchor` that opens when `open` is set and stays until its body closes it or the user
// clicks elsewhere; its body paints in the popup's own list.
void asset_popup(ui_support::Ui& ui, ui_support::WidgetId id, bool open, ui_support::Rect anchor,
                 const std::function<void(ui_support::Ui&)>& body);

}  // namespace brendosta::ui
