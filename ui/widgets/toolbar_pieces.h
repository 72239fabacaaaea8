#pragma once
// The "Done" button of the floating toolbars that ends vector editing.

#include "ui-support/ui.h"

namespace brendosta::ui {

// A 28-point separator just right of `x`, then a 56 × 28 "Done" button 12 right of it, centred on `cy`;
// all of it times `scale` on a bar drawn smaller.
bool tool_done_button(ui_support::Ui& ui, float x, float cy, float scale = 1);

}  // namespace brendosta::ui
