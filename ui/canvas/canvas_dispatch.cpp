/*
 * Turns a frame of pointer, key and file-drop input into zooms, pans, menus, tool events and
 * imports. canvas_input offers the frame to the prototype and the spacing handles, then runs
 * pointer_stages, where the first stage to take the pointer ends the handling; what remains
 * reaches the tool through send_canvas_event. CanvasInputState carries gestures across frames:
 * pointer_captured means the tool has had a Press and awaits its Release, held_touch is a finger
 * press still undecided, and pending_drops waits until nothing is captured. The last functions
 * supply the page background, an accent colour and the zoom rectangle.
 */
#include "ui/canvas/canvas_dispatch.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "base/ascii.h"
#include "engine/cmd/tool/canvas_events.h"
#include "model/hit_test.h"
#include "ui-support/input_queue.h"
#include "ui-support/native_window.h"
#include "ui/canvas/guides.h"
#include "ui/canvas/handles.h"
#include "ui/canvas/pending_open.h"
#include "ui/canvas/selection_spacing.h"
#include "ui/state/ui_requests.h"

namespace brendosta::ui {

namespace {

// JSON has no form for NaN or infinity, so such a value is passed as null.
json::Json finite_or_null(double v) {
    return std::isfinite(v) ? json::Json(v) : json::Json(nullptr);
}

// Gives (0, 0) without an active tab, so a caller that needs a real position must check for the
// tab itself.
std::pair<double, double> page_point(AppState& app, const CanvasRect& rect, float x, float y) {
    double px = 0, py = 0;
    if (engine::DocumentTab* tab = active_tab(app)) screen_to_page(tab->view, rect, x, y, px, py);
    return {px, py};
}

// What the pointer hovered goes when it leaves the canvas (or goes over a window above it): the layer's
// outline, the handles' and the widget's hover, the vector edit's region.
void end_hover(AppState& app, CanvasInputState& state) {
    state.hover_pending = false;
    // Forgotten so that the first hover after the pointer returns is sent, even if it comes back
    // to the very same spot.
    state.last_hover.reset();
    engine::CanvasOverlay& o = app.session.tools.overlay;
    o.arc_hover.reset();
    o.shape_hover.reset();
    o.widget_hover.reset();
    engine::DocumentTab* tab = active_tab(app);
    if (!tab) return;
    tab->hovered.reset();
    if (tab->vector_edit && tab->vector_edit->region_hover) {
        tab->vector_edit->region_hover.reset();
        // The revision rises only if there was a region to clear; otherwise leaving the canvas
        // changes nothing in the vector edit.
        ++tab->revision;
    }
}

// The zoom tool while Z is held, and its drag until the button is let go; whether it took the pointer.
bool zoom_tool(AppState& app, CanvasInputState& state, const CanvasRect& rect, const CanvasFrameInput& in,
               bool inside) {
    const bool held = in.zoom_key && !in.ctrl && !in.pointer.typing;
    // 0 is zooming in, 1 zooming out with Alt, and 2 no zoom cursor.
    state.zoom_cursor_mode = held ? (in.alt ? 1 : 0) : 2;
    if (!active_tab(app)) {
        state.zoom_drag_start.reset();  // no view to zoom
        return held;
    }
    // inside implies that both coordinates hold a value, which is what makes the dereference
    // valid.
    if (held && inside && in.primary_pressed) state.zoom_drag_start = std::pair{*in.pointer.x, *in.pointer.y};
    if (!state.zoom_drag_start) return held;
    // Tested on the drag rather than the key, so letting go of Z midway does not end it; only the
    // button does.
    if (in.pointer.primary_down) return true;
    const auto [sx, sy] = *state.zoom_drag_start;
    state.zoom_drag_start.reset();
    // A pointer without a position counts as released where it was pressed, which makes it a
    // click.
    const float ex = in.pointer.x.value_or(sx), ey = in.pointer.y.value_or(sy);
    json::Json params;
    // Both sides must pass the threshold for a box. A long but flat drag is treated as a click, as
    // its box would have next to no height to zoom to.
    if (std::abs(ex - sx) > kZoomDragThreshold && std::abs(ey - sy) > kZoomDragThreshold) {
        // Sorting the corners makes the direction of the drag irrelevant and keeps width and
        // height positive.
        const auto [x0, y0] = page_point(app, rect, std::min(sx, ex), std::min(sy, ey));
        const auto [x1, y1] = page_point(app, rect, std::max(sx, ex), std::max(sy, ey));
        params = json::Json{{"x", finite_or_null(x0)},
                            {"y", finite_or_null(y0)},
                            {"width", finite_or_null(x1 - x0)},
                            {"height", finite_or_null(y1 - y0)}};
    } else {
        const auto [x, y] = page_point(app, rect, ex, ey);
        params = json::Json{{"x", finite_or_null(x)}, {"y", finite_or_null(y)}, {"out", in.alt}};
    }
    run_ui_command(app, "view.zoomAt", std::move(params));
    return true;
}

}  // namespace

bool is_openable_file(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "..") return false;
    const std::size_t dot = name.rfind('.');
    // A dot in first place marks a hidden file, not an extension, so ".png" is refused while
    // "a.png" passes. A name ending in a dot has an empty extension, which matches nothing in the
    // list.
    if (dot == std::string_view::npos || dot == 0) return false;
    const std::string_view ext = name.substr(dot + 1);
    for (std::string_view known :
         {"pelto", "fig", "json", "svg", "png", "jpg", "jpeg", "gif", "webp", "tif", "tiff"})
        if (base::ascii_iequal(ext, known)) return true;
    return false;
}

