/*
 * Carries out UI requests, each a name with JSON parameters, against the app state.
 * drain_ui_requests takes the waiting ones from the session and gives each to run_ui_request,
 * which finds the name in kRows and calls that row's function. A row changes fields of AppState,
 * calls a platform service, queues a window request, or passes the request on to a hook installed
 * under the same name, and some do several of these. Parameters of the wrong kind are treated as
 * absent, so what a bad request does depends on the row's default. The functions after the table
 * work out node ids, selection boxes, panel widths and focus moves without touching the app, and
 * the rows store the results.
 */
#include "ui/state/ui_requests.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/keys/key_chords.h"
#include "engine/ui_requests.h"
#include "model/document.h"
#include "model/node_geometry.h"
#include "ui/menus/context_menu.h"
#include "ui/panels/comments/comment_state.h"
#include "ui/panels/dev/dev_compare.h"
#include "ui/panels/live/cursor_chat.h"
#include "ui/panels/versions/version_panel.h"
#include "ui/shell/closing.h"

namespace brendosta::ui {
namespace {

// Returns null both for a missing key and for parameters that are not an object, so callers need
// one test only. The pointer refers into params and must not outlive it. A member holding JSON
// null still gives a pointer, which the callers' type checks then turn away.
const json::Json* member(const json::Json& params, std::string_view key) {
    if (!params.is_object()) return nullptr;
    auto it = params.find(key);
    return it == params.end() ? nullptr : &*it;
}

// Integers and fractions both count; text such as "12" does not, and gives nothing.
std::optional<double> number_member(const json::Json& params, std::string_view key) {
    const json::Json* v = member(params, key);
    if (!v || !v->is_number()) return std::nullopt;
    return v->get<double>();
}

// Only true and false are accepted, not 0 or 1. The empty result lets a caller tell "not given"
// from false and keep its present setting.
std::optional<bool> bool_member(const json::Json& params, std::string_view key) {
    const json::Json* v = member(params, key);
    if (!v || !v->is_boolean()) return std::nullopt;
    return v->get<bool>();
}

// Integers can be held as signed or unsigned, and both are read here. A 5 held as signed gives 5,
// while -1 and 5.0 give nothing.
std::optional<std::uint64_t> unsigned_member(const json::Json& params, std::string_view key) {
    const json::Json* v = member(params, key);
    if (!v) return std::nullopt;
    if (v->is_number_unsigned()) return v->get<std::uint64_t>();
    if (v->is_number_integer() && v->get<std::int64_t>() >= 0)
        return static_cast<std::uint64_t>(v->get<std::int64_t>());
    return std::nullopt;
}

// The subsystem's own hook, when one is installed.
void call_hook(AppState& app, std::string_view name, const json::Json& params) {
    auto it = app.request_hooks.find(name);
    // An entry may exist without a function in it, so it is tested before the call. With no hook
    // the request simply has no further effect.
    if (it != app.request_hooks.end() && it->second) it->second(app, params);
}

// A row whose layer id must be valid before the subsystem sees it, as {key: id}.
void hook_with_id(AppState& app, std::string_view name, const json::Json& params, std::string_view key,
                  bool call_without) {
    const json::Json* v = member(params, key);
    // The hook gets a fresh object holding just the id as a number, so an id sent as text is
    // already converted and other parameters are dropped. When call_without is false, as for
    // "preview", an unreadable id ends the request silently.
    auto id = v ? request_node_id(*v) : std::nullopt;
    if (id)
        call_hook(app, name, json::Json{{std::string(key), json::json_uint(*id)}});
    else if (call_without)
        call_hook(app, name, json::Json::object());
}

void show_home(AppState& app, HomeSection section) {
    app.home_shown = true;
    app.home_section = section;
}

void expand_left(AppState& app) {
    app.left_collapsed = false;
}

using Row = void (*)(AppState&, std::string_view name, const json::Json& params);

// Row is a plain function pointer, so the lambdas in the table cannot capture anything. They work
// from the app, the name and the parameters alone, and the name is passed so one function can
// serve several rows.
struct RequestRow {
    std::string_view name;
    Row run;
};

// For requests handled wholly by their subsystem. They still count as known names when no hook is
// installed.
void passthrough(AppState& app, std::string_view name, const json::Json& params) {
    call_hook(app, name, params);
}

// The array size must equal the number of entries. Too small does not compile; too large leaves
// trailing rows with an empty name and a null function.
const std::array<RequestRow, 40> kRows = {{
    {"home", [](AppState& app, std::string_view, const json::Json&) { show_home(app, HomeSection::recents); }},
    {"home.templates",
     [](AppState& app, std::string_view, const json::Json&) { show_home(app, HomeSection::templates); }},
    {"home.gettingStarted",
     [](AppState& app, std::string_view, const json::Json&) {
         show_home(app, HomeSection::recents);
         // Platform services are optional, so each is tested before it is called.
         if (app.platform.save_preferences) app.platform.save_preferences();
     }},
    {"present",
     [](AppState& app, std::string_view name, const json::Json& p) {
         const json::Json* v = member(p, "start");
         // The home screen is left only once the start id has proved readable; otherwise the
         // request changes nothing.
         if (auto id = v ? request_node_id(*v) : std::nullopt) {
             app.home_shown = false;
             call_hook(app, name, json::Json{{"start", json::json_uint(*id)}});
         }
     }},
    {"preview",
     [](AppState& app, std::string_view name, const json::Json& p) { hook_with_id(app, name, p, "start", false); }},
    {"preview.close", passthrough},
    {"present.options",
     [](AppState& app, std::string_view name, const json::Json& p) {
         if (const json::Json* s = member(p, "scale"); s && s->is_string()) {
             const auto& text = s->get_ref<const std::string&>();
             // Only these four names are stored. Any other text keeps the scale already set, just
             // as an absent flag below keeps its own value.
             if (text == "fit" || text == "fitWidth" || text == "fill" || text == "actual")
                 app.presentation.scale = text;
         }
         if (auto b = bool_member(p, "deviceFrame")) app.presentation.device_frame = *b;
         if (auto b = bool_member(p, "hotspotHints")) app.presentation.hotspot_hints = *b;
         if (auto b = bool_member(p, "inspect")) app.presentation.inspect = *b;
         // A running presentation takes the stored options.
         call_hook(app, name, json::Json::object());
     }},
    {"open.help",
     [](AppState& app, std::string_view, const json::Json&) {
         if (app.platform.open_url) app.platform.open_url(kHelpUrl);
     }},
    {"selectArea",
     [](AppState& app, std::string_view name, const json::Json&) {
         // Assigned before the test, so when there is no active tab an older box is cleared as
         // well, and neither the hook nor the status line is reached.
         app.selection_box = keyboard_selection_box(app.session);
         if (!app.selection_box) return;
         const geom::Rect& box = *app.selection_box;
         call_hook(app, name,
                   json::Json{{"x0", json::json_f64(box.x0)},
                              {"y0", json::json_f64(box.y0)},
                              {"x1", json::json_f64(box.x1)},
                              {"y1", json::json_f64(box.y1)}});
         set_status_owned(app, fmt::format("Selection box: arrows move it, Shift+arrows or {}+arrows size it, "
                                           "Enter selects, Escape cancels",
                                           engine::format_shortcut("Cmd", true)));
     }},
    {"contextMenu",
     [](AppState& app, std::string_view name, const json::Json& p) {
         open_context_menu_from_keyboard(app);
         call_hook(app, name, p);
     }},
    {"comment.new",
     [](AppState& app, std::string_view name, const json::Json& p) {
         // The hook runs before the draft is started, so the draft is made on top of whatever the
         // hook changed. A coordinate that is missing or not a number counts as 0.
         call_hook(app, name, p);
         start_comment_draft_at(app, number_member(p, "x").value_or(0), number_member(p, "y").value_or(0));
     }},
    {"comment.open",
     [](AppState& app, std::string_view name, const json::Json& p) {
         // Unlike a layer id, a comment id must be a number here; text is not parsed. Without a
         // valid id neither the draft nor the hook is started.
         if (auto id = unsigned_member(p, "id")) {
             comment_draft_begin(app, *id);
             call_hook(app, name, json::Json{{"id", json::json_uint(*id)}});
         }
     }},
    {"dialog.about", passthrough},
    {"dialog.preferences", passthrough},
    {"dialog.plugins", passthrough},
    {"dialog.cursorChat",
     [](AppState& app, std::string_view name, const json::Json& p) {
         open_cursor_chat(app);
         call_hook(app, name, p);
     }},
    {"dialog.saveAs", passthrough},
    {"dialog.unsaved",
     [](AppState& app, std::string_view name, const json::Json& p) {
         // An index that is absent or unusable means the active tab.
         const std::uint64_t index = unsigned_member(p, "index").value_or(app.session.active);
         // This also covers a session with no tabs, where even index 0 is out of range. It has to
         // come before the cast to size_t and before start_tab_close, which is given the index as
         // it stands.
         if (index >= app.session.tabs.size()) {
             set_status(app, "This file has unsaved changes");
             return;
         }
         call_hook(app, name, json::Json{{"index", json::json_uint(index)}});
         start_tab_close(app, static_cast<std::size_t>(index));
     }},
    {"dialog.missingFonts", passthrough},
    {"dialog.colorProfile", passthrough},
    {"panel.design", [](AppState& app, std::string_view, const json::Json&) { app.right_tab = RightTab::design; }},
    {"panel.prototype",
     [](AppState& app, std::string_view, const json::Json&) { app.right_tab = RightTab::prototype; }},
    {"panel.designPrototype",
     [](AppState& app, std::string_view, const json::Json&) {
         // Any tab other than prototype goes to prototype, so from inspect this does not return to
         // design first.
         app.right_tab = app.right_tab == RightTab::prototype ? RightTab::design : RightTab::prototype;
     }},
    {"panel.devMode",
     [](AppState& app, std::string_view, const json::Json&) {
         // Leaving inspect leads to design, whichever tab was showing before: prototype, inspect,
         // then design.
         app.right_tab = app.right_tab == RightTab::inspect ? RightTab::design : RightTab::inspect;
     }},
    {"panel.layers", [](AppState& app, std::string_view, const json::Json&) { app.left_tab = LeftTab::layers; }},
    {"panel.assets",
     [](AppState& app, std::string_view name, const json::Json& p) {
         app.left_tab = LeftTab::assets;
         expand_left(app);
         // Opening the assets closes the version history and resets its panel, so the two are not
         // left open together.
         app.version_history_open = false;
         reset_version_panel(app);
         call_hook(app, name, p);  // the assets panel's browsing state starts over
     }},
    {"panel.libraries",
     [](AppState& app, std::string_view, const json::Json&) {
         app.left_tab = LeftTab::assets;
         expand_left(app);
         app.team_libraries_open = true;
     }},
    {"panel.leftSidebar",
     [](AppState& app, std::string_view, const json::Json&) { app.left_collapsed = !app.left_collapsed; }},
    {"panel.versionHistory",
     [](AppState& app, std::string_view, const json::Json&) {
         // Shown with the layers tab and an expanded sidebar, so a collapsed left side does not
         // keep it hidden.
         app.version_history_open = true;
         expand_left(app);
         app.left_tab = LeftTab::layers;
     }},
    {"panel.shortcuts",
     [](AppState& app, std::string_view, const json::Json&) { app.shortcuts_shown = !app.shortcuts_shown; }},
    {"panel.widths",
     [](AppState& app, std::string_view, const json::Json& p) {
         // Both new widths are worked out from copies before either field is written, so the order
         // of the assignments does not matter. They are saved straight away.
         std::tie(app.left_width, app.right_width) = requested_panel_widths(app.left_width, app.right_width, p);
         if (app.platform.save_preferences) app.platform.save_preferences();
     }},
    {"palette.actions",
     [](AppState& app, std::string_view, const json::Json&) { app.palette_open = !app.palette_open; }},
    {"focus.region",
     [](AppState& app, std::string_view, const json::Json& p) {
         app.focus_move = requested_focus_move(app.focus_move, p);
     }},
    {"layers.rename", passthrough},
    {"layers.collapseAll", passthrough},
    {"canvas.renameLabel",
     [](AppState& app, std::string_view, const json::Json& p) {
         const json::Json* v = member(p, "id");
         // An unreadable id leaves a rename already under way untouched.
         if (auto id = v ? request_node_id(*v) : std::nullopt) app.label_rename = {*id, 1};
     }},
    {"view.devCompare",
     [](AppState& app, std::string_view, const json::Json& p) {
         const json::Json* v = member(p, "id");
         // Here a missing or unreadable id has a meaning of its own: it ends the comparison.
         if (auto id = v ? request_node_id(*v) : std::nullopt)
             open_dev_compare(app.dev, *id);
         else
             app.dev.compare.reset();
     }},
    {"window.new",
     [](AppState& app, std::string_view name, const json::Json& p) {
         // Window requests are only queued here, in the order they arrive. The name is copied into
         // a string because the view belongs to the caller.
         app.window_requests.push_back(engine::UiRequest{std::string(name), p});
     }},
    {"window.focus",
     [](AppState& app, std::string_view name, const json::Json& p) {
         app.window_requests.push_back(engine::UiRequest{std::string(name), p});
     }},
    {"window.fullscreen",
     [](AppState& app, std::string_view name, const json::Json& p) {
         app.window_requests.push_back(engine::UiRequest{std::string(name), p});
     }},
}};

}  // namespace

// Accepts a non-negative integer or text that parse_node_id understands. Fractions, booleans, null
// and negative numbers such as -5 give nothing, so a row can treat each of them as no id.
std::optional<std::uint64_t> request_node_id(const json::Json& value) {
    if (value.is_number_unsigned()) return value.get<std::uint64_t>();
    // An unsigned value also answers true to is_number_integer, so it is ruled out here by name.
    // What remains is signed and needs the sign check before the cast.
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        const auto n = value.get<std::int64_t>();
        if (n >= 0) return static_cast<std::uint64_t>(n);
        return std::nullopt;
    }
    if (value.is_string()) {
        auto id = model::parse_node_id(value.get_ref<const std::string&>());
        if (id) return *id;
    }
    return std::nullopt;
}

