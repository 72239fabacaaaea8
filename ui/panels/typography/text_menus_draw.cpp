/*
 * Draws the pop-up lists and the indent row, and writes the chosen value in the frame the control
 * reports it. The lists tick the current entry, and a click applies the property and closes the
 * pop-up. Hovering a font style previews it with the same arguments that a text.style edit would
 * carry.
 */
#include "ui/panels/typography/text_menus.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "base/number_text.h"
#include "ui/canvas/text_preview.h"
#include "ui/panels/properties/live_edit.h"
#include "ui/panels/typography/typography_input.h"
#include "ui/panels/ui_step.h"
#include "ui/widgets/control_rows.h"
#include "ui/widgets/number_field.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

using ui_support::keyed_number;
using ui_support::Ui;

}  // namespace

void font_style_menu(AppState& app, Ui& ui, std::span<const std::string> styles,
                     const std::optional<std::string>& current, std::span<const NodeId> ids,
                     const std::optional<TextRange>& range) {
    for (std::size_t i = 0; i < styles.size(); ++i) {
        // The id comes from the index, so two styles with the same name remain separate widgets.
        const ui_support::WidgetId id = keyed_number("font_style_entry", i);
        const bool chosen = menu_item(ui, id, text_menu_entry(styles[i], current && *current == styles[i]));
        // The clicked entry is hovered too, so the click is tested first; otherwise the edit would
        // be followed by a preview in the same frame.
        if (chosen) {
            apply_text_property(app, ids, range, "fontStyle", styles[i]);
            ImGui::CloseCurrentPopup();
        } else if (ImGui::IsItemHovered()) {
            // Hovering previews the style on the canvas; a repeat of the same preview does nothing.
            json::Json props = json::Json::object();
            props["fontStyle"] = styles[i];
            preview_text_style(app, "text.style", text_selection_args(std::move(props), ids, range));
        }
    }
}

void font_size_menu(AppState& app, Ui& ui, const std::optional<double>& current, std::span<const NodeId> ids,
                    const std::optional<TextRange>& range) {
    for (std::size_t i = 0; i < kPresetFontSizes.size(); ++i) {
        const double size = kPresetFontSizes[i];
        // The comparison is exact, so a size of 12.5 ticks no preset, and neither does an absent
        // value.
        if (menu_item(ui, keyed_number("font_size_entry", i),
                      text_menu_entry(font_size_text(size), current && *current == size))) {
            apply_text_property(app, ids, range, "fontSize", json::json_f64(size));
            ImGui::CloseCurrentPopup();
        }
    }
}

void paragraph_indent_field(AppState& app, Ui& ui, bool enabled, ui_support::Colour label, float width,
                            const std::optional<double>& indent, std::span<const NodeId> ids) {
    disabled_scope(ui, !enabled, tr("Paragraph indent applies to left-aligned text"), [&](Ui& inner) {
        const ui_support::Rect r = inner.allocate(width, kControlHeight);
        const auto g = inner.text(tr("Paragraph indent"), kUiFontSize);
        inner.painter().galley(g, {r.x0, (r.y0 + r.y1) / 2 - g->height / 2}, label);
        // A width of 240 leaves 122 for the field. At 150 the difference would be 32, so the
        // minimum of 40 applies and the field reaches further left.
        const float field = std::max(width - 118, 40.0f);
        inner.move_to({r.x1 - field, r.y0});
        NumberFieldArgs a;
        // Without a shared indent the 0 below is only a filler: has_value is false and the
        // placeholder is given for that case.
        a.has_value = indent.has_value();
        a.value = indent.value_or(0);
        a.width = field;
        a.placeholder = std::string(tr("Mixed"));
        const std::optional<FieldSet> set =
            absolute_change(number_field(inner, ui_support::key_id("ty_indent"), a).change);
        // Only a final value is written: a typed one, or a drag at its release.
        if (set && (!set->from_drag || set->drag_finished)) {
            json::Json props = json::Json::object();
            props["paragraphIndent"] = paragraph_indent_value(set->value);
            node_set_for_ids(app, ids, std::move(props));
        }
    });
}

}  // namespace brendosta::ui
