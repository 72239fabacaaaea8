/*
 * Turns a menu's drawing steps into ImGui draw calls in the order given, so later steps lie over
 * earlier ones. The function from menu_text_measure sizes text with the same atlas layout that
 * paint_menu_steps draws with, so measured and painted text agree as long as both get the same
 * ppp.
 */
#include "apps/brendosta/menu_view.h"

#include <array>
#include <cmath>

namespace brendosta::app {

namespace {

ImU32 im(ui::Rgba c) {
    return IM_COL32(c.r, c.g, c.b, c.a);
}

ImU32 faded(ui::Rgba c, float share) {
    // The share must lie between 0 and 1 for the result to fit the byte.
    c.a = static_cast<std::uint8_t>(std::lround(c.a * share));
    return im(c);
}

// A three-point mark (tick, arrow) given in fractions of its box.
void stroke_in_box(ImDrawList* list, ImVec2 a, ImVec2 b, const std::array<ImVec2, 3>& at, ImU32 colour) {
    const float w = b.x - a.x, h = b.y - a.y;
    ImVec2 points[3];
    for (int i = 0; i < 3; ++i)
        points[i] = ImVec2(a.x + w * at[i].x, a.y + h * at[i].y);
    list->AddPolyline(points, 3, colour, 0, 1.5f);
}

}  // namespace

ui::MeasureText menu_text_measure(InterfaceText& text, float ppp) {
    // The returned function holds a reference to the interface text, which must outlive it.
    return [&text, ppp](std::string_view s, float size) {
        const ui::TextQuads laid = text.layout(s, size, 0, ppp);
        return std::pair{laid.width, laid.height};
    };
}

void paint_menu_steps(ImDrawList* list, std::span<const ui::MenuDrawStep> steps, InterfaceText& text,
                      float ppp) {
    using Kind = ui::MenuDrawStep::Kind;
    for (const ui::MenuDrawStep& s : steps) {
        const ImVec2 a(s.rect.x0, s.rect.y0), b(s.rect.x1, s.rect.y1);
        switch (s.kind) {
            case Kind::shadow: {
                // Rings of falling alpha stand in for the blur, which the draw list has no primitive for.
                constexpr int kRings = 4;
                for (int i = kRings; i >= 1; --i) {
                    // For a size of 8 the rings reach 4, 3, 2 and 1 beyond the box, the widest
                    // first. Each has a quarter of the alpha, so the shadow grows denser toward
                    // the box, where all four overlap.
                    const float grow = s.size * static_cast<float>(i) / (2 * kRings);
                    list->AddRectFilled(ImVec2(a.x - grow, a.y - grow), ImVec2(b.x + grow, b.y + grow),
                                        faded(s.colour, 1.0f / kRings), s.radius + grow);
                }
                break;
            }
            case Kind::fill:
                list->AddRectFilled(a, b, im(s.colour), s.radius);
                break;
            case Kind::line:
                list->AddLine(a, b, im(s.colour), 1.0f);
                break;
            case Kind::text: {
                const ui::TextQuads laid = text.layout(s.text, s.size, 0, ppp);
                // An infinite clip_x1 means the text has no right limit.
                const bool clipped = std::isfinite(s.clip_x1);
                // The 4 points above and below leave room for glyphs that reach past the row's
                // box; only the right edge is meant to cut.
                if (clipped) list->PushClipRect(ImVec2(a.x, a.y - 4), ImVec2(s.clip_x1, b.y + 4), true);
                text.draw(list, laid, a, im(s.colour));
                if (clipped) list->PopClipRect();
                break;
            }
            case Kind::check_mark:
                stroke_in_box(list, a, b, {{{0.15f, 0.55f}, {0.4f, 0.8f}, {0.85f, 0.25f}}}, im(s.colour));
                break;
            case Kind::submenu_arrow:
                stroke_in_box(list, a, b, {{{0.35f, 0.2f}, {0.65f, 0.5f}, {0.35f, 0.8f}}}, im(s.colour));
                break;
        }
    }
}

}  // namespace brendosta::app
