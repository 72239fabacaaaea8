/*
 * Draws the layout section and turns its controls into commands on the selected layers.
 * `auto_layout_section` gathers the selection's state once, and the row functions below it read
 * that state and send edits by layer id and property name. Number fields pass their change to a
 * live edit each frame, while menus, checkboxes and cells send a property set when clicked.
 * Without a shared auto layout the alignment, gap and padding rows are skipped, but dimensions,
 * spacing and clipping remain. Dropdowns are measured first: one that would cut its text moves to
 * a row of its own.
 */
#include "ui/panels/design/layout_section.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include <imgui.h>

#include "ui/canvas/selection_spacing.h"
#include "ui/i18n/lookup.h"
#include "ui/icons/icons.h"
#include "ui/panels/design/auto_layout_rows.h"
#include "ui/panels/design/layout_values.h"
#include "ui/panels/properties/live_edit.h"
#include "ui/panels/variables_bind/variable_picker_draw.h"
#include "ui/widgets/control_rows.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/number_field.h"
#include "ui/widgets/panel_editors.h"
#include "ui/widgets/shortcut_label.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

// The dimensions rows for values already gathered.
void dimensions_rows(AppState& app, ui_support::Ui& ui, std::span<const NodeId> ids, const DimensionsState& d,
                     bool in_instance);

