#pragma once
// What the canvas tells the accessibility tree: the selection of the active tab in words, and the
// keyboard selection box while it is open.

#include <string>

#include "geom/geom.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

// Rounded to two decimals; a whole number without a point; a value that is not finite as empty text.
std::string spoken_number(double v);

// "{page}, nothing selected", "{n} layers selected" or "{name}, {kind}, {w} by {h}, selected"; empty
// without an active tab or when the one selected layer is not in the document.
std::string selection_description(const AppState& app);

// The hint read out for the keyboard selection box from (x0, y0) to (x1, y1), page units.
std::string selection_box_description(const geom::Rect& box);

// The canvas's description: the box's while one is open, else the selection's.
std::string canvas_description(const AppState& app);

}  // namespace brendosta::ui
