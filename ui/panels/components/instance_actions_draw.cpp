/*
 * Puts the component section together for a single selected layer and hosts its pop-ups. The entry
 * point draws the parts that fit the layer's kind, runs the steps their rows return and notes a
 * pop-up they ask for. That ask is kept in the toolkit's memory, because the click lasts one frame
 * while the pop-up must be drawn again in each later one. Pop-up bodies read their content afresh
 * from the document, run the chosen command and close themselves.
 */
#include "ui/panels/components/instance_actions_draw.h"

#include <algorithm>

#include <imgui.h>
#include <imgui_internal.h>

#include "base/gcc_warnings.h"
#include "engine/dispatcher.h"
#include "engine/instance_rules.h"
#include "ui/icons/icons.h"
#include "ui/panels/components/component_rows.h"
#include "ui/panels/components/property_editor.h"
#include "ui/panels/components/property_editor_draw.h"
#include "ui/panels/components/property_menus_draw.h"
#include "ui/widgets/control_rows.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/shortcut_label.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

using ui_support::key_id;
using ui_support::keyed_number;
using ui_support::Rect;
using ui_support::Response;
using ui_support::Ui;
using ui_support::WidgetId;

constexpr float kMaxListHeight = 320;
// This and the caption height are used to work out a list's height before it is drawn. They must
// match what the rows really take up, or lists get the wrong size or lack a scrollbar they need.
constexpr float kMenuRow = 26;
constexpr float kCaptionRow = 24;

void close_menu() {
    // ImGui closes the pop-up being drawn at the time of the call, so this belongs inside a
    // pop-up's body.
    ImGui::CloseCurrentPopup();
}

void run(AppState& app, const Command& c) {
    run_ui_command(app, c.id, c.params);
}

void caption(Ui& ui, std::string_view text) {
    const Rect r = ui.allocate(ui.available_width(), kCaptionRow);
    const auto g = ui.text(text, kUiFontSize, ui_support::FontFamily::semibold);
    ui.painter().galley(g, {r.x0 + 8, (r.y0 + r.y1) / 2 - g->height / 2}, ui.tokens()[6]);
}

// Expected content height of a swap list: three entries, one of them with a heading, give 3 × 26 +
// 24 = 102.
float list_height(std::span<const PickerEntry> entries) {
    float h = 0;
    for (const PickerEntry& e : entries)
        h += kMenuRow + (e.heading ? kCaptionRow : 0);
    return h;
}

// The document's components, walked again only when the document changed.
std::shared_ptr<const std::vector<ComponentChoice>> all_components(Ui& ui, const model::Document& doc) {
    // Callers keep the returned pointer in a local while they use the list, as the spans made from
    // it do not own the data.
    return component_choices_cached(ui.memory(), doc);
}

// What a row asked to open, kept until its pop-up closes.
const WidgetId kPopupKey = key_id("component_section_popup");

// The kind becomes a letter put before the property, so different asks on one layer get different
// ids. A variant_value ask for Size yields "cSize", a swap_value ask for the same name "bSize".
WidgetId popup_id(const ComponentPopupAsk& ask) {
    return ui_support::child_id(
        keyed_number("component_popup", ask.layer),
        std::string(1, static_cast<char>('a' + static_cast<int>(ask.kind))) + ask.property);
}

BindMenuInput bind_menu_input(const model::Document& doc, const BindingSection& bs, const BindingRow& row) {
    BindMenuInput in;
    in.layer = bs.layer;
    in.field = row.field;
    in.type = row.type;
    in.candidates = row.candidates;
    // Collects the names the component's properties already have. If the node is gone or is not a
    // plain component, the list stays empty.
    if (const model::Node* c = doc.nodes.find(bs.component))
        if (const auto* comp = std::get_if<model::Component>(&c->kind))
            for (const auto& [name, def] : comp->props)
                in.in_use.push_back(name);
    // The layer's own name is offered as the suggestion; a missing layer leaves it blank.
    if (const model::Node* n = doc.nodes.find(bs.layer)) in.suggested = n->name;
    in.bound = row.bound.has_value();
    return in;
}

