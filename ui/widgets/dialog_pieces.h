#pragma once
// The full-width option row of the export dialog. It keeps no state.

#include <string_view>

#include "ui-support/ui.h"

namespace brendosta::ui {

// A 320 × 30 row of 12-point text that fills with the hover colour under the pointer; true on a click.
bool option_row(ui_support::Ui& ui, ui_support::WidgetId id, ui_support::Colour text_colour,
                ui_support::Colour hover_colour, std::string_view text);

}  // namespace brendosta::ui
