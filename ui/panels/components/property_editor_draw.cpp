/*
 * Draws the property editor of a component or set and turns each edit into a command that runs at
 * once. component_property_editor is the entry: it fetches the cached model, then draws the header
 * with its creation menu, the notices, a set's variant properties with their values, and the other
 * definitions. Rows reserve their space from top to bottom and place their fields by hand inside
 * it, so code that moves the ImGui cursor has to set it right again. Widget ids are built from the
 * owner's id and mostly the property's name, which keeps the state of neighbouring rows apart. The
 * model is read only here; an edit shows once the model is made again from the changed document.
 */
#include "ui/panels/components/property_editor_draw.h"

#include <algorithm>

#include <imgui.h>

#include "ui/icons/icons.h"
#include "ui/panels/components/property_menus_draw.h"
#include "ui/widgets/control_rows.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/reorder_list.h"
#include "ui/widgets/text_fields.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

using ui_support::child_id;
using ui_support::keyed_number;
using ui_support::Rect;
using ui_support::Response;
using ui_support::Ui;
using ui_support::WidgetId;

constexpr ui_support::Colour kComponentMark{0x97, 0x47, 0xFF, 255};

void run(AppState& app, const Command& c) {
    run_ui_command(app, c.id, c.params);
}

// The text wraps 16 points short of either side, with 6 above and below: in a panel 240 wide it
// wraps at 208, and a text 30 high takes 42. The floor of 1 keeps the wrap width positive in a
// very narrow panel.
void framed_text(Ui& ui, std::string_view text, ui_support::Colour colour) {
    const auto g = ui.text(text, kUiFontSize, ui_support::FontFamily::proportional,
                           std::max(ui.available_width() - 32, 1.0f));
    const Rect r = ui.allocate(ui.available_width(), g->height + 12);
    ui.painter().galley(g, {r.x0 + 16, r.y0 + 6}, colour);
}

Icon definition_icon(PropKind kind) {
    switch (kind) {
        case PropKind::boolean:
            return Icon::Eye;
        case PropKind::text:
            return Icon::Text;
        case PropKind::slot:
            return Icon::Slot;
        default:
            return Icon::Instance;
    }
}

// One row of a variant property's values: up to three fields, each renaming its value across the set,
// and after the property's last value the button that adds a variant with a new one.
void variant_values_row(AppState& app, Ui& ui, NodeId owner, const VariantPropertyRows& property,
                        std::span<const std::string> values, bool last_row) {
    const Rect r = ui.allocate(ui.available_width(), 30);
    const float cy = (r.y0 + r.y1) / 2;
    // A gap follows each of the three fields, hence 3 * kGap below. A row 280 wide leaves 280 - 88
    // = 192, so 64 for a field; under 274 the floor of 62 holds and the fields no longer shrink
    // with the panel.
    constexpr float kGap = 4, kButton = 22;
    // Three fields share what the row leaves beside the add button, 62 points at the least.
    const float w = std::max((r.x1 - r.x0 - 16 - 22 - 16 - kButton - 3 * kGap) / 3, 62.0f);
    // 16 of margin and 22 for the icon with its gap, so the values start under the property's name
    // in variant_property_row.
    float x = r.x0 + 16 + 22;
    for (const std::string& v : values) {
        const Rect field{x, cy - 12, x + w, cy + 12};
        // The value is part of the id, so the fields of one property keep separate editing states.
        const WidgetId id = child_id(child_id(keyed_number("vprop_val", owner), property.name), v);
        if (auto committed = inline_text_field(ui, id, v, field, "", property.name))
            if (auto c = rename_variant_value_command(owner, property.name, v, *committed)) run(app, *c);
        // A value longer than its field shows whole in the tooltip.
        const ui_support::FrameInput& in = ui.input();
        if (in.pointer_x && in.pointer_y && field.contains({*in.pointer_x, *in.pointer_y}) &&
            ui.text_width(v, kUiFontSize) > w - 12)
            ui.set_tooltip(id, v);
        x += w + kGap;
    }
    // x stands just after the last field drawn, so a row with two values has the button where its
    // third field would begin.
    if (last_row &&
        icon_button(ui, child_id(keyed_number("vprop_add_value", owner), property.name),
                    {x, cy - kButton / 2, x + kButton, cy + kButton / 2}, Icon::Plus, tr("Add variant")))
        run(app, add_variant_value_command(owner, property));
}