namespace {

using ui_support::key_id;
using ui_support::keyed_number;
using ui_support::keyed_pair;
using ui_support::Rect;
using ui_support::Response;
using ui_support::Sense;
using ui_support::Ui;
using ui_support::WidgetId;

// Shown on the proportions toggle while it is disabled inside an instance.
constexpr std::string_view kInstanceHint = "In an instance, this comes from the main component";
// The gap mode's preferred width. The gap field above it may grow 40 wider.
constexpr float kGapFieldWidth = 96;
constexpr float kSizingMarkWidth = 12;  // the "W" or "H" before a sizing mode on a row of its own

std::string_view with_shortcut(std::string_view label, std::string_view command) {
    // `keys` must stay alive until the label is built, since only a view of it is passed on. A
    // command without a shortcut gives an empty text, which is passed as none so that the label
    // stands alone.
    const std::string keys = shortcut_text(command);
    return label_with_shortcut(tr(label),
                               keys.empty() ? std::nullopt : std::optional<std::string_view>(keys));
}

// Shared set-up for the number fields of this section. A missing value clears `has_value` and
// leaves 0 behind it, so the caller's placeholder decides what a mixed selection shows.
NumberFieldArgs field_args(FieldLabel label, std::optional<double> value, float width,
                           std::optional<std::string> placeholder) {
    NumberFieldArgs a;
    a.label = std::move(label);
    a.has_value = value.has_value();
    a.value = value.value_or(0);
    a.width = width;
    a.placeholder = std::move(placeholder);
    return a;
}

// An empty optional equals neither hug nor fill, so a selection without one common mode gets the
// fixed icon.
Icon sizing_icon(const std::optional<model::Sizing>& s) {
    if (s == model::Sizing::hug) return Icon::Hug;
    if (s == model::Sizing::fill) return Icon::FillContainer;
    return Icon::Fixed;
}

// A bound no selected layer has: a dashed-looking box with a plus and the bound's label.
bool add_limit_cell(Ui& ui, WidgetId id, float width, std::string_view label, std::string_view tooltip) {
    const auto& t = ui.tokens();
    const Rect r = ui.allocate(width, kControlHeight);
    const Response resp = ui.interact(id, r, Sense::click);
    ui.painter().stroke_rect(r, resp.hovered ? t[4] : t[3], kFieldRadius, 1);
    const float cy = (r.y0 + r.y1) / 2;
    // The plus is two bars 8 long and 1 thick, crossing 12 from the left edge; the label starts at
    // 22, clear of them.
    ui.painter().fill_rect({r.x0 + 8, cy - 0.5f, r.x0 + 16, cy + 0.5f}, t[9], 0);
    ui.painter().fill_rect({r.x0 + 11.5f, cy - 4, r.x0 + 12.5f, cy + 4}, t[9], 0);
    const auto g = ui.text(label, kUiFontSize);
    ui.painter().galley(g, {r.x0 + 22, cy - g->height / 2}, t[7]);
    name_by_tooltip(ui, id, resp, tooltip);
    return resp.clicked;
}

// Two upright bars, 1 wide and 8 high, that mark a sizing field whose axis has a limit. They are
// painted over the field, so it must be drawn first.
void limit_marker(Ui& ui, Rect field) {
    const float cy = (field.y0 + field.y1) / 2;
    const ui_support::Colour c = ui.tokens()[9];
    for (const float x : {19.5f, 22.5f})
        ui.painter().fill_rect({field.x0 + x - 0.5f, cy - 4, field.x0 + x + 0.5f, cy + 4}, c, 0);
}

void sizing_menu(AppState& app, Ui& menu, std::span<const NodeId> ids, const DimensionsState& d,
                 bool horizontal) {
    // Counts the real entries only. A separator takes no number, so the ids of the items run on
    // without gaps.
    std::size_t k = 0;
    for (const SizingMenuEntry& e : sizing_menu_entries(d, horizontal)) {
        if (e.label.empty()) {
            menu_separator(menu);
            continue;
        }
        if (menu_item(menu, keyed_pair(horizontal ? "lay_sizing_h" : "lay_sizing_v", std::to_string(k++)),
                      tr(e.label))) {
            node_set_for_ids(app, ids, e.props);
            ImGui::CloseCurrentPopup();
        }
    }
}

void limit_row(AppState& app, Ui& ui, std::span<const NodeId> ids, const DimensionsState& d, bool horizontal,
               float w) {
    static constexpr std::array<std::string_view, 4> kLabels = {i18n::tr_key("Min W"), i18n::tr_key("Max W"),
                                                                i18n::tr_key("Min H"), i18n::tr_key("Max H")};
    static constexpr std::array<std::string_view, 4> kAdd = {"Add min width", "Add max width",
                                                             "Add min height", "Add max height"};
    ControlRow row(ui);
    // Limits, keys and labels share one order: minimum and maximum width at 0 and 1, minimum and
    // maximum height at 2 and 3. The height row therefore starts at 2 and visits 2 and 3.
    const std::size_t lo = horizontal ? 0 : 2;
    for (std::size_t k = lo; k < lo + 2; ++k) {
        row.next(w);
        const WidgetId id = keyed_pair("lay_limit", kLimitKeys[k]);
        // One layer with the bound is enough for a field; its value is empty when the layers
        // differ and the field then reads "Mixed". The add cell uses the same id, as it takes the
        // field's place.
        if (d.limits[k].any) {
            const auto out =
                number_field_with_variable(app, ui, id, ids, kLimitKeys[k],
                                           field_args(LabelText{std::string(tr(kLabels[k]))},
                                                      d.limits[k].value, w, std::string(tr("Mixed"))));
            // On a mixed bound an addition sets every layer's bound to its amount; the others do nothing.
            live_edit_number(app, ids, kLimitKeys[k], absolute_change(out.change));
        } else if (add_limit_cell(ui, id, w, tr(kLabels[k]), tr(kAdd[k]))) {
            node_set_for_ids(app, ids, add_limit_props(d, k));
        }
    }
    row.next(24);
    // Clears both bounds of this axis at once, also when just one of them is set.
    if (selectable_icon_button(ui, key_id(horizontal ? "lay_limit_clear_w" : "lay_limit_clear_h"),
                               Icon::Minus, 24, false,
                               tr(horizontal ? "Remove min and max width" : "Remove min and max height"))
            .clicked)
        node_set_for_ids(app, ids, remove_limits_props(horizontal));
}

void alignment_box(AppState& app, Ui& ui, std::span<const NodeId> ids, const model::AutoLayout& layout,
                   Rect box) {
    const auto& t = ui.tokens();
    ui.painter().fill_rect(box, t[2], kFieldRadius);
    // The layout's direction turns the mark of the active cell, which stands for the way the items
    // run.
    const bool vertical = layout.mode == model::LayoutMode::vertical;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Centres lie 24 apart across and 22 down, so column 2 of row 1 is at 60, 32 in the
            // box. The last centre, at 60, 54, leaves the same 12 and 10 at the far edges as the
            // first, which fills the 72 by 64 box the caller passes. A change to that box needs
            // these numbers changed too.
            const float cx = box.x0 + 12 + 24.0f * static_cast<float>(c);
            const float cy = box.y0 + 10 + 22.0f * static_cast<float>(r);
            const Rect hit{cx - 11, cy - 10, cx + 11, cy + 10};
            // Column and row are joined with a comma to give each of the nine cells its own id.
            const WidgetId id = keyed_pair("al_grid", std::to_string(c) + "," + std::to_string(r));
            const Response resp = ui.interact(id, hit, Sense::click);
            static constexpr std::string_view kCellNames[3][3] = {
                {i18n::tr_key("Top left"), i18n::tr_key("Top center"), i18n::tr_key("Top right")},
                {i18n::tr_key("Left"), i18n::tr_key("Center"), i18n::tr_key("Right")},
                {i18n::tr_key("Bottom left"), i18n::tr_key("Bottom center"), i18n::tr_key("Bottom right")}};
            // The cells are bare painted shapes, so each is recorded for assistive technology as a
            // radio button with a name and its active state.
            record_node(ui.memory(), id,
                        AccessNode{AccessRole::radio,
                                   std::string(tr(kCellNames[r][c])),
                                   {},
                                   {},
                                   {},
                                   hit,
                                   alignment_cell_active(layout, c, r)});
            if (alignment_cell_active(layout, c, r)) {
                // The bar is 12 by 4 for a vertical layout, whose items stack, and 4 by 12 for the
                // other modes.
                const float hw = vertical ? 6 : 2, hh = vertical ? 2 : 6;
                ui.painter().fill_rect({cx - hw, cy - hh, cx + hw, cy + hh}, t[31], 1);
            } else {
                ui.painter().circle({cx, cy}, resp.hovered ? 2.5f : 1.5f, resp.hovered ? t[31] : t[7], 0);
            }
            if (resp.clicked) node_set_for_ids(app, ids, alignment_cell_props(layout, c, r));
        }
}

