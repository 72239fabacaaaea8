/*
 * Turns the component section's view data into widgets for one frame. A row is allocated at the
 * full panel width and its items are cut from it left to right, so the order of the calls is
 * mostly the order on screen. Clicks change nothing here: they append a command to the outcome's
 * steps or fill its single pop-up slot, where a later click in the same frame would replace an
 * earlier one. The caller runs the steps and hosts the pop-up.
 */
#include "ui/panels/components/component_rows_draw.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "ui/icons/icons.h"
#include "ui/panels/components/instance_actions_draw.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/text_fields.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

using ui_support::Colour;
using ui_support::Rect;
using ui_support::Ui;
using ui_support::WidgetId;

namespace {

// A fixed colour, not a theme token: the nested title's diamond and the icon of a bound field keep
// it whatever the theme.
constexpr Colour kComponent{0x97, 0x47, 0xFF, 255};
constexpr float kInset = 16;
constexpr float kGap = 8;
constexpr float kLabelCell = 84;

// A row of the panel: its rectangle and the content's left and right ends inside the insets.
struct Row {
    Rect rect;
    // Left edge of the next item; take() moves it on while right stays put. In a panel from 0 to
    // 240 it starts at 16, with right at 224.
    float x = 0;
    float right = 0;
    float cy() const { return (rect.y0 + rect.y1) / 2; }
    // The next item of `width` × `height`, vertically centred, then the gap.
    Rect take(float width, float height) {
        const Rect r{x, cy() - height / 2, x + width, cy() + height / 2};
        // The gap is added even after the last item, so x may end up past right. Nothing is
        // clipped: an item wider than the space left runs over the inset.
        x += width + kGap;
        return r;
    }
    // Clamped because that trailing gap can carry x beyond right. After the label cell in a
    // 240-point panel x is 16 + 84 + 8 = 108, which leaves 224 - 108 = 116.
    float remaining() const { return std::max(0.0f, right - x); }
};

Row panel_row(Ui& ui, float height) {
    const Rect r = ui.allocate(ui.available_width(), height);
    return Row{r, r.x0 + kInset, r.x1 - kInset};
}

WidgetId row_id(std::string_view salt, NodeId id, std::string_view name) {
    // Salt, node and name together keep ids apart: two instances may both have a property of the
    // same name, and the salt separates a variant from a property that shares its name.
    return ui_support::child_id(ui_support::keyed_number(salt, id), name);
}

Icon kind_icon(PropKind kind) {
    switch (kind) {
        case PropKind::boolean:
            return Icon::Eye;
        case PropKind::text:
            return Icon::Text;
        case PropKind::instance_swap:
            return Icon::Instance;
        case PropKind::variant:
            return Icon::ComponentSet;
        case PropKind::slot:
            return Icon::Slot;
    }
    return Icon::Instance;
}

// The property label cell: a 12-point icon and the name elided to fit 84 × 20.
void label_cell(Ui& ui, Row& row, Icon icon, std::string_view name) {
    const Rect cell = row.take(kLabelCell, 20);
    const float cy = (cell.y0 + cell.y1) / 2;
    paint_icon(ui.painter(), {cell.x0, cy - 6, cell.x0 + 12, cy + 6}, icon, ui.tokens()[9], ui.ppp());
    // The text starts 18 points in, after the 12-point icon and a 6-point space, so 84 - 18 = 66
    // points are left for it.
    const std::string shown = elide_text_to_width(ui, name, kUiFontSize, kLabelCell - 18);
    const auto g = ui.text(shown, kUiFontSize);
    ui.painter().galley(g, {cell.x0 + 18, cy - g->height / 2}, ui.tokens()[5]);
}

// Shows the variable's name in place of an editor. It takes no input, and both callers return
// right after it, so a bound row has neither a field nor an "Apply variable" button.
void bound_chip(Ui& ui, Rect area, std::string_view variable) {
    ui.painter().fill_rect(area, ui.tokens()[12], kFieldRadius);
    const auto g = ui.text(elide_text_to_width(ui, variable, kUiFontSize, area.width() - 16), kUiFontSize);
    ui.painter().galley(g, {area.x0 + 8, (area.y0 + area.y1) / 2 - g->height / 2}, ui.tokens()[5]);
}

void variable_button(Ui& ui, Row& row, NodeId layer, std::string_view field, const Rect& area,
                     ComponentRowsOutcome& out) {
    const Rect button = row.take(24, 24);
    // The anchor is a zero-width rectangle at the bottom left of the value area, not of the
    // button, and the width asked for is 0.
    if (icon_button(ui, row_id("bind_button", layer, field), button, Icon::Plus, tr("Apply variable")))
        out.popup = ComponentPopupAsk{ComponentPopupAsk::Kind::variable_picker, layer, std::string(field),
                                      Rect{area.x0, area.y1, area.x0, area.y1}, 0};
}

void property_row(Ui& ui, const InstanceProperties& props, const InstancePropertyRow& p,
                  ComponentRowsOutcome& out) {
    Row row = panel_row(ui, kComponentRowHeight);
    label_cell(ui, row, kind_icon(p.kind), p.name);
    const bool bindable = p.kind == PropKind::boolean || p.kind == PropKind::text;
    // Kinds that can be bound hold back the button's 24 points and the gap before it. With 116
    // left the field gets 84 and ends at 192, and the button fills 200 to 224. In a narrow panel
    // the floor of 60 wins, even if the row then overruns its inset.
    const float w = std::max(60.0f, row.remaining() - (bindable ? 24 + kGap : 0));
    const Rect area{row.x, row.cy() - 12, row.x + w, row.cy() + 12};
    // Only boolean and text rows look at a bound variable; the other kinds go on to the switch
    // even if one is set.
    if (bindable && p.bound_variable) {
        bound_chip(ui, area, *p.bound_variable);
        return;
    }
    switch (p.kind) {
        case PropKind::boolean: {
            // Reserves the whole value width although the box is small, so that the variable
            // button after the switch lines up with those of the text rows.
            row.take(w, 24);
            // The click area is 24 by 24 points, larger than the 14-point box painted at its left
            // edge.
            const auto r = ui.interact(row_id("iprop", props.instance, p.name),
                                       {area.x0, area.y0, area.x0 + 24, area.y1}, ui_support::Sense::click);
            const Rect box{area.x0, row.cy() - 7, area.x0 + 14, row.cy() + 7};
            // The box is painted by hand, so its role, name and state are recorded by hand too,
            // under the id that takes the click.
            record_node(
                ui.memory(), r.id,
                AccessNode{
                    AccessRole::checkbox, p.name, p.checked ? "on" : "off", {}, {}, r.rect, p.checked});
            if (p.checked) {
                ui.painter().fill_rect(box, ui.tokens()[14], 3);
                paint_icon(ui.painter(), {box.x0 + 1.5f, box.y0 + 1.5f, box.x1 - 1.5f, box.y1 - 1.5f},
                           Icon::Check, ui.tokens()[16], ui.ppp());
            } else {
                ui.painter().stroke_rect(box, ui.tokens()[4], 3, 1);
            }
            // Asks for the opposite of the state just drawn. p itself is not changed; the box
            // flips once the caller passes updated rows.
            if (r.clicked)
                out.steps.push_back(set_instance_property(props.instance, p.name, json::Json(!p.checked)));
            break;
        }
        case PropKind::text: {
            row.take(w, 24);
            // Two conditions before a step is sent: the field must hand back a text this frame,
            // and commit_instance_text must make a command of it. Either may yield nothing.
            if (auto text =
                    inline_text_field(ui, row_id("iprop", props.instance, p.name), p.text, area, "", p.name))
                if (auto c = commit_instance_text(p, props.instance, *text))
                    out.steps.push_back(std::move(*c));
            break;
        }
        case PropKind::instance_swap: {
            const Rect field = row.take(w, 24);
            const auto r = dropdown_field_at(ui, row_id("iprop", props.instance, p.name), field, p.swap_label,
                                             LeadingIcon{Icon::Instance});
            if (r.clicked)
                out.popup = ComponentPopupAsk{ComponentPopupAsk::Kind::swap_value, props.instance, p.name,
                                              Rect{field.x0, field.y1, field.x1, field.y1}, 200};
            break;
        }
        case PropKind::slot:
            // Painted only, with no interaction. Without a slot frame the row is just its label.
            if (p.slot_frame) {
                const Rect field = row.take(w, 24);
                ui.painter().fill_rect(field, ui.tokens()[12], kFieldRadius);
            }
            break;
        // Variant values have their own rows in variant_row, so this kind gets only the label
        // here.
        case PropKind::variant:
            break;
    }
    // Relies on the boolean and text cases having taken w, which leaves x where the button
    // belongs. The ask carries the binding field made from the name, not the bare name.
    if (bindable) variable_button(ui, row, props.instance, property_binding_field(p.name), area, out);
}

void variant_row(Ui& ui, const InstanceProperties& props, const InstanceVariantRow& v,
                 ComponentRowsOutcome& out) {
    Row row = panel_row(ui, kComponentRowHeight);
    label_cell(ui, row, Icon::ComponentSet, v.name);
    // The same split as for a bindable property, but without a condition, since each unbound
    // variant row ends in the button.
    const float w = std::max(60.0f, row.remaining() - 24 - kGap);
    const Rect area{row.x, row.cy() - 12, row.x + w, row.cy() + 12};
    if (v.bound_variable) {
        bound_chip(ui, area, *v.bound_variable);
        return;
    }
    const Rect field = row.take(w, 24);
    if (dropdown_field_at(ui, row_id("ivariant", props.instance, v.name), field, v.current).clicked)
        out.popup = ComponentPopupAsk{ComponentPopupAsk::Kind::variant_value, props.instance, v.name,
                                      Rect{field.x0, field.y1, field.x1, field.y1}, w};
    variable_button(ui, row, props.instance, property_binding_field(v.name), area, out);
}

}  // namespace

