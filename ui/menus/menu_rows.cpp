/*
 * Turns a list of menu rows into popup geometry, finds the row under a point and emits the steps
 * that draw the menu, without touching a painter. layout_menu takes the widest result of
 * menu_row_width, and draw_menu then places the texts by matching offsets, so the two have to
 * change together. A layout holds one rectangle per row in the same order, so menu_row_at and
 * draw_menu expect the very rows it was made from. The submenu timing functions at the end keep no
 * state but the caller's SubmenuSafeZone.
 */
#include "ui/menus/menu_rows.h"

#include <algorithm>
#include <cmath>

namespace brendosta::ui {

namespace {

// Offsets from a row's edges. The check mark's box spans 6 to 18 from the left, which leaves 10
// before the label at 28.
constexpr float kLabelLeft = 28;
constexpr float kCheckCentre = 12;
constexpr float kMarkSide = 12;
constexpr float kLabelClip = 8;
constexpr float kShortcutRight = 10;

// An infinite or negative measurement counts as 0, so one bad text can't stretch the whole popup.
float text_width(const MeasureText& measure, std::string_view text) {
    if (text.empty() || !measure) return 0;
    const float w = measure(text, kMenuFontSize).first;
    return std::isfinite(w) && w > 0 ? w : 0;
}

float row_height(const MenuRow& row) {
    return row.kind == MenuRow::Kind::separator ? kMenuSeparatorHeight : kMenuRowHeight;
}

void add_text(std::vector<MenuDrawStep>& out, const MeasureText& measure, std::string_view text, float x,
              float centre_y, Rgba colour, float clip_x1) {
    add_menu_text(out, measure, text, x, centre_y, kMenuFontSize, colour, clip_x1);
}

// A square box around the centre: centre_x 12 gives x from 6 to 18.
MenuRect mark_box(float centre_x, float centre_y) {
    return {centre_x - kMarkSide / 2, centre_y - kMarkSide / 2, centre_x + kMarkSide / 2,
            centre_y + kMarkSide / 2};
}

float cross(std::pair<float, float> o, std::pair<float, float> a, std::pair<float, float> b) {
    return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
}

// The three cross products share a sign when p is inside, whichever way round the corners run.
// That matters because a submenu may lie on either side of the pointer, which flips the winding. A
// point on an edge gives a zero and counts as inside.
bool in_triangle(std::pair<float, float> p, std::pair<float, float> a, std::pair<float, float> b,
                 std::pair<float, float> c) {
    const float d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

}  // namespace

void add_menu_text(std::vector<MenuDrawStep>& out, const MeasureText& measure, std::string_view text, float x,
                   float centre_y, float size, Rgba colour, float clip_x1) {
    if (text.empty()) return;
    // Without a measure function the step is still emitted, with an empty rectangle at (x,
    // centre_y). With a height of 16 and centre_y 14 the text runs from 6 to 22.
    const auto [w, h] = measure ? measure(text, size) : std::pair{0.0f, 0.0f};
    MenuDrawStep s;
    s.kind = MenuDrawStep::Kind::text;
    s.rect = {x, centre_y - h / 2, x + w, centre_y + h / 2};
    s.colour = colour;
    s.size = size;
    s.text = std::string(text);
    s.clip_x1 = clip_x1;
    out.push_back(std::move(s));
}

float menu_row_width(const MenuRow& row, const MeasureText& measure) {
    const float label = text_width(measure, row.label);
    switch (row.kind) {
        case MenuRow::Kind::separator:
            return 0;
        case MenuRow::Kind::submenu:
            // 28 left of the label as for items, and 28 to its right: the arrow's box takes 18 to
            // 6 from the right edge, so 10 stay free before it.
            return label + 56;
        case MenuRow::Kind::item:
            break;
    }
    const float indent = std::isfinite(row.indent) ? std::max(row.indent, 0.0f) : 0;
    // The 26 are the shortcut's 10 from the right edge and a gap of 16 after the label. A label of
    // 60 with a shortcut of 40 needs 28 + 60 + 66 = 154, still under the minimum of 240.
    const float tail = row.shortcut.empty() ? 8 : text_width(measure, row.shortcut) + 26;
    return kLabelLeft + indent + label + tail;
}

MenuLayout layout_menu(std::span<const MenuRow> rows, float x, float y, float remembered,
                       const MeasureText& measure, std::optional<std::pair<float, float>> window) {
    MenuLayout out;
    for (const MenuRow& row : rows)
        out.needed = std::max(out.needed, menu_row_width(row, measure));
    // `needed` keeps the rows' own width, while this floor only widens the popup.
    const float floor = std::isfinite(remembered) ? std::max(remembered, kMenuMinWidth) : kMenuMinWidth;
    const float width = std::max(floor, out.needed);
    float height = 0;
    for (const MenuRow& row : rows)
        height += row_height(row);
    // Two items and a separator are 28 + 9 + 28 = 65 high, so the popup is 81 with its margins.
    const float outer_w = width + 2 * kMenuMargin, outer_h = height + 2 * kMenuMargin;
    if (!std::isfinite(x)) x = 0;
    if (!std::isfinite(y)) y = 0;
    if (window) {
        // Moved back inside; a popup larger than the window keeps its top-left corner in view.
        x = std::max(0.0f, std::min(x, window->first - outer_w));
        // The order of min and max matters: in a window 60 high, a popup of 81 gives min(y, -21),
        // which max lifts to 0. The other way round, the top would end up above the window.
        y = std::max(0.0f, std::min(y, window->second - outer_h));
    }
    out.area = {x, y, x + outer_w, y + outer_h};
    float top = y + kMenuMargin;
    for (const MenuRow& row : rows) {
        const float h = row_height(row);
        out.rows.push_back({x + kMenuMargin, top, x + kMenuMargin + width, top + h});
        top += h;
    }
    return out;
}

// Disabled rows are returned too, so the caller checks `enabled` before acting on one. The last
// row's bottom edge belongs to no row, and a NaN coordinate fails the comparisons and finds
// nothing.
std::optional<std::size_t> menu_row_at(std::span<const MenuRow> rows, const MenuLayout& layout, float x,
                                       float y) {
    for (std::size_t i = 0; i < rows.size() && i < layout.rows.size(); ++i) {
        if (rows[i].kind == MenuRow::Kind::separator) continue;
        const MenuRect& r = layout.rows[i];
        // Rows share their edges: the lower one owns the boundary.
        if (x >= r.x0 && x <= r.x1 && y >= r.y0 && y < r.y1) return i;
    }
    return std::nullopt;
}

void draw_menu(std::vector<MenuDrawStep>& out, std::span<const MenuRow> rows, const MenuLayout& layout,
               std::optional<std::size_t> highlighted, const MenuColors& colors, const MeasureText& measure) {
    MenuDrawStep shadow;
    shadow.kind = MenuDrawStep::Kind::shadow;
    // Steps are drawn in the order they are added, so the shadow goes in before the frame that
    // covers most of it.
    shadow.rect = {layout.area.x0, layout.area.y0 + kMenuShadowDrop, layout.area.x1,
                   layout.area.y1 + kMenuShadowDrop};
    shadow.colour = {0, 0, 0, 60};
    shadow.radius = kMenuCorner;
    shadow.size = 16;
    out.push_back(shadow);
    MenuDrawStep frame;
    frame.kind = MenuDrawStep::Kind::fill;
    frame.rect = layout.area;
    frame.colour = colors.fill;
    frame.radius = kMenuCorner;
    out.push_back(frame);

    for (std::size_t i = 0; i < rows.size() && i < layout.rows.size(); ++i) {
        const MenuRow& row = rows[i];
        const MenuRect& r = layout.rows[i];
        const float cy = (r.y0 + r.y1) / 2;
        if (row.kind == MenuRow::Kind::separator) {
            MenuDrawStep line;
            line.kind = MenuDrawStep::Kind::line;
            line.rect = {r.x0, cy, r.x1, cy};
            line.colour = {255, 255, 255, 30};
            out.push_back(line);
            continue;
        }
        // An empty `highlighted` equals no index, so nothing is lit then.
        const bool lit = highlighted == i && row.enabled;
        if (lit) {
            MenuDrawStep fill;
            fill.kind = MenuDrawStep::Kind::fill;
            fill.rect = r;
            fill.colour = colors.highlight;
            fill.radius = kMenuRowCorner;
            out.push_back(fill);
        }
        const Rgba text = row.enabled ? colors.text : colors.dimmed;
        if (row.kind == MenuRow::Kind::submenu) {
            // The label is cut 8 before the row's right edge, which only shows when the layout is
            // narrower than the row needs.
            add_text(out, measure, row.label, r.x0 + kLabelLeft, cy, text, r.x1 - kLabelClip);
            MenuDrawStep arrow;
            arrow.kind = MenuDrawStep::Kind::submenu_arrow;
            arrow.rect = mark_box(r.x1 - 12, cy);
            arrow.colour = text;
            out.push_back(arrow);
            continue;
        }
        if (row.checked) {
            MenuDrawStep mark;
            mark.kind = MenuDrawStep::Kind::check_mark;
            mark.rect = mark_box(r.x0 + kCheckCentre, cy);
            mark.colour = text;
            out.push_back(mark);
        }
        const float indent = std::isfinite(row.indent) ? std::max(row.indent, 0.0f) : 0;
        add_text(out, measure, row.label, r.x0 + kLabelLeft + indent, cy, text, r.x1 - kLabelClip);
        if (!row.shortcut.empty()) {
            // Measured again so that the text ends 10 before the right edge; shortcuts of
            // different lengths line up on their right.
            const float w = text_width(measure, row.shortcut);
            add_text(out, measure, row.shortcut, r.x1 - kShortcutRight - w, cy,
                     lit ? colors.text : colors.dimmed, std::numeric_limits<float>::infinity());
        }
    }
}

std::optional<double> submenu_hover_wait(double since, double now) {
    const double waited = now - since;
    if (waited >= kSubmenuHoverDelay) return std::nullopt;
    // From 10.0 to 10.05 leaves 0.1. If `now` is 9.0, the sum gives 1.15 and min brings it back to
    // 0.15.
    return std::min(kSubmenuHoverDelay - waited, kSubmenuHoverDelay);
}

// Call it with each pointer position while the submenu is open. With the pointer going from (100,
// 50) to (120, 55) and a submenu from x 200 and y 40 to 140, the new point lies in the triangle
// and the full 0.3 s is returned.
std::optional<double> heading_for_submenu(SubmenuSafeZone& zone, float x, float y, const MenuRect& submenu,
                                          double now) {
    // What is left of the last qualifying move: qualified at 10.0 and asked at 10.2, it gives 0.1.
    auto grace = [&]() -> std::optional<double> {
        if (!zone.qualified_at) return std::nullopt;
        const double left = kSafeZoneGrace - (now - *zone.qualified_at);
        if (left > 0) return left;
        return std::nullopt;
    };
    // A non-finite position leaves the zone untouched.
    if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    if (!zone.previous) {
        zone.previous = std::pair{x, y};
        return grace();
    }
    const auto [px, py] = *zone.previous;
    // `previous` stays put on such small moves, so a slow drift adds up until it exceeds one point
    // and is judged as one move.
    if (std::hypot(x - px, y - py) <= 1) return grace();
    const float edge = submenu.x0 >= px ? submenu.x0 : submenu.x1;
    const bool towards = in_triangle({x, y}, {px, py}, {edge, submenu.y0}, {edge, submenu.y1});
    zone.previous = std::pair{x, y};
    if (!towards) {
        // One move away ends the grace at once, even if time was left.
        zone.qualified_at.reset();
        return std::nullopt;
    }
    zone.qualified_at = now;
    return kSafeZoneGrace;
}

}  // namespace brendosta::ui
