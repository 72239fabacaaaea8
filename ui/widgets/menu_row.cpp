/*
 * Draws clickable menu rows 26 high, with a label at the left, an optional hint near the right and
 * a painted marker at the right end. Both row functions hand their text and column limits to
 * marker_row, which sizes, allocates, records and paints the row, then returns its rectangle and
 * click so that the caller can place the marker. Nothing is kept here between calls; a row is
 * known by the id its caller passes.
 */
#include "ui/widgets/menu_row.h"

#include <algorithm>
#include <cmath>

#include "engine/keys/key_chords.h"
#include "engine/live/person_texts.h"
#include "ui/widgets/focus_nodes.h"

namespace brendosta::ui {

using ui_support::Rect;

namespace {

// A width that is not a number takes what the row has.
float row_width(float available, float needed) {
    if (std::isnan(needed)) return available;
    if (std::isnan(available)) return needed;
    // Compared only after the NaN cases, since a comparison with NaN is false and the result would
    // hang on the argument order.
    return std::max(available, needed);
}

}  // namespace

// A hint column of 22 and a label 60 wide need 24 + 22 + 60 + 8 = 114; without a column the row
// needs 8 + 60 + 8 = 76. Rounding up keeps a fractional width from being cut short.
float menu_marker_row_width(float label_width, float hint_column) {
    return std::ceil((hint_column > 0 ? 24 + hint_column : 8) + label_width + 8);
}

namespace {

struct MarkerRow {
    Rect rect;
    bool clicked = false;
};

// The label, the hint in its column and the row's fill; the caller paints the marker.
MarkerRow marker_row(ui_support::Ui& ui, ui_support::WidgetId id, std::string_view label,
                     std::string_view hint, float min_column, float empty_column) {
    const auto& t = ui.tokens();
    const auto g = ui.text(label, 11.5f);
    const std::string shown_hint = hint.empty() ? std::string() : engine::format_shortcut(hint, true);
    const auto h = hint.empty() ? nullptr : ui.text(shown_hint, 11);
    const float column = h ? std::max(h->width + 8, min_column) : std::max(empty_column, min_column);
    const Rect r = ui.allocate(row_width(ui.available_width(), menu_marker_row_width(g->width, column)), 26);
    const ui_support::Response resp = ui.interact(id, r, ui_support::Sense::click);
    record_node(ui.memory(), id,
                AccessNode{AccessRole::menu_item, std::string(label), {}, {}, shown_hint, r});
    a11y_mark_self_drawn_focus(ui, resp);
    const bool lit = resp.hovered || resp.has_focus;
    // Painted before the label and hint, which it would otherwise cover.
    if (lit) ui.painter().fill_rect(r, t[31], 5);
    const float cy = (r.y0 + r.y1) / 2;
    ui.painter().galley(g, {r.x0 + 8, cy - g->height / 2}, t[30]);
    if (h) ui.painter().galley(h, {r.x1 - 8 - h->width, cy - h->height / 2}, lit ? t[30] : t[32]);
    return {r, resp.clicked};
}

}  // namespace

bool dot_menu_row(ui_support::Ui& ui, ui_support::WidgetId id, std::string_view label, std::string_view hint,
                  float min_hint_width, ui_support::Colour dot) {
    const MarkerRow row = marker_row(ui, id, label, hint, min_hint_width, 0);
    ui.painter().circle({row.rect.x1 - 7, (row.rect.y0 + row.rect.y1) / 2}, 4.5f, dot, 0);
    return row.clicked;
}

bool avatar_menu_row(ui_support::Ui& ui, ui_support::WidgetId id, std::string_view label,
                     std::string_view hint, std::string_view person, ui_support::Colour colour) {
    const MarkerRow row = marker_row(ui, id, label, hint, 22, 22);
    paint_avatar(ui, {row.rect.x1 - 15, (row.rect.y0 + row.rect.y1) / 2}, 8, person, colour);
    return row.clicked;
}

ui_support::Colour avatar_text_colour(ui_support::Colour fill) {
    // Pure yellow gives 0.299 × 255 + 0.587 × 255 = 225.9 and takes dark text; pure green gives
    // 149.7 and takes white. Alpha plays no part.
    const double luminance = 0.299 * fill.r + 0.587 * fill.g + 0.114 * fill.b;
    return luminance > 170 ? ui_support::Colour{0x1E, 0x1E, 0x1E, 255}
                           : ui_support::Colour{255, 255, 255, 255};
}

void paint_avatar(ui_support::Ui& ui, ui_support::Point centre, float radius, std::string_view person,
                  ui_support::Colour colour) {
    ui.painter().circle(centre, radius, colour, 0);
    const auto g = ui.text(engine::person_initials(person), 0.8f * radius, ui_support::FontFamily::semibold);
    ui.painter().galley(g, {centre.x - g->width / 2, centre.y - g->height / 2}, avatar_text_colour(colour));
}

}  // namespace brendosta::ui