void import_dropped_files(AppState& app, const std::vector<std::string>& paths,
                          std::optional<std::pair<double, double>> point) {
    // Queued for the dialog host's pending-open pass: read in the background, run a few frames later.
    queue_dropped_files(
        app, paths, point, app.toolkit ? app.toolkit->now() : 0.0,
        [](const std::string& path) { return start_file_load(path, [] { ui_support::wake_event_loop(); }); });
}

void send_canvas_event(AppState& app, CanvasInputState& state, const CanvasRect& rect,
                       engine::CanvasPointerEventKind kind, float x, float y, const CanvasFrameInput& in) {
    const engine::DocumentTab* tab = active_tab(app);
    // Without a document the canvas is empty: a pointer resting on it is no error to show.
    if (!tab) return;
    engine::CanvasPointerEvent e;
    // The event carries the point twice, in page units for the document and in screen units as it
    // came in.
    const auto [px, py] = page_point(app, rect, x, y);
    e.x = px;
    e.y = py;
    e.screen_x = x;
    e.screen_y = y;
    e.zoom = tab->view.zoom;
    e.shift = in.pointer.shift;
    e.alt = in.alt;
    e.cmd = in.cmd;
    e.ctrl = in.ctrl;
    e.kind = kind;
    // Cleared before it is copied into the event, so a Release carries no pressure and the next
    // stroke does not begin with the last one's value.
    if (kind == engine::CanvasPointerEventKind::Release) state.pen_pressure.reset();
    e.pressure = state.pen_pressure;
    // Kept in page units so that it still names the same place in the document if the view moves
    // before the Release has to be made up from it.
    state.last_event_point = std::pair{px, py};
    if (auto r = engine::handle_canvas_event(app.session, e); !r) set_status_owned(app, r.error().text());
    // Runs after a failed event as well, so requests already queued do not wait for the next one.
    drain_ui_requests(app);
}

void open_canvas_context_menu(AppState& app, const CanvasRect& rect, float x, float y, bool deep) {
    engine::DocumentTab* tab = active_tab(app);
    if (!tab || !tab->document) return;
    const auto [px, py] = page_point(app, rect, x, y);
    // Keeps the division below finite. The hit tolerance is 2 screen points in page units: 0.5 at
    // zoom 4, and 4 at zoom 0.5.
    const double zoom = std::max(tab->view.zoom, 1e-9);
    if (auto hit = engine::select_at_point(*tab, *tab->document, geom::Point{px, py}, 2 / zoom)) {
        const model::NodeId target =
            model::click_selection_target(*tab->document, *hit, tab->selection, deep);
        // A layer that is already selected leaves the selection alone, so the menu opens for all
        // the selected layers rather than just the one under the pointer. A miss keeps the
        // selection too.
        if (std::find(tab->selection.begin(), tab->selection.end(), target) == tab->selection.end())
            engine::set_selection(app.session, {target});
    }
    // The selection is read again from the active tab, after set_selection may have changed it.
    app.context_menu = AppState::ContextMenu{x, y, active_tab(app)->selection};
}

