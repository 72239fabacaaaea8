/*
 * Turns one frame's keyboard events into text edits, canvas actions and UI commands. key_dispatch
 * takes the pending paste, then sends the batch down one of two paths: text_mode while the active
 * tab has a text edit, canvas_mode otherwise. Both look chords up through binding_for, with
 * context 0 for the canvas's bindings and 1 for those of text editing. On the canvas path a key
 * passes along a chain of takers, and the first to use it ends its handling. Engine calls that
 * change the session are followed by drain_ui_requests before the next event is looked at.
 */
#include "ui/shell/key_dispatch.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/cmd/text/text_edit_session.h"
#include "engine/cmd/tool/canvas_clicks.h"
#include "engine/cmd/tool/canvas_events.h"
#include "engine/cmd/tool/canvas_keys.h"
#include "engine/keys/key_bindings.h"
#include "engine/live/live.h"
#include "model/node_geometry.h"
#include "model/tree.h"
#include "text/caret.h"
#include "text/layout_cache.h"
#include "ui/canvas/canvas_input.h"
#include "ui/menus/clipboard_paste.h"
#include "ui/menus/interface_dispatch.h"
#include "ui/panels/layers/left_panel.h"
#include "ui/state/ui_requests.h"

namespace brendosta::ui {

namespace {

// The bindings of this platform: Linux is not macOS.
constexpr bool kNonMac = true;

bool editing_text(AppState& app) {
    const engine::DocumentTab* tab = active_tab(app);
    return tab && tab->text_edit.has_value();
}

// Punctuation the layout may need Shift for: the chord is looked up without it then.
bool shift_dropped(const KeyboardEvent& e) {
    static constexpr std::array<std::string_view, 11> kPunctuation = {
        "Comma", "Backslash", "Slash",  "OpenBracket", "CloseBracket", "Backtick",
        "Minus", "Period",    "Equals", "Semicolon",   "Quote"};
    // Shift is dropped only when the layout's key differs from the US key at that place. "Slash"
    // typed on the physical "7" key loses Shift, since Shift was needed to produce it; "Slash" on
    // the physical "Slash" key keeps it, so a Shift chord there can still match. An unknown
    // physical key keeps Shift too.
    return std::find(kPunctuation.begin(), kPunctuation.end(), e.key) != kPunctuation.end() &&
           !e.physical.empty() && e.physical != e.key;
}

// Null when the chord has no binding in the context, so callers test the pointer before reading
// the id.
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

// Only a pen path in progress counts as pending; it changes what Enter and edit.delete do.
bool tool_action_pending(const AppState& app) {
    return app.session.tools.pen.has_value();
}

// The kinds that "vector.edit.begin" is run for. A BooleanOp counts here, but run_shortcut_command
// leaves it out when it is the only layer selected.
bool vector_editable(const model::Node& n) {
    const auto& k = n.kind;
    return model::is_kind<model::Rectangle>(k) || model::is_kind<model::Ellipse>(k) ||
           model::is_kind<model::Polygon>(k) || model::is_kind<model::Star>(k) ||
           model::is_kind<model::Line>(k) || model::is_kind<model::Vector>(k) ||
           model::is_kind<model::BooleanOp>(k);
}

// An unset hook counts as "not used". The test comes first because calling an empty std::function
// throws.
bool hook(const std::function<bool()>& f) {
    return f && f();
}

// The platform's copy and cut while text is edited: the selected characters to the clipboard.
void text_copy(AppState& app, bool cut) {
    const std::optional<std::string> text = engine::selected_text(app.session);
    // Without selected characters the clipboard keeps its content, and a cut sends no Delete to
    // the edit.
    if (!text || text->empty()) return;
    if (app.platform.clipboard_set_text) app.platform.clipboard_set_text(*text);
    if (cut) (void)engine::text_edit_key(app.session, "Delete", false, false, false);
    drain_ui_requests(app);
}

void text_paste(AppState& app, const std::string& text) {
    if (text.empty()) return;
    if (auto r = engine::apply_text_edit(app.session, text); !r) status_of(app, r.error());
    drain_ui_requests(app);
}

bool composing(const AppState& app) {
    return engine::preedit_preview(app.session).has_value();
}

// Handles one key press during a text edit. `swallow` is set when a chord was used here, so that
// text_mode drops the next text event instead of typing the chord's letter into the layer.
void text_mode_key(AppState& app, const KeyboardEvent& e, bool& swallow) {
    if (composing(app)) return;  // the input method has the keys
    const bool command = e.cmd || e.ctrl;
    if (e.cmd || e.alt || e.ctrl) {
        // This platform sends no clipboard events: the canvas's clipboard chords stand for them.
        if (const engine::KeyBinding* b = binding_for(e, 0); b && !e.repeat) {
            if (b->id == "edit.copy" || b->id == "edit.cut") {
                swallow = true;
                return text_copy(app, b->id == "edit.cut");
            }
            if (b->id == "edit.paste") {
                swallow = true;
                const PlatformServices& c = app.platform;
                // With no clipboard service or no text on the clipboard nothing is inserted, but
                // the chord still counts as used.
                if (auto text = c.clipboard_text ? c.clipboard_text() : std::nullopt) text_paste(app, *text);
                return;
            }
        }
        if (const engine::KeyBinding* b = binding_for(e, 1)) {
            swallow = true;
            dispatch_ui_command(app, b->id);
            return;
        }
    }
    std::string name;
    if (e.key == "Down" || e.key == "Left" || e.key == "Right" || e.key == "Up" || e.key == "Escape" ||
        e.key == "Tab" || e.key == "Backspace" || e.key == "Delete" || e.key == "Home" || e.key == "End") {
        name = e.key;
    } else if (e.key == "Enter") {
        // Enter with Cmd or Ctrl ends the edit; without them it is passed to the edit as a key
        // like the others.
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
        // The edit is finished before undo or redo runs, so the command does not run in the middle
        // of typing.
        drain_ui_requests(app);
        run_ui_command(app, e.shift ? "edit.redo" : "edit.undo", json::Json::object());
        return;
    } else {
        return;  // typed characters come as text
    }
    // Cmd or Ctrl means "by word" for most keys but "to the boundary" for Home and End: Ctrl+Left
    // gives word = true and boundary = false, Ctrl+Home gives word = false and boundary = true,
    // and Home alone leaves both false.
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
    // The floor on the zoom keeps the division below from dividing by zero.
    const double zoom = tab ? std::max(tab->view.zoom, 1e-6) : 1.0;
    // The step is a screen distance turned into page units, so the box moves equally far on screen
    // at any usual zoom: at zoom 2 an arrow moves it 10 / 2 = 5 units, and with Shift and Cmd
    // together 50 / 2 = 25.
    const double step = (e.shift && e.cmd ? 50.0 : 10.0) / zoom;
    double dx = 0, dy = 0;
    if (e.key == "Down") dy = step;
    if (e.key == "Up") dy = -step;
    if (e.key == "Right") dx = step;
    if (e.key == "Left") dx = -step;
    if (dx != 0 || dy != 0) {
        // Without Shift and Cmd both corners move and the size stays. With either one held only
        // the x1, y1 corner moves, which resizes the box.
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
        // Copied before the reset because `box` refers into the optional and must not be read once
        // that is emptied.
        const geom::Rect b = box;
        app.selection_box.reset();
        // JSON has no NaN or infinity, so a coordinate that is not finite is sent as null.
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

// Offers the key in a fixed order: hooks, selection box, comments, the engine's canvas keys,
// bindings, then arrows and digits. Moving a step changes who wins a key; for instance, Escape
// ends an open selection box before the engine could act on it.
void canvas_mode_key(AppState& app, const KeyboardEvent& e, double now) {
    const KeyboardHooks& hooks = app.menus.keyboard;
    if (e.key == "Escape" && (hook(hooks.close_interaction_editor) || hook(hooks.cancel_spacing_drag)))
        return;
    if (selection_box_key(app, e)) return;
    const bool plain = !e.shift && !e.alt && !e.cmd && !e.ctrl;
    if ((e.key == "Delete" || e.key == "Backspace") && plain &&
        (hook(hooks.remove_gradient_stop) || hook(hooks.remove_interaction)))
        return;
    // With the Comment tool Up and Down step through the comments (the comment overlays take them).
    if (app.session.tools.current == engine::Tool::comment && plain && (e.key == "Up" || e.key == "Down"))
        return;
    // Escape closes an open comment card or draft first (the comment overlays take it).
    if (e.key == "Escape" && plain && (app.comments.open_thread || app.comment_draft)) return;
    // The result has three outcomes: an error is shown and ends the key, true means the canvas
    // used it, and false lets it go on to the bindings and the fallbacks below.
    auto used = engine::handle_canvas_key(app.session, e.key, e.shift, e.alt, e.cmd);
    drain_ui_requests(app);
    if (!used) {
        status_of(app, used.error());
        return;
    }
    if (*used) return;
    // A pending tool action (a pen path being drawn) takes Enter before the key's binding would.
    if (e.key == "Enter" && tool_action_pending(app)) {
        (void)engine::confirm_edit_step(app.session);
        drain_ui_requests(app);
        return;
    }

    // A bound chord ends here even when it does nothing, as with an ignored repeat, so the arrow
    // and digit handling below sees only chords without a binding.
    if (const engine::KeyBinding* b = binding_for(e, 0)) {
        const std::string_view id = b->id;
        // The clipboard's events do their work.
        if (id == "edit.cut" || id == "edit.copy" || id == "edit.paste") return;
        // Holding the key down repeats these four commands only; the others run once per press.
        const bool repeats =
            id == "edit.undo" || id == "edit.redo" || id == "view.zoomIn" || id == "view.zoomOut";
        if (e.repeat && !repeats) return;
        // While a spacing drag can be cancelled, undo and redo cancel it and leave the history
        // alone.
        if ((id == "edit.undo" || id == "edit.redo") && hook(hooks.cancel_spacing_drag)) return;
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
        // Direction codes for layer_tree_key_nav: 0 down, 1 left, 2 right, 3 up. If the tree does
        // not use the arrow, it falls through to pan or nudge.
        const int direction = dy > 0 ? 0 : dx < 0 ? 1 : dx > 0 ? 2 : 3;
        if (layer_tree_key_nav(app.left_panel, tree_view(app), direction, e.shift, steps)) {
            run_ui_steps(app, steps);
            return;
        }
    }
    if (dx != 0 || dy != 0) {
        const engine::DocumentTab* tab = active_tab(app);
        // Without a selection the arrows pan the view. With one they nudge it, or resize it when
        // Cmd is held: Shift+Right sends dx = 1, dy = 0, big = true to "transform.nudge".
        const bool selected = tab && !tab->selection.empty();
        if (!selected)
            run_ui_command(app, "view.pan", json::Json{{"dx", dx}, {"dy", dy}, {"big", e.shift}});
        else if (!e.cmd)
            run_ui_command(app, "transform.nudge", json::Json{{"dx", dx}, {"dy", dy}, {"big", e.shift}});
        else
            run_ui_command(app, "transform.nudgeSize", json::Json{{"dw", dx}, {"dh", dy}, {"big", e.shift}});
        return;
    }
    // Repeats are kept out so that holding 5 is not read as typing 5 twice, which would make 55.
    if (plain && !e.repeat && opacity_digit_key(app, e.key, now)) return;
}

}  // namespace

// Gives select.children, select.none and edit.delete a meaning that depends on the tool, the
// selection and the pending action. Other ids, and cases none of the branches take, go to
// dispatch_ui_command unchanged.
void run_shortcut_command(AppState& app, std::string_view id) {
    engine::DocumentTab* tab = active_tab(app);
    if (id == "select.children") {
        // With a shape tool active the key places a shape, whatever is selected.
        if (engine::is_shape_tool(app.session.tools.current)) {
            run_ui_command(app, "tool.place", json::Json::object());
            return;
        }
        const model::Document* doc = tab ? tab->document.get() : nullptr;
        std::vector<model::NodeId> ids = tab ? tab->selection : std::vector<model::NodeId>{};
        auto node = [&](model::NodeId n) { return doc ? doc->nodes.find(n) : nullptr; };
        // Needs at least two layers, each found in the document and each editable. One text layer
        // or one missing id among them sends the whole selection to the general command instead.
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
            // A single BooleanOp is not opened for vector editing; it goes to the general command
            // below.
            if (vector_editable(n) && !model::is_kind<model::BooleanOp>(n.kind)) {
                run_ui_command(app, "vector.edit.begin", json::Json{{"id", json::json_uint(ids[0])}});
                return;
            }
        }
        dispatch_ui_command(app, id);
        return;
    }
    if (id == "select.none") {
        // One press does one thing: it closes the interaction editor, or stops following, or takes
        // one engine escape step. Only the last of these also closes the context menu.
        if (hook(app.menus.keyboard.close_interaction_editor)) return;
        // While following somebody, Escape only stops following.
        if (engine::collab_state(app.session).followed) {
            run_ui_command(app, "collab.follow", json::Json::object());
            return;
        }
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
    dispatch_ui_command(app, id);
}

// Returns whether the digit was used. It needs the preference turned on and a selection, and
// leaves other keys untouched.
bool opacity_digit_key(AppState& app, std::string_view key, double time) {
    if (key.size() != 1 || key[0] < '0' || key[0] > '9') return false;
    const engine::DocumentTab* tab = active_tab(app);
    if (!app.session.prefs.number_keys_opacity || !tab || tab->selection.empty()) return false;
    const int digit = key[0] - '0';
    std::string entry(1, key[0]);
    // The first digit is applied at once and a quick second one replaces it with the pair: "4" at
    // 10.0 s sends "4", then "5" at 10.5 s sends "45". The entry stays text, so "0" then "5" gives
    // "05". Clearing the memory after a pair makes a third digit start a new value.
    if (app.last_opacity_digit && time - app.last_opacity_digit->second <= 0.6) {
        entry = std::string(1, static_cast<char>('0' + app.last_opacity_digit->first)) + entry;
        app.last_opacity_digit.reset();
    } else {
        app.last_opacity_digit = std::pair{digit, time};
    }
    run_ui_command(app, "object.opacityKeys", json::Json{{"digits", entry}});
    return true;
}

void text_triple_click(AppState& app, float x, float y) {
    engine::DocumentTab* tab = active_tab(app);
    if (!tab || !tab->text_edit || !tab->document) return;
    const std::array<float, 4>& c = app.canvas_rect;
    // Written as a negated "inside" test so that a NaN coordinate, which fails each comparison, is
    // rejected as well.
    if (!(x >= c[0] && x <= c[2] && y >= c[1] && y <= c[3])) return;
    double px = 0, py = 0;
    screen_to_page(tab->view, CanvasRect{c[0], c[1], c[2], c[3]}, x, y, px, py);
    const engine::NodeId layer = tab->text_edit->node;
    const std::optional<geom::Rect> b = model::node_page_bounds(*tab->document, layer);
    // The test is done in page space, and the right and bottom edges do not belong to the layer.
    if (!b || !(px >= b->x0 && px < b->x1 && py >= b->y0 && py < b->y1)) return;
    auto offset = engine::text_offset_at_point(app.session, layer, geom::Point{px, py});
    if (!offset) return;
    (void)run_ui_command(app, "text.edit.selectLine", json::Json{{"index", json::json_uint(*offset)}});
}

std::optional<geom::Rect> text_input_area(const AppState& app) {
    const engine::Session& s = app.session;
    if (s.active >= s.tabs.size()) return std::nullopt;
    const engine::DocumentTab& tab = s.tabs[s.active];
    if (!tab.text_edit || !tab.document) return std::nullopt;
    // The preview, when there is one, is measured instead of the document, so that the area
    // matches the text as it stands during the edit.
    const model::Document& doc = tab.text_preview ? *tab.text_preview : *tab.document;
    const model::Node* n = doc.nodes.find(tab.text_edit->node);
    if (!n) return std::nullopt;
    // These defaults stand when the text has no layout: a caret 14 units high at the layer's
    // origin. If only the caret's line is out of range, x still comes from the layout.
    double cx = 0, top = 0, height = 14;
    if (auto laid = text::layout_node_text(*n); laid && laid->layout) {
        const text::TextLayout& layout = *laid->layout;
        const text::CaretPlace place =
            text::caret_position(layout, static_cast<unsigned>(tab.text_edit->caret));
        cx = place.x;
        if (place.line < layout.lines.size()) {
            top = layout.lines[place.line].top + laid->offset_y;
            height = layout.lines[place.line].height;
        }
    }
    const geom::Affine m = model::node_transform_to_page(doc, n->id);
    // Both ends of the caret go through the layer's transform, so a scaled or rotated layer gives
    // the right extent.
    const geom::Point a = m.apply(geom::Point{cx, top}), b = m.apply(geom::Point{cx, top + height});
    const engine::ViewState& v = tab.view;
    const double z = v.zoom;
    // The view's center lands in the middle of the canvas. With the canvas's left edge at 200,
    // width 800, zoom 2 and center_x 100, page x 150 becomes 200 + 2 * 50 + 400 = 700.
    auto sx = [&](double px) { return app.canvas_rect[0] + z * (px - v.center_x) + v.width / 2; };
    auto sy = [&](double py) { return app.canvas_rect[1] + z * (py - v.center_y) + v.height / 2; };
    const double x0 = sx(a.x), y0 = sy(a.y), x1 = sx(b.x) + 1, y1 = sy(b.y);
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return std::nullopt;
    // A rotated or flipped layer can put the second point left of or above the first, so the
    // corners are sorted.
    return geom::Rect{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

bool keyboard_skip(AppState& app, bool focus_now) {
    // The exchange must stay on the left of ||. The other way round, a focused widget would
    // short-circuit it, and the uncleared flag would make a later frame skip its keys as well.
    return std::exchange(app.menus.keyboard_focus_at_frame_end, false) || focus_now;
}

namespace {

bool is_key_press(const KeyboardEvent& e) {
    return e.kind == KeyboardEvent::Kind::key;
}

// "edit.paste" is run as an actual paste here because canvas_mode_key ignores that id when it
// comes from a key binding.
void run_pending_paste(AppState& app, const std::string& command) {
    if (command == "edit.paste")
        paste_from_clipboard(app, std::nullopt, std::nullopt);
    else
        run_shortcut_command(app, command);
}

void text_mode(AppState& app, std::span<const KeyboardEvent> events) {
    // Lives for one frame's events, so a chord never swallows text that arrives in a later frame.
    bool swallow = false;
    for (const KeyboardEvent& e : events) {
        if (!editing_text(app)) break;  // the edit ended: the rest waits for the canvas
        switch (e.kind) {
            case KeyboardEvent::Kind::copy:
            case KeyboardEvent::Kind::cut:
                text_copy(app, e.kind == KeyboardEvent::Kind::cut);
                break;
            case KeyboardEvent::Kind::paste:
                text_paste(app, e.text);
                break;
            case KeyboardEvent::Kind::text:
                // Clears the flag as it reads it, so just one text event is dropped per chord;
                // `continue` moves on to the next event of the loop.
                if (std::exchange(swallow, false)) continue;
                if (auto r = engine::apply_text_edit(app.session, e.text); !r) status_of(app, r.error());
                drain_ui_requests(app);
                break;
            case KeyboardEvent::Kind::preedit:
                if (auto r = engine::set_text_preedit(
                        app.session, e.text,
                        e.cursor ? std::optional<std::uint64_t>(*e.cursor) : std::nullopt);
                    !r)
                    status_of(app, r.error());
                drain_ui_requests(app);
                break;
            case KeyboardEvent::Kind::key:
                text_mode_key(app, e, swallow);
                break;
        }
    }
}

// Settles the paste first, from the pending command or the chord, and then walks the events. The
// whole batch is scanned beforehand because a platform clipboard event may come after the key
// press it belongs to.
void canvas_mode(AppState& app, std::span<const KeyboardEvent> events, double now,
                 const PendingPaste& pending) {
    const bool paste_event = std::any_of(events.begin(), events.end(), [](const KeyboardEvent& e) {
        return e.kind == KeyboardEvent::Kind::paste;
    });
    const bool paste_chord = std::any_of(events.begin(), events.end(), [](const KeyboardEvent& e) {
        if (!is_key_press(e) || e.repeat || e.key != "V" || !e.cmd) return false;
        const engine::KeyBinding* b = binding_for(e, 0);
        return b && b->id == "edit.paste";
    });
    if (pending.command)
        run_pending_paste(app, *pending.command);
    else if (paste_chord && !paste_event)
        paste_from_clipboard(app, std::nullopt, std::nullopt);
    // This platform sends no copy or cut events: their chords stand for them.
    const bool clipboard_events = std::any_of(events.begin(), events.end(), [](const KeyboardEvent& e) {
        return e.kind == KeyboardEvent::Kind::copy || e.kind == KeyboardEvent::Kind::cut;
    });
    for (const KeyboardEvent& e : events) {
        switch (e.kind) {
            case KeyboardEvent::Kind::copy:
                dispatch_ui_command(app, "edit.copy");
                break;
            case KeyboardEvent::Kind::cut:
                dispatch_ui_command(app, "edit.cut");
                break;
            case KeyboardEvent::Kind::paste:
                // A special paste suppresses the ordinary one for this frame, and an event without
                // text pastes nothing.
                if (!pending.special_paste && !e.text.empty())
                    paste_from_clipboard(app, e.text, std::nullopt);
                break;
            // Typed characters and compositions have no use on the canvas; shortcuts and opacity
            // digits work from the key events.
            case KeyboardEvent::Kind::text:
            case KeyboardEvent::Kind::preedit:
                break;
            case KeyboardEvent::Kind::key: {
                if (!clipboard_events && !e.repeat && e.cmd) {
                    const engine::KeyBinding* b = binding_for(e, 0);
                    if (b && (b->id == "edit.copy" || b->id == "edit.cut")) {
                        dispatch_ui_command(app, b->id);
                        break;
                    }
                }
                canvas_mode_key(app, e, now);
                break;
            }
        }
    }
}

}  // namespace

void key_dispatch(AppState& app, std::span<const KeyboardEvent> events, double now, bool skip) {
    // Taken before the skip test, so a paste requested for a skipped frame is dropped and does not
    // run later in another context.
    const PendingPaste pending = std::exchange(app.menus.pending_paste, PendingPaste{});
    if (skip || app.palette_open) return;
    // The mode is chosen once, from the state before the events: if a key on the canvas starts a
    // text edit, the rest of this batch still goes through canvas_mode.
    if (editing_text(app)) return text_mode(app, events);
    canvas_mode(app, events, now, pending);
}

}  // namespace brendosta::ui
