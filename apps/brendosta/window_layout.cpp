#include "apps/brendosta/window_layout.h"

#include <cmath>
#include <string>

#include <imgui.h>

#include "engine/keys/key_bindings.h"

namespace brendosta::app {

namespace {

constexpr ImU32 kPanelFill = IM_COL32(0xFF, 0xFF, 0xFF, 0xFF);
constexpr ImU32 kCanvasFill = IM_COL32(0xF5, 0xF5, 0xF5, 0xFF);
constexpr ImU32 kBorder = IM_COL32(0xE6, 0xE6, 0xE6, 0xFF);
constexpr ImU32 kEdgeHighlight = IM_COL32(0x00, 0x87, 0x5F, 0xFF);

engine::DocumentTab* active_tab(ui::AppState& app) {
    return app.session.active < app.session.tabs.size() ? &app.session.tabs[app.session.active] : nullptr;
}

bool interface_hidden(const ui::AppState& app) {
    return app.session.active < app.session.tabs.size() &&
           app.session.tabs[app.session.active].view.ui_hidden;
}

void fill_panel(ImDrawList* list, const ui::CanvasRect& r) {
    if (r.max_x <= r.min_x) return;
    list->AddRectFilled(ImVec2(r.min_x, r.min_y), ImVec2(r.max_x, r.max_y), kPanelFill);
    list->AddRect(ImVec2(r.min_x, r.min_y), ImVec2(r.max_x, r.max_y), kBorder, 0, 0, 1.0f);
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

void canvas_view_input(ui::AppState& app, LayoutState& state, const ui::CanvasRect& canvas,
                       const ui_support::FrameInput& in) {
    engine::DocumentTab* tab = active_tab(app);
    if (!tab) return;
    const bool command = in.ctrl || in.super;
    const bool typing = tab->text_edit.has_value();
    ui::CanvasPointer p;
    p.x = in.pointer_x;
    p.y = in.pointer_y;
    p.primary_down = in.buttons[0];
    p.middle_down = in.buttons[2];
    p.any_pressed = in.pressed[0] || in.pressed[1] || in.pressed[2];
    p.space = in.keys[ui_support::key_slot_space()];
    p.shift = in.shift;
    p.typing = typing;
    const float wx = in.wheel_x * ui::kPointsPerWheelLine, wy = in.wheel_y * ui::kPointsPerWheelLine;
    if (command && wy != 0)
        p.zoom_factor = ui::wheel_zoom_factor(wy);
    else {
        p.scroll_x = wx;
        p.scroll_y = wy;
    }
    ui::canvas_pan_zoom(state.canvas_input, tab->view, canvas, p);

    // Zoom keys of the key bindings, on the canvas and not while a text is typed.
    if (typing) return;
    engine::KeyModifiers mods;
    mods.shift = in.shift;
    mods.cmd = command;
    mods.alt = in.alt;
    for (char c : std::string_view("=-012")) {
        if (!in.keys_pressed[ui_support::key_slot(c)]) continue;
        const engine::KeyBinding* binding = engine::command_for_key_chord(true, 0, std::string(1, c), mods);
        if (binding && std::string_view(binding->id).starts_with("view.zoom"))
            ui::run_ui_command(app, binding->id, json::Json::object());
    }
}

void draw_window_layout(ui::AppState& app, LayoutState& state, CanvasHost* canvas,
                        ui_support::WindowControl& window, float width, float height, float ppp) {
    const LayoutRects rects = compute_layout(app, width, height);
    const ui_support::FrameInput& in = window.input();
    const bool edge = panel_edges_input(app, state, rects, in, height);
    if (!edge) canvas_view_input(app, state, rects.canvas, in);

    ImDrawList* list = ImGui::GetBackgroundDrawList();
    list->AddRectFilled(ImVec2(rects.canvas.min_x, rects.canvas.min_y),
                        ImVec2(rects.canvas.max_x, rects.canvas.max_y), kCanvasFill);
    if (canvas)
        canvas->draw(app.session, rects.canvas.min_x, rects.canvas.min_y,
                     rects.canvas.max_x - rects.canvas.min_x, rects.canvas.max_y - rects.canvas.min_y, ppp);
    fill_panel(list, rects.rail);
    fill_panel(list, rects.left);
    fill_panel(list, rects.right);
    for (const auto& e : {rects.left_edge, rects.right_edge}) {
        if (!e) continue;
        if (state.dragging == e->side || (!state.dragging && near_edge(*e, in, height))) {
            list->AddLine(ImVec2(e->x, 0), ImVec2(e->x, height), kEdgeHighlight, 2.0f);
            window.set_cursor(ui_support::WindowControl::Cursor::resize_horizontal);
            return;
        }
    }
    const bool panning = state.canvas_input.view_pan.has_value();
    const bool armed = state.canvas_input.pan_key_armed;
    if (panning)
        window.set_cursor(ui_support::WindowControl::Cursor::grabbing);
    else if (armed)
        window.set_cursor(ui_support::WindowControl::Cursor::grab);
    else
        window.set_cursor(ui_support::WindowControl::Cursor::arrow);
}

}  // namespace brendosta::app
