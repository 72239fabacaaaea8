/*
 * Draws the menus and small controls that edit a component's properties, and turns a click or an
 * edited text into a command for run_ui_command. The two menus must be drawn inside an open
 * pop-up, as choosing an entry closes the current one; the delete button and the description
 * editor close nothing. The create button runs no command and hands its click back to the caller.
 */
#include "ui/panels/components/property_menus_draw.h"

#include <imgui.h>

#include "ui/icons/icons.h"
#include "ui/widgets/control_rows.h"
#include "ui/widgets/text_fields.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

using ui_support::keyed_number;
using ui_support::Rect;
using ui_support::Ui;

void run_and_close(AppState& app, const Command& c) {
    run_ui_command(app, c.id, c.params);
    ImGui::CloseCurrentPopup();
}

}  // namespace

void bind_property_menu(AppState& app, Ui& ui, const BindMenuInput& in) {
    const std::vector<BindMenuEntry> entries = bind_property_entries(in);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const BindMenuEntry& e = entries[i];
        // The id comes from the index, since a property may bear the same text as a fixed entry.
        // Such a name is shown as it is, without translation.
        if (menu_item(ui, keyed_number("bind_entry", i),
                      e.translate ? tr(e.label) : std::string_view(e.label)))
            run_and_close(app, e.command);
    }
}

void variant_default_menu(AppState& app, Ui& ui, NodeId set, std::string_view property,
                          std::span<const std::string> values) {
    for (std::size_t i = 0; i < values.size(); ++i)
        if (menu_item(ui, keyed_number("variant_default_entry", i), values[i]))
            run_and_close(app, variant_default_command(set, property, values[i]));
}

void delete_property_button(AppState& app, Ui& ui, Rect rect, NodeId component, std::string_view property) {
    // The property's name is part of the id, so the delete buttons of one component's rows stay
    // distinct.
    if (icon_button(ui, ui_support::child_id(keyed_number("delete_property", component), property), rect,
                    Icon::Minus, tr("Delete property"))) {
        const Command c = delete_property_command(component, property);
        run_ui_command(app, c.id, c.params);
    }
}

bool create_property_button(Ui& ui, ui_support::WidgetId id, Rect rect, std::string_view tooltip) {
    return icon_button(ui, id, rect, Icon::Plus, tooltip);
}

void component_description_editor(AppState& app, Ui& ui, NodeId id, std::string_view description) {
    section_divider(ui);
    caption_row(ui, tr("Description"));
    if (auto text = text_area(ui, keyed_number("comp_desc", id), description,
                              tr("Describe how and when to use this component"))) {
        const Command c = description_command(id, *text);
        run_ui_command(app, c.id, c.params);
    }
    add_space(ui, 8);
}

}  // namespace brendosta::ui