// The gap's spacing mode: fixed, or the free space spread one of three ways.
void gap_mode_dropdown(AppState& app, Ui& ui, std::span<const NodeId> ids, const model::AutoLayout& layout,
                       float width) {
    const WidgetId mode_id = key_id("al_gap_mode");
    const std::string_view shown = tr(gap_mode_label(layout));
    const Response r = dropdown_field(ui, mode_id, shown, width);
    // Recorded by hand so that the dropdown has a name of its own besides the mode it shows, and
    // is announced as opening a pop-up.
    AccessNode node{AccessRole::button, std::string(tr("Auto gap")), std::string(shown), {}, {}, r.rect};
    node.has_popup = true;
    record_node(ui.memory(), mode_id, std::move(node));
    dropdown_popup(ui, mode_id, r, dropdown_popup_width(width),
                   [&](Ui& menu) { spacing_mode_menu(app, menu, ids); });
}

// The gap field, and under it the spacing mode `mode_width` wide (none: the caller places it).
void gap_controls(AppState& app, Ui& ui, std::span<const NodeId> ids, const model::AutoLayout& layout,
                  float x, float y, float width, std::optional<float> mode_width) {
    // A grid has two independent gaps. The row gap takes the place under the column gap where the
    // other modes have their spacing mode, so `mode_width` is not used for a grid.
    const bool grid = layout.mode == model::LayoutMode::grid;
    ui.move_to({x, y});
    if (grid) {
        const auto col = number_field_with_variable(
            app, ui, key_id("al_gap"), ids, "columnGap",
            field_args(LabelIcon{Icon::Gap, std::string(tr("Column gap"))}, round_hundredths(layout.gap),
                       width, std::string(tr("Mixed"))));
        live_edit_number(app, ids, "columnGap", absolute_change(col.change));
        ui.move_to({x, y + kControlHeight + kRowGap});
        const auto row = number_field_with_variable(
            app, ui, key_id("al_rowgap"), ids, "rowGap",
            field_args(LabelIcon{Icon::PaddingV, std::string(tr("Row gap"))},
                       round_hundredths(layout.cross_gap), width, std::string(tr("Mixed"))));
        live_edit_number(app, ids, "rowGap", absolute_change(row.change));
        return;
    }
    // While the free space is spread, the stored gap is not what separates the items, so the field
    // is given no value.
    const bool spread = auto_gap(layout);
    // No placeholder: the field shows "Auto" while the free space is spread.
    const auto gap = number_field_with_variable(
        app, ui, key_id("al_gap"), ids, "gap",
        field_args(LabelIcon{layout.mode == model::LayoutMode::vertical ? Icon::PaddingV : Icon::Gap,
                             std::string(tr("Gap between items"))},
                   spread ? std::nullopt : std::optional<double>(round_hundredths(layout.gap)), width,
                   std::nullopt));
    // This gap goes through the signed edit, unlike the column and row gaps of a grid above.
    live_edit_signed(app, ids, "gap", absolute_change(gap.change));
    if (!mode_width) return;
    ui.move_to({x, y + kControlHeight + kRowGap});
    gap_mode_dropdown(app, ui, ids, layout, *mode_width);
}

