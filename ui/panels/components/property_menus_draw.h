#pragma once
// The property menus of a main component drawn through the toolkit, and its description editor. Each
// menu entry runs its command and closes the pop-up.

#include <span>
#include <string>
#include <string_view>

#include "model/document.h"
#include "ui-support/ui.h"
#include "ui/panels/components/component_rows.h"
#include "ui/panels/components/property_menus.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

void bind_property_menu(AppState& app, ui_support::Ui& ui, const BindMenuInput& in);
void variant_default_menu(AppState& app, ui_support::Ui& ui, NodeId set, std::string_view property,
                          std::span<const std::string> values);
// A 22-point button that deletes the property.
void delete_property_button(AppState& app, ui_support::Ui& ui, ui_support::Rect rect, NodeId component,
                            std::string_view property);
// A 24-point button; whether it was clicked (the header acts on it).
bool create_property_button(ui_support::Ui& ui, ui_support::WidgetId id, ui_support::Rect rect,
                            std::string_view tooltip);
// The divider, the caption and a text area; an edited text is stored (cut to 10,000 scalars).
void component_description_editor(AppState& app, ui_support::Ui& ui, NodeId id, std::string_view description);

}  // namespace brendosta::ui
