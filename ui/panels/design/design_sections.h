#pragma once
// The sections of the Design tab, each drawn for the frame's document and selection; changes leave as
// commands through the runner or the live edits.

#include <span>

#include "model/document.h"
#include "ui-support/ui.h"
#include "ui/panels/design/design_panel.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

struct DesignContext {
    AppState& app;
    ui_support::Ui& ui;
    const model::Document& doc;
    std::span<const NodeId> ids;
    const DesignPanelHooks& hooks;
};

void layer_type_header(const DesignContext& c);
void position_section(const DesignContext& c);
void alignment_position_section(const DesignContext& c);
void arc_section(const DesignContext& c);
void polygon_section(const DesignContext& c);
void appearance_section(const DesignContext& c);
// Whether anything was drawn (a collection offered a choice).
bool variable_modes_section(const DesignContext& c);
void paint_list_section(const DesignContext& c, bool fills);
void stroke_controls(const DesignContext& c);
void effects_section(const DesignContext& c);
void layout_grid_section(const DesignContext& c);
// Nothing selected: the page's background and the document's colour profile.
void page_properties(const DesignContext& c, NodeId page);

}  // namespace brendosta::ui