void padding_rows(AppState& app, Ui& ui, std::span<const NodeId> ids, const model::AutoLayout& layout) {
    const float w = two_column_width(ui.available_width());
    // Whether four sides or two pairs are shown is kept in the widget memory. It belongs to the
    // panel and not to the document.
    const bool individual = individual_padding_flag(ui.memory());
    // Draws one side's field. `index` is the place in the layout's padding array, which runs top,
    // right, bottom, left, while the rows show left and top, then right and bottom. It must match
    // `key`, or a field would show one side and edit another.
    const auto side = [&](ControlRow& row, std::size_t index, Icon icon, std::string_view label,
                          std::string_view key) {
        row.next(w);
        const auto out = number_field_with_variable(
            app, ui, keyed_number("padding", index), ids, key,
            field_args(LabelIcon{icon, std::string(tr(label))}, round_hundredths(layout.padding[index]), w,
                       std::string(tr("Mixed"))));
        live_edit_number(app, ids, key, absolute_change(out.change));
    };
    if (individual) {
        {
            // The braces end this row before the second one is made.
            ControlRow row(ui);
            side(row, 3, Icon::PaddingLeft, i18n::tr_key("Left padding"), "paddingLeft");
            side(row, 0, Icon::PaddingTop, i18n::tr_key("Top padding"), "paddingTop");
            row.next(24);
            individual_padding_toggle(ui, individual);
        }
        ControlRow row(ui);
        side(row, 1, Icon::PaddingRight, i18n::tr_key("Right padding"), "paddingRight");
        side(row, 2, Icon::PaddingBottom, "Bottom padding", "paddingBottom");
        return;
    }
    ControlRow row(ui);
    // Each field stands for two opposite sides and edits them through one combined key. It reads
    // "Mixed" when there is no single value for the pair.
    for (const bool horizontal : {true, false}) {
        row.next(w);
        const std::string_view key = horizontal ? "paddingHorizontal" : "paddingVertical";
        const auto out = number_field_with_variable(
            app, ui, key_id(horizontal ? "al_padh" : "al_padv"), ids, key,
            field_args(LabelIcon{horizontal ? Icon::PaddingH : Icon::PaddingV,
                                 std::string(tr(horizontal ? "Horizontal padding" : "Vertical padding"))},
                       combined_padding(layout, horizontal), w, std::string(tr("Mixed"))));
        live_edit_number(app, ids, key, absolute_change(out.change));
    }
    row.next(24);
    individual_padding_toggle(ui, individual);
}

