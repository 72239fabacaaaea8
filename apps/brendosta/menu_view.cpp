#include "apps/brendosta/menu_view.h"

#include <cmath>

namespace brendosta::app {

namespace {

ImU32 im(ui::Rgba c) {
    return IM_COL32(c.r, c.g, c.b, c.a);
}

ImU32 faded(ui::Rgba c, float share) {
    c.a = static_cast<std::uint8_t>(std::lround(c.a * share));
    return im(c);
}

}  // namespace

ui::MeasureText menu_text_measure(InterfaceText& text, float ppp) {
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
                const bool clipped = std::isfinite(s.clip_x1);
                if (clipped) list->PushClipRect(ImVec2(a.x, a.y - 4), ImVec2(s.clip_x1, b.y + 4), true);
                text.draw(list, laid, a, im(s.colour));
                if (clipped) list->PopClipRect();
                break;
            }
            case Kind::check_mark: {
                const float w = b.x - a.x, h = b.y - a.y;
                const ImVec2 points[3] = {ImVec2(a.x + w * 0.15f, a.y + h * 0.55f),
                                          ImVec2(a.x + w * 0.4f, a.y + h * 0.8f),
                                          ImVec2(a.x + w * 0.85f, a.y + h * 0.25f)};
                list->AddPolyline(points, 3, im(s.colour), 0, 1.5f);
                break;
            }
            case Kind::submenu_arrow: {
                const float w = b.x - a.x, h = b.y - a.y;
                const ImVec2 points[3] = {ImVec2(a.x + w * 0.35f, a.y + h * 0.2f),
                                          ImVec2(a.x + w * 0.65f, a.y + h * 0.5f),
                                          ImVec2(a.x + w * 0.35f, a.y + h * 0.8f)};
                list->AddPolyline(points, 3, im(s.colour), 0, 1.5f);
                break;
            }
        }
    }
}

}  // namespace brendosta::app
