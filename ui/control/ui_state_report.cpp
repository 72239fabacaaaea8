/*
 * Turns the current AppState into one JSON object and changes nothing in it. ui_state_snapshot
 * writes the keys one after another, taking plain fields directly and leaving larger parts, such
 * as recents, players, live state and windows, to their own report functions. Its top-level keys
 * are written in every case: something closed or missing becomes null, false or a default word, so
 * a client need not test whether a key exists. Lengths, times and positions mostly pass through
 * finite_or_null. dev_focus_json and repaint_causes_json hold the two parts that need a real
 * computation, a walk up the layer tree and a ranking.
 */
#include "ui/control/ui_state_report.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/cmd/plugin/plugin_run.h"
#include "engine/cmd/tool/tool_report.h"
#include "ui/control/control_methods.h"
#include "ui/dialogs/missing_fonts.h"
#include "ui/files/path_dialog.h"
#include "ui/panels/annotations/annotations.h"
#include "ui/panels/dev/dev_names.h"
#include "ui/panels/home/recents_model.h"
#include "ui/panels/live/live_state_report.h"
#include "ui/panels/live/online_files.h"
#include "ui/panels/styles/style_picker_model.h"
#include "ui/panels/versions/branch_review.h"
#include "ui/player/player_report.h"
#include "ui/shell/tab_bar.h"
#include "ui/shell/tabs.h"