void cross_gap_rows(AppState& app, Ui& ui, std::span<const NodeId> ids, const model::AutoLayout& layout) {
    const float w = two_column_width(ui.available_width());
    // The cross gap lies between the lines of a wrapped layout: a horizontal one wraps into rows,
    // the other into columns. Caption, icon and field name all follow from this.
    const bool horizontal = layout.mode == model::LayoutMode::horizontal;
    caption_row(ui, tr(horizontal ? "Row gap" : "Column gap"));
    const bool spread = layout.content_align == model::ContentAlign::spaceBetween;
    // The mode beside the gap while it reads whole there, else on a row of its own, two fields wide.
    const std::string_view shown = tr(spread ? "Space between" : "Fixed gap");
    const bool beside = dropdown_shows_whole(ui, shown, w);
    // The row is held in an optional so that it can be replaced. `emplace` destroys the first row
    // before it builds the second, which lets the same code draw the mode beside the gap or below
    // it.
    std::optional<ControlRow> row(std::in_place, ui);
    row->next(w);
    const auto out = number_field_with_variable(
        app, ui, key_id("al_crossgap"), ids, "crossGap",
        field_args(LabelIcon{horizontal ? Icon::PaddingV : Icon::Gap,
                             std::string(tr(horizontal ? "Gap between rows" : "Gap between columns"))},
                   spread ? std::nullopt : std::optional<double>(round_hundredths(layout.cross_gap)), w,
                   std::nullopt));
    live_edit_cross_gap(app, ids, absolute_change(out.change));
    if (!beside) row.emplace(ui);
    // On its own row the mode may take two fields and the gap between them, limited by the panel
    // less its inset on both sides.
    const float mode_width =
        beside ? w : dropdown_row_width(ui, shown, 2 * w + kRowGap, ui.available_width() - 2 * kRowInset);
    row->next(mode_width);
    const WidgetId mode_id = key_id("al_crossgap_mode");
    const Response r = dropdown_field(ui, mode_id, shown, mode_width);
    dropdown_popup(ui, mode_id, r, dropdown_popup_width(mode_width), [&](Ui& menu) {
        for (std::size_t k = 0; k < kCrossGapModes.size(); ++k)
            if (menu_item(menu, keyed_number("al_crossgap_entry", k), tr(kCrossGapModes[k].first))) {
                // The first of each pair is the label and the second the value stored, so
                // translating the label leaves the command unchanged.
                node_set_for_ids(app, ids, one_prop("contentAlign", std::string(kCrossGapModes[k].second)));
                ImGui::CloseCurrentPopup();
            }
    });
}

void grid_count_rows(AppState& app, Ui& ui, std::span<const NodeId> ids, const model::AutoLayout& layout) {
    const float w = two_column_width(ui.available_width());
    caption_row(ui, tr("Columns"), tr("Rows"), w + kRowGap);
    ControlRow row(ui);
    // The loop follows the caption's order, columns then rows. The counts use the plain number
    // field, so unlike the gaps and paddings they offer no variable.
    for (const bool columns : {true, false}) {
        row.next(w);
        const double count = columns ? layout.grid_columns : layout.grid_rows;
        const auto out = number_field(ui, key_id(columns ? "al_cols" : "al_rows"),
                                      field_args(LabelNone{}, count, w, std::string(tr("Mixed"))));
        live_edit_value(app, ids, columns ? "gridColumns" : "gridRows", absolute_change(out.change));
    }
}

}  // namespace

// Draws the entries straight into the current window and closes the current pop-up after a choice,
// so it has to be called from inside an open pop-up.
void spacing_mode_menu(AppState& app, Ui& ui, std::span<const NodeId> ids) {
    for (std::size_t k = 0; k < kSpacingModes.size(); ++k)
        if (menu_item(ui, keyed_number("al_gap_mode_entry", k), tr(kSpacingModes[k].first))) {
            node_set_for_ids(app, ids, one_prop("mainAlign", std::string(kSpacingModes[k].second)));
            ImGui::CloseCurrentPopup();
        }
}

