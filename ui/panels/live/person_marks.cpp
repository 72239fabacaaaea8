/*
 * Turns a person's name and colour into painted marks and polygon outlines. Colour texts become
 * colours through person_color; the avatar and the name tag then choose their ink with
 * contrast_text_colour and get their text from one helper, which may return none. The painting
 * functions draw the filled shape first and the text or outline over it.
 */
#include "ui/panels/live/person_marks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "base/unicode.h"
#include "engine/live/person_texts.h"

namespace brendosta::ui {

using ui_support::Colour;
using ui_support::FontFamily;
using ui_support::Point;
using ui_support::Rect;

namespace {

constexpr std::array<Colour, 8> kPalette = {Colour{0x0D, 0x99, 0xFF, 255}, Colour{0x97, 0x47, 0xFF, 255},
                                            Colour{0x14, 0xAE, 0x5C, 255}, Colour{0xF2, 0x48, 0x22, 255},
                                            Colour{0xD9, 0x73, 0x0D, 255}, Colour{0xE8, 0x3E, 0x8C, 255},
                                            Colour{0x00, 0xA3, 0xA3, 255}, Colour{0x66, 0x5C, 0xE0, 255}};

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

ui_support::SharedGalley layout(const PersonPaint& p, std::string_view text, float size, Colour colour) {
    // Null stands for both a missing cache and an empty text, so callers must test the galley
    // before using its size.
    if (!p.galleys || text.empty()) return nullptr;
    return p.galleys->get(text, size, colour, 0, p.ppp, FontFamily::semibold);
}

}  // namespace

Colour person_color(std::string_view text) {
    // The length test comes first because it makes text[0] and the six digit reads below valid.
    // "#0D99FF" gives the digits 0, 13, 9, 9, 15, 15 and so the channels 13, 153 and 255.
    if (text.size() != 7 || text[0] != '#') return kPersonAccent;
    std::array<int, 6> d{};
    for (std::size_t i = 0; i < 6; ++i)
        if ((d[i] = hex_digit(text[i + 1])) < 0) return kPersonAccent;
    return Colour{static_cast<std::uint8_t>(d[0] * 16 + d[1]), static_cast<std::uint8_t>(d[2] * 16 + d[3]),
                  static_cast<std::uint8_t>(d[4] * 16 + d[5]), 255};
}

Colour palette_color(std::uint64_t index) {
    return kPalette[index % kPalette.size()];
}

Colour contrast_text_colour(Colour fill) {
    // Yellow (255, 255, 0) comes to about 225.9 and gets dark text; the green (20, 174, 92) comes
    // to about 118.6 and gets white.
    const float l = 0.299f * fill.r + 0.587f * fill.g + 0.114f * fill.b;
    return l > 170.0f ? kPersonDarkText : Colour{255, 255, 255, 255};
}

Colour with_opacity(Colour c, double opacity) {
    // Adding a half before the floor rounds halves up: alpha 255 at opacity 0.5 is 127.5 and
    // becomes 128.
    const double a = std::floor(c.a * opacity + 0.5);
    // Clamping has to come before the cast, since converting a double outside the byte's range is
    // undefined. NaN would pass through the clamp, so it is made 0 first.
    c.a = static_cast<std::uint8_t>(std::isnan(a) ? 0 : std::clamp(a, 0.0, 255.0));
    return c;
}

std::string avatar_initials(std::string_view name) {
    return base::to_upper(engine::person_initials(name));
}

std::vector<Point> rounded_rect_points(Rect r, float top_left, float top_right, float bottom_right,
                                       float bottom_left) {
    // Half the shorter side keeps two corners from overlapping: in a 20 by 10 rectangle a radius
    // of 8 becomes 5. The floor of 0 keeps the clamps below valid for an inverted rectangle.
    const float limit = std::max(0.0f, std::min(r.width(), r.height()) / 2);
    const std::array<float, 4> radii = {std::clamp(top_left, 0.0f, limit), std::clamp(top_right, 0.0f, limit),
                                        std::clamp(bottom_right, 0.0f, limit),
                                        std::clamp(bottom_left, 0.0f, limit)};
    // The corner centres, clockwise on screen (y down).
    const std::array<Point, 4> centres = {
        Point{r.x0 + radii[0], r.y0 + radii[0]}, Point{r.x1 - radii[1], r.y0 + radii[1]},
        Point{r.x1 - radii[2], r.y1 - radii[2]}, Point{r.x0 + radii[3], r.y1 - radii[3]}};
    // Quarter turns in 2 to 8 steps, worked out once.
    static const auto kArcs = [] {
        // Indexed as [steps][k]; rows 0 and 1 stay zero because no corner uses fewer than 2 steps.
        std::array<std::array<Point, 9>, 9> t{};
        for (int steps = 2; steps <= 8; ++steps)
            for (int k = 0; k <= steps; ++k) {
                const double a = 0.5 * std::numbers::pi * k / steps;
                t[steps][k] = {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
            }
        return t;
    }();
    // Each corner's arc as (cos, sin) of the turn from its start: left, up, right, down on screen.
    auto corner = [](std::size_t i, Point u) {
        // Corner 0 takes (1, 0) to (−1, 0) and (0, 1) to (0, −1), so it runs from left to up, and
        // corner 1 starts at up. Each arc ends in the direction where the next begins, which keeps
        // the outline clockwise.
        switch (i) {
            case 0:
                return Point{-u.x, -u.y};
            case 1:
                return Point{u.y, -u.x};
            case 2:
                return Point{u.x, u.y};
            default:
                return Point{-u.y, u.x};
        }
    };
    std::vector<Point> out;
    // Four corners of at most 9 points make 36, so the vector doesn't grow.
    out.reserve(40);
    for (std::size_t i = 0; i < 4; ++i) {
        // With no radius the centre is the corner itself, and one point is enough.
        if (radii[i] <= 0) {
            out.push_back(centres[i]);
            continue;
        }
        // One step per 2 points of radius, rounded up: radius 10 gives 5 steps and 6 points,
        // radius 3 gives 2 steps, and anything above 16 stays at 8.
        const int steps = std::clamp(static_cast<int>(std::ceil(radii[i] / 2)), 2, 8);
        for (int k = 0; k <= steps; ++k) {
            const Point d = corner(i, kArcs[steps][k]);
            out.push_back({centres[i].x + radii[i] * d.x, centres[i].y + radii[i] * d.y});
        }
    }
    return out;
}

void paint_avatar(const PersonPaint& p, float cx, float cy, float radius, std::string_view name,
                  Colour fill) {
    p.painter.circle({cx, cy}, radius, fill, 0);
    const auto g = layout(p, avatar_initials(name), 0.8f * radius, contrast_text_colour(fill));
    if (g) p.painter.galley(g, {cx - g->width / 2, cy - g->height / 2}, contrast_text_colour(fill));
}

void paint_remote_cursor(const PersonPaint& p, float x, float y, Colour fill) {
    // The tip `t` is the given position. The notch `b` makes the arrow concave, so it can't go to
    // fill_convex whole and is split along t–b into two triangles.
    const Point t{x, y}, a{x + 3.5f, y + 15.5f}, b{x + 7.5f, y + 8.5f}, c{x + 15.5f, y + 4};
    const std::array<Point, 3> first = {t, a, b}, second = {t, b, c};
    p.painter.fill_convex(first, fill);
    p.painter.fill_convex(second, fill);
    const std::array<Point, 4> outline = {t, a, b, c};
    p.painter.polyline(outline, Colour{255, 255, 255, 255}, 1.5f, true);
}

Rect paint_name_tag(const PersonPaint& p, float x, float y, TagAnchor anchor, std::string_view text,
                    Colour fill) {
    const Colour ink = contrast_text_colour(fill);
    const auto g = layout(p, text, 11, ink);
    // The text gets 6 points of room on the left and right and 3 above and below. Without a galley
    // the tag is still painted, 12 by 6.
    const float w = (g ? g->width : 0) + 12, h = (g ? g->height : 0) + 6;
    auto start = [](float at, float size, TagAlign a) {
        // For position 100 and size 40 the tag starts at 100, 80 or 60 for start, centre and end.
        return a == TagAlign::start ? at : a == TagAlign::centre ? at - size / 2 : at - size;
    };
    const float x0 = start(x, w, anchor.horizontal), y0 = start(y, h, anchor.vertical);
    const Rect r{x0, y0, x0 + w, y0 + h};
    p.painter.fill_rect(r, fill, 4);
    if (g) p.painter.galley(g, {x0 + 6, y0 + 3}, ink);
    return r;
}

}  // namespace brendosta::ui