namespace {

ScreenRect screen_rect_of(const CanvasRect& r) {
    return {r.min_x, r.min_y, r.max_x, r.max_y};
}

// A resize cursor across the guide's direction, as the engine's cursor record gives it.
engine::Cursor stage_cursor_of(GuideCursor c) {
    engine::Cursor out{engine::CursorKind::Resize, 0};
    switch (c) {
        case GuideCursor::resize_vertical:
            out.angle = 90;
            break;
        case GuideCursor::resize_nesw:
            out.angle = 135;
            break;
        case GuideCursor::resize_horizontal:
            out.angle = 0;
            break;
        case GuideCursor::resize_nwse:
            out.angle = 45;
            break;
    }
    return out;
}

// Returns false only when the comment pins, a guide or an edit handle took the pointer. The zoom
// tool, a pan and the menus also end the stages early, but return true.
bool pointer_stages(AppState& app, CanvasInputState& state, const CanvasRect& rect,
                    const CanvasFrameInput& in) {
    const CanvasPointer& p = in.pointer;
    engine::DocumentTab* tab = active_tab(app);

    // Everything after the block for a pointer outside relies on this to dereference the
    // coordinates.
    const bool inside = p.x && p.y && rect.contains(*p.x, *p.y);
    if (!inside && state.held_touch) {  // the finger left: its press was a drag
        // The held Press is sent from where the finger landed. Capturing first lets the block
        // below send the matching Release in this same frame if the finger is already up.
        state.pointer_captured = true;
        send_canvas_event(app, state, rect, engine::CanvasPointerEventKind::Press, state.held_touch->x,
                          state.held_touch->y, in);
        state.held_touch.reset();
    }
    if (!inside) {
        // A captured gesture must end even off the canvas, or the tool would stay in its drag.
        if (state.pointer_captured && !p.primary_down) {
            state.pointer_captured = false;
            if (p.x && p.y) {
                send_canvas_event(app, state, rect, engine::CanvasPointerEventKind::Release, *p.x, *p.y, in);
            } else if (state.last_event_point && tab) {
                // The release lands where the last event was.
                const double z = std::max(tab->view.zoom, 1e-9);
                // Inverts the view to get screen coordinates back from the page point. With centre
                // 100, width 400 and zoom 2, ox is 100 - 400 / 4 = 0, so page x 30 lands 60 points
                // right of the canvas's left edge.
                const double ox = tab->view.center_x - tab->view.width / (2 * z);
                const double oy = tab->view.center_y - tab->view.height / (2 * z);
                const float sx = static_cast<float>(rect.min_x + z * (state.last_event_point->first - ox));
                const float sy = static_cast<float>(rect.min_y + z * (state.last_event_point->second - oy));
                send_canvas_event(app, state, rect, engine::CanvasPointerEventKind::Release, sx, sy, in);
            }
        } else if (!state.pointer_captured && state.hover_pending) {
            // end_hover clears hover_pending, so this runs once per departure and not on every
            // frame spent outside.
            end_hover(app, state);
        }
        // A pan that started on the canvas goes on while the pointer is outside it.
        if (tab && state.view_pan && p.x && p.y) {
            bool changed = false;
            canvas_drag_pan(state, tab->view, false, p, changed);
        }
        // With both buttons up the pan is over; left set, it would resume at the next movement.
        if (!p.primary_down && !p.middle_down) state.view_pan.reset();
        return true;
    }

    if (p.any_pressed) {
        app.selection_box.reset();
    }
    // Comes before the stages below so that page points worked out in this frame already use the
    // new view.
    if (tab) canvas_scroll_zoom(tab->view, rect, p);

    // Ahead of panning, the handles and the tool: while Z is held or its drag is on, none of them
    // sees the pointer.
    if (zoom_tool(app, state, rect, in, inside)) return true;

    if (tab) {
        bool changed = false;
        if (canvas_drag_pan(state, tab->view, true, p, changed)) return true;
    }

    // During a tool's gesture the pins, guides and handles are skipped, so a drag crossing one of
    // them is not taken over. Otherwise they are asked in that order, and the first to take the
    // pointer ends the frame.
    if (in.memory && !state.pointer_captured) {
        if (in.comment_pins_input && in.comment_pins_input(app, in)) return false;
        GuidePointer gp{ScreenPoint{*p.x, *p.y},
                        in.primary_pressed,
                        p.primary_down,
                        in.secondary_pressed,
                        in.alt,
                        in.touch,
                        in.now};
        const GuideInput g = guides_input(app, *in.memory, screen_rect_of(rect), gp);
        if (g.cursor) state.stage_cursor = stage_cursor_of(*g.cursor);
        if (g.taken) return false;
        const HandlePointer hp{ScreenPoint{*p.x, *p.y}, in.primary_pressed, in.primary_released,
                               p.primary_down, p.shift};
        const HandleInput h = edit_handles_pointer(app, *in.memory, screen_rect_of(rect), hp);
        // A handle's cursor replaces the one a guide may have set just before.
        if (h.cursor) state.stage_cursor = h.cursor;
        if (h.taken) return false;
    }

    if (in.secondary_pressed) {
        open_canvas_context_menu(app, rect, *p.x, *p.y, in.ctrl);
        return true;
    }
    if (in.primary_pressed && in.primary_clicks >= 2) {
        app.context_menu.reset();
        send_canvas_event(app, state, rect, engine::CanvasPointerEventKind::DoubleClick, *p.x, *p.y, in);
        // Dropping the capture keeps the button's coming release from being sent as a Release of
        // its own after the DoubleClick.
        state.pointer_captured = false;
        return true;
    }

    // A negative or non-finite reading is ignored and the earlier pressure stays; readings above 1
    // are cut to 1.
    if (in.pressure && *in.pressure >= 0 && std::isfinite(*in.pressure))
        state.pen_pressure = std::min(*in.pressure, 1.0f);
    // A finger's press is held back, since it may yet become a tap, a drag or a long press. The
    // tool hears nothing until that is settled.
    if (in.touch && in.primary_pressed && p.primary_down) {
        app.context_menu.reset();
        state.held_touch = CanvasInputState::HeldTouch{*p.x, *p.y, in.now};
        return true;
    }
    // A copy, because the state is reset below while the starting point is still needed.
    if (const auto held = state.held_touch) {
        // Allows for an unsteady finger: 2 points across and 2 down is 2.83 and still rests, while
        // 3 and 1 is 3.16 and counts as a move.
        const bool moved = std::hypot(*p.x - held->x, *p.y - held->y) > 3;
        if (p.primary_down && !moved) {
            // Still resting but not yet long enough, so the frame ends here and the next one asks
            // again. Past the limit the menu opens and the tool gets no Press at all.
            if (in.now - held->since < ui_support::kLongTouchSeconds) return true;
            state.held_touch.reset();
            open_canvas_context_menu(app, rect, held->x, held->y, false);
            return true;
        }
        state.held_touch.reset();
        state.pointer_captured = true;
        // The press is sent late, at its original point, so a drag begins where the finger landed.
        // If the finger has lifted, the Release follows at once as a tap; if not, the code below
        // adds this frame's Drag.
        send_canvas_event(app, state, rect, engine::CanvasPointerEventKind::Press, held->x, held->y, in);
        if (!p.primary_down) {
            state.pointer_captured = false;
            send_canvas_event(app, state, rect, engine::CanvasPointerEventKind::Release, *p.x, *p.y, in);
            return true;
        }
    }
    std::optional<engine::CanvasPointerEventKind> kind;
    if (in.primary_pressed) {
        state.pointer_captured = true;
        app.context_menu.reset();
        kind = engine::CanvasPointerEventKind::Press;
    } else if (in.primary_released && state.pointer_captured) {
        state.pointer_captured = false;
        kind = engine::CanvasPointerEventKind::Release;
    } else if (p.primary_down && state.pointer_captured) {
        kind = engine::CanvasPointerEventKind::Drag;
    } else {
        state.hover_pending = true;
        kind = engine::CanvasPointerEventKind::Hover;
        // A frame that only repaints (the pointer, its page point and the modifiers as before) tells the
        // tool nothing new.
        const auto [px, py] = page_point(app, rect, *p.x, *p.y);
        // The page point is included beside the screen point, so scrolling under a resting pointer
        // still counts as a new hover. Cmd and Ctrl share one slot: 1, 2, or 3 for both.
        const std::array<double, 7> hover = {
            *p.x, *p.y, px, py, double(p.shift), double(in.alt), double(in.cmd) + 2 * double(in.ctrl)};
        if (state.last_hover == hover) return true;
        state.last_hover = hover;
        send_canvas_event(app, state, rect, *kind, *p.x, *p.y, in);
        return true;
    }
    // A press, drag or release may change what lies under the pointer, so the next hover must not
    // be dropped as a repeat.
    state.last_hover.reset();
    send_canvas_event(app, state, rect, *kind, *p.x, *p.y, in);
    return true;
}

}  // namespace