namespace brendosta::ui {
namespace {

// JSON has no way to write NaN or infinity, so such a value is reported as null.
json::Json finite_or_null(double v) {
    return std::isfinite(v) ? json::json_f64(v) : json::Json(nullptr);
}

// These words are capitalised, while ui.set takes "rightTab" in lower case; clients should not
// send one back as the other. The return after the switch covers a value outside the enum.
std::string_view right_tab_name(RightTab t) {
    switch (t) {
        case RightTab::design:
            return "Design";
        case RightTab::prototype:
            return "Prototype";
        case RightTab::inspect:
            return "Inspect";
    }
    return "Design";
}

// The same spelling that ui.set takes for "homeSection". A value outside the enum reads as
// "recents", as a fallback.
std::string_view home_section_name(HomeSection s) {
    switch (s) {
        case HomeSection::recents:
            return "recents";
        case HomeSection::templates:
            return "templates";
        case HomeSection::online:
            return "online";
    }
    return "recents";
}

}  // namespace

// Climbs from the focused layer through its parents to the first page and compares that page with
// the current one. With focus 7, parent 3 and page 1, the result is 7 if page 1 is current and
// null if another page is. It is also null without a tab, focus or document, when a node on the
// way does not exist, and when the chain ends without a page.
json::Json dev_focus_json(const engine::DocumentTab* tab) {
    if (!tab || !tab->focus || !tab->document) return nullptr;
    const model::Document& doc = *tab->document;
    std::optional<model::NodeId> at = *tab->focus;
    // The step limit makes the loop end even if the parent links form a circle.
    for (int step = 0; at && step < kMaxFocusSteps; ++step) {
        const model::Node* node = doc.nodes.find(*at);
        if (!node) return nullptr;
        if (model::is_kind<model::Page>(node->kind)) {
            // The id returned is the one the walk began with, not the page's. A page that is
            // itself the focus is matched at step 0.
            if (doc.current_page == node->id) return json::json_uint(*tab->focus);
            return nullptr;
        }
        at = node->parent;
    }
    return nullptr;
}

json::Json repaint_causes_json(const std::map<std::pair<std::string, std::uint32_t>, std::uint64_t>& causes) {
    // The rows point at the map's keys instead of copying the file names. That holds because the
    // map is not changed while the rows are in use.
    std::vector<std::pair<const std::pair<std::string, std::uint32_t>*, std::uint64_t>> rows;
    rows.reserve(causes.size());
    for (const auto& [at, count] : causes)
        rows.emplace_back(&at, count);
    // Highest counts first; equal counts keep the map's order (file, then line).
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    json::Json out = json::Json::array();
    // The cut comes after the sort, so the causes left out are those with the lowest counts.
    // Counts 5, 9, 5 come out as 9, 5, 5, with the two fives in file and line order.
    for (std::size_t i = 0; i < rows.size() && i < kMaxRepaintCauses; ++i)
        out.push_back(json::Json{{"at", fmt::format("{}:{}", rows[i].first->first, rows[i].first->second)},
                                 {"count", json::json_uint(rows[i].second)}});
    return out;
}

json::Json ui_state_snapshot(const AppState& app) {
    json::Json out = json::Json::object();
    const InterfaceSettings& ui = app.settings;
    // The active index can lie outside the list, for instance when there are no tabs, so it is
    // checked before use. dev_focus_json accepts the null pointer.
    const engine::DocumentTab* active =
        app.session.active < app.session.tabs.size() ? &app.session.tabs[app.session.active] : nullptr;
    // Rows of panels that are not drawn yet read as closed or empty.
    out["annotationFilter"] = annotation_filter_json(app.annotation_filter);
    out["branchReview"] = branch_review_report_json(app);
    if (app.changed_on_disk) {
        json::Json buttons = json::Json::object();
        // The names are matched to the stored button rectangles by position, so this order must
        // stay the same as that of `buttons` in the state.
        constexpr std::array<std::string_view, 3> kButtons = {"overwrite", "saveAs", "cancel"};
        for (std::size_t i = 0; i < kButtons.size(); ++i) {
            json::Json rect = json::Json::array();
            for (float v : app.changed_on_disk->buttons[i])
                rect.push_back(finite_or_null(v));
            buttons[std::string(kButtons[i])] = std::move(rect);
        }
        out["changedOnDisk"] =
            json::Json{{"buttons", std::move(buttons)}, {"path", app.changed_on_disk->path}};
    } else {
        out["changedOnDisk"] = nullptr;
    }
    // The cancel button's rectangle is reported only during a run; outside one the whole entry is
    // null, whatever plugin_run_cancel still holds.
    if (app.session.plugin_run) {
        json::Json cancel = json::Json::array();
        for (float v : app.plugin_run_cancel)
            cancel.push_back(finite_or_null(v));
        out["pluginRun"] = json::Json{{"cancel", std::move(cancel)},
                                      {"plugin", engine::plugin_run_name(*app.session.plugin_run)}};
    } else {
        out["pluginRun"] = nullptr;
    }
    out["colorPicker"] = app.color_picker_target.has_value();
    // The words match those ui.set uses for this dialog, and null means that no choice is set.
    out["colorProfileDialog"] =
        app.color_profile_choice
            ? json::Json(*app.color_profile_choice == ColorProfile::display_p3 ? "displayP3" : "srgb")
            : json::Json(nullptr);
    out["cursor"] = cursor_report_name(app.session.tools.cursor);
    // The mode's name is found by using the enum value as an index, so kCompareModeNames must
    // follow the order of CompareMode. ui.set reads the same table in the other direction.
    out["devCompare"] =
        app.dev.compare
            ? json::Json{{"id", json::json_uint(app.dev.compare->frame)},
                         {"mode",
                          std::string(kCompareModeNames[static_cast<std::size_t>(app.dev.compare->mode)])},
                         {"split", json::json_f64(app.dev.compare->split)}}
            : json::Json(nullptr);
    out["devFocus"] = dev_focus_json(active);
    out["fileDialog"] = path_dialog_report(pending_in_app_dialog(app));
    out["focus"] = json::Json{
        {"keyboard", ui.focus_by_keyboard}, {"region", ui.focus_region}, {"control", ui.focus_control}};
    out["framesDrawn"] = json::json_uint(ui.frames_drawn);
    // Home's recents state may not exist yet; a null pointer is passed then, and the file list,
    // view and order still come from the session and settings.
    out["homeRecents"] =
        recents_report(app.home_recents ? &app.home_recents->state : nullptr, app.session.recent_files,
                       ui.home_recents_view == "list", ui.home_recents_sort, ui.home_recents_order);
    out["exportDialog"] = app.export_dialog_open;
    out["exportPreview"] = ui.export_preview;
    out["homeSearch"] = ui.home_search;
    out["live"] = live_state_report(app);
    // A menu that has been requested but not yet opened already reads as open, so a client sees
    // the effect of its request without waiting for it to be carried out.
    out["mainMenu"] = app.menus.main_menu_open || app.menus.main_menu_request.has_value();
    // The open context menu: where it opened and the layers it is for; null when none.
    if (app.context_menu) {
        json::Json ids = json::Json::array();
        for (const engine::NodeId id : app.context_menu->ids)
            ids.push_back(json::json_uint(id));
        out["contextMenu"] =
            json::Json{{"x", app.context_menu->x}, {"y", app.context_menu->y}, {"ids", std::move(ids)}};
    } else {
        out["contextMenu"] = nullptr;
    }
    out["missingFonts"] = missing_fonts_state_json(app);
    out["online"] = online_state_report(app);
    // One pending dialog at most is kept, so this is 0 or 1.
    out["pendingOpens"] = json::json_uint(app.pending_dialog ? 1 : 0);
    // The presentation on show, else the one put aside behind the Present tab.
    const PlayerState* presentation = app.presenter ? app.presenter.get() : app.stashed_presenter.get();
    out["presenter"] = presentation ? player_state_report(*presentation) : json::Json(nullptr);
    // True only for the presentation on show. One that was put aside gives a "presenter" object
    // together with "presenting" false.
    out["presenting"] = app.presenter != nullptr;
    out["preview"] = app.preview_player ? player_state_report(*app.preview_player) : json::Json(nullptr);
    // null before anything has been measured, as well as for a value that is not finite. The same
    // time appears again under "canvas".
    out["renderMs"] =
        app.canvas_timings.render_ms ? finite_or_null(*app.canvas_timings.render_ms) : json::Json(nullptr);
    out["repaintCauses"] = repaint_causes_json(ui.repaint_causes);
    if (app.style_picker) {
        const StylePickerRequest& picker = *app.style_picker;
        // The kind is used as an index, so kStyleKindWhich must follow the order of
        // StylePickerKind.
        out["stylePicker"] = std::string(kStyleKindWhich[static_cast<std::size_t>(picker.kind)]);
        // Editing comes first: while a style is being edited the view is "edit", even for a kind
        // that would otherwise show as a grid.
        out["stylePickerView"] = picker.edit                                   ? "edit"
                                 : shows_grid(picker.kind, app.styles_as_grid) ? "grid"
                                                                               : "list";
    } else {
        out["stylePicker"] = nullptr;
        // The view stays a string when the picker is closed, so only "stylePicker" tells whether
        // one is open.
        out["stylePickerView"] = "list";
    }
    out["tool"] = engine::canvas_tool_report(app.session);
    out["uiScale"] = json::Json{{"choice", finite_or_null(app.session.prefs.ui_scale)},
                                {"drawn", finite_or_null(ui.ui_drawn)},
                                {"limited", ui.ui_scale_limited},
                                {"zoom", finite_or_null(ui.ui_zoom)}};
    out["variables"] = app.variables_window.has_value();  // the variables window is open
    json::Json canvas = json::Json::object();
    const CanvasTimings& t = app.canvas_timings;
    // Gives null both for a time not yet measured and for one that is not finite; a client cannot
    // tell the two apart.
    auto optional_ms = [](const std::optional<double>& v) {
        return v ? finite_or_null(*v) : json::Json(nullptr);
    };
    canvas["previewLatencyMs"] = optional_ms(t.preview_latency_ms);
    // An unset flag counts as not refined. "quality" and "refined" come from the same flag and so
    // cannot disagree.
    canvas["quality"] = app.canvas_refined.value_or(false) ? "refined" : "preview";
    canvas["refined"] = app.canvas_refined.value_or(false);
    canvas["renderMs"] = optional_ms(t.render_ms);
    canvas["renderWork"] = render_work_json(t);
    json::Json rect = json::Json::array();
    for (float v : app.canvas_rect)
        rect.push_back(finite_or_null(v));
    canvas["rect"] = std::move(rect);
    canvas["refineLatencyMs"] = optional_ms(t.refine_latency_ms);
    out["canvas"] = std::move(canvas);
    json::Json comments = json::Json::object();
    // The draft's position as [x, y], the two values ui.set takes as an object with "x" and "y".
    comments["draft"] =
        app.comment_draft
            ? json::Json::array({finite_or_null(app.comment_draft->x), finite_or_null(app.comment_draft->y)})
            : json::Json(nullptr);
    const CommentUiState& c = app.comments;
    // "id" is the thread and "index" the message within it. ui.set takes only the index and text,
    // and fills in the open thread itself.
    comments["editing"] = c.edit ? json::Json{{"id", json::json_uint(c.edit->thread)},
                                              {"index", json::json_uint(c.edit->index)},
                                              {"text", c.edit->text}}
                                 : json::Json(nullptr);
    comments["filter"] = ui.comment_filter;
    json::Json mentions = json::Json::array();
    for (const std::string& name : c.mentions.candidates)
        mentions.push_back(name);
    comments["mentions"] = std::move(mentions);
    comments["open"] = c.open_thread ? json::json_uint(*c.open_thread) : json::Json(nullptr);
    comments["reply"] = c.reply_text;
    comments["search"] = ui.comment_search;
    comments["sort"] = ui.comment_sort;
    out["comments"] = std::move(comments);
    // Only the value 1 counts as dark; every other value reads as false.
    out["dark"] = app.session.dark_ui == 1;
    out["frameMs"] = finite_or_null(app.frame_ms);
    out["home"] = app.home_shown;
    out["homeSection"] = home_section_name(app.home_section);
    out["importReport"] =
        app.import_report ? import_report_to_json(app.import_report->first) : json::Json(nullptr);
    out["lastError"] = app.last_error ? json::Json(*app.last_error) : json::Json(nullptr);
    // The layers tab is reported as "File", while ui.set knows it as "layers".
    out["leftTab"] = app.left_tab == LeftTab::assets ? "Assets" : "File";
    out["palette"] = app.palette_open;
    out["panels"] = json::Json{{"left", finite_or_null(app.left_width)},
                               {"leftCollapsed", app.left_collapsed},
                               {"right", finite_or_null(app.right_width)}};
    out["presentOptions"] = json::Json{{"comments", app.presentation.comments},
                                       {"deviceFrame", app.presentation.device_frame},
                                       {"hotspotHints", app.presentation.hotspot_hints},
                                       {"inspect", app.presentation.inspect},
                                       {"scale", app.presentation.scale}};
    out["reduceMotion"] = motion_reduced(app);
    out["rightTab"] = right_tab_name(app.right_tab);
    out["pluginsWindow"] = app.plugins.window_open;
    out["pluginsTab"] = app.plugins.tab == PluginsTab::browse ? "browse" : "installed";
    // A default-constructed Json is null, so no waiting plugin reads as null, as does the absence
    // of a form below.
    out["pluginConfirm"] =
        app.plugins.install_candidate ? json::Json(*app.plugins.install_candidate) : json::Json();
    out["pluginForm"] = app.plugins.form ? json::Json{{"id", app.plugins.form->plugin},
                                                      {"command", app.plugins.form->command}}
                                         : json::Json();
    out["status"] = engine::session_summary(app.session);
    out["tabs"] = tab_report_entries(app.session);
    // One index serves both lists, so tab_report_entries must give its entries in the order of the
    // session's tabs.
    for (std::size_t i = 0; i < app.session.tabs.size(); ++i)
        out["tabs"][i]["recovered"] = holds_recovered_changes(app.session.tabs[i]);
    // The status message on show or waiting to show.
    out["toast"] = app.status.phase != ToastPhase::none ? json::Json(app.status.text) : json::Json(nullptr);
    // The index is tested first; && stops there when no tab is active, so the list is not read out
    // of bounds.
    const bool preview = app.session.active < app.session.tabs.size() &&
                         app.session.tabs[app.session.active].text_preview != nullptr;
    out["textPreview"] = preview;
    out["versionHistory"] = app.version_history_open;
    out["window"] = json::json_uint(app.current_window);
    json::Json windows = json::Json::array();
    // Window 0 is added by hand ahead of the records in app.windows, so the list has at least one
    // entry even when there are no records.
    windows.push_back(window_entry_json(app, 0));
    for (const WindowRecord& w : app.windows)
        windows.push_back(window_entry_json(app, w.id));
    out["windows"] = std::move(windows);
    return out;
}

}  // namespace brendosta::ui
