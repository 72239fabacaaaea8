#include "ui/panels/copy_rows.h"

#include <algorithm>

#include "model/colour.h"
#include "model/paint.h"
#include "ui/a11y/access_tree.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/swatches.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

using ui_support::Rect;
using ui_support::Sense;
using ui_support::Ui;
using ui_support::WidgetId;

CopyRowLayout copy_row_layout(float x, float right, float c, std::optional<float> tag_text_width,
                              bool has_colour, float label_width) {
    CopyRowLayout l;
    l.value_x0 = x + 16 + std::max(label_width, kCopyRowLabelWidth) + 6;
    l.value_x1 = right - 16;
    if (tag_text_width) {
        const float left = std::max(right - 16 - 12 - *tag_text_width, x + 196);
        l.tag = Rect{left, c - 9, right - 16, c + 9};
        l.value_x1 = left - 6;
    }
    if (has_colour) {
        l.swatch = Rect{l.value_x0, c - 6, l.value_x0 + 12, c + 6};
        l.value_x0 += 18;
    }
    l.value_x1 = std::max(l.value_x1, l.value_x0 + 10);
    return l;
}

namespace {

// The rows whose values are words of the interface (directions, alignments, modes), not the user's.
constexpr std::string_view kKeywordRows[] = {
    "Direction", "Gap",    "Column gap", "Row gap", "Align", "Line height", "Vertical trim",  "Decoration",
    "Blend",     "Weight", "Noise",      "Texture", "Glass", "Layer blur",  "Background blur"};

// A text the catalogues translate, the text itself when they do not.
std::string translated_words(std::string_view text) {
    if (std::string_view t = tr(text); t != text) return std::string(t);
    std::string out;
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t space = std::min(text.find(' ', at), text.size());
        if (!out.empty()) out += ' ';
        out += tr(text.substr(at, space - at));
        at = space + 1;
    }
    return out;
}

}  // namespace

std::string shown_row_value(std::string_view label, std::string_view value) {
    if (std::find(std::begin(kKeywordRows), std::end(kKeywordRows), label) == std::end(kKeywordRows))
        return std::string(value);
    if (std::string_view t = tr(value); t != value) return std::string(t);
    // "space between, center", "underline, dotted", "1 inside": each part, and each word of a part.
    std::string out;
    for (std::size_t at = 0; at <= value.size();) {
        const std::size_t comma = std::min(value.find(", ", at), value.size());
        if (!out.empty()) out += ", ";
        out += translated_words(value.substr(at, comma - at));
        at = comma + 2;
    }
    return out;
}

void copy_with_toast(AppState& app, const std::string& value) {
    if (app.platform.clipboard_set_text) app.platform.clipboard_set_text(value);
    set_status_owned(app, tr_format("Copied {value}", {{"value", value}}));
}

void copy_value_row(AppState& app, Ui& ui, const engine::InspectRow& row, float label_column) {
    const auto& t = ui.tokens();
    const std::string_view name = tr(row.label);
    const float width = ui.available_width();
    // The label's column: as the table gives it, else as this label needs; at most half the row.
    const float label_room = std::max((width - 32) / 2, kCopyRowLabelWidth);
    const float column = std::clamp(label_column > 0 ? label_column : ui.text(name, 11)->width,
                                    kCopyRowLabelWidth, label_room);
    const std::optional<model::Color> colour = row.color ? model::hex_to_color(*row.color) : std::nullopt;
    std::optional<ui_support::SharedGalley> tag;
    if (row.token) tag = ui.text(*row.token, 10);
    const std::optional<float> tag_width = tag ? std::optional((*tag)->width) : std::nullopt;
    // A keyword value ("Auto") reads in the interface's language; the copy keeps the value itself.
    const std::string shown = shown_row_value(row.label, row.value);
    // A label or value longer than its room wraps, and the row grows to hold its lines.
    const CopyRowLayout across = copy_row_layout(0, width, 0, tag_width, colour.has_value(), column);
    // A little slack: a label measured to the column's width must not wrap at its last letter.
    const auto lg = ui.galleys().get(name, 11, t[6], column + 2, ui.ppp());
    const auto vg =
        ui.galleys().get(shown, 11, t[5], std::max(across.value_x1 - across.value_x0, 10.0f), ui.ppp());
    const Rect strip = ui.allocate(width, std::max(26.0f, std::max(lg->height, vg->height) + 12));
    const WidgetId id = ui_support::child_id(ui_support::keyed_pair("copy_row", row.label), row.value);
    const ui_support::Response resp = ui.interact(id, strip, Sense::click);
    if (resp.hovered) {
        ui.set_tooltip(id, format_placeholders(tr("Copy {value}"), {{"value", row.value}}));
        ui.painter().fill_rect({strip.x0 + 8, strip.y0, strip.x1 - 8, strip.y1}, t[10], 5);
    }
    const float c = (strip.y0 + strip.y1) / 2;
    ui.painter().galley(lg, {strip.x0 + 16, c - lg->height / 2}, t[6]);
    const CopyRowLayout l = copy_row_layout(strip.x0, strip.x1, c, tag_width, colour.has_value(), column);
    if (tag && l.tag) {
        ui.painter().fill_rect(*l.tag, t[12], 4);
        ui.painter().push_clip({l.tag->x0 + 6, l.tag->y0, l.tag->x1 - 6, l.tag->y1});
        ui.painter().galley(*tag, {l.tag->x0 + 6, c - (*tag)->height / 2}, t[6]);
        ui.painter().pop_clip();
    }
    if (colour && l.swatch)
        paint_swatch(ui.painter(), *l.swatch, model::paint_solid(*colour), t[3], ui.ppp());
    ui.painter().push_clip({l.value_x0, strip.y0, l.value_x1, strip.y1});
    ui.painter().galley(vg, {l.value_x0, c - vg->height / 2}, t[5]);
    ui.painter().pop_clip();
    AccessNode node;
    node.role = AccessRole::button;
    node.name = std::string(name);
    node.value = shown;
    node.bounds = strip;
    record_node(ui.memory(), id, std::move(node));
    a11y_button(ui, resp, name);
    if (TreeNode* n = frame_node(ui.memory(), id)) n->value = shown;
    if (resp.clicked) copy_with_toast(app, row.value);
}

float copy_rows_label_column(Ui& ui, std::span<const engine::InspectRow> rows) {
    float widest = 0;
    for (const engine::InspectRow& r : rows)
        widest = std::max(widest, ui.text(tr(r.label), 11)->width);
    return widest;
}

}  // namespace brendosta::ui