void section_title_row(Ui& ui, std::string_view title) {
    Row row = panel_row(ui, kTitleRowHeight);
    const auto g = ui.text(title, kUiFontSize, ui_support::FontFamily::semibold);
    ui.painter().galley(g, {row.x, row.cy() - g->height / 2}, ui.tokens()[5]);
}

void draw_instance_properties(Ui& ui, const InstanceProperties& properties, ComponentRowsOutcome& out) {
    // Variants come first. Both loops append to the caller's outcome, so one outcome collects the
    // section's own rows and those of the nested instances.
    for (const InstanceVariantRow& v : properties.variants)
        variant_row(ui, properties, v, out);
    for (const InstancePropertyRow& p : properties.rows)
        property_row(ui, properties, p, out);
}

void nested_instance_title(Ui& ui, std::string_view name) {
    Row row = panel_row(ui, kNestedTitleHeight);
    const Rect square = row.take(14, 14);
    IconPainter p = icon_layout(ui.painter(), square, kComponent, ui.ppp());
    // Rounds the stroke to a whole number of pixels, at least one, so the outline stays crisp.
    // With a unit of 0.875 and a pixel of 0.5, 0.9 × 0.875 / 0.5 = 1.575 rounds to 2 pixels, a
    // width of 1.
    p.stroke_width = std::max(1.0f, std::round(0.9f * p.unit / p.pixel)) * p.pixel;
    const std::array<ui_support::Point, 4> diamond = {ui_support::Point{8, 2}, {14, 8}, {8, 14}, {2, 8}};
    p.path(diamond, true);
    const auto g = ui.text(name, kUiFontSize, ui_support::FontFamily::semibold);
    ui.painter().galley(g, {row.x, row.cy() - g->height / 2}, ui.tokens()[5]);
}

