#include "ui/menus/menu_paint.h"

#include <algorithm>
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

// The blur the draw list has no primitive for, as one band from the shadow's edge, at its full alpha, to
// nothing `spread` further out: the alpha is blended across each triangle. The menu covers the shadow but
// for the strip its offset leaves below it, which is filled. (Four rings of falling alpha drew four times
// the triangles for the same pixels, and a software rasteriser spent most of a menu on them.)
void paint_shadow(ui_support::Painter& painter, const ui_support::Rect& r, float radius, float spread,
                  ui_support::Colour colour) {
    if (!(r.x1 > r.x0 && r.y1 > r.y0 && spread > 0)) return;
    constexpr int kArcSteps = 6;
    constexpr float kQuarter = 1.5707964f;
    const float rr = std::clamp(radius, 0.0f, std::min(r.x1 - r.x0, r.y1 - r.y0) / 2);
    ui_support::Colour clear = colour;
    clear.a = 0;
    // Corners clockwise from the top left, each arc from its starting angle.
    const std::array<ui_support::Point, 4> centres{
        {{r.x0 + rr, r.y0 + rr}, {r.x1 - rr, r.y0 + rr}, {r.x1 - rr, r.y1 - rr}, {r.x0 + rr, r.y1 - rr}}};
    const auto arc = [&](std::size_t corner, int k, float reach) {
        const float a = kQuarter * (static_cast<float>(corner) + 2 + static_cast<float>(k) / kArcSteps);
        return ui_support::Point{centres[corner].x + reach * std::cos(a),
                                 centres[corner].y + reach * std::sin(a)};
    };
    std::array<ui_support::Point, 4 * (kArcSteps + 1) * 2> points;
    std::array<ui_support::Colour, points.size()> colours;
    std::size_t n = 0;
    for (std::size_t corner = 0; corner < 4; ++corner)
        for (int k = 0; k <= kArcSteps; ++k) {
            points[n] = arc(corner, k, rr);
            colours[n++] = colour;
            points[n] = arc(corner, k, rr + spread);
            colours[n++] = clear;
        }
    const auto pairs = static_cast<std::uint32_t>(n / 2);
    std::array<std::uint32_t, points.size() / 2 * 6> indices;
    std::size_t m = 0;
    for (std::uint32_t i = 0; i < pairs; ++i) {
        const std::uint32_t j = (i + 1) % pairs;
        for (std::uint32_t v : {2 * i, 2 * i + 1, 2 * j + 1, 2 * i, 2 * j + 1, 2 * j})
            indices[m++] = v;
    }
    painter.mesh(points, colours, indices);
    // Below the menu, which sits higher than its shadow: the shadow's lower part, square at the top where
    // the menu covers it, along the bottom corners' arcs below.
    std::array<ui_support::Point, 2 * (kArcSteps + 1) + 2> below;
    std::size_t b = 0;
    const float top = std::max(r.y0, r.y1 - rr - kMenuShadowDrop);
    below[b++] = {r.x0, top};
    below[b++] = {r.x1, top};
    for (std::size_t corner : {std::size_t{2}, std::size_t{3}})
        for (int k = 0; k <= kArcSteps; ++k)
            below[b++] = arc(corner, k, rr);
    painter.fill_convex(std::span(below.data(), b), colour);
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
            case Kind::shadow:
                paint_shadow(painter, r, s.radius, s.size / 2, colour_of(s.colour));
                break;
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
            case Kind::up_arrow:
                stroke_in_box(painter, s.rect, {{{0.2f, 0.65f}, {0.5f, 0.35f}, {0.8f, 0.65f}}}, s.colour);
                break;
            case Kind::down_arrow:
                stroke_in_box(painter, s.rect, {{{0.2f, 0.35f}, {0.5f, 0.65f}, {0.8f, 0.35f}}}, s.colour);
                break;
        }
    }
}

}  // namespace brendosta::ui
