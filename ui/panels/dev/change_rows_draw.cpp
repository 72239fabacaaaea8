/*
 * Draws the header of a comparison and the list of changed layers, placing texts and shapes by
 * hand inside rectangles taken from the layout. For a list entry, layer_change_entry decides
 * whether to reserve an estimated height or to draw the row and then its property lines. Selection
 * comes in as an argument and clicks go back in the Response, so the only caller state written
 * directly is the header's mode. Rows share one colour and one word per kind of change.
 */
#include "ui/panels/dev/change_rows_draw.h"

#include <algorithm>
#include <string>

#include <imgui.h>

#include "ui/a11y/access_tree.h"
#include "ui/canvas/canvas_overlay.h"
#include "ui/icons/icons.h"
#include "ui/panels/dev/dev_compare.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

using ui_support::Colour;
using ui_support::FontFamily;
using ui_support::Point;
using ui_support::Rect;
using ui_support::Response;
using ui_support::Sense;
using ui_support::Ui;
using ui_support::WidgetId;

namespace {

constexpr float kHeaderHeight = kCompareHeaderHeight;
// Both change_row and the height estimate in layer_change_entry use this, so drawn and skipped
// entries agree on the row's part.
constexpr float kChangeRowHeight = 28;

void move_to(float x, float y) {
    ImGui::SetCursorScreenPos(ImVec2(x, y));
}

}  // namespace

// Whatever isn't added or removed counts as changed, here and in change_word, so the two must be
// extended together.
Colour change_colour(const ui_support::ThemeTokens& t, ReviewChange c) {
    return c == ReviewChange::added ? t[23] : c == ReviewChange::removed ? t[22] : kChangedColour;
}

std::string_view change_word(ReviewChange c) {
    return c == ReviewChange::added     ? tr("Added")
           : c == ReviewChange::removed ? tr("Removed")
                                        : tr("Changed");
}

bool compare_header(Ui& ui, float width, std::string_view title, std::string_view subtitle,
                    CompareMode& mode) {
    const auto& t = ui.tokens();
    ui_support::Painter& p = ui.painter();
    const Rect strip = ui.allocate(width, kHeaderHeight);
    const float cy = (strip.y0 + strip.y1) / 2;
    const auto tg = ui.text(title, 13, FontFamily::semibold);
    p.galley(tg, {strip.x0 + 16, cy - tg->height / 2}, t[5]);
    const auto sg = ui.text(elide_text_to_width(ui, subtitle, 11, 320), 12);
    p.galley(sg, {strip.x0 + 16 + tg->width + 12, cy - sg->height / 2}, t[6]);
    // The segmented control, laid out leftwards from 48 before the right edge: Overlay, then Side by side.
    float right = strip.x1 - 48;
    const std::pair<CompareMode, std::string_view> options[2] = {
        {CompareMode::overlay, tr("Overlay")}, {CompareMode::side_by_side, tr("Side by side")}};
    for (const auto& [value, label] : options) {
        const auto g = ui.text(label, 11);
        // The label gets 10 of padding on each side and the options are 4 apart. With the right
        // edge at 752 and a label 50 wide, the button spans 682 to 752 and the next one ends at
        // 678.
        const Rect r{right - g->width - 20, cy - 12, right, cy + 12};
        const Response resp = ui.interact(
            ui_support::keyed_number("compare_mode", static_cast<std::uint64_t>(value)), r, Sense::click);
        // This is read before the click is applied, so a clicked option is drawn as selected from
        // the next frame on.
        const bool selected = mode == value;
        if (selected) {
            p.fill_rect(r, t[11], 5);
            p.stroke_rect(r, t[3], 5, 1);
        } else if (resp.hovered) {
            p.fill_rect(r, t[10], 5);
        }
        p.galley(g, {r.x0 + 10, cy - g->height / 2}, selected ? t[5] : t[6]);
        a11y_tab(ui, resp, label, selected);
        if (resp.clicked) mode = value;
        right = r.x0 - 4;
    }
    // The button ends 12 before the strip's edge and starts 36 before it, which leaves 12 between
    // it and the mode control.
    const Rect close{strip.x1 - 24 - 12, cy - 12, strip.x1 - 24 + 12, cy + 12};
    const bool closed = icon_button(ui, ui_support::key_id("compare_close"), close, Icon::Close, tr("Close"));
    p.fill_rect({strip.x0, strip.y1 - 1, strip.x1, strip.y1}, t[3], 0);
    // Wherever the widgets left the cursor, the content below starts exactly at the strip's lower
    // edge.
    move_to(strip.x0, strip.y1);
    return closed;
}