ComponentRowsOutcome draw_instance_section(Ui& ui, const InstanceSection& s) {
    ComponentRowsOutcome out;
    section_divider(ui);
    section_title_row(ui, s.title);
    // The header buttons share the title's row instead of allocating their own: the rectangle is
    // rebuilt upwards from the cursor. This must follow section_title_row directly, or the buttons
    // would land on another row.
    const ui_support::Point below = ui.layout_cursor();
    instance_header_actions(ui,
                            Rect{below.x, below.y - kTitleRowHeight, below.x + ui.available_width(), below.y},
                            s.instance, s.nested, out);

    Row row = panel_row(ui, kComponentRowHeight);
    const float w = main_component_field_width(row.remaining());
    const Rect field = row.take(w, 24);
    const WidgetId field_id = ui_support::keyed_number("main_component", s.instance);
    const auto r = dropdown_field_at(ui, field_id, field, s.shown_name, LeadingIcon{Icon::Instance});
    name_by_tooltip(ui, field_id, r, tr("Swap instance"));
    if (r.clicked)
        out.popup = ComponentPopupAsk{ComponentPopupAsk::Kind::swap_list,
                                      s.instance,
                                      {},
                                      Rect{field.x0, field.y1, field.x1, field.y1},
                                      swap_popup_width(w)};
    const Rect button = row.take(24, 24);
    // The tooltip follows main_missing, while main_component_button_command picks the command from
    // the same section.
    const std::string_view tip = s.main_missing ? tr("Restore main component") : tr("Go to main component");
    if (icon_button(ui, ui_support::keyed_number("main_button", s.instance), button, Icon::Component, tip))
        out.steps.push_back(main_component_button_command(s));

    if (!s.description.empty()) {
        Row d = panel_row(ui, 24);
        const auto g =
            ui.text(elide_text_to_width(ui, s.description, kUiFontSize, d.remaining()), kUiFontSize);
        ui.painter().galley(g, {d.x, d.cy() - g->height / 2}, ui.tokens()[6]);
    }
    if (s.show_exposure) {
        ui.allocate(0, 4);
        // The indent must be undone after the checkbox, or the rows below would be allocated
        // shifted by the inset.
        ui.indent(kInset);
        if (checkbox_row(ui, ui_support::keyed_number("expose", s.instance), s.exposed,
                         tr("Expose properties to instances")))
            out.steps.push_back(expose_instance_command(s));
        ui.indent(-kInset);
        ui.allocate(0, 4);
    }
    draw_instance_properties(ui, s.properties, out);
    // The ids and commands of these rows come from the instance held in n.properties, not from
    // s.instance, so an edit goes to the nested instance.
    for (const NestedInstanceRows& n : s.exposed_nested) {
        nested_instance_title(ui, n.name);
        draw_instance_properties(ui, n.properties, out);
    }
    return out;
}

