#pragma once
// The Design tab of the right panel: for the active tab's selection, the sections that apply, one below
// the other in a fixed order; with nothing selected, the page's properties. Sections that other parts of
// the interface draw are slots, called in their places; an empty slot draws nothing.

#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "model/document.h"
#include "ui-support/ui.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

using model::NodeId;

struct DesignPanelHooks {
    using Section =
        std::function<void(AppState&, ui_support::Ui&, const model::Document&, std::span<const NodeId>)>;
    Section section_rows;   // rows of the section layers
    Section scale_section;  // the scale tool's fields
    Section vector_edit_section;
    Section layout_section;  // auto layout
    Section typography_section;
    Section selection_colors_section;
    Section export_settings_section;
    Section component_section;  // after the type header
    // The applied-style row of a Fill (0) or Stroke (1) section.
    std::function<void(AppState&, ui_support::Ui&, std::span<const NodeId>, int kind)> applied_style_row;
    // The style picker of a Fill (0), Stroke (1), Effects (2) or Layout grid (3) section.
    std::function<void(AppState&, std::span<const NodeId>, int kind)> open_paint_style_picker;
    // The variable picker for a field of the selection, at a screen point.
    std::function<void(AppState&, std::span<const NodeId>, std::string_view field, ui_support::Point at)>
        request_variable_picker;
    // Page properties: the page-background colour picker, the colour-profile request (the profile the
    // document does not have), the variables window, the local styles list and the page's export.
    std::function<void(AppState&)> open_page_background_picker;
    std::function<void(AppState&, model::ColorProfile)> request_color_profile;
    std::function<void(AppState&)> open_variables;
    std::function<void(AppState&, ui_support::Ui&, const model::Document&)> local_styles_list;
    std::function<void(AppState&, ui_support::Ui&, const model::Document&, NodeId page)> page_export_section;
    // The colour picker on a text layer's character range.
    std::function<void(AppState&, NodeId, std::uint64_t start, std::uint64_t end)> open_text_range_picker;
};

struct LoadedLibrary;

struct DesignPanelInput {
    bool vector_edit = false;
    bool vector_points = false;
    bool scale_tool = false;
    // Whose collections "Variable modes" offers besides the document's own.
    std::span<const LoadedLibrary> libraries;
};
// The sections the Design tab draws, by name, in order ("Type header", "Position", "divider", …); for
// nothing selected, "Page". A slot whose hook is empty is left out with its divider.
std::vector<std::string_view> design_sections(const model::Document& doc, std::span<const NodeId> ids,
                                              const DesignPanelInput& in, const DesignPanelHooks& hooks);

// Draws the Design tab for the active tab in `area` (nothing when no document tab is open).
void draw_design_panel(AppState& app, ui_support::Ui& ui, ui_support::Rect area,
                       const DesignPanelHooks& hooks = {});

}  // namespace brendosta::ui