// A text longer than its field shows whole in the tooltip.
void tooltip_when_cut(Ui& ui, WidgetId id, Rect field, std::string_view text) {
    // The pointer's position is optional and has to be tested before it is read. A text counts as
    // cut when it is wider than the field less 12: over 84 in a field 96 wide.
    const ui_support::FrameInput& in = ui.input();
    if (in.pointer_x && in.pointer_y && field.contains({*in.pointer_x, *in.pointer_y}) &&
        ui.text_width(text, kUiFontSize) > field.x1 - field.x0 - 12)
        ui.set_tooltip(id, text);
}

// A boolean default: a check box with its value beside it, in the rectangle the row gives it.
void boolean_default(AppState& app, Ui& ui, NodeId owner, const DefinitionRow& d, Rect at) {
    // checkbox_row is given a width but no position and draws at the ImGui cursor. The cursor is
    // therefore moved into the rectangle and put back after, or the rows below would start from
    // the check box.
    const ImVec2 back = ImGui::GetCursorScreenPos();
    ImGui::SetCursorScreenPos(ImVec2(at.x0, (at.y0 + at.y1) / 2 - kControlHeight / 2));
    if (checkbox_row(ui, child_id(keyed_number("prop_def_bool", owner), d.name), d.checked,
                     d.checked ? tr("True") : tr("False"), at.x1 - at.x0))
        run(app, flip_default_command(owner, d));
    ImGui::SetCursorScreenPos(back);
}

// An instance swap's default: a select field naming the component, its pop-up the local components.
void swap_default(AppState& app, Ui& ui, NodeId owner, const DefinitionRow& d, Rect at) {
    const WidgetId id = child_id(keyed_number("prop_def_swap", owner), d.name);
    const Response field = dropdown_field_at(ui, id, at, d.swap_label);
    if (!dropdown_shows_whole(ui, d.swap_label, at.x1 - at.x0)) name_by_tooltip(ui, id, field, d.swap_label);
    // Without an active tab the field is still drawn with its label; it just gets no pop-up.
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab) return;
    // Holding the pointer here keeps the list alive while the menu loops over it, even if a choice
    // changes the document and the cached entry is replaced.
    const auto components = local_components_cached(ui.memory(), *tab->document);
    dropdown_popup(
        ui, id, field, std::max(at.x1 - at.x0, 200.0f),
        [&](Ui& menu) {
            for (const ComponentChoice& c : *components) {
                if (c.id == owner) continue;  // an instance of itself inside it would show itself
                if (menu_check_item(menu, keyed_number("prop_def_swap_entry", c.id), c.id == d.swap_default,
                                    c.name)) {
                    // Picking the current default closes the pop-up without running a command.
                    if (c.id != d.swap_default) run(app, swap_default_command(owner, d.name, c.id));
                    ImGui::CloseCurrentPopup();
                }
            }
        },
        320);
}

