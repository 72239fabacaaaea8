/*
 * Turns one constexpr table of sections into the Design tab. design_sections walks the table with
 * the flags of the current selection and returns names, with "divider" entries between them;
 * draw_design_panel then walks those names and looks each one up again to draw it. The names are
 * therefore the link between the two steps, and "Page" and "divider" are handled outside the
 * table's drawers. Drawers reach the document, the selection and the hooks through the one
 * DesignContext built for the frame.
 */
#include "ui/panels/design/design_panel.h"

#include <algorithm>
#include <array>

#include <imgui.h>

#include "ui/panels/design/design_sections.h"
#include "ui/panels/design/design_values.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

enum class Divider : std::uint8_t { none, after };

// Drawers in the table are lambdas without captures, stored as plain function pointers, so
// whatever they need has to arrive through this argument.
struct PanelFrame {
    const DesignContext& c;
};

// One row of the section table: the condition, the drawer, and whether a divider follows.
struct SectionRow {
    std::string_view name;
    bool (*applies)(const SectionFlags&);
    void (*draw)(const PanelFrame&);
    Divider divider;
    // A slot drawn by another part of the interface: skipped with its divider while the hook is empty.
    DesignPanelHooks::Section DesignPanelHooks::*slot = nullptr;
};

// Section hooks are std::function objects, and calling an empty one throws, hence the test.
void slot(const DesignPanelHooks::Section& s, const DesignContext& c) {
    if (s) s(c.app, c.ui, c.doc, c.ids);
}

bool always(const SectionFlags&) {
    return true;
}
bool no_vector_edit(const SectionFlags& f) {
    return !f.vector_edit;
}

// Row order is the order on screen. Names must be unique, because row_named returns the first
// match. The "divider" row has no content of its own: it closes the group of Position and Vector
// edit, which carry no divider themselves.
constexpr std::array<SectionRow, 18> kSections = {{
    {"Type header", always, [](const PanelFrame& p) { layer_type_header(p.c); }, Divider::after},
    {"Section rows", no_vector_edit, [](const PanelFrame& p) { slot(p.c.hooks.section_rows, p.c); },
     Divider::none, &DesignPanelHooks::section_rows},
    {"Scale", [](const SectionFlags& f) { return !f.vector_edit && f.scale_tool; },
     [](const PanelFrame& p) { slot(p.c.hooks.scale_section, p.c); }, Divider::after,
     &DesignPanelHooks::scale_section},
    {"Position", no_vector_edit, [](const PanelFrame& p) { position_section(p.c); }, Divider::none},
    {"Vector edit", [](const SectionFlags& f) { return f.vector_edit; },
     [](const PanelFrame& p) { slot(p.c.hooks.vector_edit_section, p.c); }, Divider::none,
     &DesignPanelHooks::vector_edit_section},
    {"divider", always, [](const PanelFrame&) {}, Divider::after},
    {"Auto layout", [](const SectionFlags& f) { return !f.vector_points; },
     [](const PanelFrame& p) { slot(p.c.hooks.layout_section, p.c); }, Divider::after,
     &DesignPanelHooks::layout_section},
    {"Arc", [](const SectionFlags& f) { return f.arc; }, [](const PanelFrame& p) { arc_section(p.c); },
     Divider::after},
    {"Polygon", [](const SectionFlags& f) { return f.polygon; },
     [](const PanelFrame& p) { polygon_section(p.c); }, Divider::after},
    {"Appearance", always, [](const PanelFrame& p) { appearance_section(p.c); }, Divider::after},
    // Listed only when a collection offers a choice (design_sections).
    {"Variable modes", [](const SectionFlags& f) { return f.containers; },
     [](const PanelFrame& p) { variable_modes_section(p.c); }, Divider::after},
    {"Typography", [](const SectionFlags& f) { return f.any_text; },
     [](const PanelFrame& p) { slot(p.c.hooks.typography_section, p.c); }, Divider::after,
     &DesignPanelHooks::typography_section},
    {"Fill", always, [](const PanelFrame& p) { paint_list_section(p.c, true); }, Divider::after},
    {"Stroke", always, [](const PanelFrame& p) { paint_list_section(p.c, false); }, Divider::after},
    {"Effects", always, [](const PanelFrame& p) { effects_section(p.c); }, Divider::after},
    {"Selection colors", always, [](const PanelFrame& p) { slot(p.c.hooks.selection_colors_section, p.c); },
     Divider::none, &DesignPanelHooks::selection_colors_section},
    {"Layout grid", [](const SectionFlags& f) { return f.containers; },
     [](const PanelFrame& p) { layout_grid_section(p.c); }, Divider::after},
    {"Export", always, [](const PanelFrame& p) { slot(p.c.hooks.export_settings_section, p.c); },
     Divider::none, &DesignPanelHooks::export_settings_section},
}};