void dimensions_rows(AppState& app, Ui& ui, std::span<const NodeId> ids, const DimensionsState& d,
                     bool in_instance) {
    const float w = two_column_width(ui.available_width());
    caption_row(ui, tr("Dimensions"));
    {
        ControlRow row(ui);
        row.next(w);
        const auto width =
            number_field_with_variable(app, ui, key_id("lay_w"), ids, "width",
                                       field_args(LabelText{"W"}, d.width, w, std::string(tr("Mixed"))));
        // Width and height hand on the field's change as it is, without the `absolute_change` step
        // the other fields of this section use.
        live_edit_layer_value(app, ids, LayerValue::width, width.change);
        row.next(w);
        const auto height =
            number_field_with_variable(app, ui, key_id("lay_h"), ids, "height",
                                       field_args(LabelText{"H"}, d.height, w, std::string(tr("Mixed"))));
        live_edit_layer_value(app, ids, LayerValue::height, height.change);
        row.next(24);
        // Inside an instance the toggle stays visible but disabled, with the reason as its hint.
        // Width and height are outside this scope.
        disabled_scope(ui, in_instance, tr(kInstanceHint), [&](Ui& inner) {
            // A mixed selection is drawn as off, but the command is built from the full three-way
            // state, so mixed and off can still be told apart there.
            if (constrain_proportions_toggle(inner, d.constrain == Tristate::on).clicked)
                node_set_for_ids(app, ids, constrain_props(d.constrain));
        });
    }
    // Leaving here skips the limits as well, so they appear only under a sizing row.
    if (!d.sizing_row()) return;
    // Side by side under W and H while both modes read whole there; else one row each, as wide as W
    // and H together, marked by their letter (a narrow panel in a longer language).
    const bool side_by_side = std::ranges::all_of(std::array{true, false}, [&](bool horizontal) {
        const std::optional<model::Sizing>& s = horizontal ? d.sizing_h : d.sizing_v;
        // Measured with the same label, icon and width the field is drawn with below. If one axis
        // does not fit, both are stacked, so the two never differ in form.
        return dropdown_shows_whole(ui, tr(sizing_label(s)), w, LeadingIcon{sizing_icon(s)});
    });
    {
        std::optional<ControlRow> row(std::in_place, ui);
        for (const bool horizontal : {true, false}) {
            float width = w;
            if (!side_by_side) {
                // Only the height needs a new row when stacked; the width uses the row already
                // open.
                if (!horizontal) row.emplace(ui);
                const Rect mark = row->next(kSizingMarkWidth);
                const auto g = ui.text(horizontal ? "W" : "H", kUiFontSize);
                ui.painter().galley(g, {mark.x0 + 1, (mark.y0 + mark.y1 - g->height) / 2}, ui.tokens()[6]);
            }
            const std::optional<model::Sizing>& s = horizontal ? d.sizing_h : d.sizing_v;
            const WidgetId id = key_id(horizontal ? "lay_sizing_h" : "lay_sizing_v");
            const std::string_view shown = tr(sizing_label(s));
            // The field gives up the letter's width so that both rows end where H ends above. For
            // w = 80 it asks for 148, and 12 for the letter, the gap and 148 add up to 160 and one
            // gap, the same as two fields side by side.
            if (!side_by_side)
                width = dropdown_row_width(ui, shown, 2 * w - kSizingMarkWidth,
                                           ui.available_width() - 2 * kRowInset - kSizingMarkWidth - kRowGap,
                                           LeadingIcon{sizing_icon(s)});
            const Rect field = row->next(width);
            const Response r = dropdown_field(ui, id, shown, width, LeadingIcon{sizing_icon(s)});
            if (d.any_limit(horizontal)) limit_marker(ui, field);
            // Sizing entries get at least 200 whatever the field's width, so a field of 80 still
            // opens a menu of 200.
            dropdown_popup(ui, id, r, std::max(200.0f, width),
                           [&](Ui& menu) { sizing_menu(app, menu, ids, d, horizontal); });
        }
    }
    if (!d.shows_limits) return;
    // An axis without any bound gets no row, so width and height limits appear independently of
    // each other.
    for (const bool horizontal : {true, false})
        if (d.any_limit(horizontal)) limit_row(app, ui, ids, d, horizontal, w);
}

