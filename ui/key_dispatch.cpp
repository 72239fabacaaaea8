/*
 * Routes a frame's keyboard events either to the open text edit or to the canvas, and turns key
 * chords into commands. In canvas mode a key is offered in turn to the selection box, the engine's
 * canvas handler, the key bindings, the layer tree, the arrow commands and the opacity digits, and
 * the first taker ends the search. Engine calls that act on the session are followed by
 * drain_ui_requests, so what they ask of the interface is handled before the next event. Much of
 * the state lives in AppState between frames, such as the selection box and the last opacity
 * digit.
 */
#include "ui/key_dispatch.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/cmd/text/text_edit_session.h"
#include "engine/cmd/tool/canvas_events.h"
#include "engine/cmd/tool/canvas_keys.h"
#include "engine/keys/key_bindings.h"
#include "model/tree.h"
#include "ui/panels/layers/left_panel.h"
#include "ui/ui_requests.h"

namespace brendosta::ui {

namespace {

// The bindings of this platform: Linux is not macOS.
constexpr bool kNonMac = true;

// Null when the active index is past the end, as with no tabs open. The pointer goes into the tab
// list, so it should be fetched again after a command that may change the list.
engine::DocumentTab* active_tab(AppState& app) {
    return app.session.active < app.session.tabs.size() ? &app.session.tabs[app.session.active] : nullptr;
}

bool editing_text(AppState& app) {
    const engine::DocumentTab* tab = active_tab(app);
    return tab && tab->text_edit.has_value();
}

// Punctuation the layout may need Shift for: the chord is looked up without it then.
bool shift_dropped(const KeyboardEvent& e) {
    static constexpr std::array<std::string_view, 11> kPunctuation = {
        "Comma", "Backslash", "Slash",  "OpenBracket", "CloseBracket", "Backtick",
        "Minus", "Period",    "Equals", "Semicolon",   "Quote"};
    // Where a layout types a slash with Shift+7, `key` is "Slash" and `physical` is "7": they
    // differ, so Shift is taken as part of typing the character. With "Slash" for both, Shift
    // stays in the chord. An unknown physical key also keeps Shift.
    return std::find(kPunctuation.begin(), kPunctuation.end(), e.key) != kPunctuation.end() &&
           !e.physical.empty() && e.physical != e.key;
}

// The callers pass context 1 while text is edited and 0 on the canvas. Null means that no command
// has this chord.
const engine::KeyBinding* binding_for(const KeyboardEvent& e, std::uint8_t context) {
    engine::KeyModifiers mods;
    mods.shift = e.shift && !shift_dropped(e);
    mods.alt = e.alt;
    mods.cmd = e.cmd;
    mods.ctrl = e.ctrl;
    return engine::command_for_key_chord(kNonMac, context, e.key, mods);
}

void status_of(AppState& app, const engine::EngineError& error) {
    set_status_owned(app, error.text());
}

// While the pen state holds a value, Enter and the delete shortcut confirm the current step
// instead of doing their usual work.
bool tool_action_pending(const AppState& app) {
    return app.session.tools.pen.has_value();
}

// Boolean operations count here, which matters when several layers are selected;
// run_shortcut_command leaves them out again for a single one.
bool vector_editable(const model::Node& n) {
    const auto& k = n.kind;
    return model::is_kind<model::Rectangle>(k) || model::is_kind<model::Ellipse>(k) ||
           model::is_kind<model::Polygon>(k) || model::is_kind<model::Star>(k) ||
           model::is_kind<model::Line>(k) || model::is_kind<model::Vector>(k) ||
           model::is_kind<model::BooleanOp>(k);
}

void text_mode_key(AppState& app, const KeyboardEvent& e, bool& swallow) {
    const bool command = e.cmd || e.ctrl;
    // Shift alone does not lead to a lookup, so a capital letter is never mistaken for a shortcut
    // while typing.
    if (e.cmd || e.alt || e.ctrl) {
        if (const engine::KeyBinding* b = binding_for(e, 1)) {
            // The same key press may also arrive as typed text. The flag makes key_dispatch drop
            // the next text event of this frame, so the shortcut's letter is not inserted.
            swallow = true;
            run_ui_command(app, b->id, json::Json::object());
            return;
        }
    }
    std::string name;
    if (e.key == "Down" || e.key == "Left" || e.key == "Right" || e.key == "Up" || e.key == "Escape" ||
        e.key == "Tab" || e.key == "Backspace" || e.key == "Delete" || e.key == "Home" || e.key == "End") {
        name = e.key;
    } else if (e.key == "Enter") {
        if (command) {
            if (auto r = engine::finish_text_edit(app.session); !r) status_of(app, r.error());
            drain_ui_requests(app);
            return;
        }
        name = "Enter";
    } else if (e.key == "A" && command) {
        name = "SelectAll";
    } else if (e.key == "Z" && command) {
        (void)engine::finish_text_edit(app.session);
        drain_ui_requests(app);
        // The edit is finished before this runs, so that undo or redo works on the document's
        // history and not inside an open text edit.
        run_ui_command(app, e.shift ? "edit.redo" : "edit.undo", json::Json::object());
        return;
    } else {
        return;  // typed characters come as text
    }
    // The command modifier means a different thing for each group of keys: Ctrl+Left sets `word`
    // and Ctrl+Home sets `boundary`. The two are never both true.
    const bool boundary_key = name == "Home" || name == "End";
    const bool word = !boundary_key && command;
    const bool boundary = boundary_key && command;
    if (auto r = engine::text_edit_key(app.session, name, e.shift, word, boundary); !r)
        status_of(app, r.error());
    drain_ui_requests(app);
}

// The keyboard selection box: arrows move or size it, Enter selects what it holds, Escape ends it.
// Whether the key was used.
bool selection_box_key(AppState& app, const KeyboardEvent& e) {
    if (!app.selection_box) return false;
    geom::Rect& box = *app.selection_box;
    const engine::DocumentTab* tab = active_tab(app);
    // The floor keeps the division below finite at a zoom of zero. Steps are constant on screen:
    // at zoom 2 an arrow moves 5 document units, or 25 with Shift and Cmd.
    const double zoom = tab ? std::max(tab->view.zoom, 1e-6) : 1.0;
    const double step = (e.shift && e.cmd ? 50.0 : 10.0) / zoom;
    double dx = 0, dy = 0;
    if (e.key == "Down") dy = step;
    if (e.key == "Up") dy = -step;
    if (e.key == "Right") dx = step;
    if (e.key == "Left") dx = -step;
    if (dx != 0 || dy != 0) {
        // Without Shift or Cmd both corners move, which shifts the box. With either one the first
        // corner stays and only the second moves, which changes the size.
        if (!e.shift && !e.cmd) {
            box.x0 += dx;
            box.y0 += dy;
        }
        box.x1 += dx;
        box.y1 += dy;
        return true;
    }
    if (e.key == "Escape") {
        app.selection_box.reset();
        return true;
    }
    if (e.key == "Enter") {
        // `box` refers into the optional that is reset next, so its values are copied out first.
        const geom::Rect b = box;
        app.selection_box.reset();
        // JSON has no number for infinity or NaN, so such a coordinate is sent as null.
        auto number = [](double v) { return std::isfinite(v) ? json::Json(v) : json::Json(nullptr); };
        run_ui_command(app, "select.area",
                       json::Json{{"x", number(b.x0)},
                                  {"y", number(b.y0)},
                                  {"width", number(b.x1 - b.x0)},
                                  {"height", number(b.y1 - b.y0)},
                                  {"add", e.shift},
                                  {"deep", e.cmd}});
        return true;
    }
    return false;
}

void canvas_mode_key(AppState& app, const KeyboardEvent& e, double now) {
    // The selection box comes first, or its arrows, Enter and Escape would reach the canvas
    // handler and the bindings instead.
    if (selection_box_key(app, e)) return;
    auto used = engine::handle_canvas_key(app.session, e.key, e.shift, e.alt, e.cmd);
    drain_ui_requests(app);
    if (!used) {
        status_of(app, used.error());
        return;
    }
    if (*used) return;

    if (const engine::KeyBinding* b = binding_for(e, 0)) {
        const std::string_view id = b->id;
        const bool repeats =
            id == "edit.undo" || id == "edit.redo" || id == "view.zoomIn" || id == "view.zoomOut";
        // Holding a key repeats undo, redo and zoom. For other bound commands the repeat is used
        // up here, so it neither runs them again nor falls through to the handling below.
        if (e.repeat && !repeats) return;
        run_shortcut_command(app, id);
        return;
    }

    int dx = 0, dy = 0;
    if (e.key == "Down") dy = 1;
    if (e.key == "Up") dy = -1;
    if (e.key == "Left") dx = -1;
    if (e.key == "Right") dx = 1;
    if ((dx != 0 || dy != 0) && app.left_panel.layer_tree_focused && !e.cmd && !e.alt) {
        // The layer tree has the arrows while it holds the keyboard.
        std::vector<UiStep> steps;
        // Direction codes for the tree: 0 is down, 1 left, 2 right and 3 up. One event sets one
        // axis at most, so the order of the tests cannot hide a direction.
        const int direction = dy > 0 ? 0 : dx < 0 ? 1 : dx > 0 ? 2 : 3;
        // A false return lets the arrow go on to pan or nudge as if the tree had no focus.
        if (layer_tree_key_nav(app.left_panel, tree_view(app), direction, e.shift, steps)) {
            run_ui_steps(app, steps);
            return;
        }
    }
    if (dx != 0 || dy != 0) {
        const engine::DocumentTab* tab = active_tab(app);
        const bool selected = tab && !tab->selection.empty();
        // Arrows pan the view when nothing is selected, move the selection otherwise, and resize
        // it with Cmd. Shift+Right on a selection sends dx 1, dy 0 and big true; the command
        // decides how far that is.
        if (!selected)
            run_ui_command(app, "view.pan", json::Json{{"dx", dx}, {"dy", dy}, {"big", e.shift}});
        else if (!e.cmd)
            run_ui_command(app, "transform.nudge", json::Json{{"dx", dx}, {"dy", dy}, {"big", e.shift}});
        else
            run_ui_command(app, "transform.nudgeSize", json::Json{{"dw", dx}, {"dh", dy}, {"big", e.shift}});
        return;
    }
    const bool plain = !e.shift && !e.alt && !e.cmd && !e.ctrl;
    // Repeats are left out because a held 5 would otherwise pair with itself and turn into 55.
    if (plain && !e.repeat && opacity_digit_key(app, e.key, now)) return;
    if (e.key == "Enter" && tool_action_pending(app)) {
        (void)engine::confirm_edit_step(app.session);
        drain_ui_requests(app);
    }
}

}  // namespace

void run_shortcut_command(AppState& app, std::string_view id) {
    engine::DocumentTab* tab = active_tab(app);
    if (id == "select.children") {
        // With a shape tool active, the shortcut places a shape and the selection is not looked
        // at.
        if (engine::is_shape_tool(app.session.tools.current)) {
            run_ui_command(app, "tool.place", json::Json::object());
            return;
        }
        const model::Document* doc = tab ? tab->document.get() : nullptr;
        // A copy, because the commands run below may change the tab's selection.
        std::vector<model::NodeId> ids = tab ? tab->selection : std::vector<model::NodeId>{};
        auto node = [&](model::NodeId n) { return doc ? doc->nodes.find(n) : nullptr; };
        // One missing or unsuitable layer is enough to fall back to the plain command for the
        // whole selection.
        const bool all_vector = ids.size() > 1 && std::all_of(ids.begin(), ids.end(), [&](model::NodeId n) {
                                    const model::Node* nd = node(n);
                                    return nd && vector_editable(*nd);
                                });
        if (all_vector) {
            json::Json list = json::Json::array();
            for (model::NodeId n : ids)
                list.push_back(json::json_uint(n));
            run_ui_command(app, "vector.edit.begin", json::Json{{"ids", std::move(list)}});
            return;
        }
        if (ids.size() == 1 && node(ids[0])) {
            const model::Node& n = *node(ids[0]);
            if (model::is_kind<model::Text>(n.kind)) {
                (void)engine::begin_text_edit(app.session, ids[0], std::nullopt, false);
                drain_ui_requests(app);
                return;
            }
            // A single boolean operation passes on to select.children, so its parts can be
            // reached, while the other vector kinds open for point editing.
            if (vector_editable(n) && !model::is_kind<model::BooleanOp>(n.kind)) {
                run_ui_command(app, "vector.edit.begin", json::Json{{"id", json::json_uint(ids[0])}});
                return;
            }
        }
        run_ui_command(app, id, json::Json::object());
        return;
    }
    if (id == "select.none") {
        // The engine decides what a single Escape undoes. The context menu is closed in any case,
        // even when that step fails.
        if (auto r = engine::escape_key_step(app.session); !r) status_of(app, r.error());
        drain_ui_requests(app);
        app.context_menu.reset();
        return;
    }
    if (id == "edit.delete" && tool_action_pending(app)) {
        (void)engine::confirm_edit_step(app.session);
        drain_ui_requests(app);
        return;
    }
    run_ui_command(app, id, json::Json::object());
}

bool opacity_digit_key(AppState& app, std::string_view key, double time) {
    if (key.size() != 1 || key[0] < '0' || key[0] > '9') return false;
    const engine::DocumentTab* tab = active_tab(app);
    if (!app.session.prefs.number_keys_opacity || !tab || tab->selection.empty()) return false;
    const int digit = key[0] - '0';
    std::string entry(1, key[0]);
    // The first digit takes effect at once and the second replaces it. A 4 at 1.0 s sends "4", and
    // a 5 at 1.5 s sends "45". The stored digit is then cleared, so a 6 at 1.8 s starts a new
    // value.
    if (app.last_opacity_digit && time - app.last_opacity_digit->second <= 0.6) {
        entry = std::string(1, static_cast<char>('0' + app.last_opacity_digit->first)) + entry;
        app.last_opacity_digit.reset();
    } else {
        app.last_opacity_digit = std::pair{digit, time};
    }
    run_ui_command(app, "object.opacityKeys", json::Json{{"digits", entry}});
    return true;
}

void key_dispatch(AppState& app, std::span<const KeyboardEvent> events, double now, bool skip) {
    // The whole frame's events are dropped here, not kept for later.
    if (skip || app.palette_open) return;
    if (editing_text(app)) {
        // Lives for one call, so a shortcut cannot swallow text that arrives in a later frame.
        bool swallow = false;
        for (const KeyboardEvent& e : events) {
            if (!editing_text(app)) break;  // the edit ended: the rest waits for the canvas
            if (e.kind == KeyboardEvent::Kind::text) {
                if (std::exchange(swallow, false)) continue;
                if (auto r = engine::apply_text_edit(app.session, e.text); !r) status_of(app, r.error());
                drain_ui_requests(app);
            } else {
                text_mode_key(app, e, swallow);
            }
        }
        return;
    }
    // Text events are ignored here, since even the opacity digits are read from key presses.
    for (const KeyboardEvent& e : events)
        if (e.kind == KeyboardEvent::Kind::key) canvas_mode_key(app, e, now);
}

}  // namespace brendosta::ui
