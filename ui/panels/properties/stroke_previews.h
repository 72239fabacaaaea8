#pragma once
// Pictures of stroke settings for menu rows and closed fields: a stroke ending in a cap, a band shaped
// by a width profile, and the outline of a short brush stroke. Stateless; one colour per call.

#include <optional>
#include <string_view>

#include "model/stroke.h"
#include "ui-support/painter.h"

namespace brendosta::ui {

// A horizontal stroke ending in the cap in R's right part (pointing left for a start point).
void stroke_end_glyph(ui_support::Painter& painter, ui_support::Rect r, ui_support::Colour colour,
                      model::StrokeCap cap, bool is_start);
// A band across R whose thickness follows the profile, normalised to its widest point; none: uniform.
void width_profile_preview(ui_support::Painter& painter, ui_support::Rect r,
                           const std::optional<model::WidthProfile>& profile, ui_support::Colour colour);
// The outlines of a straight stroke of the brush preset along R's centre line; nothing for an unknown one.
void brush_preview(ui_support::Painter& painter, ui_support::Rect r, std::string_view preset,
                   ui_support::Colour colour);

}  // namespace brendosta::ui
