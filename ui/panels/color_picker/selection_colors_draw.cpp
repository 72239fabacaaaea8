/*
 * Draws the selection's colours as a list of editable rows and sends each edit as a command. The
 * section fetches the colours through a cache kept in the interface memory, then draws a row for
 * each of them from one document snapshot. A row's fields and menus don't change the document
 * directly: they run a command that names all the targets of that colour, or open the colour
 * picker on them. Later frames show the outcome once the cache no longer matches the tab's
 * snapshot.
 */
#include "ui/panels/color_picker/selection_colors_draw.h"

#include <algorithm>

#include <imgui.h>

#include "ui-support/draw_list_painter.h"

#include "ui/panels/color_picker/selection_colors.h"
#include "ui/panels/document_values.h"
#include "ui/widgets/control_rows.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/list_containers.h"
#include "ui/widgets/swatches.h"
#include "ui/widgets/text_fields.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

using ui_support::key_id;
using ui_support::keyed_pair;
using ui_support::Rect;
using ui_support::Response;
using ui_support::Ui;
using ui_support::WidgetId;

// Builds the id from the targets instead of the row's position, so a row keeps its widget ids when
// the colours around it change order. A fill at index 0 over the range 3 to 7 adds the layer id,
// "f", "0" and "3-7" to the chain; the "f" or "s" keeps a fill and a stroke of one layer at the
// same index apart.
WidgetId row_id(const std::vector<engine::PaintTarget>& targets) {
    WidgetId id = key_id("selection_color");
    for (const engine::PaintTarget& t : targets) {
        id = ui_support::child_id(id, std::to_string(t.id));
        id = ui_support::child_id(id, t.fills ? "f" : "s");
        id = ui_support::child_id(id, std::to_string(t.index));
        if (t.range)
            id = ui_support::child_id(id,
                                      std::to_string(t.range->first) + "-" + std::to_string(t.range->second));
    }
    return id;
}

void set_paint(AppState& app, const engine::SelectionColor& entry, const model::Paint& paint) {
    run_ui_command(app, "selection.setPaint",
                   json::Json{{"targets", targets_json(entry.targets)}, {"paint", paint_to_json(paint)}});
}

void color_style_menu(AppState& app, Ui& ui, const model::Document& doc,
                      const engine::SelectionColor& entry) {
    bool any = false;
    for (const model::Style& s : doc.styles) {
        if (!std::holds_alternative<model::StylePaint>(s.kind)) continue;
        any = true;
        // The loop goes on after a click, so `doc` must outlive the command; the section passes in
        // the snapshot it holds for the whole draw.
        if (menu_item(ui, keyed_pair("color_style_item", s.id), s.name)) {
            run_ui_command(app, "selection.applyColorStyle",
                           json::Json{{"targets", targets_json(entry.targets)}, {"style", s.id}});
            ImGui::CloseCurrentPopup();
        }
    }
    if (!any) {
        const auto g = ui.text(tr("No color styles"), kUiFontSize);
        // The space is the text plus 8 px at each side and 6 px above and below, but at least 160
        // px wide: a text of 100 px needs 116 and still gets 160.
        const Rect r = ui.allocate(std::max(g->width + 16, 160.0f), g->height + 12);
        ui.painter().galley(g, {r.x0 + 8, r.y0 + 6}, ui.tokens()[32]);
    }
}

