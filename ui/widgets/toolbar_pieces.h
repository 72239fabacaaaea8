#pragma once
// Pieces of the floating toolbars: the rounded pill behind them and the "Done" button that ends vector
// editing.

#include "ui-support/ui.h"

namespace brendosta::ui {

// The pill of `width` × `height`, centred in `area` with its bottom 24 above the area's bottom: three
// soft black rings, the fill and a 1-point outline, corner radius 13. It takes the pointer (id "pill")
// and grows `toolbars`, the frame's rectangle of every toolbar, by itself. Returns the pill's rectangle.
ui_support::Rect toolbar_pill(ui_support::Ui& ui, float width, float height, ui_support::Colour fill,
                              ui_support::Colour stroke, ui_support::Rect area, ui_support::Rect& toolbars);
// A 28-point separator just right of `x`, then a 56 × 28 "Done" button 12 right of it, centred on `cy`;
// all of it times `scale` on a bar drawn smaller.
bool tool_done_button(ui_support::Ui& ui, float x, float cy, float scale = 1);

}  // namespace brendosta::ui
