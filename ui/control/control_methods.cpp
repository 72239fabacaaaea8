/*
 * Answers control requests, each a method name with JSON parameters, by reading or driving the
 * editor's state. answer_control_request is the way in: it splits off plug-in runs, which may be
 * answered frames later, and `node.get`, which is written as text. The rest goes through
 * run_control_request, which holds the access guard, to ui_control, where the method name picks a
 * handler. Handlers share AppState and return JSON or an error text. Commands leave what they want
 * of the interface in the session's requests, so handlers that run them mostly drain those before
 * answering.
 */
#include "ui/control/control_methods.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <utility>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/base64.h"
#include "base/log.h"
#include "engine/cmd/plugin/outside_edits.h"
#include "engine/cmd/plugin/plugin_run.h"
#include "engine/cmd/text/text_edit_session.h"
#include "engine/cmd/tool/canvas_keys.h"
#include "engine/cmd/vector/mode_commands.h"
#include "engine/dispatcher.h"
#include "engine/file_access.h"
#include "engine/keys/key_bindings.h"
#include "engine/keys/key_chords.h"
#include "engine/menu_model.h"
#include "engine/param_names.h"
#include "engine/reports/document_report.h"
#include "engine/reports/layer_report.h"
#include "engine/ui_requests.h"
#include "model/document.h"
#include "render/codecs/image_encoders.h"
#include "ui/control/control_params.h"
#include "ui/control/input_synthesis.h"
#include "ui/control/ui_settings.h"
#include "ui/control/ui_state_report.h"
#include "ui/dialogs/tool_windows.h"
#include "ui/menus/interface_dispatch.h"
#include "ui/panels/comments/comment_overlays.h"
#include "ui/player/player_state.h"
#include "ui/shell/key_dispatch.h"
#include "ui/shell/windows.h"
#include "ui/state/async_commands.h"
#include "ui/state/ui_requests.h"