// Only the ask is remembered between frames; the content is looked up again here. If the layer or
// property has gone since the click, nothing matches and the body stays empty.
void popup_body(AppState& app, Ui& ui, const model::Document& doc, const ComponentPopupAsk& ask) {
    using Kind = ComponentPopupAsk::Kind;
    switch (ask.kind) {
        case Kind::more_menu: {
            const std::optional<InstanceSection> s = instance_section(doc, ask.layer);
            if (s) instance_more_menu(app, ui, s->main_missing, ask.layer, s->nested);
            break;
        }
        case Kind::swap_list: {
            const std::optional<InstanceSection> s = instance_section(doc, ask.layer);
            if (!s) break;
            const auto choices = all_components(ui, doc);
            // Built from the section's current set and main, so the list follows the document
            // while it is open.
            const std::vector<PickerEntry> entries = swap_list(*choices, doc, s->set, s->main);
            swap_list_scroll(ui, keyed_number("swap_list_scroll", ask.layer), list_height(entries),
                             [&](Ui& list) {
                                 // draw_swap_list gives no command for a click on the marked
                                 // entry, so that click leaves the pop-up open.
                                 if (auto c = draw_swap_list(list, entries, ask.layer)) {
                                     run(app, *c);
                                     close_menu();
                                 }
                             });
            break;
        }
        case Kind::variant_value: {
            const InstanceProperties props = instance_properties(doc, ask.layer);
            // The ask holds just the property's name, so the matching row is searched for to get
            // its values.
            for (const InstanceVariantRow& v : props.variants)
                if (v.name == ask.property) variant_value_menu(app, ui, v.values, ask.layer, v.name);
            break;
        }
        case Kind::swap_value: {
            const InstanceProperties props = instance_properties(doc, ask.layer);
            const auto choices = all_components(ui, doc);
            for (const InstancePropertyRow& p : props.rows)
                if (p.name == ask.property) instance_swap_picker(app, ui, doc, ask.layer, p, *choices);
            break;
        }
        case Kind::binding_menu: {
            const std::optional<BindingSection> bs = binding_section(doc, ask.layer);
            if (!bs) break;
            // Here the ask's property holds a binding field such as "characters", so rows are
            // matched by field, not by label.
            for (const BindingRow& row : bs->rows)
                if (row.field == ask.property) bind_property_menu(app, ui, bind_menu_input(doc, *bs, row));
            break;
        }
        case Kind::variable_picker:
            close_menu();
            break;
    }
}

// The section's rows may ask for a pop-up this frame; an open one is drawn again every frame.
void host_popup(AppState& app, Ui& ui, const model::Document& doc,
                const std::optional<ComponentPopupAsk>& asked) {
    // An ask from this frame wins over the remembered one, so clicking another field switches to
    // its pop-up.
    std::optional<ComponentPopupAsk> ask = asked;
    if (!ask) ask = ui.memory().get<ComponentPopupAsk>(kPopupKey);
    if (!ask) return;
    if (asked) ui.memory().set(kPopupKey, *asked);
    const WidgetId id = popup_id(*ask);
    Response opener;
    opener.id = id;
    opener.rect = {ask->anchor.x0, ask->anchor.y1 - 24, ask->anchor.x1, ask->anchor.y1};
    // True only in the frame of the ask. In later frames the pop-up is drawn without being told to
    // open again, so it can close.
    opener.clicked = asked.has_value();
    // As wide as the field that asked (at least 48); the More menu 220.
    const float width =
        ask->kind == ComponentPopupAsk::Kind::more_menu ? 220.0f : dropdown_popup_width(ask->width);
    dropdown_popup(ui, id, opener, width, [&](Ui& menu) { popup_body(app, menu, doc, *ask); });
    // Forgets the ask once the pop-up has closed, whether by a choice or by a click outside. This
    // check must come after dropdown_popup: in the frame of the ask the pop-up is not open before
    // that call.
    if (!ImGui::IsPopupOpen(ui_support::imgui_id(id), ImGuiPopupFlags_None))
        ui.memory().remove<ComponentPopupAsk>(kPopupKey);
}

}  // namespace

