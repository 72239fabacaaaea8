#pragma once
// The version history panel in the left panel: the header with its two buttons, the naming form and the
// two row menus around the list of branches and versions.

#include <optional>
#include <string>
#include <string_view>

#include "engine/session.h"
#include "ui-support/ui.h"
#include "ui/panels/versions/version_panel.h"

namespace brendosta::ui {

struct AppState;

// The form's two fields, `width` wide, 11-point text: the name (hint: its label) and the description
// (four rows, hint "Describe what changed").
ui_support::Response form_name_field(ui_support::Ui& ui, ui_support::WidgetId id, std::string& text,
                                     std::string_view label, float width);
ui_support::Response version_description_field(ui_support::Ui& ui, ui_support::WidgetId id, std::string& text,
                                               float width);

// The naming form; the submit or cancel of this frame.
std::optional<VersionAction> version_form_body(ui_support::Ui& ui, VersionForm& form,
                                               std::string_view submit_label);

// The bodies of the row menus: the action chosen, none without.
std::optional<VersionAction> version_menu(ui_support::Ui& ui, std::string_view version_id);
std::optional<VersionAction> branch_menu(ui_support::Ui& ui, std::string_view branch_id, bool active);

void version_history_panel(AppState& app, ui_support::Ui& ui, ui_support::Rect area);

}  // namespace brendosta::ui
