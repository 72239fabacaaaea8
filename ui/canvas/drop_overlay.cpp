/*
 * Paints the drop overlay in separate steps: colours from the theme or fixed defaults, rectangles
 * from the area and the text size, then fills and borders from back to front. The tint stays
 * premultiplied until painting, when straight_alpha converts it for the painter.
 */
#include "ui/canvas/drop_overlay.h"

#include <cmath>

namespace brendosta::ui {

using ui_support::Colour;

DropOverlayColours drop_overlay_colours(const std::optional<ui_support::ThemeTokens>& tokens) {
    if (!tokens) return {Colour{0, 26, 18, 31}, Colour{255, 255, 255, 255}, Colour{0x1E, 0x1E, 0x1E, 255}};
    const Colour accent = (*tokens)[14];
    // The token is straight; premultiply, then scale every channel by the overlay's 12 %.
    auto scaled = [&](std::uint8_t channel, bool colour) {
        // A colour channel of 135 at full alpha becomes 16 (16.2 rounded) and an alpha of 255
        // becomes 31; the alpha is scaled without being multiplied by itself.
        const double premultiplied = colour ? channel * (accent.a / 255.0) : channel;
        return static_cast<std::uint8_t>(std::lround(premultiplied * 0.12));
    };
    return {Colour{scaled(accent.r, true), scaled(accent.g, true), scaled(accent.b, true),
                   scaled(accent.a, false)},
            (*tokens)[1], (*tokens)[5]};
}

Colour straight_alpha(Colour c) {
    // Zero alpha would divide by zero below. Otherwise 26 at alpha 31 becomes 214, and the cap
    // holds a channel larger than its alpha at 255.
    if (c.a == 0) return Colour{0, 0, 0, 0};
    auto un = [&](std::uint8_t v) {
        return static_cast<std::uint8_t>(std::min(255L, std::lround(v * 255.0 / c.a)));
    };
    return Colour{un(c.r), un(c.g), un(c.b), c.a};
}

DropOverlayLayout drop_overlay_layout(ui_support::Rect area, float text_width, float text_height) {
    DropOverlayLayout out;
    out.shrunk = {area.x0 + 4, area.y0 + 4, area.x1 - 4, area.y1 - 4};
    const float w = text_width + 32, h = text_height + 16;
    const float cx = (out.shrunk.x0 + out.shrunk.x1) / 2, cy = (out.shrunk.y0 + out.shrunk.y1) / 2;
    // Only the corner is rounded and the size is added to it, so rounding never changes the pill's
    // width or height.
    out.pill = {std::round(cx - w / 2), std::round(cy - h / 2), std::round(cx - w / 2) + w,
                std::round(cy - h / 2) + h};
    return out;
}

void paint_drop_overlay(ui_support::Painter& painter, ui_support::Rect area,
                        const ui_support::SharedGalley& message,
                        const std::optional<ui_support::ThemeTokens>& tokens) {
    const DropOverlayColours c = drop_overlay_colours(tokens);
    // Without a message the pill is still painted, empty and 32 by 16 points.
    const float tw = message ? message->width : 0, th = message ? message->height : 0;
    const DropOverlayLayout l = drop_overlay_layout(area, tw, th);
    painter.fill_rect(l.shrunk, straight_alpha(c.tint), 8);
    painter.stroke_rect(l.shrunk, kDropBorder, 8, 2);
    painter.fill_rect(l.pill, c.pill, 8);
    painter.stroke_rect(l.pill, kDropBorder, 8, 1);
    if (message) painter.galley(message, {l.pill.x0 + 16, l.pill.y0 + 8}, c.text);
}

}  // namespace brendosta::ui
