/*
 * Draws the fields of one layout grid and turns each edit into a change of the whole grid list.
 * The editor first splits on the grid's kind: a plain grid has a size, while columns and rows add
 * count, alignment, offset and gutter, arranged by the alignment. Size, gutter and offset share
 * one bindable field function that takes the setter to apply. The colour row closes the editor for
 * every kind. Nothing is stored here between frames, so the values shown come from the grid passed
 * in.
 */
#include "ui/panels/design/grid_editor.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "model/colour.h"
#include "ui/panels/properties/live_edit.h"
#include "ui/panels/variables_bind/variable_picker_draw.h"
#include "ui/widgets/control_rows.h"
#include "ui/widgets/number_field.h"
#include "ui/widgets/swatches.h"
#include "ui/widgets/text_fields.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

using ui_support::keyed_number;
using ui_support::keyed_pair;
using ui_support::Rect;
using ui_support::Ui;
using ui_support::WidgetId;

// Mixing the property's key with the grid's index keeps the size and gutter of one grid apart, and
// also the sizes of two grids.
WidgetId field_id(std::string_view key, std::size_t index) {
    return keyed_number("grid_field", index) ^ ui_support::key_id(key);
}

// A number field without variable binding, used for values that can be absent: an empty value
// clears `has_value`, puts 0 behind it and leaves "Auto" as the placeholder.
NumberFieldOutput value_field(Ui& ui, WidgetId id, std::string_view label, std::optional<double> value,
                              float width, std::string suffix = {}) {
    NumberFieldArgs a;
    if (label.empty())
        a.label = LabelNone{};
    else
        a.label = LabelText{std::string(label)};
    a.has_value = value.has_value();
    a.value = value.value_or(0);
    a.width = width;
    a.suffix = std::move(suffix);
    a.placeholder = std::string(tr("Auto"));
    return number_field(ui, id, a);
}

}  // namespace

void layout_grid_field(AppState& app, Ui& ui, const GridEditContext& c, std::string_view prop, double value,
                       void (*setter)(model::LayoutGrid&, double)) {
    NumberFieldArgs a;
    a.value = value;
    a.width = c.width;
    a.step = 1;
    a.placeholder = std::string(tr("Mixed"));
    // The binding key holds the grid's index as well as the property, so the binding belongs to a
    // place in the list.
    const NumberFieldOutput out = number_field_with_variable(app, ui, field_id(prop, c.index), c.ids,
                                                             grid_binding_key(c.index, prop), a);
    live_edit_grid_field(app, c.ids, c.grids, c.index, absolute_change(out.change), setter);
}