ComponentRowsOutcome draw_binding_section(Ui& ui, const BindingSection& s) {
    ComponentRowsOutcome out;
    section_divider(ui);
    section_title_row(ui, tr("Component property"));
    for (const BindingRow& b : s.rows) {
        Row row = panel_row(ui, kComponentRowHeight);
        const Rect square = row.take(14, 14);
        // The icon is chosen by the field's key; a field other than these three gets the instance
        // icon.
        const Icon icon = b.field == "visible"      ? Icon::Eye
                          : b.field == "characters" ? Icon::Text
                          : b.field == "slot"       ? Icon::Slot
                                                    : Icon::Instance;
        paint_icon(ui.painter(), square, icon, b.bound ? kComponent : ui.tokens()[9], ui.ppp());
        const auto g = ui.text(b.label, kUiFontSize);
        const Rect label = row.take(std::max(g->width, 60.0f), g->height);
        ui.painter().galley(g, {label.x0, label.y0}, ui.tokens()[6]);
        // Placed from the right edge rather than with take(), so the 120-point fields form a
        // column however wide the labels are.
        const Rect field{row.right - 120, row.cy() - 12, row.right, row.cy() + 12};
        const WidgetId id = row_id("binding", s.layer, b.field);
        const auto r = dropdown_field_at(ui, id, field, b.bound ? *b.bound : std::string(tr("Not bound")));
        name_by_tooltip(ui, id, r, tr("Apply a component property"));
        // The ask names the binding field, by which the host finds this row again when it draws
        // the menu.
        if (r.clicked)
            out.popup = ComponentPopupAsk{ComponentPopupAsk::Kind::binding_menu, s.layer, b.field,
                                          Rect{field.x0, field.y1, field.x1, field.y1}, 180};
    }
    return out;
}

std::optional<Command> draw_swap_list(Ui& ui, std::span<const PickerEntry> entries, NodeId instance) {
    std::optional<Command> chosen;
    // A heading belongs to the entry that carries it and is drawn just above it. Its 24 points are
    // counted in the height the host works out for the list, so the two must change together. The
    // loop goes on after a click, so the list is drawn whole in that frame.
    for (const PickerEntry& e : entries) {
        if (e.heading) {
            const Rect r = ui.allocate(ui.available_width(), 24);
            const auto g = ui.text(*e.heading, kUiFontSize, ui_support::FontFamily::semibold);
            ui.painter().galley(g, {r.x0 + 8, (r.y0 + r.y1) / 2 - g->height / 2}, ui.tokens()[6]);
        }
        if (menu_item(ui, ui_support::keyed_number("swap_entry", e.id), e.label))
            if (auto c = swap_choice(e, instance)) chosen = std::move(c);
    }
    return chosen;
}

}  // namespace brendosta::ui