bool canvas_input(AppState& app, CanvasInputState& state, const CanvasRect& rect,
                  const CanvasFrameInput& in) {
    const CanvasPointer& p = in.pointer;
    // The cursor is decided afresh each frame; without this, a handle's cursor would linger after
    // the pointer had left it.
    state.stage_cursor.reset();
    if (in.prototype_input && in.prototype_input(app, in)) return false;
    state.pan_key_armed = p.space && !p.typing;
    if (in.memory) {
        check_spacing_drag(app, *in.memory);
        // A tool gesture already under way keeps the pointer, so the spacing handles are asked
        // only when nothing is captured.
        if (!state.pointer_captured) {
            std::optional<ScreenPoint> at;
            if (p.x && p.y) at = ScreenPoint{*p.x, *p.y};
            const SpacingPointer sp{at,
                                    at && rect.contains(at->x, at->y),
                                    in.primary_pressed,
                                    p.primary_down,
                                    p.shift,
                                    in.alt,
                                    in.ctrl,
                                    state.pan_key_armed};
            const SpacingInput s = spacing_handles_input(app, *in.memory, screen_rect_of(rect), sp);
            if (s.cursor) state.stage_cursor = s.cursor;
            if (s.taken) return false;
        }
    }
    // Files dropped while a drag is on wait for its release: the drag's gesture would undo their import.
    if (!in.dropped.empty()) {
        std::optional<std::pair<double, double>> at;
        // The page point is fixed at the time of the drop, since by the time the queue is run the
        // pointer or the view may have moved.
        if (active_tab(app) && p.x && p.y) at = page_point(app, rect, *p.x, *p.y);
        for (const std::string& path : in.dropped)
            state.pending_drops.push_back({path, at});
    }
    // The result is held until the end, because guide drags and waiting drops need attention even
    // when a handle took the pointer.
    const bool free = pointer_stages(app, state, rect, in);
    // A guide drag whose release the canvas did not see ends with the button.
    if (in.memory) end_guide_drag_on_release(*in.memory, p.primary_down);
    if (!state.pointer_captured && !state.pending_drops.empty()) {
        // The queue is emptied before the imports run, so no file is taken twice. Each is imported
        // on its own, as its drop point may differ from the others'.
        auto drops = std::move(state.pending_drops);
        state.pending_drops.clear();
        for (auto& [path, at] : drops)
            import_dropped_files(app, {path}, at);
    }
    return free;
}