void instance_header_actions(Ui& ui, Rect row, NodeId instance, bool nested, ComponentRowsOutcome& out) {
    // Works leftwards from the inset. With row.x1 at 240 the buttons take 200 to 224, 172 to 196
    // and, if there is a third, 144 to 168.
    float right = row.x1 - 16;
    const float cy = (row.y0 + row.y1) / 2;
    for (const InstanceHeaderButton b : instance_header_buttons(nested)) {
        const Rect r{right - 24, cy - 12, right, cy + 12};
        right -= 24 + 4;
        switch (b) {
            case InstanceHeaderButton::more:
                if (icon_button(ui, keyed_number("instance_more", instance), r, Icon::Dots,
                                tr("More instance actions")))
                    out.popup = ComponentPopupAsk{
                        ComponentPopupAsk::Kind::more_menu, instance, {}, Rect{r.x0, r.y1, r.x1, r.y1}, 220};
                break;
            case InstanceHeaderButton::detach: {
                // The shortcut goes in brackets after the label; without one the brackets are left
                // out too.
                const std::string keys = shortcut_text("component.detach");
                const std::string tip = keys.empty() ? std::string(tr("Detach instance"))
                                                     : std::string(tr("Detach instance")) + " (" + keys + ")";
                if (icon_button(ui, keyed_number("instance_detach", instance), r, Icon::Detach, tip))
                    out.steps.push_back(detach_instance_command(instance));
                break;
            }
            case InstanceHeaderButton::reset:
                if (icon_button(ui, keyed_number("instance_reset", instance), r, Icon::Reset,
                                tr("Reset all changes")))
                    out.steps.push_back(reset_instance_command(instance));
                break;
        }
    }
}

void instance_more_menu(AppState& app, Ui& ui, bool main_missing, NodeId instance, bool nested) {
    // The list is complete before the loop starts, so running a command does not change the
    // entries still to be drawn in this frame.
    const std::vector<InstanceMenuEntry> entries = instance_more_menu_entries(main_missing, instance, nested);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (menu_item(ui, keyed_number("instance_more_entry", i), tr(entries[i].label),
                      entries[i].shortcut)) {
            run(app, entries[i].command);
            close_menu();
        }
    }
}

void variant_value_menu(AppState& app, Ui& ui, std::span<const std::string> values, NodeId instance,
                        std::string_view property) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (menu_item(ui, keyed_number("variant_value_entry", i), values[i])) {
            // The current value gets no special treatment: choosing it again sends the command
            // too.
            run(app, variant_value_command(instance, property, values[i]));
            close_menu();
        }
    }
}

void instance_property_menu(AppState& app, Ui& ui, std::optional<NodeId> current, NodeId instance,
                            std::string_view property, NodeId component, std::string_view name) {
    // Draws a single entry; the callers loop over the components. The current component has no
    // command, so a click on it just closes the pop-up, whereas the main component's swap list
    // stays open.
    const SwapPropertyEntry e = instance_property_entry(current, instance, property, component, name);
    if (menu_item(ui, keyed_number("swap_value_entry", component), e.label)) {
        if (e.command) run(app, *e.command);
        close_menu();
    }
}

float swap_list_scroll_height(float content_height) {
    // One row of 26 is raised to 64, five rows give 130 as they are, and twenty rows, 520, are cut
    // to 320 and scroll.
    return std::clamp(content_height, 64.0f, kMaxListHeight);
}

void swap_list_scroll(Ui& ui, WidgetId id, float content_height, const std::function<void(Ui&)>& body) {
    const float h = swap_list_scroll_height(content_height);
    // The scrollbar is allowed only when the content is taller than the box, so short lists do not
    // lose width to it. ImGui wants EndChild called whatever BeginChild returns, so the result is
    // not tested.
    ImGui::BeginChild(ui_support::imgui_id(id), ImVec2(ui.available_width(), h), false,
                      content_height > h ? ImGuiWindowFlags_None : ImGuiWindowFlags_NoScrollbar);
    // Measured inside the child, so the width leaves out a scrollbar. The pop below must come
    // before EndChild, as the item width belongs to this window.
    ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x);
    body(ui);
    ImGui::PopItemWidth();
    ImGui::EndChild();
}

