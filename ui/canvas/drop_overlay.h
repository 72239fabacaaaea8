#pragma once
// The overlay that shows where dragged files will land: the area tinted with a rounded green border
// and the message ("Drop to open", "Drop to import") in a pill at its centre, above every panel.

#include <optional>

#include "ui-support/galley.h"
#include "ui-support/painter.h"
#include "ui-support/theme.h"

namespace brendosta::ui {

struct DropOverlayColours {
    ui_support::Colour tint;  // premultiplied
    ui_support::Colour pill;
    ui_support::Colour text;
};
inline constexpr ui_support::Colour kDropBorder{0x00, 0x87, 0x5F, 255};

// Colour 14 of the tokens at 12 % (its premultiplied channels scaled and rounded), the pill colour 1,
// the text colour 5; without tokens the light palette's values (0, 26, 18, 31), white and #1E1E1E.
DropOverlayColours drop_overlay_colours(const std::optional<ui_support::ThemeTokens>& tokens);
// A premultiplied colour as the painter takes it (straight alpha).
ui_support::Colour straight_alpha(ui_support::Colour premultiplied);

struct DropOverlayLayout {
    ui_support::Rect shrunk;  // the area less 4 points on every side
    ui_support::Rect pill;    // the text and 32 × 16 points around it, centred
};
DropOverlayLayout drop_overlay_layout(ui_support::Rect area, float text_width, float text_height);

// Paints the overlay over `area` with the laid-out message.
void paint_drop_overlay(ui_support::Painter& painter, ui_support::Rect area,
                        const ui_support::SharedGalley& message,
                        const std::optional<ui_support::ThemeTokens>& tokens);

}  // namespace brendosta::ui