std::optional<model::Color> canvas_background(const AppState& app) {
    // An index past the tabs, a missing document, an unknown page id and a node that is not a page
    // all give no colour, leaving the fallback to the caller.
    if (app.session.active >= app.session.tabs.size()) return std::nullopt;
    const engine::DocumentTab& tab = app.session.tabs[app.session.active];
    const engine::Snapshot& doc = engine::effective_snapshot(tab);
    if (!doc) return std::nullopt;
    const model::Node* page = doc->nodes.find(tab.page);
    if (!page) return std::nullopt;
    const auto* p = std::get_if<model::Page>(&page->kind);
    if (!p) return std::nullopt;
    return p->background;
}

model::Color canvas_accent(const model::Color& background) {
    const model::Color bright{2 / 255.0f, 218 / 255.0f, 150 / 255.0f, 1};
    const model::Color dark{0, 135 / 255.0f, 95 / 255.0f, 1};
    model::Color bg = background;
    // Contrast is measured as if the background were opaque, whatever its alpha. The brighter
    // green must win outright, so a tie goes to the dark one.
    bg.a = 1;
    return model::contrast_ratio(bright, bg) > model::contrast_ratio(dark, bg) ? bright : dark;
}

std::optional<std::array<float, 4>> zoom_drag_rect(const CanvasInputState& state, std::optional<float> x,
                                                   std::optional<float> y) {
    if (!state.zoom_drag_start || !x || !y) return std::nullopt;
    const auto [sx, sy] = *state.zoom_drag_start;
    if (std::abs(*x - sx) <= kZoomDragThreshold && std::abs(*y - sy) <= kZoomDragThreshold)
        return std::nullopt;
    // The corners are put in order, so dragging up and left from (50, 40) to (20, 10) gives 20,
    // 10, 50, 40.
    return std::array<float, 4>{std::min(sx, *x), std::min(sy, *y), std::max(sx, *x), std::max(sy, *y)};
}

}  // namespace brendosta::ui