// Gives the box that "selectArea" starts from: around the selection when it has bounds, otherwise
// centred in the view. Nothing is returned only when no tab is active.
std::optional<geom::Rect> keyboard_selection_box(const engine::Session& session) {
    if (session.active >= session.tabs.size()) return std::nullopt;
    const engine::DocumentTab& tab = session.tabs[session.active];
    // Keeps the divisions below finite when the zoom is zero or negative.
    const double z = std::max(tab.view.zoom, 1e-6);
    std::optional<geom::Rect> bounds;
    if (tab.document && !tab.selection.empty())
        bounds = model::nodes_page_bounds(*tab.document, tab.selection);
    if (!bounds) {
        const double cx = tab.view.center_x, cy = tab.view.center_y;
        // Dividing by the zoom keeps the size on screen constant. At zoom 2 the half sizes are 50
        // and 37.5, a box of 100 by 75 page units that is drawn 200 by 150.
        return geom::Rect{cx - 100 / z, cy - 75 / z, cx + 100 / z, cy + 75 / z};
    }
    // The margin is constant on screen too: 8 at zoom 1, 4 page units at zoom 2.
    return bounds->inflate(8 / z, 8 / z);
}

// Each side given replaces its width and the other is kept. With neither, both go back to the
// default, and that includes a request whose values are not numbers, since those read as absent.
std::pair<double, double> requested_panel_widths(double left, double right, const json::Json& params) {
    const auto l = number_member(params, "left");
    const auto r = number_member(params, "right");
    if (r) {
        right = *r;
        if (l) left = *l;
    } else if (l) {
        left = *l;
    } else {
        left = right = kDefaultPanelWidth;
    }
    // The finite test comes first because std::clamp would let a NaN through. Infinity therefore
    // gives the default, not the maximum. A side that was only kept is clamped as well.
    left = std::isfinite(left) ? std::clamp(left, kMinLeftWidth, kMaxLeftWidth) : kDefaultPanelWidth;
    right = std::isfinite(right) ? std::clamp(right, kMinRightWidth, kMaxRightWidth) : kDefaultPanelWidth;
    return {left, right};
}