Response change_row(Ui& ui, WidgetId id, ReviewChange change, std::string_view kind, std::string_view name,
                    std::uint32_t depth, bool selected, std::string_view hover_text, std::uint64_t layers) {
    const auto& t = ui.tokens();
    ui_support::Painter& p = ui.painter();
    const Rect row = ui.allocate(ui.available_width(), kChangeRowHeight);
    const Response r = ui.interact(id, row, Sense::click);
    name_by_tooltip(ui, id, r, hover_text);
    const std::string_view word = change_word(change);
    // The spoken name starts with the change's word, as in "Added Header", because the dot's
    // colour says nothing to a screen reader.
    a11y_list_option(ui, r, std::string(word) + " " + std::string(name), selected);
    // Only the highlight is inset; the whole row, margins included, takes the click.
    const Rect bg{row.x0 + 8, row.y0 + 1, row.x1 - 8, row.y1 - 1};
    if (selected)
        p.fill_rect(bg, t[18], 5);
    else if (r.hovered)
        p.fill_rect(bg, t[10], 5);
    const Colour c = change_colour(t, change);
    const float cy = (row.y0 + row.y1) / 2;
    const auto pill_text = ui.text(word, 9, FontFamily::semibold);
    // The pill is placed before the name because its left edge limits the name's width. A word 30
    // wide gives a pill 40 wide.
    const Rect pill{row.x1 - 16 - pill_text->width - 10, cy - 8, row.x1 - 16, cy + 8};
    p.fill_rect(pill, scaled_colour(c, 0.15), 4);
    p.galley(pill_text, {pill.x0 + 5, cy - pill_text->height / 2}, c);
    const float indent = row.x0 + dev_change_row_indent(depth);
    p.circle({indent + 3, cy}, 3, c, 0);
    float x = indent + 12;
    if (!kind.empty()) {
        const auto kg = ui.text(elide_text_to_width(ui, kind, 10, 80), 10);
        p.galley(kg, {x, cy - kg->height / 2}, t[6]);
        x += kg->width + 6;
    }
    // The name gets what is left between x and the pill, less a gap of 8, but at least 20. In a
    // row 300 wide starting at 0, with depth 0, no kind and a word 30 wide, that is 244 - 28 - 8 =
    // 208.
    const auto g = ui.text(
        elide_text_to_width(ui, dev_change_row_label(name, layers), 11, std::max(pill.x0 - x - 8, 20.0f)),
        11);
    const bool removed = change == ReviewChange::removed;
    p.galley(g, {x, cy - g->height / 2}, removed ? t[6] : t[5]);
    if (removed) p.line({x, cy}, {x + g->width, cy}, t[6], 1);
    return r;
}

std::optional<Response> layer_change_entry(Ui& ui, WidgetId id, const ReviewLayerChange& layer, bool selected,
                                           std::string_view hover_text) {
    // Entries far outside the view only take their room.
    const Rect clip = ui.screen();
    const Point at = ui.layout_cursor();
    // The position tested is the entry's top. One that starts above the view can still reach into
    // it with a long property list, so the margin above is much larger than the one below.
    if (at.y > clip.y1 + 200 || at.y < clip.y0 - 2000) {
        // The estimate is the row, the closing gap of 4 and 16 per property, so three properties
        // reserve 80. It must follow the heights used in change_row and change_property_lines, or
        // the list's length shifts as entries scroll into view.
        ui.allocate(ui.available_width(),
                    kChangeRowHeight + 4 + 16 * static_cast<float>(layer.properties.size()));
        return std::nullopt;
    }
    const Response r = change_row(ui, id, layer.change, layer.kind, layer.name, layer.depth, selected,
                                  hover_text, layer.layers);
    change_property_lines(ui, layer);
    return r;
}

void change_property_lines(Ui& ui, const ReviewLayerChange& layer) {
    const auto& t = ui.tokens();
    const float indent = review_property_indent(layer.depth);
    for (const std::string& line : layer.properties) {
        const float wrap = review_property_wrap(ui.available_width(), indent);
        const auto g = ui.text(line, 10, FontFamily::proportional, wrap);
        // The height is that of the wrapped text plus 4, so a long property takes several lines
        // and keeps 2 free above and below.
        const Rect r = ui.allocate(ui.available_width(), g->height + 4);
        ui.painter().galley(g, {r.x0 + indent, (r.y0 + r.y1 - g->height) / 2}, t[6]);
    }
    // This gap is added even without properties, and the estimate for skipped entries counts it.
    ui.allocate(ui.available_width(), 4);
}

}  // namespace brendosta::ui
