/*
 * Draws a separator and a clickable "Done" button at a place the caller gives, without allocating
 * room in the layout, and reports the click.
 */
#include "ui/widgets/toolbar_pieces.h"

#include "ui/widgets/translate.h"

namespace brendosta::ui {

using ui_support::Rect;

bool tool_done_button(ui_support::Ui& ui, float x, float cy, float scale) {
    const auto& t = ui.tokens();
    const float k = scale;
    ui.painter().line({x + 0.5f, cy - 14 * k}, {x + 0.5f, cy + 14 * k}, t[3], 1);
    // At scale 0.5 the button is 28 × 14 and starts 6 points right of `x`.
    const Rect r{x + 12 * k, cy - 14 * k, x + 12 * k + 56 * k, cy + 14 * k};
    const ui_support::Response resp =
        ui.interact(ui_support::key_id("tool_done"), r, ui_support::Sense::click);
    ui.painter().fill_rect(r, resp.hovered ? t[10] : t[12], 6 * k);
    const auto g = ui.text(tr("Done"), 11.5f * k);
    ui.painter().galley(g, {(r.x0 + r.x1) / 2 - g->width / 2, (r.y0 + r.y1) / 2 - g->height / 2}, t[5]);
    return resp.clicked;
}

}  // namespace brendosta::ui
