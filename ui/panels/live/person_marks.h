#pragma once
// The marks of a person in a live session, all in the person's colour: the round avatar with initials,
// the pointer arrow and the name tag; the reading of a person's colour text, the palette of person
// colours and the rule that picks dark or white text on a person's colour. Stateless; UI thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui-support/galley.h"
#include "ui-support/painter.h"

namespace brendosta::ui {

inline constexpr ui_support::Colour kPersonAccent{0x00, 0x87, 0x5F, 255};
inline constexpr ui_support::Colour kPersonDarkText{0x1E, 0x1E, 0x1E, 255};

// What the marks paint with; without galleys no text is drawn.
struct PersonPaint {
    ui_support::Painter& painter;
    ui_support::GalleyCache* galleys = nullptr;
    float ppp = 1;
};

// "#RRGGBB" exactly (either case), else the accent.
ui_support::Colour person_color(std::string_view text);
// The person palette at index mod 8.
ui_support::Colour palette_color(std::uint64_t index);
// #1E1E1E when 0.299 R + 0.587 G + 0.114 B (single precision) is above 170, else white.
ui_support::Colour contrast_text_colour(ui_support::Colour fill);
// The colour at `opacity`: each premultiplied channel times it, rounded half up and clamped to 0..255, in
// the painter's straight form (the alpha scaled, the hue kept).
ui_support::Colour with_opacity(ui_support::Colour c, double opacity);
// The first characters of the first two words, upper-cased; "?" for a name without words.
std::string avatar_initials(std::string_view name);

// Where a name tag's (x, y) lies on it, per axis: start, centre or end.
enum class TagAlign : std::uint8_t { start, centre, end };
struct TagAnchor {
    TagAlign horizontal = TagAlign::start;
    TagAlign vertical = TagAlign::start;
};

// The outline of a rectangle with its own radius per corner (top-left, top-right, bottom-right,
// bottom-left), clockwise, as a convex polygon.
std::vector<ui_support::Point> rounded_rect_points(ui_support::Rect r, float top_left, float top_right,
                                                   float bottom_right, float bottom_left);

void paint_avatar(const PersonPaint& p, float cx, float cy, float radius, std::string_view name,
                  ui_support::Colour fill);
void paint_remote_cursor(const PersonPaint& p, float x, float y, ui_support::Colour fill);
// The tag's rectangle.
ui_support::Rect paint_name_tag(const PersonPaint& p, float x, float y, TagAnchor anchor,
                                std::string_view text, ui_support::Colour fill);

}  // namespace brendosta::ui
