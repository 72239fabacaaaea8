/*
 * Records where the regions of a window lie and names them for accessibility. The side regions
 * widen the app's stored rectangle, record the region, then announce it both as a tree node and as
 * an access node. start_region_frame has to run before them in a frame, because merging only ever
 * grows a rectangle. The remaining helpers stand alone: repaint requests, frame counts, grid
 * setters and a window split.
 */
#include "ui/canvas/frame_regions.h"

#include <algorithm>
#include <cmath>

#include "ui/a11y/access_tree.h"
#include "ui/canvas/canvas_description.h"
#include "ui/i18n/lookup.h"
#include "ui/state/keyboard_regions.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

geom::Rect to_geom(ui_support::Rect r) {
    return {r.x0, r.y0, r.x1, r.y1};
}

// The first area of a frame is taken as it is and later ones are joined to it, which lets the
// sidebar and the left panel share left_region_rect.
void merge(std::optional<geom::Rect>& field, ui_support::Rect area) {
    field = field ? field->union_with(to_geom(area)) : to_geom(area);
}

// Both records get the same id, made from `key`, and the label is translated here, so callers pass
// it untranslated.
void announce(ui_support::WidgetMemory& memory, std::string_view key, AccessRole role, std::string_view label,
              ui_support::Rect area) {
    // The toolbar is a named group that holds its buttons, never a button of its own.
    a11y_node(memory, ui_support::key_id(key),
              role == AccessRole::toolbar ? TreeRole::group
              : key == "region_sidebar"   ? TreeRole::landmark
                                          : TreeRole::pane,
              tr(label), area);
    AccessNode node;
    node.role = role;
    node.name = std::string(tr(label));
    node.bounds = area;
    record_node(memory, ui_support::key_id(key), std::move(node));
}

}  // namespace

void start_region_frame(AppState& app) {
    app.left_region_rect.reset();
    app.right_region_rect.reset();
}

std::string_view left_panel_access_label(const AppState& app) {
    // An open version history wins over whichever left tab is selected.
    if (app.version_history_open) return "Version history";
    return app.left_tab == LeftTab::assets ? "Assets" : "Layers";
}

std::string_view right_panel_access_label(const AppState& app) {
    switch (app.right_tab) {
        case RightTab::design:
            return "Design";
        case RightTab::prototype:
            return "Prototype";
        case RightTab::inspect:
            return i18n::tr_key("Dev Mode");
    }
    // Reached only by a value outside the listed tabs.
    return "Design";
}

void sidebar_region(AppState& app, ui_support::WidgetMemory& memory, ui_support::Rect area) {
    merge(app.left_region_rect, area);
    record_region(memory, Region::layers, area);
    announce(memory, "region_sidebar", AccessRole::region, i18n::tr_key("Sidebar"), area);
}

void left_panel_region(AppState& app, ui_support::WidgetMemory& memory, ui_support::Rect area) {
    merge(app.left_region_rect, area);
    record_region(memory, Region::layers, area);
    announce(memory, "region_left_panel", AccessRole::region, left_panel_access_label(app), area);
}

void right_panel_region(AppState& app, ui_support::WidgetMemory& memory, ui_support::Rect area) {
    merge(app.right_region_rect, area);
    record_region(memory, Region::properties, area);
    announce(memory, "region_right_panel", AccessRole::region, right_panel_access_label(app), area);
}

void canvas_region(const AppState& app, ui_support::WidgetMemory& memory, ui_support::Rect area) {
    // One id ties together the group, the focus widget, canvas_id and the access node, so they all
    // speak of the same canvas.
    const ui_support::WidgetId canvas = ui_support::key_id("region_canvas");
    record_region(memory, Region::canvas, area);
    a11y_node(memory, canvas, TreeRole::group, tr("Canvas"), area);
    // Worded only while a consumer reads the tree.
    if (TreeNode* node = frame_node(memory, canvas)) node->description = canvas_description(app);
    // The canvas is the canvas region's focus target; its ring is drawn inside this area.
    record_canvas_widget(memory, canvas);
    a11y_record(memory).canvas_id = canvas;
    record_node(memory, canvas, AccessNode{AccessRole::region, std::string(tr("Canvas")), {}, {}, {}, area});
}

void toolbar_region(ui_support::WidgetMemory& memory, ui_support::Rect area) {
    record_region(memory, Region::toolbar, area);
    announce(memory, "region_toolbar", AccessRole::toolbar, i18n::tr_key("Tools"), area);
}

bool request_repaint_after_secs(AppState& app, double seconds, std::string_view /*reason*/, RepaintCause at) {
    // Infinity has to be caught here, since the max below would pass it on as a delay.
    if (!std::isfinite(seconds) || !app.toolkit) return false;
    app.toolkit->request_repaint_after(app.current_window, std::max(seconds, 0.0), at);
    return true;
}

void count_frame(AppState& app) {
    // The frame counts even without a toolkit; only the causes need one.
    ++app.settings.frames_drawn;
    if (!app.toolkit) return;
    for (const auto& [cause, count] : app.toolkit->take_repaint_causes())
        app.settings.repaint_causes[cause] += count;
}

void grid_count_setter(model::LayoutGrid& grid, double value, bool allow_zero) {
    const double low = allow_zero ? 0 : 1;
    // Rounding comes before the clamp, so 0.4 gives 1, or 0 when zero is allowed, and infinity
    // ends at 1000. NaN would pass through std::clamp and make the cast undefined, hence its own
    // case.
    const double v = std::isnan(value) ? low : std::clamp(std::round(value), low, 1000.0);
    grid.count = static_cast<std::uint32_t>(v);
}

void grid_percent_setter(model::LayoutGrid& grid, double value) {
    grid.color.a = std::isnan(value) ? 0.0f : static_cast<float>(std::clamp(value / 100, 0.0, 1.0));
}

VariablesSplit variables_window_split(ui_support::Rect a) {
    // Each edge is capped at the right side: 600 points split into 200, 1 and 399, while 150
    // points all go to the collections and leave the divider and the table no width.
    const float left = std::min(a.x0 + 200, a.x1);
    const float divider = std::min(left + 1, a.x1);
    return {{a.x0, a.y0, left, a.y1}, {left, a.y0, divider, a.y1}, {divider, a.y0, a.x1, a.y1}};
}

}  // namespace brendosta::ui
