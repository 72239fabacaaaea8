#pragma once
// Containers other panels draw their rows in: the scroll area of the selection colours, the design
// panel's faded alignment scope (design_layout's disabled_scope). None runs a command; a row's click is its
// panel's business.

#include <cstddef>
#include <functional>
#include <utility>

#include "ui-support/ui.h"

namespace brendosta::ui {

inline constexpr float kSelectionColorRow = 32;
inline constexpr float kSelectionColorsMaxHeight = 240;

// `count` rows of 32 points in a scroll area at most 240 high; `row` is called only for the rows in view,
// with the row's index and rectangle. `disabled`: the whole list does not respond.
void selection_colors_list(ui_support::Ui& ui, std::size_t count, bool disabled,
                           const std::function<void(ui_support::Ui&, std::size_t, ui_support::Rect)>& row);
// The rows of a list scrolled by `scroll` that a window of `height` shows, as [first, last).
std::pair<std::size_t, std::size_t> rows_in_view(std::size_t count, float row_height, float scroll,
                                                 float height);

}  // namespace brendosta::ui
