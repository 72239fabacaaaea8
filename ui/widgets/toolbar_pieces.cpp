#include "ui/widgets/toolbar_pieces.h"

#include <algorithm>

#include "ui/widgets/translate.h"

namespace brendosta::ui {

using ui_support::Colour;
using ui_support::Rect;

namespace {

Rect grown(Rect r, float by) {
    return {r.x0 - by, r.y0 - by, r.x1 + by, r.y1 + by};
}

Rect united(Rect a, Rect b) {
    if (a.width() <= 0 && a.height() <= 0) return b;
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

}  // namespace

Rect toolbar_pill(ui_support::Ui& ui, float width, float height, Colour fill, Colour stroke, Rect area,
                  Rect& toolbars) {
    const float cx = (area.x0 + area.x1) / 2;
    const Rect pill{cx - width / 2, area.y1 - 24 - height, cx + width / 2, area.y1 - 24};
    ui.interact(ui_support::key_id("pill"), pill, ui_support::Sense::click, false);
    toolbars = united(toolbars, pill);
    // Outside in: the widest ring is the faintest.
    ui.painter().fill_rect(grown(pill, 6), Colour{0, 0, 0, 10}, 19);
    ui.painter().fill_rect(grown(pill, 3), Colour{0, 0, 0, 16}, 16);
    ui.painter().fill_rect(grown(pill, 1), Colour{0, 0, 0, 24}, 14);
    ui.painter().fill_rect(pill, fill, 13);
    ui.painter().stroke_rect(pill, stroke, 13, 1);
    return pill;
}

bool tool_done_button(ui_support::Ui& ui, float x, float cy, float scale) {
    const auto& t = ui.tokens();
    const float k = scale;
    ui.painter().line({x + 0.5f, cy - 14 * k}, {x + 0.5f, cy + 14 * k}, t[3], 1);
    const Rect r{x + 12 * k, cy - 14 * k, x + 12 * k + 56 * k, cy + 14 * k};
    const ui_support::Response resp =
        ui.interact(ui_support::key_id("tool_done"), r, ui_support::Sense::click);
    ui.painter().fill_rect(r, resp.hovered ? t[10] : t[12], 6 * k);
    const auto g = ui.text(tr("Done"), 11.5f * k);
    ui.painter().galley(g, {(r.x0 + r.x1) / 2 - g->width / 2, (r.y0 + r.y1) / 2 - g->height / 2}, t[5]);
    return resp.clicked;
}

}  // namespace brendosta::ui
