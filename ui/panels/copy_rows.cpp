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
                              bool has_colour) {
    CopyRowLayout l;
    l.value_x0 = x + 96;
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

void copy_with_toast(AppState& app, const std::string& value) {
    if (app.platform.clipboard_set_text) app.platform.clipboard_set_text(value);
    set_status_owned(app, tr_format("Copied {value}", {{"value", value}}));
}

void copy_value_row(AppState& app, Ui& ui, const engine::InspectRow& row) {
    const auto& t = ui.tokens();
    const Rect strip = ui.allocate(ui.available_width(), 26);
    const WidgetId id = ui_support::child_id(ui_support::keyed_pair("copy_row", row.label), row.value);
    const ui_support::Response resp = ui.interact(id, strip, Sense::click);
    const std::string copy_hint = format_placeholders(tr("Copy {value}"), {{"value", row.value}});
    const std::string label = elide_text_to_width(ui, tr(row.label), 11, 74);
    if (resp.hovered) {
        // A cut label shows whole above the hint.
        ui.set_tooltip(id,
                       label != tr(row.label) ? std::string(tr(row.label)) + "\n" + copy_hint : copy_hint);
        ui.painter().fill_rect({strip.x0 + 8, strip.y0, strip.x1 - 8, strip.y1}, t[10], 5);
    }
    const float c = (strip.y0 + strip.y1) / 2;
    const auto lg = ui.text(label, 11);
    ui.painter().galley(lg, {strip.x0 + 16, c - lg->height / 2}, t[6]);
    const std::optional<model::Color> colour = row.color ? model::hex_to_color(*row.color) : std::nullopt;
    std::optional<ui_support::SharedGalley> tag;
    if (row.token) tag = ui.text(*row.token, 10);
    const CopyRowLayout l = copy_row_layout(
        strip.x0, strip.x1, c, tag ? std::optional((*tag)->width) : std::nullopt, colour.has_value());
    if (tag && l.tag) {
        ui.painter().fill_rect(*l.tag, t[12], 4);
        ui.painter().push_clip({l.tag->x0 + 6, l.tag->y0, l.tag->x1 - 6, l.tag->y1});
        ui.painter().galley(*tag, {l.tag->x0 + 6, c - (*tag)->height / 2}, t[6]);
        ui.painter().pop_clip();
    }
    if (colour && l.swatch)
        paint_swatch(ui.painter(), *l.swatch, model::paint_solid(*colour), t[3], ui.ppp());
    // A keyword value ("Auto") reads in the interface's language; the copy keeps the value itself. A
    // value longer than its room (a gradient's stops) ends in an ellipsis: the copy hint shows it whole.
    const auto vg = elided_galley(ui, tr(row.value), 11, l.value_x1 - l.value_x0);
    ui.painter().push_clip({l.value_x0, strip.y0, l.value_x1, strip.y1});
    ui.painter().galley(vg, {l.value_x0, c - vg->height / 2}, t[5]);
    ui.painter().pop_clip();
    AccessNode node;
    node.role = AccessRole::button;
    node.name = std::string(tr(row.label));
    node.value = row.value;
    node.bounds = strip;
    record_node(ui.memory(), id, std::move(node));
    a11y_button(ui, resp, tr(row.label));
    if (TreeNode* n = frame_node(ui.memory(), id)) n->value = row.value;
    if (resp.clicked) copy_with_toast(app, row.value);
}

}  // namespace brendosta::ui
