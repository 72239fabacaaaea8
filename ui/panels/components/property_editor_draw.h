#pragma once
// The property editor of a component or component set drawn through the toolkit: the "Properties"
// header with its create button, the hints, the variant properties (reordered by dragging) with their
// values, the other definitions, and the add-variant row.

#include <map>
#include <span>
#include <string>
#include <string_view>

#include "model/document.h"
#include "ui-support/ui.h"
#include "ui/panels/components/property_editor.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

void component_property_editor(AppState& app, ui_support::Ui& ui, const model::Document& doc, NodeId target);

// The title row with the create button at its right end; the button's response.
ui_support::Response component_properties_header(ui_support::Ui& ui, float height, float padding,
                                                 std::string_view title, ui_support::Colour colour,
                                                 std::string_view tooltip, NodeId owner);
// The mark, the name field (a commit renames, unchanged or not), the default select and the delete button.
ui_support::Rect variant_property_row(AppState& app, ui_support::Ui& ui, float height, NodeId component,
                                      std::string_view name, std::span<const std::string> values,
                                      const std::map<std::string, std::string>& defaults);

}  // namespace brendosta::ui
