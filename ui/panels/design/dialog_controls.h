#pragma once
// The batch rename dialog's token buttons: each appends its placeholder to the pattern and gives the
// keyboard back to the pattern field.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "ui-support/ui.h"

namespace brendosta::ui {

// The placeholders the three token buttons append: "$&", "$n", "$N".
inline constexpr std::array<std::string_view, 3> kRenameTokens = {"$&", "$n", "$N"};
void append_rename_token(std::string& pattern, std::size_t token);
// The three buttons side by side from the left of `row`; a click appends its code and gives the keyboard back
// to the pattern field.
void rename_token_buttons(ui_support::Ui& ui, ui_support::Rect row, std::string& pattern,
                          ui_support::WidgetId pattern_field);

}  // namespace brendosta::ui
