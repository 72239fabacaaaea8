#pragma once
// The colour picker's rows for image and pattern paints, and the image file choice of the kind switch.

#include "model/paint.h"
#include "ui-support/ui.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

// Scale mode and rotation, adjustment presets (with the name field of a new one) and the seven
// adjustment sliders.
void image_rows(AppState& app, ui_support::Ui& ui, const ColorPickerTarget& target, model::Paint& paint);
// Source layer, tile type and alignment, scale and spacing.
void pattern_rows(AppState& app, ui_support::Ui& ui, const ColorPickerTarget& target, model::Paint& paint);
// Asks for an image file; the chosen file becomes the target's paint (read off the interface thread).
void request_picked_image(AppState& app, const ColorPickerTarget& target);

}  // namespace brendosta::ui