// Combines a step with a move still pending, so several requests before the move is carried out
// add up. A pending move to a named region is replaced instead.
FocusMove requested_focus_move(const FocusMove& pending, const json::Json& params) {
    std::int64_t step = 1;
    if (const json::Json* v = member(params, "step")) {
        // A step that is absent, not an integer or too large for a signed 64-bit value stays at 1.
        if (v->is_number_integer() && !v->is_number_unsigned())
            step = v->get<std::int64_t>();
        else if (v->is_number_unsigned() &&
                 v->get<std::uint64_t>() <= std::numeric_limits<std::int64_t>::max())
            step = static_cast<std::int64_t>(v->get<std::uint64_t>());
    }
    // Limits one request, not the total: 10 becomes 4, and with 3 already pending the result is 7.
    step = std::clamp<std::int64_t>(step, -4, 4);
    if (const auto* by = std::get_if<FocusByRegions>(&pending)) {
        // Added in 64 bits and then brought into the 32-bit range, so many requests in a row
        // cannot overflow the stored step.
        const std::int64_t sum = std::clamp<std::int64_t>(static_cast<std::int64_t>(by->step) + step,
                                                          std::numeric_limits<std::int32_t>::min(),
                                                          std::numeric_limits<std::int32_t>::max());
        return FocusByRegions{static_cast<std::int32_t>(sum)};
    }
    return FocusByRegions{static_cast<std::int32_t>(step)};
}

// Names must match exactly, case included. True means only that the name is known; the row may
// still have ignored its parameters. An unknown name returns false and leaves the app untouched.
bool run_ui_request(AppState& app, std::string_view name, const json::Json& params) {
    for (const RequestRow& row : kRows) {
        if (row.name == name) {
            row.run(app, name, params);
            return true;
        }
    }
    return false;
}

void drain_ui_requests(AppState& app) {
    // Requests run in the order they are taken, so a later one sees the changes of those before
    // it. The result is not used, and an unknown name is passed over.
    for (const engine::UiRequest& request : engine::take_ui_requests(app.session))
        run_ui_request(app, request.name, request.params);
    // The notice is set after the requests have run, so it comes later than any status line a row
    // has set. The exchange empties it, which keeps it from being shown again on the next drain.
    if (app.session.notice) set_status_owned(app, *std::exchange(app.session.notice, std::nullopt));
}

}  // namespace brendosta::ui