void instance_swap_picker(AppState& app, Ui& ui, const model::Document& doc, NodeId instance,
                          const InstancePropertyRow& property, std::span<const ComponentChoice> all) {
    std::vector<const model::Node*> preferred;
    // Preferred ids that are no longer in the document are dropped. If none is left, both captions
    // are skipped and the full list stands alone.
    for (NodeId id : property.preferred)
        if (const model::Node* n = doc.nodes.find(id)) preferred.push_back(n);
    if (!preferred.empty()) {
        caption(ui, tr("Preferred"));
        for (const model::Node* n : preferred)
            instance_property_menu(app, ui, property.component, instance, property.name, n->id, n->name);
        caption(ui, tr("All components"));
    }
    // Preferred components are not taken out of the full list, so the height counts all of them at
    // one row each, with no headings.
    swap_list_scroll(ui, ui_support::child_id(keyed_number("swap_value_scroll", instance), property.name),
                     kMenuRow * static_cast<float>(all.size()), [&](Ui& list) {
                         for (const ComponentChoice& c : all)
                             instance_property_menu(app, list, property.component, instance, property.name,
                                                    c.id, c.name);
                     });
}

// g++ 12: impossible bounds and overlaps in inlined string copies.
PELTO_GCC12_QUIET_COPIES
void slot_content_row(AppState& app, Ui& ui, const model::Document& doc, NodeId slot,
                      std::span<const NodeId> preferred, float width) {
    const model::Node* n = doc.nodes.find(slot);
    if (!n) return;
    // The field, its tooltip and its pop-up share this id, and the entries derive theirs from it.
    // The prefixes "p" and "a" keep entry 0 of the preferred list apart from entry 0 of the full
    // one.
    const WidgetId id = keyed_number("slot_content", slot);
    const Rect r = ui.allocate(ui.available_width(), kComponentRowHeight);
    const float cy = (r.y0 + r.y1) / 2;
    const Response field = dropdown_field_at(ui, id, {r.x0 + 16, cy - 12, r.x0 + 16 + width, cy + 12},
                                             slot_content_label(*n), LeadingIcon{Icon::Slot});
    name_by_tooltip(ui, id, field, tr("Add content to this slot"));
    dropdown_popup(ui, id, field, std::max(width, 200.0f), [&](Ui& menu) {
        const auto all = all_components(menu, doc);
        const SlotMenu m = slot_menu(doc, slot, preferred, *all, !n->children.empty());
        // Closes the pop-up even when the choice has no command. It draws into the menu itself,
        // which is why the scrolling list repeats the logic with its own Ui.
        auto entry = [&](WidgetId entry_id, const MenuChoice& c) {
            if (menu_item(menu, entry_id, c.label)) {
                if (c.command) run(app, *c.command);
                close_menu();
            }
        };
        if (!m.preferred.empty()) {
            caption(menu, tr("Preferred"));
            for (std::size_t i = 0; i < m.preferred.size(); ++i)
                entry(ui_support::child_id(id, "p" + std::to_string(i)), m.preferred[i]);
        }
        caption(menu, tr("All components"));
        swap_list_scroll(
            menu, ui_support::child_id(id, "all"), kMenuRow * static_cast<float>(m.all.size()),
            [&](Ui& list) {
                for (std::size_t i = 0; i < m.all.size(); ++i)
                    if (menu_item(list, ui_support::child_id(id, "a" + std::to_string(i)), m.all[i].label)) {
                        if (m.all[i].command) run(app, *m.all[i].command);
                        close_menu();
                    }
            });
        entry(ui_support::child_id(id, "select"), MenuChoice{std::string(tr("Select slot")), m.select});
        // Reset is offered only if slot_menu supplied a command for it.
        if (m.reset)
            entry(ui_support::child_id(id, "reset"), MenuChoice{std::string(tr("Reset slot")), m.reset});
    });
}
PELTO_GCC12_END