namespace brendosta::ui {
namespace {

// Reports deeper than this are cut: the walk is bounded whatever depth a client asks for.
constexpr std::uint64_t kMaxReportDepth = 64;

ControlOutcome failure(std::string text) {
    return tl::unexpected(std::move(text));
}

// Null when the key is absent and also when the parameters are no object, so client input can be
// passed in unchecked. A key holding JSON null still gives a pointer, so callers test the type
// too. The pointer looks into `params` and lives no longer than it does.
const json::Json* member(const json::Json& params, std::string_view key) {
    if (!params.is_object()) return nullptr;
    auto it = params.find(key);
    return it == params.end() ? nullptr : &*it;
}

// A negative number, a floating-point number or a string reads the same as a missing key; callers
// then use their default or report the parameter as required.
std::optional<std::uint64_t> unsigned_param(const json::Json& params, std::string_view key) {
    const json::Json* v = member(params, key);
    if (!v) return std::nullopt;
    // Tested before the signed case, because a value above the signed 64-bit maximum would not
    // survive being read as std::int64_t.
    if (v->is_number_unsigned()) return v->get<std::uint64_t>();
    if (v->is_number_integer() && v->get<std::int64_t>() >= 0)
        return static_cast<std::uint64_t>(v->get<std::int64_t>());
    return std::nullopt;
}

// Only a JSON `true` counts: `force: 1` or `force: "true"` reads as false and does not force a
// quit.
bool true_param(const json::Json& params, std::string_view key) {
    const json::Json* v = member(params, key);
    return v && v->is_boolean() && v->get<bool>();
}

std::uint32_t depth_param(const json::Json& params, std::uint32_t fallback) {
    auto d = unsigned_param(params, "depth");
    // The cap comes before the cast to 32 bits. A depth of 4294967297 becomes 64 here, where
    // casting first would have turned it into 1. The fallback is capped in the same way.
    return static_cast<std::uint32_t>(std::min(d.value_or(fallback), kMaxReportDepth));
}

std::string document_name(const engine::DocumentTab& tab) {
    const engine::Snapshot& doc = engine::effective_snapshot(tab);
    // A tab without a snapshot gives an empty name instead of a null dereference.
    return doc ? doc->name : std::string();
}

bool window_exists(const AppState& app, std::uint64_t id) {
    // Id 0 stands for the main window, which is not looked up in app.windows.
    return id == 0 || std::any_of(app.windows.begin(), app.windows.end(),
                                  [&](const WindowRecord& w) { return w.id == id; });
}

// Tabs a window shows: a secondary window its own documents; the main window every other tab.
bool shown_in(const AppState& app, std::uint64_t window, std::uint64_t tab_id) {
    if (window != 0) {
        for (const WindowRecord& w : app.windows)
            if (w.id == window)
                return std::find(w.documents.begin(), w.documents.end(), tab_id) != w.documents.end();
        // An id that belongs to no window shows no tabs.
        return false;
    }
    // The main window's tabs are found by exclusion, so a tab that no record lists is the main
    // window's. With tabs 5, 6 and 7 and a secondary window holding 6, the main window shows 5 and
    // 7.
    for (const WindowRecord& w : app.windows)
        if (std::find(w.documents.begin(), w.documents.end(), tab_id) != w.documents.end()) return false;
    return true;
}

// The current window's active tab is the session's own index; another window has only the tab id
// it remembered. The pointer looks into session.tabs, so it must not be kept across a change to
// them.
const engine::DocumentTab* active_tab_of(const AppState& app, std::uint64_t window) {
    const auto& tabs = app.session.tabs;
    if (window == app.current_window) {
        // The index may lie past the end, which means that no file is active. The second test
        // keeps a tab belonging to another window from being reported as this one's.
        if (app.session.active < tabs.size() && shown_in(app, window, tabs[app.session.active].id))
            return &tabs[app.session.active];
        return nullptr;
    }
    for (const WindowRecord& w : app.windows) {
        if (w.id != window || !w.active_document) continue;
        for (const auto& t : tabs)
            if (t.id == *w.active_document) return &t;
    }
    // Reached when the window is unknown, remembers no tab, or remembers one that is no longer
    // among the session's tabs.
    return nullptr;
}

// `engine.execute` but for what the command asks of the interface, which stays in the session's requests
// (the dialogs dropped: a control client never gets a modal dialog).
ControlOutcome engine_command(AppState& app, const json::Json& params) {
    const json::Json* command = member(params, "command");
    if (!command || !command->is_string()) return failure("`command` required");
    const json::Json* given = member(params, "params");
    // Missing `params` become an empty object, while a value of another type is passed on as
    // given.
    const json::Json command_params = given ? *given : json::Json::object();
    const std::string id = command->get<std::string>();
    // The interface's own path: a command that waits for a server answers "waiting for the server" and the
    // frame goes on; its result arrives in a later frame as the panels' own do.
    std::erase_if(app.pending_commands, [&](const PendingCommand& p) { return p.id == id; });
    // A misspelled key is told, never refused: the command runs as it would without it.
    engine::CallWarnings warnings = engine::call_parameter_warnings(app.session, id, command_params);
    // While a plug-in run goes on, an edit answered here would be undone by a Cancel of the run.
    engine::OutsideEditCheck beside_run(app.session);
    // A refusal found here means the command is not run at all. Otherwise app.deferrable takes the
    // call when it is set, and run_deferrable_command when it is not.
    DeferrableOutcome outcome = [&]() -> DeferrableOutcome {
        if (auto refused = beside_run.refusal_before(id)) return std::move(*refused);
        return app.deferrable ? app.deferrable(app.session, id, command_params)
                              : run_deferrable_command(app.session, id, command_params);
    }();
    // Asked again once the command has run: a refusal now replaces whatever the command answered.
    if (auto refused = beside_run.refusal(id)) outcome = std::move(*refused);
    // Starts as the waiting error, so an outcome that is neither JSON nor an error keeps it. In
    // that case the id also goes into pending_commands, which lets a later frame match the result
    // to it.
    engine::EngineResult<json::Json> result = engine::fail(engine::WaitingForServer{});
    if (auto* answer = std::get_if<json::Json>(&outcome))
        result = std::move(*answer);
    else if (auto* error = std::get_if<engine::EngineError>(&outcome))
        result = tl::unexpected(std::move(*error));
    else
        app.pending_commands.push_back(PendingCommand{id, {}});
    // Called before the early return for errors, because it needs to hear of failures as well as
    // successes.
    after_tool_set(app, id, result.has_value());
    // Dialog requests are dropped before the error return too, so a failed command leaves no
    // dialog behind for the next drain.
    std::erase_if(app.session.ui_requests,
                  [](const engine::UiRequest& r) { return r.name.starts_with("dialog."); });
    // An error goes back as its text alone; the parameter warnings are added only to a successful
    // result.
    if (!result) return failure(error_message_string(result.error()));
    engine::add_warnings(*result, std::move(warnings));
    return std::move(*result);
}

// What the command asked of the interface shows before the next request.
ControlOutcome engine_execute(AppState& app, const json::Json& params) {
    ControlOutcome outcome = engine_command(app, params);
    // Drained whether the command succeeded or not. run_engine_command skips this step and leaves
    // the requests in the session for its caller.
    drain_ui_requests(app);
    return outcome;
}

// The layer a `node.get` asks for, in the current document.
struct AskedLayer {
    // Borrowed from the active tab, so it must be used before anything closes that tab or replaces
    // its document.
    const model::Document* doc = nullptr;
    model::NodeId id = 0;
    std::uint32_t depth = 0;
};

// Both forms of `node.get` go through here, the JSON tree and the written text, so they accept the
// same ids and give the same errors.
tl::expected<AskedLayer, std::string> asked_layer(AppState& app, const json::Json& params) {
    std::optional<model::NodeId> id = unsigned_param(params, "id");
    if (!id) {
        // An id may also come as a string in the form model::parse_node_id reads. A string it
        // cannot read counts as no id and ends in the same "required" error.
        if (const json::Json* v = member(params, "id"); v && v->is_string()) {
            if (auto parsed = model::parse_node_id(v->get_ref<const std::string&>())) id = *parsed;
        }
    }
    if (!id) return tl::unexpected(std::string("`id` required"));
    if (app.session.active >= app.session.tabs.size()) return tl::unexpected(std::string("no open document"));
    const engine::DocumentTab& tab = app.session.tabs[app.session.active];
    // Without a depth the report goes one level down. Whether the layer exists in the document is
    // not checked here; that is left to the report.
    return AskedLayer{tab.document.get(), *id, depth_param(params, 1)};
}

// Builds the report as a JSON tree for callers that come through ui_control. A request arriving at
// answer_control_request takes the text route instead.
ControlOutcome node_get(AppState& app, const json::Json& params) {
    auto asked = asked_layer(app, params);
    if (!asked) return failure(std::move(asked.error()));
    return engine::node_report(*asked->doc, asked->id, asked->depth);
}

// `index` wins over `path` when both are given: an open tab is moved and the path is ignored. With
// neither, the source keeps its default kind.
ControlOutcome window_new(AppState& app, const json::Json& params) {
    NewWindowSource source;
    if (auto index = unsigned_param(params, "index")) {
        source.kind = NewWindowSource::Kind::move_tab;
        source.index = static_cast<std::size_t>(*index);
    } else if (auto path = param_string(params, "path")) {
        source.kind = NewWindowSource::Kind::open_file;
        source.path = *path;
    }
    auto opened = open_in_new_window(app, source, std::nullopt);
    if (!opened) return failure(std::move(opened.error()));
    return window_result(*opened);
}

ControlOutcome window_focus(AppState& app, const json::Json& params) {
    auto id = unsigned_param(params, "id");
    if (!id) return failure("`id` required");
    if (!window_exists(app, *id)) return failure(fmt::format("no window {}", *id));
    // Set at once, so a `window.list` that follows already reports the new focus. Raising the
    // window itself is only queued as a request.
    app.focused_window = *id;
    app.window_requests.push_back(
        engine::UiRequest{"window.focus", json::Json{{"id", json::json_uint(*id)}}});
    return json::Json{{"focused", json::json_uint(*id)}};
}

ControlOutcome ui_render(AppState& app, const json::Json& params) {
    // A fresh object is built rather than the client's passed on, so nothing but `scale`, `path`
    // and `ids` can reach the export, and the format stays PNG.
    json::Json p = json::Json::object();
    p["format"] = "png";
    const json::Json* scale = member(params, "scale");
    // A scale that is missing or not a number becomes 1.
    p["scale"] = scale && scale->is_number() ? *scale : json::json_uint(1);
    if (auto path = param_string(params, "path")) p["path"] = *path;
    if (const json::Json* ids = member(params, "ids"); ids && ids->is_array()) {
        json::Json list = json::Json::array();
        for (const json::Json& v : *ids)
            if (auto id = request_node_id(v)) list.push_back(json::json_uint(*id));
        // Entries that request_node_id cannot read were skipped above. If none is left, `ids` is
        // omitted altogether, so the export does not receive an empty list.
        if (!list.empty()) p["ids"] = std::move(list);
    }
    auto result = engine::execute_command(app.session, "file.export", p);
    if (!result) return failure(error_message_string(result.error()));
    return std::move(*result);
}

// Refuses while files have unsaved changes unless `force` is true, and names those files so that
// the client can act on them. Tabs with branch_of set are not counted.
ControlOutcome app_quit(AppState& app, const json::Json& params) {
    std::vector<std::string> unsaved;
    for (const auto& tab : app.session.tabs)
        if (!tab.branch_of && engine::has_unsaved_changes(tab)) unsaved.push_back(document_name(tab));
    if (!unsaved.empty() && !true_param(params, "force"))
        return failure(
            fmt::format("unsaved changes in {}: save or close them first, or pass force: true to quit "
                        "anyway (their recovery copies are kept for the next start)",
                        fmt::join(unsaved, ", ")));
    app.quitting = true;
    if (app.toolkit) app.toolkit->close_main_window();
    json::Json names = json::Json::array();
    for (auto& n : unsaved)
        names.push_back(std::move(n));
    // Read before `names` is moved into the answer. It is true only for a forced quit that left
    // unsaved files: two such files give `recoveryKept: true` and both names.
    const bool kept = !names.empty();
    return json::Json{{"ok", true}, {"recoveryKept", kept}, {"unsaved", std::move(names)}};
}

// A command a key or menu entry runs, reported as menus report it.
void run_as_menu_command(AppState& app, std::string_view id) {
    run_ui_command(app, id, json::Json::object());
}

// Offers the key to one taker after another and answers for the first that accepts it: the text
// being edited, the comment list, the canvas, the shortcuts, the arrow nudges, then the opacity
// digits. Moving a step changes which one wins for a key that several could use.
ControlOutcome window_key(AppState& app, const json::Json& params) {
    auto key = param_string(params, "key");
    if (!key) return failure("`key` required");
    engine::KeyModifiers mods;
    mods.shift = true_param(params, "shift");
    mods.alt = true_param(params, "alt");
    mods.cmd = true_param(params, "cmd");
    mods.ctrl = true_param(params, "ctrl");
    // Shift is left out because a shifted key is still ordinary typing.
    const bool held = mods.alt || mods.cmd || mods.ctrl;
    // Key bindings of this platform: Linux is not macOS.
    constexpr bool kNonMac = true;

    const bool editing_text = app.session.active < app.session.tabs.size() &&
                              app.session.tabs[app.session.active].text_edit.has_value();
    if (editing_text) {
        const engine::KeyBinding* binding = engine::command_for_key_chord(kNonMac, 1, *key, mods);
        // In a text edit a binding runs only with Alt, Cmd or Ctrl held. A plain or shifted key
        // that has a binding is typed into the text instead.
        if (binding && held) {
            run_as_menu_command(app, binding->id);
            return json::Json{{"command", std::string(binding->id)}};
        }
        auto typed = engine::text_edit_key(app.session, *key, mods.shift, mods.alt, mods.cmd);
        // Drained before the error check, so requests the key left in the session are handled even
        // when it failed.
        drain_ui_requests(app);
        if (!typed) return failure(error_message_string(typed.error()));
        // Each path of the text branch returns, so a key pressed during a text edit cannot fall
        // through to the canvas or the nudges.
        return json::Json{{"ok", true}};
    }
    // With the Comment tool the arrows step through the comments, before the canvas sees them.
    const bool up = *key == "Up" || *key == "ArrowUp", down = *key == "Down" || *key == "ArrowDown";
    if (app.session.tools.current == engine::Tool::comment && !held && !mods.shift && (up || down)) {
        // Up steps by -1 and Down by 1. When there is no result the answer holds `comment: null`,
        // and the key still counts as used.
        std::optional<json::Json> r = run_comment_next(app, up ? -1 : 1);
        return json::Json{{"comment", r ? std::move(*r) : json::Json(nullptr)}};
    }
    auto canvas = engine::handle_canvas_key(app.session, *key, mods.shift, mods.alt, mods.cmd);
    drain_ui_requests(app);
    if (!canvas) return failure(error_message_string(canvas.error()));
    // The canvas call has three results: an error, true for a key it used, and false for one it
    // leaves to the steps below.
    if (*canvas) return json::Json{{"ok", true}};

    // Looked up before the arrows are treated as nudges, so a chord bound to an arrow key runs its
    // command and moves nothing.
    if (const engine::KeyBinding* binding = engine::command_for_key_chord(kNonMac, 0, *key, mods)) {
        run_shortcut_command(app, binding->id);
        return json::Json{{"command", std::string(binding->id)}};
    }
    auto parsed = engine::parse_key(*key);
    // Separates a name that is no key at all from a known key that nothing here uses, which ends
    // in the "no shortcut" error.
    if (!parsed) return failure(fmt::format("unknown key `{}`", *key));
    // The vertical axis grows downwards, hence -1 for up.
    int dx = 0, dy = 0;
    if (parsed->key == "ArrowLeft") dx = -1;
    if (parsed->key == "ArrowRight") dx = 1;
    if (parsed->key == "ArrowUp") dy = -1;
    if (parsed->key == "ArrowDown") dy = 1;
    if (dx != 0 || dy != 0) {
        // Cmd or Ctrl turns the move into a resize, and Shift sets `big`. Ctrl+Shift+ArrowRight
        // runs `transform.nudgeSize` with dw 1, dh 0 and big true, while a plain ArrowUp runs
        // `transform.nudge` with dx 0 and dy -1.
        const bool size = mods.cmd || mods.ctrl;
        json::Json p = size ? json::Json{{"dw", dx}, {"dh", dy}, {"big", mods.shift}}
                            : json::Json{{"dx", dx}, {"dy", dy}, {"big", mods.shift}};
        auto r = engine::execute_command(app.session, size ? "transform.nudgeSize" : "transform.nudge", p);
        drain_ui_requests(app);
        if (!r) return failure(error_message_string(r.error()));
        return std::move(*r);
    }
    // A digit with nothing held sets the selection's opacity, as typed on the canvas.
    if (!held && !mods.shift && opacity_digit_key(app, parsed->key, app.toolkit ? app.toolkit->now() : 0))
        return json::Json{{"opacity", true}};
    return failure(fmt::format("no shortcut `{}`", *key));
}

// A key reaches the file the window shows. A window showing Home with no file of its own (its files
// are all in other windows) lends it none of theirs: the key runs as with no file open.
ControlOutcome ui_key(AppState& app, const json::Json& params) {
    if (app.session.tabs.empty() || window_has_own_tab(app)) return window_key(app, params);
    // Remembered by id, since the key may add or close tabs and shift the indexes. The tabs are
    // not empty here, so the subtraction cannot wrap, and the minimum covers an active index
    // already past the end.
    const std::uint64_t kept = app.session.tabs[std::min(app.session.active, app.session.tabs.size() - 1)].id;
    // An index equal to the number of tabs means no active file, which is what the bounds checks
    // in window_key and the other handlers test for.
    app.session.active = app.session.tabs.size();
    ControlOutcome out = window_key(app, params);
    // A file the key opened stays the active one; else the others' tab comes back.
    if (app.session.active >= app.session.tabs.size())
        for (std::size_t i = 0; i < app.session.tabs.size(); ++i)
            if (app.session.tabs[i].id == kept) app.session.active = i;
    return out;
}

// The text goes straight to the session's text edit without passing through key bindings, so
// characters that are also shortcuts arrive as text.
ControlOutcome ui_type(AppState& app, const json::Json& params) {
    auto text = param_string(params, "text");
    if (!text) return failure("`text` required");
    auto typed = engine::apply_text_edit(app.session, *text);
    drain_ui_requests(app);
    if (!typed) return failure(error_message_string(typed.error()));
    return json::Json{{"ok", true}};
}

ControlOutcome ui_menu_invoke(AppState& app, const json::Json& params) {
    auto id = param_string(params, "id");
    if (!id) return failure("`id` required");
    // As the menu runs it: a dialog or a hook first where the menu has one, else the command. An id that
    // nothing acts on is an error, not a quiet `ok`.
    if (!dispatch_ui_command(app, *id)) return failure(fmt::format("no handler for `{}`", *id));
    // `ok` says that something acted on the id. How the command fared shows in `lastError`, read
    // after the dispatch.
    return json::Json{{"lastError", app.last_error ? json::Json(*app.last_error) : json::Json(nullptr)},
                      {"ok", true}};
}

std::optional<double> finite_number(const json::Json& params, std::string_view key) {
    const json::Json* v = member(params, key);
    if (!v || !v->is_number()) return std::nullopt;
    const double d = v->get<double>();
    // NaN has to go here, because std::clamp would hand it back unchanged.
    return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

std::optional<std::pair<double, double>> number_pair(const json::Json& v) {
    // Looks at the first two elements and lets a longer array pass; a caller that wants exactly
    // two checks the size itself.
    if (!v.is_array() || v.size() < 2 || !v[0].is_number() || !v[1].is_number()) return std::nullopt;
    return std::pair{v[0].get<double>(), v[1].get<double>()};
}

// Moves in a `drag` that gives no usable `steps`.
constexpr int kDefaultDragSteps = 8;
// Bounds the events a single request can cause.
constexpr int kMaxDragSteps = 200;

// Turns one request into a list of pointer steps, checks everything while building it, and only
// then feeds the steps to the session. A malformed request therefore fails before the canvas has
// seen an event.
ControlOutcome ui_pointer(AppState& app, const json::Json& params) {
    const engine::DocumentTab* tab =
        app.session.active < app.session.tabs.size() ? &app.session.tabs[app.session.active] : nullptr;
    // The floor keeps the divisions by zoom finite when a view reports zero.
    const double zoom = tab ? std::max(tab->view.zoom, 1e-9) : 1.0;
    // The point in page units; page coordinates win when both kinds are given. For a screen point,
    // take sx 300, canvas left edge 100, zoom 2, view centre 50 and view width 400: (300 - 100) /
    // 2 + 50 - 400 / 4 = 50, the centre of the view. With no file open a screen point stays at 0,
    // 0.
    std::pair<double, double> at;
    const json::Json* x = member(params, "x");
    const json::Json* y = member(params, "y");
    const json::Json* sx = member(params, "sx");
    const json::Json* sy = member(params, "sy");
    if (x && y && x->is_number() && y->is_number()) {
        at = {x->get<double>(), y->get<double>()};
    } else if (sx && sy && sx->is_number() && sy->is_number()) {
        // Window points: the canvas begins where this frame drew it, past the toolbar and the left panel.
        if (tab)
            at = {(sx->get<double>() - app.canvas_rect[0]) / zoom + tab->view.center_x -
                      tab->view.width / (2 * zoom),
                  (sy->get<double>() - app.canvas_rect[1]) / zoom + tab->view.center_y -
                      tab->view.height / (2 * zoom)};
    } else {
        return failure("pass x, y (page) or sx, sy (screen)");
    }
    // An absent pressure stays absent instead of turning into 0.
    auto clamp01 = [](std::optional<double> v) -> std::optional<double> {
        if (!v) return v;
        return std::clamp(*v, 0.0, 1.0);
    };
    const std::optional<double> pressure = clamp01(finite_number(params, "pressure"));
    // Used only by `drag`.
    const std::optional<double> pressure_to = clamp01(finite_number(params, "pressureTo"));
    std::string kind = "click";
    if (const json::Json* k = member(params, "kind"); k && k->is_string()) kind = k->get<std::string>();

    using Kind = engine::CanvasPointerEventKind;
    struct Step {
        Kind kind;
        std::pair<double, double> point;
        std::optional<double> pressure;
    };
    std::vector<Step> steps;
    if (kind == "click") {
        steps = {{Kind::Press, at, pressure}, {Kind::Release, at, pressure}};
    } else if (kind == "hover") {
        steps = {{Kind::Hover, at, pressure}};
    } else if (kind == "down") {
        // `down`, `move` and `up` each send a single event, so a client can spread one gesture
        // over several requests.
        steps = {{Kind::Press, at, pressure}};
    } else if (kind == "move") {
        steps = {{Kind::Drag, at, pressure}};
    } else if (kind == "up") {
        steps = {{Kind::Release, at, pressure}};
    } else if (kind == "drag") {
        const json::Json* to_value = member(params, "to");
        if (!to_value || !to_value->is_array()) return failure("drag needs `to: [x, y]`");
        auto to = number_pair(*to_value);
        // number_pair accepts longer arrays, so the exact length is tested here.
        if (!to || to_value->size() != 2) return failure("bad `to`");
        // A missing or unreadable `steps` gives 8; 0 is raised to 1, which keeps the division
        // below valid, and 1000 is cut to 200.
        int count = kDefaultDragSteps;
        if (auto n = unsigned_param(params, "steps"))
            count = static_cast<int>(std::clamp<std::uint64_t>(*n, 1, kMaxDragSteps));
        steps.push_back({Kind::Press, at, pressure});
        for (int j = 1; j <= count; ++j) {
            // From (0, 0) to (80, 40) in 8 steps, the first move lands on (10, 5). The last takes
            // `to` itself rather than the computed point, so rounding cannot leave the drag short
            // of its target.
            const double t = static_cast<double>(j) / count;
            std::pair<double, double> p = j == count ? *to
                                                     : std::pair{at.first + (to->first - at.first) * t,
                                                                 at.second + (to->second - at.second) * t};
            // Pressure runs evenly from the press to the end: 0.2 to 1.0 over 4 steps gives 0.4,
            // 0.6, 0.8 and 1.0. Without a starting pressure the moves carry none, even if
            // `pressureTo` is given.
            std::optional<double> pr;
            if (pressure) pr = *pressure + (pressure_to.value_or(*pressure) - *pressure) * t;
            steps.push_back({Kind::Drag, p, pr});
        }
        steps.push_back({Kind::Release, *to, pressure_to ? pressure_to : pressure});
    } else if (kind == "double") {
        steps = {{Kind::DoubleClick, at, pressure}};
    } else {
        return failure(fmt::format("unknown pointer kind `{}`", kind));
    }
    // Stops at the first step that fails; the steps already fed are not rolled back.
    for (const Step& step : steps) {
        // Each event gets its own copy of the request's parameters, so the remaining ones apply to
        // every step. The client's raw `pressure` is taken out and replaced by the clamped value
        // for this step, if it has one.
        json::Json event_params = params;
        if (event_params.is_object()) {
            event_params.erase("pressure");
            if (step.pressure) event_params["pressure"] = json::json_f64(*step.pressure);
        }
        const engine::CanvasPointerEvent event =
            pointer_event_from_params(step.kind, step.point.first, step.point.second, zoom, event_params);
        if (auto error = feed_pointer_event(app.session, event)) {
            drain_ui_requests(app);
            return failure(std::move(*error));
        }
    }
    drain_ui_requests(app);
    json::Json selection = json::Json::array();
    for (model::NodeId id : engine::selected_ids(app.session))
        selection.push_back(json::json_uint(id));
    // kToolNames is indexed by the value of the Tool enum, so the two must keep the same order.
    return json::Json{
        {"selection", std::move(selection)},
        {"tool", std::string(engine::kToolNames[static_cast<std::size_t>(app.session.tools.current)])}};
}

}  // namespace

std::string error_message_string(const engine::EngineError& error) {
    return error.text();
}

json::Json window_result(std::uint64_t window) {
    return json::Json{{"window", json::json_uint(window)}};
}

// A value of another type reads as missing. The text is copied out, so it may outlive `params`.
std::optional<std::string> param_string(const json::Json& params, std::string_view key) {
    const json::Json* v = member(params, key);
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

// Picks the handler by exact method name. It takes no guard and catches nothing itself;
// run_control_request adds both.
ControlOutcome ui_control(AppState& app, std::string_view method, const json::Json& params) {
    if (method == "engine.execute") return engine_execute(app, params);
    if (method == "engine.commands") {
        const engine::CommandRegistry* registry = app.session.registry;
        // A session with its own registry lists that registry's commands, any other the common
        // set.
        return command_catalogue_entries(registry ? registry->commands() : engine::all_commands());
    }
    if (method == "document.inspect")
        return engine::inspect_report(app.session, depth_param(params, 8), true_param(params, "allPages"));
    if (method == "node.get") return node_get(app, params);
    if (method == "window.list") {
        json::Json list = json::Json::array();
        // The main window comes first and is added by hand as id 0, since app.windows holds only
        // the others.
        list.push_back(window_entry_json(app, 0));
        for (const WindowRecord& w : app.windows)
            list.push_back(window_entry_json(app, w.id));
        // The tool windows after the document windows, with the window they belong to.
        for (const ToolWindowRecord& t : app.tool_windows)
            list.push_back(json::Json{{"id", json::json_uint(t.id)},
                                      {"owner", json::json_uint(t.owner)},
                                      {"size", json::Json::array({t.size.first, t.size.second})},
                                      {"title", tool_window_title(t.kind)},
                                      {"tool", tool_window_name(t.kind)}});
        return list;
    }
    if (method == "window.new") return window_new(app, params);
    if (method == "window.focus") return window_focus(app, params);
    if (method == "ui.inspect") return ui_state_snapshot(app);
    if (method == "ui.key") return ui_key(app, params);
    if (method == "ui.pointer") return ui_pointer(app, params);
    // Controller buttons go to the playing prototype: the presentation's, else the preview pane's.
    if (method == "ui.input") {
        // Null when nothing is playing, and ui_input is then given no key queue.
        PlayerState* playing = app.presenter ? app.presenter.get() : app.preview_player.get();
        return ui_input(app, params, playing ? &playing->pending_keys : nullptr);
    }
    if (method == "ui.set") return ui_set(app, params);
    if (method == "ui.type") return ui_type(app, params);
    if (method == "ui.menu.invoke") return ui_menu_invoke(app, params);
    if (method == "ui.render") return ui_render(app, params);
    if (method == "app.quit") return app_quit(app, params);
    return failure(fmt::format("unknown method `{}`", method));
}

namespace {

// Serves a request under the state's automation guard; a failure escaping it leaves "internal error".
template <class Answer, class Serve>
Answer guarded(AppState& app, Serve&& serve) {
    // Set in advance, so this is what the client receives if serving throws before there is an
    // answer to assign.
    Answer answer = tl::unexpected(std::string("internal error"));
    try {
        answer = engine::with_access_guard(app.access, std::forward<Serve>(serve));
    } catch (const std::exception& e) {
        // The error goes to the log and the status line, a repaint is requested to show it, and
        // recovery data is flushed where the platform offers that. The editor then carries on with
        // the next request.
        base::log(kUiLogTarget, base::LogLevel::Error, fmt::format("UI panic: {}", e.what()));
        set_status_owned(app, fmt::format("Internal error (please report): {}", e.what()));
        if (app.toolkit) app.toolkit->request_repaint(app.current_window);
        if (app.platform.flush_recovery) app.platform.flush_recovery(app.session);
    } catch (...) {
        // Covers thrown values not derived from std::exception, which have no message to show; the
        // steps are otherwise the same.
        base::log(kUiLogTarget, base::LogLevel::Error, "UI panic: panic");
        set_status_owned(app, "Internal error (please report): panic");
        if (app.toolkit) app.toolkit->request_repaint(app.current_window);
        if (app.platform.flush_recovery) app.platform.flush_recovery(app.session);
    }
    return answer;
}

}  // namespace

ControlOutcome run_control_request(AppState& app, std::string_view method, const json::Json& params) {
    return guarded<ControlOutcome>(app, [&] { return ui_control(app, method, params); });
}

// Runs a command under the guard without draining its interface requests, which stay in the
// session for the caller.
ControlOutcome run_engine_command(AppState& app, const json::Json& params) {
    return guarded<ControlOutcome>(app, [&] { return engine_command(app, params); });
}

namespace {

// `engine.execute` of `plugin.run` or `plugins.runLast`.
bool starts_plugin_run(const ControlRequest& request) {
    // Also true of a `plugin.run` that only asks after an earlier run; asked_run tells the two
    // apart later.
    if (request.method != "engine.execute") return false;
    const json::Json* command = member(request.params, "command");
    return command && command->is_string() &&
           (command->get_ref<const std::string&>() == "plugin.run" ||
            command->get_ref<const std::string&>() == "plugins.runLast");
}

// The `run` of `plugin.run`'s parameters: a client asking for the end of a run it was told goes on.
const json::Json* asked_run(const ControlRequest& request) {
    const json::Json* command = member(request.params, "command");
    if (!command || !command->is_string() || command->get_ref<const std::string&>() != "plugin.run")
        return nullptr;
    const json::Json* params = member(request.params, "params");
    // Returned whatever its type, so that a `run` that is not a string gets its own error instead
    // of starting a plug-in. The pointer looks into the request's parameters.
    return params ? member(*params, "run") : nullptr;
}

// Waits again for the run, or answers how it ended; never starts one.
void answer_run_end_request(AppState& app, ControlRequest& request, const json::Json& run) {
    if (!run.is_string()) {
        request.answer(tl::unexpected(
            std::string("`run` must be the id of a plug-in run that was said to be still running")));
        return;
    }
    const std::string& id = run.get_ref<const std::string&>();
    // Compared before the request is moved, because `run` and `id` both refer into its parameters.
    // Several clients can wait on one run, and each gets a fresh deadline.
    if (app.control_plugin_run && app.control_plugin_run->run == id) {
        app.control_plugin_run->waiting.push_back(ControlRunWaiter{
            std::move(request), std::chrono::steady_clock::now() + app.plugin_run_answer_wait});
        return;
    }
    // Searched from the newest end. The record is left in place, so the same run can be asked
    // about again.
    for (auto it = app.ended_control_runs.rbegin(); it != app.ended_control_runs.rend(); ++it)
        if (it->run == id) {
            request.answer(it->outcome);
            return;
        }
    request.answer(tl::unexpected(fmt::format(
        "no plug-in run `{}` is going on or has ended lately (the editor keeps the ends of the last {})", id,
        kKeptControlRunEnds)));
}

// A plug-in run goes on between frames as one from the menu does, after a first slice no longer than a
// frame's share: the window stays live, and the client is answered when the run ends, or told with the
// run's id that it goes on when its wait is up.
void answer_plugin_run_request(AppState& app, ControlRequest& request) {
    // A run that ended or was cancelled since the last frame has not told its clients yet: its end is
    // kept before anything is asked of it.
    if (!app.session.plugin_run) deliver_finished_commands(app, app.toolkit);
    if (const json::Json* run = asked_run(request)) {
        answer_run_end_request(app, request, *run);
        return;
    }
    // The shorter slice applies to this one call, and the old value is put back right after it.
    // run_control_request turns exceptions into an error answer, so the restoring line is reached
    // even when the command throws.
    const auto handover = std::exchange(app.session.plugin_run_handover, engine::kPluginSliceEachFrame);
    ControlOutcome outcome = run_control_request(app, request.method, request.params);
    app.session.plugin_run_handover = handover;
    // Points into `outcome`, so it has to be read before `outcome` is moved into an answer.
    const json::Json* running = outcome ? member(*outcome, "running") : nullptr;
    // Failures and runs that finished within the first slice are answered at once. Waiting needs
    // both a run in the session and `running: true` in the outcome.
    if (!app.session.plugin_run || !running || !running->is_boolean() || !running->get<bool>()) {
        request.answer(std::move(outcome));
        return;
    }
    // The start time keeps ids apart across runs of the editor.
    const auto started =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // The id joins the start time in hexadecimal and a counter: a start at 255 seconds and the
    // first run would give `ff-1`. The null is the place for the warnings, filled in below.
    ControlPluginRun waiting{fmt::format("{:x}-{}", started, ++app.control_runs_started),
                             engine::plugin_run_name(*app.session.plugin_run),
                             nullptr,
                             {}};
    // Kept with the run, because this first outcome is not sent to the client.
    if (const json::Json* warnings = member(*outcome, "warnings")) waiting.warnings = *warnings;
    // Deadlines use the steady clock, so setting the system time neither shortens nor lengthens
    // the wait. The request is moved away here and must not be touched afterwards.
    waiting.waiting.push_back(
        ControlRunWaiter{std::move(request), std::chrono::steady_clock::now() + app.plugin_run_answer_wait});
    app.control_plugin_run = std::move(waiting);
}

}  // namespace

// Either answers the request or moves it into the list of a plug-in run to be answered later, so
// the caller must not rely on its contents after the call.
void answer_control_request(AppState& app, ControlRequest& request) {
    if (starts_plugin_run(request)) {
        answer_plugin_run_request(app, request);
        return;
    }
    if (request.method != "node.get") {
        request.answer(run_control_request(app, request.method, request.params));
        return;
    }
    // A deep report is most of its answer: written as text, it never becomes a tree.
    using Written = tl::expected<std::string, std::string>;
    // Runs under the same guard as the other methods. If the report throws halfway, the partial
    // text is lost and the client gets the internal error.
    Written written = guarded<Written>(app, [&]() -> Written {
        auto asked = asked_layer(app, request.params);
        if (!asked) return tl::unexpected(std::move(asked.error()));
        std::string text;
        engine::append_node_report_text(text, *asked->doc, asked->id, asked->depth);
        return text;
    });
    if (!written) {
        request.answer(tl::unexpected(std::move(written.error())));
        return;
    }
    request.answer_written(std::move(*written));
}

// `files` follows the order of the session's tabs, not the order in the window's own record.
json::Json window_entry_json(const AppState& app, std::uint64_t window) {
    const engine::DocumentTab* active = active_tab_of(app, window);
    json::Json files = json::Json::array();
    for (const auto& tab : app.session.tabs)
        if (shown_in(app, window, tab.id)) files.push_back(document_name(tab));
    // Kept when the window has no active file. Otherwise the title is the file's name, with a
    // bullet after it while there are unsaved changes.
    std::string title = "Pelto";
    if (active) {
        title = document_name(*active);
        if (engine::has_unsaved_changes(*active)) title += " \u2022";
    }
    return json::Json{{"active", active ? json::Json(document_name(*active)) : json::Json(nullptr)},
                      {"files", std::move(files)},
                      {"focused", app.focused_window == window},
                      {"id", json::json_uint(window)},
                      {"main", window == 0},
                      {"title", std::move(title)}};
}

// Turns premultiplied RGBA pixels into a PNG with straight alpha, then writes it to `path` or,
// without one, returns it as base64 in the answer.
ControlOutcome screenshot_result(const ScreenshotImage& image, const std::optional<std::string>& path) {
    const std::uint64_t w = image.width, h = image.height;
    // Dividing instead of multiplying catches a size whose byte count would overflow 64 bits; the
    // test for a zero width keeps the division valid.
    if (w != 0 && h > (UINT64_MAX / 4) / w) return failure("bad screenshot buffer");
    const std::uint64_t need = w * h * 4;
    // A longer buffer is accepted and its surplus left out of the copy; a shorter one would be
    // read past its end.
    if (image.pixels.size() < need) return failure("bad screenshot buffer");
    std::vector<std::uint8_t> straight(image.pixels.begin(),
                                       image.pixels.begin() + static_cast<std::ptrdiff_t>(need));
    for (std::size_t i = 0; i < straight.size(); i += 4) {
        const std::uint8_t a = straight[i + 3];
        // Alpha 0 would divide by zero and has no colour to recover; at 255 the factor is 1 and
        // nothing would change.
        if (a == 0 || a == 255) continue;
        const float k = 255.0f / static_cast<float>(a);
        for (std::size_t c = 0; c < 3; ++c) {
            // The half rounds to nearest: a channel of 64 at alpha 128 gives 64 * 1.9921875 + 0.5
            // = 128. The clamp below is for a channel larger than its alpha, such as 200 at alpha
            // 100, which would come to 510.
            const float v = static_cast<float>(straight[i + c]) * k + 0.5f;
            straight[i + c] = static_cast<std::uint8_t>(std::min(255.0f, std::max(0.0f, v)));
        }
    }
    auto png = render::encode_png_rgba(straight, image.width, image.height, std::nullopt);
    if (!png) return failure(png.error());
    const std::string_view bytes(reinterpret_cast<const char*>(png->data()), png->size());
    if (!path)
        return json::Json{{"data", base::base64_encode(bytes)},
                          {"format", "png"},
                          {"height", json::json_uint(h)},
                          {"width", json::json_uint(w)}};
    // With a path the answer names the file and leaves out the image data; a failed write is
    // reported in place of the answer.
    if (auto written = engine::write_file_checked(*path, bytes); !written)
        return failure(written.error().text());
    return json::Json{{"height", json::json_uint(h)}, {"path", *path}, {"width", json::json_uint(w)}};
}

json::Json command_catalogue_entries(std::span<const engine::CommandRecord> records) {
    json::Json out = json::Json::array();
    for (const engine::CommandRecord& r : records) {
        auto shortcut = engine::shortcut_for(r.id, true);
        auto menu = engine::menu_of_command(r.id);
        // A command without a menu or shortcut gets null there, so each entry has the same keys.
        out.push_back(
            json::Json{{"id", std::string(r.id)},
                       {"label", std::string(r.title)},
                       {"menu", menu ? json::Json(std::string(*menu)) : json::Json(nullptr)},
                       {"params", std::string(r.params)},
                       {"shortcut", shortcut ? json::Json(std::string(*shortcut)) : json::Json(nullptr)},
                       {"undoable", r.mutates}});
    }
    return out;
}

}  // namespace brendosta::ui
