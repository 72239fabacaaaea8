#include "ui/widgets/menu_row.h"

#include <algorithm>
#include <cmath>

#include "engine/keys/key_chords.h"
#include "ui/widgets/focus_nodes.h"

namespace brendosta::ui {

using ui_support::Rect;

namespace {

// A width that is not a number takes what the row has.
float row_width(float available, float needed) {
    if (std::isnan(needed)) return available;
    if (std::isnan(available)) return needed;
    return std::max(available, needed);
}

}  // namespace

MenuRowResponse menu_row(ui_support::Ui& ui, ui_support::WidgetId id, std::string_view label) {
    const auto& t = ui.tokens();
    const auto g = ui.text(label, 11.5f);
    const Rect r = ui.allocate(row_width(ui.available_width(), std::ceil(g->width + 8 + 8)), 26);
    const ui_support::Response resp = ui.interact(id, r, ui_support::Sense::click);
    record_node(ui.memory(), id, AccessNode{AccessRole::menu_item, std::string(label), {}, {}, {}, r});
    const bool lit = resp.hovered || resp.has_focus;
    if (lit) ui.painter().fill_rect(r, t[31], 5);
    ui.painter().galley(g, {r.x0 + 8, (r.y0 + r.y1) / 2 - g->height / 2}, t[30]);
    return {resp.clicked, resp.hovered};
}

float menu_marker_row_width(float label_width, float hint_column) {
    return std::ceil((hint_column > 0 ? 24 + hint_column : 8) + label_width + 8);
}

bool dot_menu_row(ui_support::Ui& ui, ui_support::WidgetId id, std::string_view label, std::string_view hint,
                  float min_hint_width, ui_support::Colour dot) {
    const auto& t = ui.tokens();
    const auto g = ui.text(label, 11.5f);
    const std::string shown_hint = hint.empty() ? std::string() : engine::format_shortcut(hint, true);
    const auto h = hint.empty() ? nullptr : ui.text(shown_hint, 11);
    const float column = std::max(h ? h->width + 8 : 0.0f, min_hint_width);
    const Rect r = ui.allocate(row_width(ui.available_width(), menu_marker_row_width(g->width, column)), 26);
    const ui_support::Response resp = ui.interact(id, r, ui_support::Sense::click);
    record_node(ui.memory(), id,
                AccessNode{AccessRole::menu_item, std::string(label), {}, {}, shown_hint, r});
    const bool lit = resp.hovered || resp.has_focus;
    if (lit) ui.painter().fill_rect(r, t[31], 5);
    const float cy = (r.y0 + r.y1) / 2;
    ui.painter().galley(g, {r.x0 + 8, cy - g->height / 2}, t[30]);
    if (h) ui.painter().galley(h, {r.x1 - 8 - h->width, cy - h->height / 2}, lit ? t[30] : t[32]);
    ui.painter().circle({r.x1 - 7, cy}, 4.5f, dot, 0);
    return resp.clicked;
}

}  // namespace brendosta::ui
