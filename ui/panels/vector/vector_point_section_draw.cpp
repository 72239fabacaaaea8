/*
 * Draws the editing fields and menus for points of a vector layer. vector_point_section takes a
 * model built for the current frame and hands parts of it to the row functions. Number fields
 * return a change that the row passes to apply_point_edit, while a chosen menu entry runs a named
 * command and closes its popup. No values are stored here between frames, so an edit shows up once
 * a model is built from the changed document.
 */
#include "ui/panels/vector/vector_point_section_draw.h"

#include <imgui.h>

#include "ui/panels/properties/point_edits.h"
#include "ui/panels/properties/stroke_previews.h"
#include "ui/widgets/control_rows.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/number_field.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

using ui_support::key_id;
using ui_support::keyed_number;
using ui_support::keyed_pair;
using ui_support::Rect;
using ui_support::Response;
using ui_support::Sense;
using ui_support::Ui;
using ui_support::WidgetId;

// Used both to draw the cap rows and to measure the width of their popup. The two must share one
// size, or the measured width no longer matches the labels drawn.
constexpr float kMenuLabelSize = 11.5f;

// ImGui closes the popup that is being built at the time of the call, so this belongs inside a
// menu body and not after the popup has ended.
void close_menu() {
    ImGui::CloseCurrentPopup();
}

// Builds the number field shared by the rows. An empty value means the points disagree: has_value
// is then false and the placeholder carries the translated "Mixed".
NumberFieldOutput point_field(Ui& ui, WidgetId id, FieldLabel label, std::optional<double> value, float width,
                              std::string suffix = {}) {
    NumberFieldArgs a;
    a.label = std::move(label);
    a.has_value = value.has_value();
    // The shown value is rounded, so 12.3456 is passed as 12.35. The 0 only fills the slot when
    // there is no value, and has_value tells it apart from a real 0.
    a.value = value ? round_hundredths(*value) : 0;
    a.suffix = std::move(suffix);
    a.width = width;
    a.placeholder = std::string(tr("Mixed"));
    return number_field(ui, id, a);
}

// The text is laid out first because its wrapped height decides how much room to allocate: 6 above
// and 6 below it, with 16 at each side.
void hint_text(Ui& ui, std::string_view text) {
    // A panel 240 wide wraps the text at 208. The lower limit of 1 keeps the wrap width positive
    // when the panel is narrower than the margins.
    const float width = std::max(ui.available_width() - 32, 1.0f);
    const auto g = ui.text(tr(text), kUiFontSize, ui_support::FontFamily::proportional, width);
    const Rect r = ui.allocate(ui.available_width(), g->height + 12);
    ui.painter().galley(g, {r.x0 + 16, r.y0 + 6}, ui.tokens()[6]);
}

}  // namespace

// Measures the translated labels, so the result follows the current language. With a popup width
// of 100 and a widest label of 70.3, the row needs ceil(8 + 70.3 + 88) = 167, and the menu becomes
// 175.
float stroke_cap_menu_width(Ui& ui, float field_width) {
    float widest = 0;
    for (std::string_view l : kPointCapLabels)
        widest = std::max(widest, ui.text_width(tr(l), kMenuLabelSize));
    return cap_menu_row_width(dropdown_popup_width(field_width), widest) + 8;
}

// X and Y are present or absent together: without a position both fields get an empty value and
// show "Mixed".
void point_position_row(AppState& app, Ui& ui, const std::optional<std::array<double, 2>>& xy,
                        float field_width) {
    ControlRow row(ui);
    row.next(field_width);
    const auto x = point_field(ui, key_id("vpt_x"), LabelText{"X"},
                               xy ? std::optional<double>((*xy)[0]) : std::nullopt, field_width);
    // Called on each draw with whatever change the field reports. The empty arguments carry no
    // point index, since the edit applies to the session's selection.
    apply_point_edit(app, PointField::x, {}, x.change);
    row.next(field_width);
    const auto y = point_field(ui, key_id("vpt_y"), LabelText{"Y"},
                               xy ? std::optional<double>((*xy)[1]) : std::nullopt, field_width);
    apply_point_edit(app, PointField::y, {}, y.change);
}

// Unlike the position, the size is not optional here; the caller leaves the whole row out when
// there is none.
void point_dimensions_row(AppState& app, Ui& ui, const std::array<double, 2>& size, float field_width) {
    ControlRow row(ui);
    row.next(field_width);
    const auto w = point_field(ui, key_id("vpt_w"), LabelText{"W"}, size[0], field_width);
    apply_point_edit(app, PointField::selection_width, {}, w.change);
    row.next(field_width);
    const auto h = point_field(ui, key_id("vpt_h"), LabelText{"H"}, size[1], field_width);
    apply_point_edit(app, PointField::selection_height, {}, h.change);
}