// `name_text_w`: the widest name of the rows, so that the defaults line up.
void definition_row(AppState& app, Ui& ui, NodeId owner, const DefinitionRow& d, float name_text_w) {
    const Rect r = ui.allocate(ui.available_width(), kControlRowHeight);
    const float cy = (r.y0 + r.y1) / 2;
    paint_icon(ui.painter(), {r.x0 + 16, cy - 7, r.x0 + 30, cy + 7}, definition_icon(d.kind), ui.tokens()[9],
               ui.ppp());
    // The name, then the default up to the delete button; a slot has no default and its name takes
    // the room.
    const float x0 = r.x0 + 38;
    // Leaves 16 of margin, the delete button's 22 and a gap of 8 at the right; the maximum keeps
    // the span at least 1 wide.
    const float x1 = std::max(x0 + 1, r.x1 - 16 - 22 - 8);
    // Example for a row 280 wide starting at 0: x0 = 38, x1 = 234 and name_most = 96, so a widest
    // name of 50 gives fields of 68 and defaults of 120. At 200 wide, name_most is 48 and the
    // default keeps exactly 60. Under 192 the name's floor of 40 wins and the default gets
    // narrower. That floor also keeps the upper bound of the clamp from falling below its lower
    // one, which std::clamp requires.
    const bool has_default = d.kind != PropKind::slot;
    // The names as wide as the widest reads whole, at most 96, leaving the default 60 at the least.
    const float name_most = std::max(40.0f, std::min(96.0f, x1 - x0 - 8 - 60));
    const float name_w = has_default ? std::clamp(name_text_w + 18, 40.0f, name_most) : x1 - x0;
    const Rect name{x0, cy - 12, x0 + name_w, cy + 12};
    // The id holds the current name, so after a rename the field is a new widget with fresh state.
    const WidgetId name_id = child_id(keyed_number("prop_name", owner), d.name);
    if (auto committed = inline_text_field(ui, name_id, d.name, name, tr("Name"), tr("Name")))
        run(app, rename_property_command(owner, d.name, *committed));
    // The field was made 18 wider than the widest name and the test allows for 12, so a name gets
    // the tooltip just when the limit on its field's width cut it.
    tooltip_when_cut(ui, name_id, name, d.name);
    // A slot's name already reaches x1, which leaves a rectangle 1 wide here that the switch
    // doesn't use.
    const Rect value{name.x1 + 8, cy - 12, std::max(name.x1 + 9, x1), cy + 12};
    switch (d.kind) {
        case PropKind::boolean:
            boolean_default(app, ui, owner, d, value);
            break;
        case PropKind::text: {
            const WidgetId id = child_id(keyed_number("prop_def", owner), d.name);
            // The command is optional too: when none comes back for the committed text, nothing
            // runs.
            if (auto committed = inline_text_field(ui, id, d.text, value, tr("Value"), d.name))
                if (auto c = text_default_command(owner, d, *committed)) run(app, *c);
            tooltip_when_cut(ui, id, value, d.text);
            break;
        }
        case PropKind::instance_swap:
            swap_default(app, ui, owner, d, value);
            break;
        default:
            break;
    }
    delete_property_button(app, ui, {r.x1 - 16 - 22, cy - 11, r.x1 - 16, cy + 11}, owner, d.name);
    if (d.kind == PropKind::instance_swap || d.kind == PropKind::slot) {
        // The preferred components: a select field that names how many, the hint as its tooltip; its
        // pop-up marks and unmarks them.
        const Rect row = ui.allocate(ui.available_width(), 30);
        const std::string_view hint =
            d.kind == PropKind::slot
                ? tr("Offered first when filling the slot (any content is allowed)")
                : tr("Offered first when swapping the instance (any component is allowed)");
        // Lines the select up with the name field of the row above, which also starts at 38.
        const float x0 = row.x0 + 16 + 22;
        const float width = std::max(row.x1 - 16 - 8 - x0, 60.0f);
        const float cy = (row.y0 + row.y1) / 2;
        const WidgetId id = child_id(keyed_number("prop_preferred", owner), d.name);
        const std::string label = preferred_components_label(d.preferred.size());
        const Response field = dropdown_field_at(ui, id, {x0, cy - 12, x0 + width, cy + 12}, label);
        // A label cut short reads whole above the hint.
        name_by_tooltip(
            ui, id, field,
            dropdown_shows_whole(ui, label, width) ? std::string(hint) : label + "\n" + std::string(hint));
        const engine::DocumentTab* tab = active_tab(app);
        // Returning here skips just the pop-up, the last thing the row draws.
        if (!tab) return;
        const auto choices = component_choices_cached(ui.memory(), *tab->document);
        dropdown_popup(
            ui, id, field, std::max(width, 200.0f),
            [&](Ui& menu) {
                // Nothing here closes the pop-up after a click, unlike in swap_default, so that
                // several components can be marked in turn. The toggle starts from the preferred
                // list of this frame's model.
                for (const PickerEntry& e : preferred_list(*choices, owner, std::nullopt, d.preferred))
                    if (menu_item(menu, keyed_number("prop_preferred_entry", e.id), e.label))
                        run(app, toggle_preferred(owner, d.name, d.preferred, e.id));
            },
            320);
    }
}

}  // namespace