void auto_layout_section(AppState& app, Ui& ui, const model::Document& doc, std::span<const NodeId> ids) {
    const LayoutSectionModel model = layout_section_model(doc, ids);
    const SelectionLayoutState& s = model.layout;
    const model::AutoLayout* layout = shared_auto_layout(s);
    std::vector<HeaderAction> actions;
    // The two conditions exclude each other, so the header has at most one action and a click
    // needs no check of which one it was. A selection that includes an instance gets neither.
    if (!s.any_instance && layout)
        actions.push_back({Icon::Minus, with_shortcut(i18n::tr_key("Remove auto layout"), "layout.remove")});
    if (!s.any_instance && !layout && s.frame_like)
        actions.push_back({Icon::Plus, with_shortcut("Add auto layout", "layout.add")});
    if (section_header(ui, tr(layout ? "Auto layout" : "Layout"), actions, false))
        run_ui_command(app, layout ? "layout.remove" : "layout.add", json::Json{{"ids", ids_json(ids)}});
    if (layout) layout_direction_row(app, ui, ids, *layout, !s.any_instance);
    dimensions_rows(app, ui, ids, model.dimensions, s.inside_instance);
    if (layout) {
        // Set when the spacing mode fits nowhere beside the alignment box; the dropdown is then
        // drawn once, after the strip is closed.
        bool mode_below = false;
        {
            // The strip is 76 high: the 64 high alignment box with 6 above and below. The box and
            // the gap controls are placed in it by position.
            const Rect r = ui.allocate(ui.available_width(), 76);
            const Rect box{r.x0 + kRowInset, r.y0 + 6, r.x0 + kRowInset + 72, r.y0 + 70};
            alignment_box(app, ui, ids, *layout, box);
            const float x = box.x1 + kRowGap;
            // The gap column takes what is left beside the box, from 40 up to 136: a remaining 200
            // gives 136, a remaining 90 stays 90.
            const float width = std::clamp(r.x1 - kRowInset - x, 40.0f, kGapFieldWidth + 40);
            // The spacing mode under the gap while it reads whole there (the column's whole width when
            // the usual 96 cuts it), else on a row of its own under the alignment box.
            const std::string_view mode = tr(gap_mode_label(*layout));
            // Three widths are tried in turn. With a column of 136 the mode is measured at 96,
            // then at 136, and if it is still cut it goes to its own row. A grid never takes that
            // last step, as it has no spacing mode to place.
            float mode_width = std::min(width, kGapFieldWidth);
            if (!dropdown_shows_whole(ui, mode, mode_width)) mode_width = width;
            mode_below =
                layout->mode != model::LayoutMode::grid && !dropdown_shows_whole(ui, mode, mode_width);
            gap_controls(app, ui, ids, *layout, x, box.y0 + 4, width,
                         mode_below ? std::nullopt : std::optional<float>(mode_width));
            // The controls above moved the cursor by hand. Without this the next row would start
            // beside the box and not under the strip.
            ui.move_to({r.x0, r.y1});
        }
        if (mode_below) {
            ControlRow row(ui);
            const float width = dropdown_row_width(ui, tr(gap_mode_label(*layout)),
                                                   2 * two_column_width(ui.available_width()) + kRowGap,
                                                   ui.available_width() - 2 * kRowInset);
            row.next(width);
            gap_mode_dropdown(app, ui, ids, *layout, width);
        }
        // Text baselines can line up only among items standing side by side, so the vertical and
        // grid modes have no such checkbox.
        if (layout->mode == model::LayoutMode::horizontal) {
            const Rect r = ui.allocate(ui.available_width(), 28);
            ui.move_to({r.x0 + kRowInset, r.y0 + 2});
            if (checkbox_row(ui, key_id("al_baseline"), layout->cross_align == model::CrossAlign::baseline,
                             tr("Align text baselines")))
                node_set_for_ids(app, ids, baseline_props(*layout));
            ui.move_to({r.x0, r.y1});
        }
        // From here the order is the same for every mode: padding, then grid counts or the cross
        // gap, then the advanced rows. The cross gap needs wrapping, since a single line has no
        // neighbour to be kept apart from.
        padding_rows(app, ui, ids, *layout);
        if (layout->mode == model::LayoutMode::grid) {
            grid_count_rows(app, ui, ids, *layout);
        } else if (layout->wrap) {
            cross_gap_rows(app, ui, ids, *layout);
        }
        layout_options_rows(app, ui, doc, ids, *layout, !s.any_instance);
    }
    // Outside the layout branch on purpose of scope: the spacing of the selected layers does not
    // depend on their having an auto layout.
    selection_spacing_fields(ui, app, ui.memory(), 32);
    // Cell fields need every condition at once: the parents are grids and no selected layer is
    // placed absolutely. Inside an instance the rows are still drawn, with the last argument
    // false.
    if (s.parents_are_grids && s.all_not_absolute) grid_child_rows(app, ui, doc, ids, !s.inside_instance);
    if (s.frame_like && !ids.empty()) {
        const Rect r = ui.allocate(ui.available_width(), kControlRowHeight);
        ui.move_to({r.x0 + kRowInset, r.y0 + 4});
        // A selection without one common state counts as off, so the first click sends clip = true
        // to all the layers and makes them agree.
        const bool clip = s.clip_state.value_or(false);
        if (checkbox_row(ui, key_id("al_clip"), clip, tr("Clip content")))
            node_set_for_ids(app, ids, one_prop("clip", !clip));
        ui.move_to({r.x0, r.y1});
    }
    add_space(ui, 4);
}

}  // namespace brendosta::ui