void selection_color_row(AppState& app, Ui& ui, const model::Document& doc,
                         const engine::SelectionColor& entry, Rect row) {
    const WidgetId id = row_id(entry.targets);
    const Rect inner{row.x0 + 16, row.y0 + 4, row.x1 - 16, row.y1 - 4};
    float x = inner.x0;
    ImGui::SetCursorScreenPos(ImVec2(x, inner.y0));
    const Response swatch = swatch_button(ui, ui_support::child_id(id, "swatch"), entry.paint, 24);
    name_by_tooltip(ui, swatch.id, swatch, tr("Edit colour"));
    if (swatch.clicked) open_selection_color_picker(app, entry.targets);
    x += 28;
    // The value takes what the opacity field and the two buttons leave: six hex digits need about 64 px.
    const float w = std::max(inner.x1 - x - 100, 40.0f);
    // The 100 px held back are a 4 px gap, 44 for opacity, a 4 px gap and two buttons of 24. For a
    // row from 0 to 280 the inner edges are 16 and 264, the value runs from 44 to 164, opacity
    // from 168 to 212, and the buttons from 216 to 264. Changing one of these widths means
    // changing the 100 as well.
    const Rect value{x, inner.y0, x + w, inner.y1};
    const model::Style* style = entry.style ? model::style_by_id_or_name(doc, *entry.style) : nullptr;
    const model::Variable* variable =
        entry.variable ? model::variable_by_id_or_name(doc.variables, *entry.variable) : nullptr;
    const bool solid = model::paint_is<model::SolidPaint>(entry.paint.kind);
    // A style's name wins over a variable's, and both win over the paint's summary. These cases
    // open the picker on click, since there is no plain hex value to type over. A style or
    // variable that the lookup doesn't find counts as absent, so a solid paint then gets the hex
    // field.
    if (style || variable || !solid) {
        const std::string label = style      ? style->name
                                  : variable ? variable->name
                                             : paint_summary_text(entry.paint);
        if (dropdown_field_at(ui, ui_support::child_id(id, "value"), value, label).clicked)
            open_selection_color_picker(app, entry.targets);
    } else {
        const auto& s = model::paint_get<model::SolidPaint>(entry.paint.kind);
        if (auto text = inline_text_field(ui, ui_support::child_id(id, "hex"), model::color_to_hex6(s.color),
                                          value, tr("Color"), tr("Color"))) {
            if (const auto paint = hex_entry_paint(entry.paint, *text))
                set_paint(app, entry, *paint);
            else
                set_status(app, tr("Invalid color"));
        }
    }
    x += w + 4;
    // Text that doesn't parse as an opacity runs no command and, unlike a bad hex value, sets no
    // status.
    if (auto text =
            inline_text_field(ui, ui_support::child_id(id, "opacity"), opacity_text(entry.paint.opacity),
                              {x, inner.y0, x + 44, inner.y1}, tr("Opacity"), tr("Opacity")))
        if (const auto paint = opacity_entry_paint(entry.paint, *text)) set_paint(app, entry, *paint);
    x += 48;
    // The icon button only reports a click, while the popup takes a whole response, so one is put
    // together here from the button's rectangle and that click.
    Response styles_button;
    styles_button.rect = {x, inner.y0, x + 24, inner.y1};
    styles_button.clicked = icon_button(ui, ui_support::child_id(id, "styles"), styles_button.rect,
                                        Icon::Styles, tr("Color styles"));
    dropdown_popup(
        ui, ui_support::child_id(id, "styles_popup"), styles_button, 200,
        [&](Ui& u) { color_style_menu(app, u, doc, entry); }, 320);
    x += 24;
    if (icon_button(ui, ui_support::child_id(id, "select"), {x, inner.y0, x + 24, inner.y1}, Icon::Move,
                    tr("Select layers with this color")))
        run_ui_command(app, "selection.selectColor", json::Json{{"targets", targets_json(entry.targets)}});
}

}  // namespace

void selection_colors_section(AppState& app, Ui& ui, const model::Document& doc,
                              std::span<const model::NodeId> ids) {
    (void)doc;
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab) return;
    const WidgetId cache_id = key_id("selection_colors_cache");
    std::optional<SelectionColorsCache> cache = ui.memory().get<SelectionColorsCache>(cache_id);
    const std::vector<model::NodeId> selected(ids.begin(), ids.end());
    const bool editing = tab->text_edit.has_value();
    const std::vector<engine::SelectionColor> colours =
        selection_colours(cache, tab->document, selected, tab->id, editing);
    // Stored before the early return below, so a selection with a single colour isn't computed
    // again on each frame.
    if (cache) ui.memory().set(cache_id, *cache);
    if (colours.size() < 2) return;
    section_header(ui, tr("Selection colors"), {}, false);
    // The rows share this copy, so they all read the same document even when a command run by one
    // of them gives the tab a new one.
    const engine::Snapshot snapshot = tab->document;
    selection_colors_list(ui, colours.size(), editing, [&](Ui& u, std::size_t i, Rect r) {
        // The rows go to the scroll area's own list, above its background.
        auto* painter = dynamic_cast<ui_support::DrawListPainter*>(&u.painter());
        // The current window here is the list's scroll area, so its draw list is swapped in for
        // the row and the outer one is put back afterwards; without that, later drawing would
        // still go to the scroll area's list. A painter of another type is left as it is.
        ImDrawList* outer = painter ? painter->swap_list(ImGui::GetWindowDrawList()) : nullptr;
        ImGui::PushID(static_cast<int>(i));
        selection_color_row(app, u, *snapshot, colours[i], r);
        ImGui::PopID();
        if (painter) painter->swap_list(outer);
    });
    add_space(ui, 8);
    section_divider(ui);
}

}  // namespace brendosta::ui