Response component_properties_header(Ui& ui, float height, float padding, std::string_view title,
                                     ui_support::Colour colour, std::string_view tooltip, NodeId owner) {
    const Rect r = ui.allocate(ui.available_width(), height);
    const float cy = (r.y0 + r.y1) / 2;
    const auto g = ui.text(title, kUiFontSize, ui_support::FontFamily::semibold);
    ui.painter().galley(g, {r.x0 + 16, cy - g->height / 2}, colour);
    // The button shrinks with a low header: 36 high with a padding of 6 gives 24, 30 high gives
    // 18.
    const float size = std::min(24.0f, height - 2 * padding);
    const Rect button{r.x1 - 16 - size, cy - size / 2, r.x1 - 16, cy + size / 2};
    const WidgetId id = keyed_number("create_property", owner);
    // create_property_button is used just for its click, so the response is put together by hand.
    // Its id and rectangle are what the caller needs to attach the menu to the button.
    Response resp;
    resp.id = id;
    resp.rect = button;
    resp.clicked = create_property_button(ui, id, button, tooltip);
    return resp;
}

Rect variant_property_row(AppState& app, Ui& ui, float height, NodeId component, std::string_view name,
                          std::span<const std::string> values,
                          const std::map<std::string, std::string>& defaults) {
    const Rect r = ui.allocate(ui.available_width(), height);
    const float cy = (r.y0 + r.y1) / 2;
    float x = r.x0 + 16;
    paint_icon(ui.painter(), {x, cy - 7, x + 14, cy + 7}, Icon::ComponentSet, kComponentMark, ui.ppp());
    // With x at 38, a row 280 wide leaves 118 for the name, which is held to 110; at 250 it gets
    // 88, and from 202 down it stays at 40.
    x += 14 + 8;
    // 110 wide where the panel has room; a narrower panel keeps the select and the button whole.
    const float name_w = std::clamp(r.x1 - 16 - 22 - 8 - 70 - 8 - x, 40.0f, 110.0f);
    const WidgetId name_id = child_id(keyed_number("vprop_name", component), name);
    if (auto committed =
            inline_text_field(ui, name_id, name, {x, cy - 12, x + name_w, cy + 12}, tr("Name"), tr("Name")))
        run(app, rename_property_command(component, name, *committed));
    x += name_w + 8;
    const WidgetId default_id = child_id(keyed_number("vprop_default", component), name);
    // Shows the default variant's value, or the property's first value when the defaults have no
    // entry for it.
    const Response field = dropdown_field_at(ui, default_id, {x, cy - 12, x + 70, cy + 12},
                                             variant_default_shown(defaults, name, values));
    name_by_tooltip(ui, default_id, field, tr("Default value (the top-left variant)"));
    dropdown_popup(ui, default_id, field, dropdown_popup_width(70),
                   [&](Ui& menu) { variant_default_menu(app, menu, component, name, values); });
    delete_property_button(app, ui, {r.x1 - 16 - 22, cy - 11, r.x1 - 16, cy + 11}, component, name);
    // Placing widgets by hand may leave the cursor elsewhere, so it is set to the row's lower edge
    // for the next row to follow directly. The rectangle returned is where the caller puts the
    // drag grip.
    ImGui::SetCursorScreenPos(ImVec2(r.x0, r.y1));
    return r;
}

