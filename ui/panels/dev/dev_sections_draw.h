#pragma once
// The dev-mode sections of the Inspect tab drawn through the toolkit: the inset row frame and the rows
// built on it, the Status section, dev resources, code connect, the component playground, the
// ready-for-dev list and the plug-in commands.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/dev/code_languages.h"
#include "json/value.h"
#include "model/document.h"
#include "ui-support/ui.h"
#include "ui/panels/ui_step.h"
#include "ui/state/app_state.h"
#include "ui/widgets/control_rows.h"

namespace brendosta::ui {

// The inspector's row frame: the full width by `height`, the content inset 16 left and right and
// vertically centred, items 8 apart; the body places them through the row. The row's rectangle.
ui_support::Rect inset_row(ui_support::Ui& ui, float height, const std::function<void(ControlRow&)>& body);

// ---- Rows

// The committed field as ("importPath" | "name", text).
std::optional<std::pair<std::string, std::string>> code_connect_fields_row(
    ui_support::Ui& ui, model::NodeId component, engine::CodeLanguage language, std::string_view import_path,
    std::string_view name, float field_width);
// One own dev resource being edited: the devResource.edit of a committed field, none else; "Done" clears
// `editing`.
std::vector<UiStep> dev_resource_edit_row(ui_support::Ui& ui, model::NodeId layer, std::size_t index,
                                          std::string_view name, std::string_view url, float field_width,
                                          bool& editing);
// The field a new link is pasted into: the committed text.
std::optional<std::string> dev_resource_new_row(ui_support::Ui& ui, model::NodeId layer, float field_width);
// "Focus view" unless already focused, "Compare changes" when changed since ready; runs its commands.
void focus_compare_row(AppState& app, ui_support::Ui& ui, model::NodeId layer, bool already_focused,
                       bool changed_since_ready);
void dev_status_row(AppState& app, ui_support::Ui& ui, const model::Document& doc,
                    std::span<const model::NodeId> ids, float field_width);

// ---- Sections

void dev_status_section(AppState& app, ui_support::Ui& ui, const model::Document& doc,
                        std::span<const model::NodeId> ids);
void dev_resources_section(AppState& app, ui_support::Ui& ui, const model::Document& doc,
                           model::NodeId layer);
void code_connect_section(AppState& app, ui_support::Ui& ui, const model::Document& doc, model::NodeId layer,
                          engine::CodeLanguage language);
// The tried instance's code, while values are tried.
std::optional<std::string> component_playground(AppState& app, ui_support::Ui& ui, model::NodeId layer,
                                                engine::CodeLanguage language);
void ready_for_dev_list(AppState& app, ui_support::Ui& ui);
void plugins_run_menu(AppState& app, ui_support::Ui& ui);

}  // namespace brendosta::ui
