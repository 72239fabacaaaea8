#pragma once
// The section and status block of the Design tab drawn through the toolkit: section colour swatches,
// hide contents, the dev status field and its menu, the change to resolve or the last change's note,
// and "Resize to fit"; and the button pair of the compare-changes window.

#include <cstdint>
#include <span>

#include "model/document.h"
#include "ui-support/ui.h"
#include "ui/panels/section/section_status.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

// Draws nothing unless the block applies to the selection. Also the Design panel's slot.
void section_status_block(AppState& app, ui_support::Ui& ui, const model::Document& doc,
                          std::span<const NodeId> ids);

// The drop-down with the selection's combined status, `width` wide; it opens the status menu.
void dev_status_text(AppState& app, ui_support::Ui& ui, const model::Document& doc,
                     std::span<const NodeId> ids, float width);
// The status menu's body: each entry sets `devStatus` on the ids (nothing for none) and closes it.
void section_dev_status_menu(AppState& app, ui_support::Ui& ui, std::span<const NodeId> ids);

void section_color_row(AppState& app, ui_support::Ui& ui, const model::Document& doc,
                       std::span<const NodeId> ids);
void hide_contents_row(AppState& app, ui_support::Ui& ui, std::span<const NodeId> ids, bool ticked);
void change_resolution_row(AppState& app, ui_support::Ui& ui, std::span<const NodeId> ids, float field_width);
void last_change_row(ui_support::Ui& ui, std::string_view note, float field_width);
void resize_to_fit_row(AppState& app, ui_support::Ui& ui, std::span<const NodeId> ids, float field_width);

// "Resolve change" (only when `can_resolve`) writes 1 into `choice`, "Close" 2; untouched otherwise.
void resolve_change_buttons(ui_support::Ui& ui, bool can_resolve, std::uint8_t& choice);

}  // namespace brendosta::ui