void layout_grid_editor(AppState& app, Ui& ui, std::span<const NodeId> ids,
                        const std::vector<model::LayoutGrid>& grids, std::size_t index,
                        const model::LayoutGrid& grid) {
    const float w = two_column_width(ui.available_width());
    const GridEditContext context{ids, grids, index, w};
    // A plain grid has neither alignment nor count, so its size field is all it needs above the
    // colour.
    if (grid.kind == model::GridKind::grid) {
        caption_row(ui, tr("Size"));
        ControlRow row(ui);
        row.next(w);
        layout_grid_field(app, ui, context, "size", grid.size, grid_size_field);
    } else {
        const bool stretch = grid.align == model::GridAlign::stretch;
        caption_row(ui, tr("Count"), tr("Type"), w + kRowGap);
        {
            ControlRow row(ui);
            row.next(w);
            // A count of 0 is shown as "Auto" for a fixed alignment. A stretch needs at least one
            // track, so its 0 is shown as 1; a count of 5 reads 5 in both cases.
            const std::optional<double> count =
                grid.count == 0 && !stretch ? std::nullopt
                                            : std::optional<double>(std::max<std::uint32_t>(grid.count, 1));
            live_edit_grid_count(
                app, ids, grids, index,
                absolute_change(value_field(ui, field_id("count", index), {}, count, w).change));
            row.next(w);
            const WidgetId type_id = keyed_number("grid_align", index);
            const ui_support::Response r =
                dropdown_field(ui, type_id, tr(grid_align_label(grid.kind, grid.align)), w);
            dropdown_popup(ui, type_id, r, dropdown_popup_width(w), [&](Ui& menu) {
                for (std::size_t a = 0; a < 4; ++a) {
                    // The menu's order is the enum's order, the same one the label tables use, so
                    // the loop index can be cast straight to an alignment.
                    const auto align = static_cast<model::GridAlign>(a);
                    if (menu_check_item(menu, keyed_number("grid_align_entry", a), align == grid.align,
                                        tr(grid_align_label(grid.kind, align)))) {
                        // The edit goes through `grid_align_edit` so that a missing size or count
                        // is filled in by the same command that changes the alignment.
                        run_ui_command(app, "node.set",
                                       grids_edit_args(ids, grids, index, [&](model::LayoutGrid& g) {
                                           grid_align_edit(align, g);
                                       }));
                        ImGui::CloseCurrentPopup();
                    }
                }
            });
        }
        const std::string_view size_caption = tr(grid.kind == model::GridKind::columns ? "Width" : "Height");
        const bool center = grid.align == model::GridAlign::center;
        // The caption must name the field drawn in the second column below. Stretch and the side
        // alignments both edit the offset there, called "Margin" for stretch, while center has no
        // offset and puts the gutter in its place.
        caption_row(ui, size_caption, tr(stretch ? "Margin" : center ? "Gutter" : "Offset"), w + kRowGap);
        {
            ControlRow row(ui);
            row.next(w);
            if (stretch) {
                // The width follows the frame: shown as "Auto" and not editable.
                ImGui::BeginDisabled(true);
                // This shares its id with the editable size field, which is possible because the
                // two branches never draw both in one frame.
                value_field(ui, field_id("size", index), {}, std::nullopt, w);
                ImGui::EndDisabled();
            } else {
                layout_grid_field(app, ui, context, "size", grid.size, grid_size_field);
            }
            row.next(w);
            if (center)
                layout_grid_field(app, ui, context, "gutter", grid.gutter, grid_gutter_field);
            else
                layout_grid_field(app, ui, context, "offset", grid.offset, grid_offset_field);
        }
        // Center already shows its gutter beside the size, and a second field would carry the same
        // id.
        if (!center) {
            caption_row(ui, tr("Gutter"));
            ControlRow row(ui);
            row.next(w);
            layout_grid_field(app, ui, context, "gutter", grid.gutter, grid_gutter_field);
        }
    }
    caption_row(ui, tr("Color"));
    ControlRow row(ui);
    row.next(16, 16);
    model::Paint paint;
    paint.kind = model::SolidPaint{grid.color};
    paint_swatch(ui.painter(), ui.allocate(16, 16), paint, ui.tokens()[3], ui.ppp());
    const Rect hex = row.next(80);
    // Text that is neither hex nor a colour name gives no colour, so no command is sent and the
    // grid stays as it was.
    if (auto typed = inline_text_edit(ui, keyed_number("grid_hex", index), model::color_to_hex6(grid.color),
                                      hex, kUiFontSize))
        if (auto c = grid_typed_color(grid.color, *typed))
            run_ui_command(app, "node.set",
                           grids_edit_args(ids, grids, index, [&](model::LayoutGrid& g) { g.color = *c; }));
    row.next(56);
    NumberFieldArgs a;
    // Opacity is edited in whole percent. Rounding hides float noise: a stored 0.1 is a little
    // above 10 after the multiplication and shows as 10.
    a.value = std::round(static_cast<double>(grid.color.a) * 100);
    a.suffix = "%";
    a.width = 56;
    live_edit_grid_opacity(app, ids, grids, index,
                           absolute_change(number_field(ui, keyed_number("grid_alpha", index), a).change));
}

}  // namespace brendosta::ui