Rect overrides_header_row(AppState& app, Ui& ui, float height, float padding, ui_support::Colour title,
                          NodeId layer) {
    const Rect r = ui.allocate(ui.available_width(), height);
    const float cy = (r.y0 + r.y1) / 2;
    const auto g = ui.text(tr("Overrides"), kUiFontSize, ui_support::FontFamily::semibold);
    ui.painter().galley(g, {r.x0 + 16, cy - g->height / 2}, title);
    // Shrinks the button to fit a low row: a height of 36 with padding 6 leaves 24, the full size.
    const float size = std::min(24.0f, height - 2 * padding);
    const Rect button{r.x1 - 16 - size, cy - size / 2, r.x1 - 16, cy + size / 2};
    // The command runs at once during drawing instead of going through a rows outcome.
    if (icon_button(ui, keyed_number("overrides_reset_all", layer), button, Icon::Reset,
                    tr("Reset all overrides on this layer")))
        run(app, reset_layer_overrides_command(layer));
    return r;
}

Rect override_row(AppState& app, Ui& ui, float height, float padding, std::string_view group,
                  ui_support::Colour label, NodeId layer) {
    const Rect r = ui.allocate(ui.available_width(), height);
    const float cy = (r.y0 + r.y1) / 2;
    const auto g = ui.text(tr(override_group_label(group)), kUiFontSize);
    ui.painter().galley(g, {r.x0 + 16, cy - g->height / 2}, label);
    // A height of 26 with padding 1 would allow 24, but the button is capped at 20, smaller than
    // the one in the header.
    const float size = std::min(20.0f, height - 2 * padding);
    const Rect button{r.x1 - 16 - size, cy - size / 2, r.x1 - 16, cy + size / 2};
    // Layer and group together form the id, as the rows of one layer differ only in their group.
    if (icon_button(ui, ui_support::child_id(keyed_number("override_reset", layer), group), button,
                    Icon::Close, tr("Reset this override")))
        run(app, reset_override_command(layer, group));
    return r;
}

void component_section(AppState& app, Ui& ui, const model::Document& doc, std::span<const NodeId> ids) {
    // With no layer or several selected nothing is drawn, an open pop-up included, since
    // host_popup is not reached.
    if (ids.size() != 1) return;
    const NodeId id = ids.front();
    const model::Node* layer = doc.nodes.find(id);
    if (!layer) return;
    std::optional<ComponentPopupAsk> asked;
    // Runs the steps at once but only notes the pop-up, which is hosted after the last section.
    // Should two sections ask in one frame, the later one wins.
    auto take = [&](ComponentRowsOutcome out) {
        run_ui_steps(app, out.steps);
        if (out.popup) asked = std::move(out.popup);
    };
    if (const auto* c = std::get_if<model::Component>(&layer->kind)) {
        component_property_editor(app, ui, doc, id);
        component_description_editor(app, ui, id, c->description);
    } else if (const auto* set = std::get_if<model::ComponentSet>(&layer->kind)) {
        component_property_editor(app, ui, doc, id);
        component_description_editor(app, ui, id, set->description);
    }
    const bool instance = model::is_kind<model::Instance>(layer->kind);
    if (instance)
        if (const std::optional<InstanceSection> section = instance_section(doc, id))
            take(draw_instance_section(ui, *section));
    // Applies when the layer is itself a slot belonging to an instance around it; the slot
    // property's name becomes the title.
    if (engine::enclosing_instance_or_self(doc, id))
        if (const auto slot = engine::slot_property_of(doc, id)) {
            section_divider(ui);
            section_title_row(ui, slot->first);
            // Takes off the 16-point inset at each side, with a floor of 40 for very narrow
            // panels.
            slot_content_row(app, ui, doc, id, slot->second.preferred,
                             std::max(ui.available_width() - 32, 40.0f));
        }
    // Lists overrides only for layers inside an instance. An instance is left out, as its header
    // already has a reset of all changes.
    if (!instance && !layer->overrides->empty() && engine::enclosing_instance_or_self(doc, id)) {
        section_divider(ui);
        overrides_header_row(app, ui, 36, 6, ui.tokens()[5], id);
        for (const std::string& group : override_groups_of(*layer))
            override_row(app, ui, 26, 1, group, ui.tokens()[6], id);
        add_space(ui, 8);
    }
    if (const std::optional<BindingSection> bindings = binding_section(doc, id))
        take(draw_binding_section(ui, *bindings));
    // Comes last so that it sees the asks of all sections, and is called even without one, because
    // an open pop-up has to be drawn in each frame.
    host_popup(app, ui, doc, asked);
}

}  // namespace brendosta::ui
