#include "apps/brendosta/window_layout.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <imgui.h>

#include "apps/brendosta/unsaved_dialog.h"
#include "ui-support/theme.h"
#include "ui/canvas_dispatch.h"
#include "ui/frame_regions.h"
#include "ui/key_dispatch.h"
#include "ui/menu_paint.h"

namespace brendosta::app {

namespace {

constexpr ImU32 kCanvasFill = IM_COL32(0xF5, 0xF5, 0xF5, 0xFF);
constexpr ImU32 kEdgeHighlight = IM_COL32(0x00, 0x87, 0x5F, 0xFF);

ImU32 im_colour(ui_support::Colour c) {
    return IM_COL32(c.r, c.g, c.b, c.a);
}

bool interface_hidden(const ui::AppState& app) {
    return app.session.active < app.session.tabs.size() &&
           app.session.tabs[app.session.active].view.ui_hidden;
}

void fill_panel(ImDrawList* list, const ui::CanvasRect& r, const ui_support::ThemeTokens& tokens) {
    if (r.max_x <= r.min_x) return;
    list->AddRectFilled(ImVec2(r.min_x, r.min_y), ImVec2(r.max_x, r.max_y), im_colour(tokens[1]));
    list->AddRect(ImVec2(r.min_x, r.min_y), ImVec2(r.max_x, r.max_y), im_colour(tokens[3]), 0, 0, 1.0f);
}

ui_support::Rect region_rect(const ui::CanvasRect& r) {
    return {r.min_x, r.min_y, r.max_x, r.max_y};
}

ImU32 channel(float v) {
    return static_cast<ImU32>(std::clamp(v * 255.0f + 0.5f, 0.0f, 255.0f));
}

// Straight colours for ImGui's blending.
ImU32 im_color(const model::Color& c) {
    return IM_COL32(channel(c.r), channel(c.g), channel(c.b), channel(c.a));
}

// A colour whose channels were all scaled, alpha too, drawn as its straight equivalent.
ImU32 im_color_premultiplied(const model::Color& c) {
    if (c.a <= 0) return IM_COL32(0, 0, 0, 0);
    return IM_COL32(channel(c.r / c.a), channel(c.g / c.a), channel(c.b / c.a), channel(c.a));
}

bool near_edge(const ui::PanelEdge& edge, const ui_support::FrameInput& in, float height) {
    return in.pointer_x && in.pointer_y && std::abs(*in.pointer_x - edge.x) <= kEdgeGrabRadius &&
           *in.pointer_y >= 0 && *in.pointer_y < height;
}

}  // namespace

LayoutRects compute_layout(const ui::AppState& app, float width, float height) {
    LayoutRects r;
    const bool hidden = interface_hidden(app);
    const float rail = hidden ? 0 : ui::kLeftRailWidth;
    r.rail = {0, 0, rail, height};
    float left = 0, right = 0;
    if (!hidden) {
        const bool show_left = !app.left_collapsed;
        auto fitted = ui::fit_panel_widths(width - rail, show_left, static_cast<float>(app.left_width),
                                           static_cast<float>(app.right_width));
        left = fitted.first;
        right = fitted.second;
        if (show_left) r.left_edge = ui::PanelEdge{ui::EdgeSide::left, rail + left, left};
        r.right_edge = ui::PanelEdge{ui::EdgeSide::right, width - right, right};
    }
    r.left = {rail, 0, rail + left, height};
    r.right = {width - right, 0, width, height};
    r.canvas = {rail + left, 0, std::max(rail + left, width - right), height};
    return r;
}

bool panel_edges_input(ui::AppState& app, LayoutState& state, const LayoutRects& rects,
                       const ui_support::FrameInput& in, float height) {
    const ui::PanelEdge* edges[2] = {rects.left_edge ? &*rects.left_edge : nullptr,
                                     rects.right_edge ? &*rects.right_edge : nullptr};
    bool took = false;
    for (const ui::PanelEdge* edge : edges) {
        if (!edge) continue;
        const bool this_drag = state.dragging == edge->side;
        if (!this_drag && state.dragging) continue;
        const bool hovered = near_edge(*edge, in, height);
        std::optional<float> candidate;
        if (hovered && in.pressed[0] && in.clicks[0] >= 2) {
            candidate = static_cast<float>(ui::kDefaultPanelWidth);
            state.dragging.reset();
        } else if (hovered && in.pressed[0]) {
            state.dragging = edge->side;
            state.grab_offset = *in.pointer_x - edge->x;
        } else if (this_drag && in.buttons[0] && in.pointer_x) {
            const float c = ui::dragged_panel_width(*edge, *in.pointer_x, state.grab_offset);
            if (c != edge->width) candidate = c;
        }
        if (this_drag && !in.buttons[0]) state.dragging.reset();
        if (candidate) {
            auto [l, r] = ui::widths_after_edge(edge->side, *candidate, static_cast<float>(app.left_width),
                                                static_cast<float>(app.right_width));
            app.left_width = l;
            app.right_width = r;
            state.widths_changed = true;
        }
        took = took || hovered || state.dragging == edge->side;
    }
    // The widths are kept once the pointer is let go.
    if (state.widths_changed && !in.buttons[0] && !in.buttons[1] && !in.buttons[2]) {
        state.widths_changed = false;
        if (app.platform.save_preferences) app.platform.save_preferences();
    }
    return took;
}

ui::CanvasFrameInput canvas_frame_input(const ui::AppState& app, const ui_support::FrameInput& in) {
    const bool typing = app.session.active < app.session.tabs.size() &&
                        app.session.tabs[app.session.active].text_edit.has_value();
    const bool command = in.ctrl || in.super;
    ui::CanvasFrameInput f;
    ui::CanvasPointer& p = f.pointer;
    p.x = in.pointer_x;
    p.y = in.pointer_y;
    p.primary_down = in.buttons[0];
    p.middle_down = in.buttons[2];
    p.any_pressed = in.pressed[0] || in.pressed[1] || in.pressed[2];
    p.space = in.keys[ui_support::key_slot_space()];
    p.shift = in.shift;
    p.typing = typing;
    const float wx = in.wheel_x * ui::kPointsPerWheelLine, wy = in.wheel_y * ui::kPointsPerWheelLine;
    if (command && wy != 0) {
        p.zoom_factor = ui::wheel_zoom_factor(wy);
    } else {
        p.scroll_x = wx;
        p.scroll_y = wy;
    }
    f.primary_pressed = in.pressed[0];
    f.primary_released = in.released[0];
    f.secondary_pressed = in.pressed[1];
    f.primary_clicks = in.clicks[0];
    f.alt = in.alt;
    f.cmd = command;
    f.ctrl = in.ctrl;
    f.zoom_key = in.keys[ui_support::key_slot('z')];
    f.dropped = in.dropped;
    return f;
}

std::vector<ui::KeyboardEvent> keyboard_events(const ui_support::FrameInput& in) {
    std::vector<ui::KeyboardEvent> out;
    for (const ui_support::InputEvent& e : in.keyboard) {
        ui::KeyboardEvent k;
        if (e.kind == ui_support::InputEvent::Kind::text) {
            k.kind = ui::KeyboardEvent::Kind::text;
            k.text = e.text;
        } else {
            if (e.name.empty()) continue;
            k.key = e.name;
            k.physical = e.physical;
            k.repeat = e.repeat;
        }
        k.shift = e.shift;
        k.alt = e.alt;
        k.cmd = e.ctrl || e.super;
        k.ctrl = e.ctrl;
        out.push_back(std::move(k));
    }
    return out;
}

bool canvas_view_input(ui::AppState& app, LayoutState& state, const ui::CanvasRect& canvas,
                       const ui_support::FrameInput& in, double now) {
    const std::vector<ui::KeyboardEvent> keys = keyboard_events(in);
    ui::key_dispatch(app, keys, now, false);
    return ui::canvas_input(app, state.canvas_input, canvas, canvas_frame_input(app, in));
}

ui_support::WindowControl::Cursor canvas_cursor(const ui::AppState& app, const LayoutState& state,
                                                const ui_support::FrameInput& in) {
    using C = ui_support::WindowControl::Cursor;
    const ui::CanvasInputState& c = state.canvas_input;
    if (c.view_pan || c.pan_key_armed) {
        const bool any = std::any_of(in.buttons.begin(), in.buttons.end(), [](bool b) { return b; });
        return any ? C::grabbing : C::grab;
    }
    if (c.zoom_cursor_mode != 2) return C::crosshair;
    const engine::Cursor& cursor = app.session.tools.cursor;
    switch (cursor.kind) {
        case engine::CursorKind::Default:
            return C::arrow;
        case engine::CursorKind::Crosshair:
        case engine::CursorKind::Pen:
        case engine::CursorKind::Eyedropper:
        case engine::CursorKind::Comment:
            return C::crosshair;
        case engine::CursorKind::Move:
            return C::move;
        case engine::CursorKind::Resize: {
            if (!std::isfinite(cursor.angle)) return C::arrow;
            double a = std::fmod(cursor.angle, 180.0);
            if (a < 0) a += 180;
            if (a < 22.5 || a >= 157.5) return C::resize_horizontal;
            if (a < 67.5) return C::resize_nwse;
            if (a < 112.5) return C::resize_vertical;
            return C::resize_nesw;
        }
        case engine::CursorKind::Rotate:
            return C::crosshair;
        case engine::CursorKind::Grab:
            return C::grab;
        case engine::CursorKind::Grabbing:
            return C::grabbing;
        case engine::CursorKind::Text:
            return C::text;
        case engine::CursorKind::Copy:
        case engine::CursorKind::Pointer:
            return C::pointer;
        case engine::CursorKind::NotAllowed:
            return C::not_allowed;
    }
    return C::arrow;
}

ui::MenuInput menu_input(const ui_support::FrameInput& in, float width, float height, double now) {
    ui::MenuInput m;
    m.x = in.pointer_x;
    m.y = in.pointer_y;
    m.pressed_any = std::any_of(in.pressed.begin(), in.pressed.end(), [](bool b) { return b; });
    m.primary_pressed = in.pressed[0];
    m.primary_released = in.released[0];
    m.escape = std::any_of(in.keyboard.begin(), in.keyboard.end(), [](const ui_support::InputEvent& e) {
        return e.kind == ui_support::InputEvent::Kind::key && e.name == "Escape";
    });
    for (const ui_support::InputEvent& e : in.keyboard)
        if (e.kind == ui_support::InputEvent::Kind::key) m.keys.push_back(e.name);
    m.window_width = width;
    m.window_height = height;
    m.now = now;
    return m;
}

void draw_window_layout(ui::AppState& app, LayoutState& state, CanvasHost* canvas,
                        ui_support::WindowControl& window, float width, float height, float ppp, double now,
                        ui_support::InterfaceText* text, ui_support::WidgetMemory* memory) {
    const LayoutRects rects = compute_layout(app, width, height);
    const std::optional<ui_support::ThemeTokens> stored =
        memory ? ui_support::theme_tokens(*memory) : std::nullopt;
    const ui_support::ThemeTokens& tokens = ui_support::tokens_or_light(stored);
    ui::start_region_frame(app);
    if (memory && !interface_hidden(app)) {
        ui::sidebar_region(app, *memory, region_rect(rects.rail));
        if (rects.left.max_x > rects.left.min_x) ui::left_panel_region(app, *memory, region_rect(rects.left));
        ui::right_panel_region(app, *memory, region_rect(rects.right));
    }
    app.canvas_rect = {rects.canvas.min_x, rects.canvas.min_y, rects.canvas.max_x, rects.canvas.max_y};
    // While the unsaved-changes question shows, the rest of the frame gets no input.
    const bool asking =
        text && memory &&
        draw_unsaved_dialog(app, *text, *memory, tokens, window.input(), width, height, ppp, now);
    ui_support::FrameInput modal_in;
    if (asking) {
        modal_in = window.input();
        modal_in.pointer_x.reset();
        modal_in.pointer_y.reset();
        modal_in.pressed = {};
        modal_in.released = {};
        modal_in.clicks = {};
        modal_in.wheel_x = modal_in.wheel_y = 0;
        modal_in.keyboard.clear();
    }
    const ui_support::FrameInput& frame_in = asking ? modal_in : window.input();
    // The context menu sees the pointer first: what it takes, and Escape while it is open, go no further.
    const ui::MenuInput menu_in = menu_input(frame_in, width, height, now);
    ui::ContextMenuOutcome menu;
    std::optional<ui::MeasureText> measure;
    if (text) {
        measure = ui::galley_measure(text->galleys(), ppp);
        menu = ui::context_menu_input(app, state.context_menu, menu_in, *measure);
        if (menu.repaint_after) window.request_repaint_after(*menu.repaint_after);
    }
    ui_support::FrameInput masked;
    const bool keys_taken = menu.escape_taken || menu.keys_taken;
    if (menu.pointer_taken || keys_taken) {
        masked = frame_in;
        if (menu.pointer_taken) {
            masked.pointer_x.reset();
            masked.pointer_y.reset();
            masked.pressed = {};
            masked.released = {};
            masked.clicks = {};
            masked.wheel_x = masked.wheel_y = 0;
        }
        // While the menu is open its keys are its own.
        if (keys_taken)
            std::erase_if(masked.keyboard, [](const ui_support::InputEvent& e) {
                return e.kind == ui_support::InputEvent::Kind::key &&
                       (e.name == "Escape" || ui::is_menu_key(e.name));
            });
    }
    const ui_support::FrameInput& in = menu.pointer_taken || keys_taken ? masked : frame_in;
    const bool edge = panel_edges_input(app, state, rects, in, height);
    const bool cursor_free = !edge && canvas_view_input(app, state, rects.canvas, in, now);

    ImDrawList* list = ImGui::GetBackgroundDrawList();
    const std::optional<model::Color> page_fill = ui::canvas_background(app);
    const ImU32 canvas_fill = page_fill ? im_color(*page_fill) : kCanvasFill;
    if (memory) {
        // The accent the canvas overlays draw with this frame, chosen for the page's colour.
        const model::Color a = ui::canvas_accent(page_fill.value_or(model::Color{0.96f, 0.96f, 0.96f, 1}));
        ui_support::canvas_accent_set(*memory, {static_cast<std::uint8_t>(std::lround(a.r * 255)),
                                                static_cast<std::uint8_t>(std::lround(a.g * 255)),
                                                static_cast<std::uint8_t>(std::lround(a.b * 255)), 255});
    }
    list->AddRectFilled(ImVec2(rects.canvas.min_x, rects.canvas.min_y),
                        ImVec2(rects.canvas.max_x, rects.canvas.max_y), canvas_fill);
    if (canvas)
        canvas->draw(app.session, rects.canvas.min_x, rects.canvas.min_y,
                     rects.canvas.max_x - rects.canvas.min_x, rects.canvas.max_y - rects.canvas.min_y, ppp);
    if (auto zoom = ui::zoom_drag_rect(state.canvas_input, in.pointer_x, in.pointer_y)) {
        const model::Color accent =
            ui::canvas_accent(page_fill.value_or(model::Color{0.96f, 0.96f, 0.96f, 1}));
        model::Color tint = accent;
        tint.r *= 0.1f;
        tint.g *= 0.1f;
        tint.b *= 0.1f;
        tint.a *= 0.1f;
        list->PushClipRect(ImVec2(rects.canvas.min_x, rects.canvas.min_y),
                           ImVec2(rects.canvas.max_x, rects.canvas.max_y), true);
        list->AddRectFilled(ImVec2((*zoom)[0], (*zoom)[1]), ImVec2((*zoom)[2], (*zoom)[3]),
                            im_color_premultiplied(tint));
        list->AddRect(ImVec2((*zoom)[0], (*zoom)[1]), ImVec2((*zoom)[2], (*zoom)[3]), im_color(accent), 0, 0,
                      1.0f);
        list->PopClipRect();
    }
    fill_panel(list, rects.rail, tokens);
    fill_panel(list, rects.left, tokens);
    fill_panel(list, rects.right, tokens);
    if (text && measure) {
        const std::vector<ui::MenuDrawStep> steps =
            ui::context_menu_drawing(app, state.context_menu, menu_in, *measure);
        ui_support::DrawListPainter painter = text->painter(ImGui::GetForegroundDrawList(), ppp);
        ui::paint_menu_steps(painter, steps, text->galleys(), ppp);
        if (menu.pointer_taken) {
            window.set_cursor(ui_support::WindowControl::Cursor::arrow);
            return;
        }
    }
    for (const auto& e : {rects.left_edge, rects.right_edge}) {
        if (!e) continue;
        if (state.dragging == e->side || (!state.dragging && near_edge(*e, in, height))) {
            list->AddLine(ImVec2(e->x, 0), ImVec2(e->x, height), kEdgeHighlight, 2.0f);
            window.set_cursor(ui_support::WindowControl::Cursor::resize_horizontal);
            return;
        }
    }
    const bool over_canvas =
        in.pointer_x && in.pointer_y && rects.canvas.contains(*in.pointer_x, *in.pointer_y);
    if (cursor_free && over_canvas)
        window.set_cursor(canvas_cursor(app, state, in));
    else
        window.set_cursor(ui_support::WindowControl::Cursor::arrow);
}

}  // namespace brendosta::app