// The name must come from this table: the result of find_if is dereferenced without a check for
// the end.
const SectionRow& row_named(std::string_view name) {
    return *std::find_if(kSections.begin(), kSections.end(),
                         [&](const SectionRow& row) { return row.name == name; });
}

}  // namespace

std::vector<std::string_view> design_sections(const model::Document& doc, std::span<const NodeId> ids,
                                              const DesignPanelInput& in, const DesignPanelHooks& hooks) {
    if (ids.empty()) return {"Page"};
    const SectionFlags f = section_flags(doc, ids, in.vector_edit, in.vector_points, in.scale_tool);
    std::vector<std::string_view> out;
    for (const SectionRow& row : kSections) {
        // row.slot is a pointer to a member of DesignPanelHooks, null for sections drawn here; for
        // the others it selects the hook to test.
        if (!row.applies(f) || (row.slot && !(hooks.*row.slot))) continue;
        // Listed only when some collection, the document's or a loaded library's, offers a choice.
        if (row.name == "Variable modes" && offered_collections(doc, in.libraries).empty()) continue;
        // "Fill" adds "Fill" and "divider", "Position" adds only its name, and the row called
        // "divider" adds a single "divider".
        if (row.name != "divider") out.push_back(row.name);
        if (row.divider == Divider::after) out.push_back("divider");
    }
    return out;
}

void draw_design_panel(AppState& app, ui_support::Ui& ui, ui_support::Rect area,
                       const DesignPanelHooks& hooks) {
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab || !tab->document) return;
    // While a text preview runs, the values it will return to.
    const engine::Snapshot doc = tab->text_preview ? tab->text_preview : tab->document;
    // A copy, since the context keeps only a span: a command run by a section may change the tab's
    // selection while later sections still read these ids.
    const std::vector<NodeId> ids = tab->selection;
    DesignPanelInput in;
    if (tab->vector_edit) {
        in.vector_edit = true;
        in.vector_points =
            !tab->vector_edit->selected_vertices.empty() || !tab->vector_edit->selected_segments.empty();
    }
    in.scale_tool = app.session.tools.current == engine::Tool::scale;
    const NodeId page = tab->page;

    ImGui::SetCursorScreenPos(ImVec2(area.x0, area.y0));
    ImGui::PushItemWidth(area.x1 - area.x0);
    ui.painter().push_clip(area);
    const DesignContext c{app, ui, *doc, ids, hooks};
    const PanelFrame frame{c};
    // in.libraries is only a span over this vector, so the vector has to live until
    // design_sections has run.
    const std::vector<LoadedLibrary> libraries = loaded_libraries(app.session.libraries, *doc);
    in.libraries = libraries;
    // The list is built once, before the first section draws, so a click handled in one section
    // does not change which sections follow in this frame. The names view string literals and stay
    // valid.
    for (const std::string_view name : design_sections(*doc, ids, in, hooks)) {
        if (name == "Page")
            page_properties(c, page);
        else if (name == "divider")
            section_divider(ui);
        else
            row_named(name).draw(frame);
    }
    ui.painter().pop_clip();
    ImGui::PopItemWidth();
}

}  // namespace brendosta::ui
