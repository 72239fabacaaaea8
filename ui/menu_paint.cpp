#include "ui/menu_paint.h"

#include <array>
#include <cmath>

#include "ui/icons/icons.h"

namespace brendosta::ui {
namespace {

ui_support::Colour colour_of(Rgba c) {
    return {c.r, c.g, c.b, c.a};
}

// A three-point mark (tick, arrow) given in fractions of its box.
void stroke_in_box(ui_support::Painter& painter, const MenuRect& r,
                   const std::array<ui_support::Point, 3>& at, Rgba colour) {
    std::array<ui_support::Point, 3> points;
    for (std::size_t i = 0; i < 3; ++i)
        points[i] = {r.x0 + r.width() * at[i].x, r.y0 + r.height() * at[i].y};
    painter.polyline(points, colour_of(colour), 1.5f, false);
}

}  // namespace

MeasureText galley_measure(ui_support::GalleyCache& galleys, float ppp) {
    return [&galleys, ppp](std::string_view s, float size) {
        const ui_support::SharedGalley g =
            galleys.get(s, size, ui_support::Colour{255, 255, 255, 255}, 0, ppp);
        return std::pair{g->width, g->height};
    };
}

void paint_menu_steps(ui_support::Painter& painter, std::span<const MenuDrawStep> steps,
                      ui_support::GalleyCache& galleys, float ppp) {
    using Kind = MenuDrawStep::Kind;
    for (const MenuDrawStep& s : steps) {
        const ui_support::Rect r{s.rect.x0, s.rect.y0, s.rect.x1, s.rect.y1};
        switch (s.kind) {
            case Kind::shadow: {
                // Rings of falling alpha stand in for the blur, which the draw list has no primitive for.
                // Each ring is painted only where it shows, with the alpha of the rings stacked over it:
                // the opaque menu covers the middle, and filling it four times was most of what the
                // rasteriser did for a menu.
                constexpr int kRings = 4;
                const float share = s.colour.a / 255.0f / kRings;
                for (int i = kRings; i >= 1; --i) {
                    const float grow = s.size * static_cast<float>(i) / (2 * kRings);
                    const float inner = s.size * static_cast<float>(i - 1) / (2 * kRings);
                    // The innermost ring also fills the strip the offset leaves below the menu.
                    const float width = i == 1 ? grow + kMenuShadowDrop : grow - inner;
                    const float stacked = 1.0f - std::pow(1.0f - share, static_cast<float>(kRings - i + 1));
                    Rgba c = s.colour;
                    c.a = static_cast<std::uint8_t>(std::lround(255.0f * stacked));
                    painter.stroke_rect({r.x0 - grow, r.y0 - grow, r.x1 + grow, r.y1 + grow}, colour_of(c),
                                        s.radius + grow, width);
                }
                break;
            }
            case Kind::fill:
                painter.fill_rect(r, colour_of(s.colour), s.radius);
                break;
            case Kind::line:
                painter.line({r.x0, r.y0}, {r.x1, r.y1}, colour_of(s.colour), 1.0f);
                break;
            case Kind::text: {
                const ui_support::SharedGalley g =
                    galleys.get(s.text, s.size, ui_support::Colour{255, 255, 255, 255}, 0, ppp);
                // A clip splits the draw list's commands: only a text that reaches past its end is cut.
                const bool clipped = std::isfinite(s.clip_x1) && r.x0 + g->width > s.clip_x1;
                if (clipped) painter.push_clip({r.x0, r.y0 - 4, s.clip_x1, r.y1 + 4});
                painter.galley(g, {r.x0, r.y0}, colour_of(s.colour));
                if (clipped) painter.pop_clip();
                break;
            }
            case Kind::check_mark:
                stroke_in_box(painter, s.rect, {{{0.15f, 0.55f}, {0.4f, 0.8f}, {0.85f, 0.25f}}}, s.colour);
                break;
            case Kind::icon:
                for (std::size_t i = 0; i < kIconCount; ++i)
                    if (icon_name(static_cast<Icon>(i)) == s.text) {
                        paint_icon(painter, r, static_cast<Icon>(i), colour_of(s.colour), ppp);
                        break;
                    }
                break;
            case Kind::submenu_arrow:
                stroke_in_box(painter, s.rect, {{{0.35f, 0.2f}, {0.65f, 0.5f}, {0.35f, 0.8f}}}, s.colour);
                break;
        }
    }
}

}  // namespace brendosta::ui