void point_corner_radius_row(AppState& app, Ui& ui, std::optional<double> radius, float field_width) {
    ControlRow row(ui);
    row.next(field_width);
    const auto r =
        point_field(ui, key_id("vpt_radius"), LabelIcon{Icon::CornerRadius, std::string(tr("Corner radius"))},
                    radius, field_width);
    apply_point_edit(app, PointField::corner_radius, {}, r.change);
}

// One dropdown across both columns, so its width is two fields plus the gap that would lie between
// them.
void point_mirroring_row(AppState& app, Ui& ui, std::uint8_t mirroring, float field_width) {
    ControlRow row(ui);
    const float w = field_width * 2 + kRowGap;
    const WidgetId id = key_id("vpt_mirroring");
    // The same id serves the field and its popup, and the field's response is handed on to the
    // popup. A code without a label of its own shows as "Mixed".
    const Response resp = dropdown_field_at(ui, id, row.next(w), tr(mirroring_field_key(mirroring)));
    dropdown_popup(ui, id, resp, dropdown_popup_width(w), [&](Ui& menu) { mirroring_options(app, menu); });
}

void width_point_row(AppState& app, Ui& ui, const WidthPointValues& w, float field_width) {
    // These edits name the width point by its index. The second member selects the right side and
    // matters for side_width, so it stays false for the position and the full width.
    const PointFieldArgs args{w.index, false};
    ControlRow row(ui);
    row.next(field_width);
    const auto t =
        point_field(ui, key_id("wpt_t"), LabelNone{}, width_point_shown_position(w), field_width, "%");
    apply_point_edit(app, PointField::width_point_position, args, t.change);
    row.next(field_width);
    const auto width = point_field(ui, key_id("wpt_w"), LabelIcon{Icon::StrokeIcon, std::string(tr("Width"))},
                                   width_point_shown_width(w), field_width);
    apply_point_edit(app, PointField::width_point_width, args, width.change);
}

// Draws the left side and then the right, in the order of the captions that vector_point_section
// puts above them. The side is part of the widget id, which keeps the two fields apart.
void width_point_sides_row(AppState& app, Ui& ui, const WidthPointValues& w, float field_width) {
    ControlRow row(ui);
    for (const bool right : {false, true}) {
        row.next(field_width);
        const auto side = point_field(
            ui, keyed_pair("wpt_side", right ? "right" : "left"),
            LabelIcon{Icon::StrokeIcon, std::string(tr(right ? "Right side width" : "Left side width"))},
            width_point_shown_side(w, right), field_width);
        apply_point_edit(app, PointField::side_width, {w.index, right}, side.change);
    }
}

// Both fields are placed in the row before either popup is drawn. The cap popup has a width of its
// own because its rows hold a glyph beside the label; the join popup uses the ordinary dropdown
// width.
void point_stroke_ends_row(AppState& app, Ui& ui, std::uint8_t cap, std::uint8_t join, float field_width) {
    ControlRow row(ui);
    const WidgetId cap_id = key_id("vpt_cap");
    const Response cap_field = dropdown_field_at(ui, cap_id, row.next(field_width), tr(cap_field_key(cap)));
    const WidgetId join_id = key_id("vpt_join");
    const Response join_field =
        dropdown_field_at(ui, join_id, row.next(field_width), tr(join_field_key(join)));
    dropdown_popup(ui, cap_id, cap_field, stroke_cap_menu_width(ui, field_width),
                   [&](Ui& menu) { stroke_cap_menu(app, menu); });
    dropdown_popup(ui, join_id, join_field, dropdown_popup_width(field_width),
                   [&](Ui& menu) { stroke_join_options(app, menu); });
}

