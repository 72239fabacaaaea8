/*
 * Connects the left panel to the application: the rail tabs, the page menu, the pages splitter,
 * arrow keys and named requests all change AppState here. For the layer tree it takes a view of
 * the current tab, lets the tree functions work out steps, and runs them through run_tree_steps.
 * install_layer_tree_requests registers the handlers under the names by which they are looked up
 * in request_hooks.
 */
#include "ui/panels/layers/left_panel.h"

#include "ui/panels/versions/version_panel.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

// The version history covers the chosen tab without changing left_tab, so that tab shows again
// when the history closes.
LeftPanelMode left_panel_mode(const AppState& app) {
    if (app.version_history_open) return LeftPanelMode::version_history;
    return app.left_tab == LeftTab::assets ? LeftPanelMode::assets : LeftPanelMode::layers;
}

// Neither tab counts as active while the panel is collapsed or the version history is open, so a
// click then opens the tab.
bool rail_tab_active(const AppState& app, std::size_t tab) {
    if (tab > 1 || app.version_history_open || app.left_collapsed) return false;
    return (app.left_tab == LeftTab::assets) == (tab == 1);
}

void rail_tab_click(AppState& app, std::size_t tab) {
    if (tab > 1) return;  // "Variables" opens its window through the panel hooks
    if (rail_tab_active(app, tab)) {
        app.left_collapsed = true;
    } else {
        app.left_tab = tab == 1 ? LeftTab::assets : LeftTab::layers;
        app.left_collapsed = false;
        if (tab == 1) reset_version_panel(app);
    }
    // Cleared last because rail_tab_active reads it above. Cleared earlier, a click on the current
    // tab with the history open would collapse the panel instead of showing the tab.
    app.version_history_open = false;
}

// With no tab the view has a null document, which the tree functions test for. The selection is a
// copy and does not follow commands run later.
TreeView tree_view(const AppState& app) {
    TreeView v;
    const auto tab = engine::current_tab(app.session);
    if (!tab) return v;
    v.doc = (*tab)->document;
    v.page = (*tab)->page;
    v.selection = (*tab)->selection;
    v.tab = (*tab)->id;
    return v;
}

void delete_page_with_toast(AppState& app, NodeId page) {
    json::Json p = json::Json::object();
    p["id"] = json::json_uint(page);
    // The message appears only if the command reports success.
    if (run_ui_command(app, "page.delete", p)) set_status(app, tr("Page deleted"));
}

void page_menu_choice(AppState& app, NodeId page, std::string_view name, std::size_t entry) {
    switch (entry) {
        case 0:
            // Only opens the rename with a copy of the name; no command is run yet.
            app.left_panel.page_rename = PageRename{page, std::string(name)};
            break;
        case 1: {
            json::Json p = json::Json::object();
            p["id"] = json::json_uint(page);
            run_ui_command(app, "page.duplicate", p);
            break;
        }
        case 2:
            delete_page_with_toast(app, page);
            break;
        default:
            break;
    }
}

namespace {

// Other windows keep their own height and leave the stored preference alone. After a reset the
// empty height is stored too.
void keep_for_prefs(LeftPanelState& s, bool main_window) {
    if (!main_window) return;
    s.pages_height_pref = s.window_pages_height;
    s.pages_height_pref_dirty = true;
}

}  // namespace

bool pages_splitter_reset(LeftPanelState& s, bool main_window) {
    if (!s.window_pages_height) return false;
    s.window_pages_height.reset();
    keep_for_prefs(s, main_window);
    return true;
}

bool pages_splitter_drag(LeftPanelState& s, float height, bool main_window) {
    // A drag event with the same height returns early, so the preference is not marked as changed.
    if (s.window_pages_height && *s.window_pages_height == height) return false;
    s.window_pages_height = height;
    keep_for_prefs(s, main_window);
    return true;
}

void run_tree_steps(AppState& app, const std::vector<UiStep>& steps) {
    // With no steps the seen selection stays as it was, so a change made elsewhere is still
    // noticed by follow_selection.
    if (steps.empty()) return;
    run_ui_steps(app, steps);
    // Read back from the session because the commands decide what is selected in the end.
    app.left_panel.layers_seen_selection = engine::selected_ids(app.session);
}

bool layers_arrow_key(AppState& app, std::string_view key, bool shift) {
    // Any other key becomes -1, which layer_tree_key_nav refuses, so the caller learns that the
    // key was not used.
    const int direction = key == "Down" ? 0 : key == "Left" ? 1 : key == "Right" ? 2 : key == "Up" ? 3 : -1;
    std::vector<UiStep> steps;
    if (!layer_tree_key_nav(app.left_panel, tree_view(app), direction, shift, steps)) return false;
    run_tree_steps(app, steps);
    return true;
}

void layers_rename_request(AppState& app, const json::Json& params) {
    std::vector<NodeId> ids;
    // Entries that are not unsigned numbers are skipped, and without a usable list ids stays empty
    // and nothing is renamed.
    if (params.is_object() && params.contains("ids") && params["ids"].is_array())
        for (const json::Json& id : params["ids"])
            if (id.is_number_unsigned()) ids.push_back(id.get<std::uint64_t>());
    // Several layers go to the batch rename handler with the original parameters; if none is
    // registered the request does nothing.
    if (ids.size() > 1) {
        if (auto it = app.request_hooks.find("layers.batchRename");
            it != app.request_hooks.end() && it->second)
            it->second(app, params);
        return;
    }
    bool show_tree = false;
    const auto steps = reveal_layers(app.left_panel, tree_view(app), ids, show_tree);
    if (show_tree) {
        app.left_tab = LeftTab::layers;
        app.left_collapsed = false;
    }
    run_tree_steps(app, steps);
}

void layers_collapse_all_request(AppState& app) {
    collapse_all_layers(app.left_panel, tree_view(app));
}

void install_layer_tree_requests(AppState& app) {
    // insert_or_assign replaces an earlier handler of the same name, so installing twice leaves
    // one of each.
    app.request_hooks.insert_or_assign("layers.rename",
                                       [](AppState& a, const json::Json& p) { layers_rename_request(a, p); });
    app.request_hooks.insert_or_assign(
        "layers.collapseAll", [](AppState& a, const json::Json&) { layers_collapse_all_request(a); });
    // The menu's Rename begins editing the file name in the header, which only the layers view shows.
    app.request_hooks.insert_or_assign("file.rename", [](AppState& a, const json::Json&) {
        a.left_tab = LeftTab::layers;
        a.left_collapsed = false;
        a.left_panel.file_rename_requested = true;
    });
    // Go to page gives the pages list the keys.
    app.request_hooks.insert_or_assign("page.select", [](AppState& a, const json::Json&) {
        a.left_tab = LeftTab::layers;
        a.left_collapsed = false;
        a.left_panel.pages_expanded = true;
        a.left_panel.layer_tree_focused = false;
        const engine::Session& s = a.session;
        // The active index can lie past the end when no tab is open, so it is checked before use.
        if (s.active < s.tabs.size()) a.left_panel.pages_focus_tab = s.tabs[s.active].id;
    });
}

}  // namespace brendosta::ui
