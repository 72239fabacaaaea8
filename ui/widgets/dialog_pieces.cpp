/*
 * Lays out one clickable option, reads its click, paints the hover fill under the text and records
 * the row as a button for the access tree.
 */
#include "ui/widgets/dialog_pieces.h"

#include <string>

#include "ui/widgets/focus_nodes.h"

namespace brendosta::ui {

using ui_support::Rect;

bool option_row(ui_support::Ui& ui, ui_support::WidgetId id, ui_support::Colour text_colour,
                ui_support::Colour hover_colour, std::string_view text) {
    const Rect r = ui.allocate(320, 30);
    const ui_support::Response resp = ui.interact(id, r, ui_support::Sense::click);
    if (resp.hovered) ui.painter().fill_rect(r, hover_colour, 5);
    const auto g = ui.text(text, 12);
    // Centred on the row: a text 14 high in a row from 100 to 130 starts at 108.
    ui.painter().galley(g, {r.x0 + 10, (r.y0 + r.y1) / 2 - g->height / 2}, text_colour);
    record_node(ui.memory(), id, AccessNode{AccessRole::button, std::string(text), {}, {}, {}, r});
    return resp.clicked;
}

}  // namespace brendosta::ui