// Rows are drawn by hand instead of with menu_item, to fit a picture of the stroke end next to
// each label. The loop index is cast to model::StrokeCap, so kPointCapLabels must keep the order
// of that enum.
void stroke_cap_menu(AppState& app, Ui& ui) {
    // The key number 100 lies outside the label indices 0 to 7, so this entry cannot share an id
    // with a cap row. It sends no cap, which makes the parameter null.
    if (menu_item(ui, keyed_number("vpt_cap_entry", 100), tr("Same as layer"))) {
        run_ui_command(app, "vector.edit.strokeCap", point_cap_params(std::nullopt));
        close_menu();
    }
    const auto& t = ui.tokens();
    for (std::size_t i = 0; i < kPointCapLabels.size(); ++i) {
        const std::string_view label = tr(kPointCapLabels[i]);
        const auto g = ui.text(label, kMenuLabelSize);
        // The same formula as in stroke_cap_menu_width, here with the row's own label, so a long
        // label widens its row instead of running into the glyph.
        const Rect r = ui.allocate(cap_menu_row_width(ui.available_width(), g->width), 26);
        const WidgetId id = keyed_number("vpt_cap_entry", i);
        const Response resp = ui.interact(id, r, Sense::click);
        // A hand-drawn row has to record its own accessibility node, with the translated label as
        // its name.
        record_node(ui.memory(), id, AccessNode{AccessRole::menu_item, std::string(label), {}, {}, {}, r});
        if (resp.hovered || resp.has_focus) ui.painter().fill_rect(r, t[31], 5);
        ui.painter().galley(g, {r.x0 + 8, (r.y0 + r.y1) / 2 - g->height / 2}, t[30]);
        stroke_end_glyph(ui.painter(), r, t[30], static_cast<model::StrokeCap>(i), false);
        if (resp.clicked) {
            run_ui_command(app, "vector.edit.strokeCap", point_cap_params(static_cast<model::StrokeCap>(i)));
            close_menu();
        }
    }
}

// Plain text entries are enough here. As with the caps, 100 keeps the first id clear of the
// indices, and the label order must match model::StrokeJoin.
void stroke_join_options(AppState& app, Ui& ui) {
    if (menu_item(ui, keyed_number("vpt_join_entry", 100), tr("Same as layer"))) {
        run_ui_command(app, "vector.edit.strokeJoin", point_join_params(std::nullopt));
        close_menu();
    }
    for (std::size_t i = 0; i < kPointJoinLabels.size(); ++i) {
        if (menu_item(ui, keyed_number("vpt_join_entry", i), tr(kPointJoinLabels[i]))) {
            run_ui_command(app, "vector.edit.strokeJoin",
                           point_join_params(static_cast<model::StrokeJoin>(i)));
            close_menu();
        }
    }
}

// Mirroring has no "Same as layer" entry, because it is a property of the points and the layer
// gives no default for it. The index becomes a model::VertexMirroring, so the labels follow that
// order.
void mirroring_options(AppState& app, Ui& ui) {
    for (std::size_t i = 0; i < kMirroringLabels.size(); ++i) {
        if (menu_item(ui, keyed_number("vpt_mirror_entry", i), tr(kMirroringLabels[i]))) {
            run_ui_command(app, "vector.edit.mirroring",
                           mirroring_params(static_cast<model::VertexMirroring>(i)));
            close_menu();
        }
    }
}

void vector_point_section(AppState& app, Ui& ui, const model::Document& doc,
                          const engine::VectorEditState& state) {
    // The model holds copies, so later rows still show one consistent set of values if an earlier
    // row's edit has already changed the document.
    const std::optional<VectorPointModel> m = vector_point_model(&doc, state);
    if (!m) return;
    const float w = two_column_width(ui.available_width());
    section_header(ui, tr(m->title), {}, false);
    // A hint stands in for the fields: the model sets it when nothing is selected that could be
    // edited.
    if (!m->hint.empty()) {
        hint_text(ui, m->hint);
        return;
    }
    if (m->width_point) {
        // The second caption is offset by one field and one gap, which puts it above the second
        // field of the row below.
        caption_row(ui, tr("Position"), tr("Width"), w + kRowGap);
        width_point_row(app, ui, *m->width_point, w);
        caption_row(ui, tr("Left side"), tr("Right side"), w + kRowGap);
        width_point_sides_row(app, ui, *m->width_point, w);
        add_space(ui, 8);
        return;
    }
    // With neither a hint nor a width point the model has filled in the points, so this check only
    // guards the dereference that follows.
    if (!m->points) return;
    const PointValues& p = *m->points;
    caption_row(ui, tr("Position"));
    point_position_row(app, ui, p.position, w);
    // Left out for a single point, which has no box to resize.
    if (p.dimensions) {
        caption_row(ui, tr("Dimensions"));
        point_dimensions_row(app, ui, *p.dimensions, w);
    }
    caption_row(ui, tr("Corner radius"));
    point_corner_radius_row(app, ui, p.radius, w);
    caption_row(ui, tr("Mirroring"));
    point_mirroring_row(app, ui, p.mirroring, w);
    caption_row(ui, tr("End point"), tr("Join|stroke"), w + kRowGap);
    point_stroke_ends_row(app, ui, p.cap, p.join, w);
    add_space(ui, 8);
}

// The node ids of the panel selection are ignored, because the layer to show comes from the edit
// session itself.
void vector_edit_section(AppState& app, Ui& ui, const model::Document& doc, std::span<const model::NodeId>) {
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab || !tab->vector_edit) return;
    vector_point_section(app, ui, doc, *tab->vector_edit);
}

}  // namespace brendosta::ui