void component_property_editor(AppState& app, Ui& ui, const model::Document& doc, NodeId target) {
    // The shared pointer is held to the end of the function: commands run between the rows, and
    // the strings and spans passed to them must outlive a replaced cache entry.
    const std::shared_ptr<const PropertyEditorModel> m =
        property_editor_model_cached(ui.memory(), doc, target);
    if (!m) return;
    // For a variant this is its set, so the commands below edit the set even though the variant is
    // selected; `target` itself goes on to add_property_menu alone.
    const NodeId owner = m->definitions.owner;
    const auto components = local_components_cached(ui.memory(), doc);
    section_divider(ui);
    const Response plus = component_properties_header(ui, 36, 6, tr("Properties"), ui.tokens()[5],
                                                      tr("Create component property"), owner);
    std::vector<NodeId> ids;
    for (const ComponentChoice& c : *components)
        ids.push_back(c.id);
    // Made in each frame, even with the pop-up closed, because its width is measured from the
    // labels: one 200 wide makes the menu 232, and shorter ones leave it at 180.
    const std::vector<MenuChoice> choices = add_property_menu(owner, m->new_name, ids, target);
    // As wide as its longest entry, so that none runs past the pop-up (which keeps inside the window).
    float menu_width = 180;
    for (const MenuChoice& c : choices)
        menu_width = std::max(menu_width, ui.text_width(c.label, kUiFontSize) + 32);
    dropdown_popup(ui, plus.id, plus, menu_width, [&](Ui& menu) {
        for (std::size_t i = 0; i < choices.size(); ++i) {
            // menu_item comes first in the condition so that an entry without a command is drawn
            // too; a click on such an entry runs nothing and leaves the pop-up open.
            if (menu_item(menu, keyed_number("create_property_entry", i), choices[i].label) &&
                choices[i].command) {
                run(app, *choices[i].command);
                ImGui::CloseCurrentPopup();
            }
        }
    });
    if (m->empty()) framed_text(ui, tr("Add properties to make instances configurable"), ui.tokens()[7]);
    if (m->duplicate_combinations)
        framed_text(ui, tr("Some variants have the same property values: give each one a unique combination"),
                    ui.tokens()[24]);
    if (m->definitions.is_set) {
        // Dragging takes three steps in this order: begin the list, give it a grip for each
        // property under its index, then finish it after the last row. The grip gets the
        // property's own row, without the rows of its values.
        ReorderList drag = begin_reorder_list(ui, keyed_number("variant_props", owner), false);
        for (std::size_t k = 0; k < m->definitions.variants.size(); ++k) {
            const VariantPropertyRows& v = m->definitions.variants[k];
            const Rect row =
                variant_property_row(app, ui, kControlRowHeight, owner, v.name, v.values, m->defaults);
            reorder_grip(ui, drag, k, row, v.name);
            const std::vector<std::vector<std::string>> value_rows = variant_value_rows(v.values);
            // Just the last row of values is told to draw the add button: of two rows, the one
            // with i = 1.
            for (std::size_t i = 0; i < value_rows.size(); ++i)
                variant_values_row(app, ui, owner, v, value_rows[i], i + 1 == value_rows.size());
        }
        // The key is an index that comes back from a drag lasting several frames, so it is checked
        // against the present list before a name is read with it. The move runs after the loop,
        // when the rows have been drawn.
        if (const auto move = finish_reorder_list(ui, drag);
            move && move->key < m->definitions.variants.size())
            run(app,
                move_variant_property_command(owner, m->definitions.variants[move->key].name, move->target));
    }
    // The widest name has to be known before the first row is drawn, so the names are measured in
    // a pass of their own: widths of 30 and 50 give both rows the field for 50.
    float name_text_w = 0;
    for (const DefinitionRow& d : m->definitions.rows)
        name_text_w = std::max(name_text_w, ui.text_width(d.name, kUiFontSize));
    for (const DefinitionRow& d : m->definitions.rows)
        definition_row(app, ui, owner, d, name_text_w);
    // A lone component has no variants, so the button that adds one is drawn for a set. It leaves
    // 16 on either side, 208 in a panel 240 wide, and is never asked for at less than 40.
    if (m->definitions.is_set) {
        ControlRow row(ui);
        if (text_button_at(ui, keyed_number("add_variant", owner),
                           row.next(std::max(ui.available_width() - 32, 40.0f)), tr("Add variant"), false,
                           true)
                .clicked)
            run(app, add_variant_command(owner));
    }
}

}  // namespace brendosta::ui
