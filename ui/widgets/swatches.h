#pragma once
// Paint swatches: a solid colour with its transparency shown against a checkerboard, a gradient as 16
// strips, images and patterns as an icon tile.

#include <span>
#include <string>

#include "model/paint.h"
#include "ui-support/painter.h"
#include "ui-support/ui.h"

namespace brendosta::ui {

// Cells of `cell` points, dark where row + column is odd, the last row and column clipped. Given the
// pixels per point, a small board whose corner is on a whole pixel may be drawn from a kept image.
void checkerboard(ui_support::Painter& painter, ui_support::Rect rect, float cell, float ppp = 0);
void paint_swatch(ui_support::Painter& painter, ui_support::Rect rect, const model::Paint& paint,
                  ui_support::Colour divider, float ppp);
// The swatch without its outline, for rows that draw their outlines together.
void paint_swatch_fill(ui_support::Painter& painter, ui_support::Rect rect, const model::Paint& paint,
                       float ppp);
// The outlines of `count` swatches `side` points square in a row, `step` points apart, the first at
// `first`: on whole pixels one kept image for the row, a single quad.
void swatch_outlines(ui_support::Painter& painter, ui_support::Point first, std::size_t count, float side,
                     float step, ui_support::Colour divider, float ppp);
// A swatch that answers the pointer. Its accessible node is made only while a consumer reads the tree or
// the swatch has the focus; `outlined` false leaves the outline to the row (swatch_outlines).
ui_support::Response swatch_button(ui_support::Ui& ui, ui_support::WidgetId id, const model::Paint& paint,
                                   float side, bool outlined = true);
// The swatch button's place and its answer to the pointer, painting nothing: for rows that paint their
// swatches together (paint_solid_swatches).
ui_support::Response swatch_area(ui_support::Ui& ui, ui_support::WidgetId id, const model::Paint& paint,
                                 float side);
// Solid swatches, each painted as paint_swatch_fill paints a solid paint of that colour: the opaque ones
// in one painter call.
void paint_solid_swatches(ui_support::Painter& painter, std::span<const ui_support::Rect> rects,
                          std::span<const model::Color> colours, float ppp);

// One line for a paint: a solid's colour as six upper-case hex digits, with " 50%" after it while its
// alpha times the paint's opacity is below 0.999; "Gradient", "Image" or "Pattern" for the others.
std::string paint_summary_text(const model::Paint& paint);

// A document colour as the straight bytes a swatch paints, rounded and clamped, with its own alpha (the
// theme's doc_color_to_color32 gives the premultiplied, screen-converted colour of the interface).
ui_support::Colour swatch_colour(const model::Color& c, float alpha);

}  // namespace brendosta::ui
