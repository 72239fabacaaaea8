#pragma once
// Menus through the painter: the drawing steps the menu rows leave, their texts as galleys.

#include <span>

#include "ui-support/galley.h"
#include "ui-support/painter.h"
#include "ui/menus/menu_rows.h"

namespace brendosta::ui {

// Text sizes as the galleys lay them out at `ppp` pixels per point.
MeasureText galley_measure(ui_support::GalleyCache& galleys, float ppp);

void paint_menu_steps(ui_support::Painter& painter, std::span<const MenuDrawStep> steps,
                      ui_support::GalleyCache& galleys, float ppp);

}  // namespace brendosta::ui
