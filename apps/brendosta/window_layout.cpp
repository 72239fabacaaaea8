#include "apps/brendosta/window_layout.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <functional>

#include <imgui.h>
#include <imgui_internal.h>

#include "apps/brendosta/unsaved_dialog.h"
#include "model/hit_index.h"
#include "ui-support/theme.h"
#include "ui/a11y/access_tree.h"
#include "ui/a11y/focus_ring.h"
#include "ui/canvas/canvas_cursors.h"
#include "ui/canvas/canvas_dispatch.h"
#include "ui/canvas/canvas_overlay.h"
#include "ui/canvas/frame_regions.h"
#include "ui/canvas/guides.h"
#include "ui/canvas/handles.h"
#include "ui/canvas/pending_open.h"
#include "ui/canvas/selection_spacing.h"
#include "ui/canvas/text_edit_preview.h"
#include "ui/control/drawn_report.h"
#include "ui/dialogs/tool_windows.h"
#include "ui/files/pool_job.h"
#include "ui/menus/menu_paint.h"
#include "ui/panels/annotations/callouts_draw.h"
#include "ui/panels/assets/asset_draw.h"
#include "ui/panels/color_picker/color_picker_draw.h"
#include "ui/panels/color_picker/picked_image.h"
#include "ui/panels/color_picker/selection_colors_draw.h"
#include "ui/panels/comments/comment_pins_draw.h"
#include "ui/panels/comments/thread_card_draw.h"
#include "ui/panels/components/instance_actions_draw.h"
#include "ui/panels/design/design_panel.h"
#include "ui/panels/design/layout_section.h"
#include "ui/panels/design/right_panel.h"
#include "ui/panels/dev/focus_bar_draw.h"
#include "ui/panels/export/export_options_draw.h"
#include "ui/panels/export/export_section_draw.h"
#include "ui/panels/home/home_draw.h"
#include "ui/panels/layers/left_panel_draw.h"
#include "ui/panels/live/cursor_chat_draw.h"
#include "ui/panels/live/peer_cursors.h"
#include "ui/panels/live/peer_text_marks.h"
#include "ui/panels/live/people_list_draw.h"
#include "ui/panels/plugins/plugins_draw.h"
#include "ui/panels/prototype/proto_canvas_draw.h"
#include "ui/panels/prototype/proto_tab_draw.h"
#include "ui/panels/section/section_status_draw.h"
#include "ui/panels/styles/style_picker_actions.h"
#include "ui/panels/styles/styles_draw.h"
#include "ui/panels/typography/typography_section_draw.h"
#include "ui/panels/variables_bind/variable_binding.h"
#include "ui/panels/variables_bind/variable_picker_draw.h"
#include "ui/panels/vector/scale_panel_draw.h"
#include "ui/panels/vector/vector_point_section_draw.h"
#include "ui/panels/versions/banner_draw.h"
#include "ui/panels/versions/version_list_draw.h"
#include "ui/panels/versions/version_panel_draw.h"
#include "ui/player/present_window.h"
#include "ui/player/preview_pane.h"
#include "ui/shell/key_dispatch.h"
#include "ui/shell/keyboard_pass.h"
#include "ui/shell/tab_bar.h"
#include "ui/shell/toolbars.h"
#include "ui/shell/window_frame.h"
#include "ui/shell/windows.h"
#include "ui/widgets/number_field.h"
#include "ui/widgets/translate.h"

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

// The edges run below the title bar only: a press on a tab over an edge is the tab's.
bool near_edge(const ui::PanelEdge& edge, const ui_support::FrameInput& in, float top, float height) {
    return in.pointer_x && in.pointer_y && std::abs(*in.pointer_x - edge.x) <= kEdgeGrabRadius &&
           *in.pointer_y >= top && *in.pointer_y < height;
}

// A toolkit window over `r` with no frame of its own, drawn by `draw`; a hovered control's tooltip goes
// beside the pointer above everything (over the pointer for what sits at the bottom of the window).
struct PanelWindow {
    ui_support::InterfaceText& text;
    ui_support::WidgetMemory& memory;
    const ui_support::ThemeTokens& tokens;
    const ui_support::FrameInput& input;
    float ppp;
    double now;

    void operator()(const char* name, ui_support::Rect r, ImGuiWindowFlags extra, bool tooltip_above,
                    const std::function<void(ui_support::Ui&)>& draw) const {
        if (r.x1 <= r.x0 || r.y1 <= r.y0) return;
        ImGui::SetNextWindowPos(ImVec2(r.x0, r.y0));
        ImGui::SetNextWindowSize(ImVec2(r.width(), r.height()));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
        ImGui::Begin(name, nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                         ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollWithMouse | extra);
        {
            ui_support::DrawListPainter painter = text.painter(ImGui::GetWindowDrawList(), ppp);
            ui_support::Ui ui(painter, text.galleys(), memory, tokens, input, ppp, now);
            draw(ui);
            if (ui.tooltip() && input.pointer_x && input.pointer_y) {
                ui_support::DrawListPainter top = text.painter(ImGui::GetForegroundDrawList(), ppp);
                // One line, unless it is wider than the window (a long value shown whole).
                const ImVec2 display = ImGui::GetIO().DisplaySize;
                const float wrap = std::max(display.x - 8 - 16, 40.0f);
                auto g = text.galleys().get(ui.tooltip()->second, 11, tokens[30], 0, ppp,
                                            ui_support::FontFamily::proportional);
                if (g->width > wrap)
                    g = text.galleys().get(ui.tooltip()->second, 11, tokens[30], wrap, ppp,
                                           ui_support::FontFamily::proportional);
                const ui_support::Rect box =
                    ui_support::tooltip_box({*input.pointer_x, *input.pointer_y}, g->width + 16,
                                            g->height + 10, {0, 0, display.x, display.y}, tooltip_above);
                top.fill_rect(box, tokens[29], 5);
                top.galley(g, {box.x0 + 8, box.y0 + 5}, tokens[30]);
            }
        }
        ImGui::End();
        ImGui::PopStyleVar(3);
    }
};

// The rail and the left panel, each in a toolkit window of its own over its rectangle.
void draw_left_side(ui::AppState& app, const LayoutRects& rects, ui_support::InterfaceText& text,
                    ui_support::WidgetMemory& memory, const ui_support::ThemeTokens& tokens,
                    const ui_support::FrameInput& input, float ppp, double now) {
    const PanelWindow window{text, memory, tokens, input, ppp, now};
    const auto body = [&](const char* name, const ui::CanvasRect& r, auto&& draw) {
        window(name, region_rect(r), 0, false, [&](ui_support::Ui& ui) { draw(ui, region_rect(r)); });
    };
    // Home takes the whole window in place of the document's panels.
    if (ui::home_showing(app)) {
        body("home", rects.body,
             [&](ui_support::Ui& ui, ui_support::Rect area) { ui::home_screen(app, ui, area); });
        return;
    }
    // One set for both: the rail's Variables tab opens the same window as the panel's row.
    ui::PanelHooks hooks;
    hooks.assets = ui::assets_panel;
    hooks.version_history = ui::version_history_panel;
    hooks.open_variables = [](ui::AppState& a) {
        if (!a.variables_window) a.variables_window = ui::VariablesWindowState{};
    };
    body("left_rail", rects.rail,
         [&](ui_support::Ui& ui, ui_support::Rect area) { ui::left_rail_contents(app, ui, area, hooks); });
    body("left_panel", rects.left, [&](ui_support::Ui& ui, ui_support::Rect area) {
        ui::left_panel(app, ui, area, hooks, app.current_window == 0);
    });
    body("right_panel", rects.right, [&](ui_support::Ui& ui, ui_support::Rect area) {
        ui::RightPanelBodies bodies;
        // The Design tab fills the width of the scrolling body, from its layout cursor down.
        bodies.design = [](ui::AppState& a, ui_support::Ui& u) {
            ui::DesignPanelHooks hooks;
            hooks.section_rows = ui::section_status_block;
            hooks.scale_section = ui::scale_section;
            hooks.vector_edit_section = ui::vector_edit_section;
            // One selected instance shows its component's rows under the type header.
            hooks.component_section = ui::component_section;
            hooks.typography_section = ui::typography_section;
            hooks.layout_section = ui::auto_layout_section;
            hooks.open_variables = [](ui::AppState& a) {
                if (!a.variables_window) a.variables_window = ui::VariablesWindowState{};
            };
            hooks.selection_colors_section = ui::selection_colors_section;
            hooks.export_settings_section = ui::export_section;
            hooks.local_styles_list = ui::local_styles_section;
            hooks.page_export_section = ui::page_export_section;
            hooks.applied_style_row = [](ui::AppState& a, ui_support::Ui& u,
                                         std::span<const engine::NodeId> ids, int kind) {
                if (const engine::DocumentTab* tab = ui::active_tab(a); tab && tab->document)
                    ui::style_row(a, u, *tab->document, ids,
                                  static_cast<ui::StylePickerKind>(std::clamp(kind, 0, 4)));
            };
            hooks.open_paint_style_picker = [&u](ui::AppState& a, std::span<const engine::NodeId> ids,
                                                 int kind) {
                const auto& in = u.input();
                ui::open_style_picker(a, ids, static_cast<ui::StylePickerKind>(std::clamp(kind, 0, 3)),
                                      in.pointer_y ? *in.pointer_y - 12 : 140, in.pointer_x);
            };
            hooks.open_page_background_picker = [](ui::AppState& a) {
                a.color_picker_target = ui::PageBackgroundTarget{};
            };
            hooks.open_text_range_picker = [](ui::AppState& a, engine::NodeId id, std::uint64_t start,
                                              std::uint64_t end) {
                a.color_picker_target = ui::TextRangeTarget{id, start, end};
            };
            hooks.request_variable_picker = [&u](ui::AppState&, std::span<const engine::NodeId> ids,
                                                 std::string_view field, ui_support::Point at) {
                ui::request_variable_picker(u.memory(), ids, field, ui::field_type_filter(field), at);
            };
            const ImVec2 at = ImGui::GetCursorScreenPos();
            const float width = ImGui::GetContentRegionAvail().x;
            ui::draw_design_panel(a, u, {at.x, at.y, at.x + width, at.y + 1e6f}, hooks);
        };
        bodies.prototype = ui::proto_interactions_section;
        ui::right_panel_top_bar(app, ui, bodies);
        // The one variable picker, above the panels, for whichever row asked (the variables window
        // shows it above itself while it is open).
        if (!app.variables_window) ui::show_variable_picker(app, ui);
        // The style picker and the colour picker float over the canvas beside the right panel.
        ui::poll_picked_image(app);
        ui::style_picker_popup(app, ui, {0, 0, area.x1, area.y1});
        // The panels of running plug-ins float over the canvas, under the colour picker.
        ui::show_plugin_panel_windows(app, ui);
        if (!ui::variable_color_picking(app)) ui::color_picker_window(app, ui, area.x1);
        // The comment cards float beside their pins over the canvas.
        ui::comment_overlays(app, ui);
        // The focus view bar, and the banners of an earlier version, a branch and a spotlight, over the
        // canvas top.
        ui::dev_focus_bar(app, ui,
                          {app.canvas_rect[0], app.canvas_rect[1], app.canvas_rect[2], app.canvas_rect[3]});
        ui::canvas_banners(app, ui,
                           {app.canvas_rect[0], app.canvas_rect[1], app.canvas_rect[2], app.canvas_rect[3]});
        ui::proto_preview_pane(app, ui);
        // The live session's cursor-chat box over the canvas.
        ui::cursor_chat_box(app, ui);
    });
}

}  // namespace

LayoutRects compute_layout(const ui::AppState& app, float width, float height) {
    LayoutRects r;
    const bool hidden = interface_hidden(app);
    const float rail = hidden ? 0 : ui::kLeftRailWidth;
    const float top = std::min(kTabBarHeight, std::max(height, 0.0f));
    r.tab_bar = {0, 0, width, top};
    r.body = {0, top, width, height};
    r.rail = {0, top, rail, height};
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
    r.left = {rail, top, rail + left, height};
    r.right = {width - right, top, width, height};
    r.canvas = {rail + left, top, std::max(rail + left, width - right), height};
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
        const bool hovered = near_edge(*edge, in, rects.body.min_y, height);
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
    f.comment_pins_input = [](ui::AppState& a, const ui::CanvasFrameInput& c) {
        a.comments.pin_cursor = ui::PinCursor::none;
        if (!c.pointer.x || !c.pointer.y) return false;
        return ui::comment_pin_pointer(
                   a, {*c.pointer.x, *c.pointer.y, c.primary_pressed, c.pointer.primary_down})
            .taken;
    };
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
    f.touch = in.touch;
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
        } else if (e.kind == ui_support::InputEvent::Kind::preedit) {
            k.kind = ui::KeyboardEvent::Kind::preedit;
            k.text = e.text;
            k.cursor = e.index;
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

// A pop-over open as the frame begins (a picker, a drop-down) takes this frame's Escape, which closes it;
// the canvas under it must not see that Escape too (it would clear the selection).
bool popover_takes_escape(const ui::AppState& app, const ui_support::WidgetMemory* memory) {
    if (app.color_picker_target || app.style_picker || ui::type_settings_shown()) return true;
    if (memory && ui::variable_picker_request_get(*memory)) return true;
    return ImGui::GetCurrentContext() &&
           ImGui::IsPopupOpen(0u, ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
}

namespace {

// Past this many layers, building the hit index takes frames: it is built aside, and hit tests walk the
// layers until it is ready, so that the first frames after an open don't wait for it.
constexpr std::size_t kHitIndexAsideLayers = 10'000;

void build_hit_index_aside(const ui::AppState& app) {
    if (app.session.active >= app.session.tabs.size()) return;
    const engine::Snapshot& doc = app.session.tabs[app.session.active].document;
    if (!doc || doc->nodes.size() < kHitIndexAsideLayers || !model::claim_hit_index_build(*doc)) return;
    auto build = [doc] { model::build_claimed_hit_index(*doc); };
    if (!ui::post_to_render_pool(build)) build();
}

}  // namespace

bool canvas_view_input(ui::AppState& app, LayoutState& state, const ui::CanvasRect& canvas,
                       const ui_support::FrameInput& in, double now, ui_support::WidgetMemory* memory) {
    build_hit_index_aside(app);
    std::vector<ui::KeyboardEvent> keys = keyboard_events(in);
    if (memory) {
        // Escape, undo and redo cancel a spacing drag; Delete removes the gradient stop selected while the
        // picker edits a gradient. Set each frame: the hooks hold this frame's memory.
        ui::KeyboardHooks& hooks = app.menus.keyboard;
        hooks.cancel_spacing_drag = [&app, memory] {
            return ui::spacing_drag_get(*memory) && ui::cancel_spacing_drag(app, *memory);
        };
        hooks.remove_gradient_stop = [&app, memory] {
            return app.color_picker_target && ui::delete_gradient_stop_key(app, *memory);
        };
    }
    ui::key_dispatch(app, keys, now, ui::keyboard_skip(app, memory && ui::focus_takes_typing(*memory)));
    ui::CanvasFrameInput f = canvas_frame_input(app, in);
    f.now = now;
    f.memory = memory;
    f.prototype_input = [&canvas](ui::AppState& a, const ui::CanvasFrameInput& c) {
        return ui::proto_canvas_input(a, c, canvas);
    };
    return ui::canvas_input(app, state.canvas_input, canvas, f);
}

// The canvas's own cursors, drawn at the pointer in place of the system's: the crosshair (with the
// pen's badge for what its next click does), the eyedropper and comment icons, the rotation arrow.
std::optional<ui::CanvasCursor> drawn_canvas_cursor(const ui::AppState& app, const LayoutState& state) {
    const ui::CanvasInputState& c = state.canvas_input;
    if (c.view_pan || c.pan_key_armed || c.zoom_cursor_mode != 2) return std::nullopt;
    if (app.comments.pin_cursor != ui::PinCursor::none) return std::nullopt;
    const engine::Cursor& cursor = c.stage_cursor ? *c.stage_cursor : app.session.tools.cursor;
    switch (cursor.kind) {
        case engine::CursorKind::Crosshair:
            return ui::CrosshairCursor{0};
        case engine::CursorKind::Pen:
            switch (cursor.pen) {
                case engine::PenCursorMode::New:
                    return ui::CrosshairCursor{0};
                case engine::PenCursorMode::Add:
                    return ui::CrosshairCursor{2};
                case engine::PenCursorMode::Bend:
                    return ui::CrosshairCursor{3};
                case engine::PenCursorMode::Close:
                    return ui::CrosshairCursor{1};
            }
            return ui::CrosshairCursor{0};
        case engine::CursorKind::Eyedropper:
            return ui::IconCursor{ui::Icon::Eyedropper};
        case engine::CursorKind::Comment:
            return ui::IconCursor{ui::Icon::Comment};
        case engine::CursorKind::Rotate: {
            double a = std::isfinite(cursor.angle) ? std::fmod(cursor.angle, 360.0) : 0;
            if (a < 0) a += 360;
            return ui::RotateCursor{a};
        }
        default:
            return std::nullopt;
    }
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
    // Over comment pins: the hand, or grabbing while one moves.
    if (app.comments.pin_cursor != ui::PinCursor::none)
        return app.comments.pin_cursor == ui::PinCursor::grabbing ? C::grabbing : C::pointer;
    const engine::Cursor& cursor = c.stage_cursor ? *c.stage_cursor : app.session.tools.cursor;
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
    m.wheel_y = in.wheel_y * ui::kPointsPerWheelLine;
    return m;
}

namespace {

// The overlay pass over the page image, clipped to the canvas; the frame labels it drew are what a
// click on a label hits next frame.
void draw_overlays(ui::AppState& app, ui_support::InterfaceText& text, ui_support::WidgetMemory& memory,
                   const ui_support::ThemeTokens& tokens, const ui::CanvasRect& canvas, float ppp, double now,
                   std::optional<ui::ScreenPoint> pointer) {
    ui_support::DrawListPainter painter = text.painter(ImGui::GetBackgroundDrawList(), ppp);
    painter.push_clip({canvas.min_x, canvas.min_y, canvas.max_x, canvas.max_y});
    ui::OverlayContext ctx{painter,
                           &text.galleys(),
                           ppp,
                           tokens,
                           ui_support::canvas_accent_color(memory),
                           {canvas.min_x, canvas.min_y, canvas.max_x, canvas.max_y},
                           now,
                           pointer};
    const std::vector<ui::FrameLabelHit> hits = ui::draw_canvas_overlays(ctx, app, memory);
    ui::proto_connections_overlay(ctx, app, memory, canvas);
    ui::draw_edit_handles(ctx, app, memory);
    ui::draw_spacing_handles(ctx, app, memory);
    ui::annotation_callouts(app, ctx);
    ui::paint_comment_pins(
        app, {painter, &text.galleys(), ppp},
        pointer ? std::optional<ui_support::Point>(ui_support::Point{pointer->x, pointer->y}) : std::nullopt);
    // The other people of a live session: their text carets, selections, pointers and the following frame.
    const ui::PersonPaint people{painter, &text.galleys(), ppp};
    ui::peer_text_editing_marks(app, people, {canvas.min_x, canvas.min_y});
    ui::following_banner(app, people, ctx.canvas, now);
    painter.pop_clip();
    std::vector<engine::LabelQuad>& quads = app.session.tools.label_quads;
    quads.clear();
    for (const ui::FrameLabelHit& h : hits) {
        engine::LabelQuad q{h.layer, {}};
        for (std::size_t i = 0; i < 4; ++i)
            q.corners[i] = {h.corners[i].x, h.corners[i].y};
        quads.push_back(q);
    }
}

// The title bar and the document tabs; what was clicked runs once the bar is drawn.
// Under the application's own frame the bar holds the window's buttons, and the window system is told
// where its border and the bar's empty part are.
void draw_tab_bar(ui::AppState& app, const ui::CanvasRect& bar, ui_support::InterfaceText& text,
                  ui_support::WidgetMemory& memory, const ui_support::ThemeTokens& tokens,
                  const ui_support::FrameInput& input, float ppp, double now,
                  ui_support::WindowControl& control, ui_support::Rect screen) {
    const PanelWindow window{text, memory, tokens, input, ppp, now};
    ui::TabBarContext context;
    context.screen_reader = ui::screen_reader_running(memory);
    app.screen_reader_running = context.screen_reader;
    if (const auto at = control.outer_position())
        context.outer_position =
            ui_support::Point{static_cast<float>(at->first), static_cast<float>(at->second)};
    const bool fills_screen = control.fills_screen().value_or(false);
    if (control.own_frame()) {
        context.chrome = ui::WindowChrome::custom;
        context.maximized = fills_screen;
    }
    ui::TabBarRequests requests;
    window("tab_bar", region_rect(bar), 0, false, [&](ui_support::Ui& ui) {
        ui.painter().fill_rect(region_rect(bar), ui::tab_bar_fill(tokens), 0);
        requests = ui::draw_title_and_tab_bar(app, ui, region_rect(bar), context);
    });
    ui::run_tab_bar_requests(app, requests, context);
    if (!control.own_frame()) return;
    control.set_frame_areas(ui::own_frame_areas(screen, fills_screen, requests.drag_area));
    if (requests.window_button == ui::WindowButton::minimise) control.minimise();
    if (requests.window_button == ui::WindowButton::maximise || requests.toggle_maximised)
        control.toggle_maximised();
    if (requests.window_button == ui::WindowButton::close) control.ask_to_close();
}

// The bottom toolbar and the help button over the canvas, each in a toolkit window just its size, so the
// pointer over them is theirs and not the canvas's.
void draw_canvas_toolbars(ui::AppState& app, const ui::CanvasRect& canvas, ui_support::InterfaceText& text,
                          ui_support::WidgetMemory& memory, const ui_support::ThemeTokens& tokens,
                          const ui_support::FrameInput& input, float ppp, double now) {
    const ui_support::Rect area{canvas.min_x, canvas.min_y, canvas.max_x, canvas.max_y};
    const PanelWindow panel{text, memory, tokens, input, ppp, now};
    const auto window = [&](const char* name, ui_support::Rect r,
                            const std::function<void(ui_support::Ui&)>& draw) {
        panel(name, r, ImGuiWindowFlags_NoFocusOnAppearing, true, draw);
    };
    const ui_support::Rect held = ui::bottom_toolbar_area(memory, area);
    // A bar left out for want of room leaves the pointer to the canvas.
    panel("canvas_toolbar", held,
          ImGuiWindowFlags_NoFocusOnAppearing |
              (ui::bottom_toolbar_hidden(memory) ? ImGuiWindowFlags_NoInputs : 0),
          true, [&](ui_support::Ui& ui) { ui::bottom_toolbar(ui, app, area, input.ctrl || input.super); });
    // The bar is the toolbar region of F6 and the "Tools" node of the accessibility tree.
    if (!ui::bottom_toolbar_hidden(memory)) ui::toolbar_region(memory, held);
    // A bar that changed its size this frame is held by a window of the new size next frame.
    if (ui::bottom_toolbar_area(memory, area) != held && app.toolkit)
        app.toolkit->request_repaint_after(0, 0);
    window("canvas_help", ui::help_button_rect(memory, area),
           [&](ui_support::Ui& ui) { ui::help_button(ui, app, area); });
}

ui_support::FrameInput without_pointer(const ui_support::FrameInput& in) {
    ui_support::FrameInput out = in;
    out.pointer_x.reset();
    out.pointer_y.reset();
    out.pressed = {};
    out.released = {};
    out.clicks = {};
    out.wheel_x = out.wheel_y = 0;
    return out;
}

bool pointer_over_menu(const ui::AppState& app, const LayoutState& state, const ui_support::FrameInput& in) {
    if (!(app.menus.main_menu_open || app.context_menu || app.palette_open || app.shortcuts_shown))
        return false;
    if (!in.pointer_x || !in.pointer_y) return false;
    const ui_support::Point at{*in.pointer_x, *in.pointer_y};
    return std::any_of(state.menu_panels.begin(), state.menu_panels.end(),
                       [&](const ui_support::Rect& r) { return r.contains(at); });
}

}  // namespace

void draw_window_layout(ui::AppState& app, LayoutState& state, CanvasHost* canvas,
                        ui_support::WindowControl& window, float width, float height, float ppp, double now,
                        ui_support::InterfaceText* text, ui_support::WidgetMemory* memory) {
    const LayoutRects rects = compute_layout(app, width, height);
    const std::optional<ui_support::ThemeTokens> stored =
        memory ? ui_support::theme_tokens(*memory) : std::nullopt;
    const ui_support::ThemeTokens& tokens = ui_support::tokens_or_light(stored);
    ui::start_region_frame(app);
    const bool popover_escape = popover_takes_escape(app, memory);
    // A pop-up open as the frame starts (a panel's dropdown) has the menu keys too: the Enter that closes
    // it and the arrows that walk it must not also act on the canvas (select the children of the frame it
    // edits, nudge it).
    const bool popup_keys =
        ImGui::GetCurrentContext() &&
        ImGui::IsPopupOpen(0u, ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
    if (memory) ui::a11y_frame_pass(app, *memory, window.input());
    // The number fields' arrow keys step by the preferences' nudge amounts.
    if (memory) ui::field_nudge_set(*memory, app.session.prefs.nudge_small, app.session.prefs.nudge_big);
    // The keys the keyboard navigation acted on (Tab moving the focus, Enter activating a button, the
    // toolbar's arrows...) are no widget's and not the canvas's.
    ui_support::FrameInput untaken;
    const std::vector<std::string>* taken = memory ? &ui::keyboard_nav(*memory).taken_keys : nullptr;
    const bool keys_taken_by_nav = taken && !taken->empty();
    if (keys_taken_by_nav) {
        untaken = window.input();
        std::erase_if(untaken.keyboard, [&](const ui_support::InputEvent& e) {
            return e.kind == ui_support::InputEvent::Kind::key &&
                   std::find(taken->begin(), taken->end(), e.name) != taken->end();
        });
    }
    const ui_support::FrameInput& input = keys_taken_by_nav ? untaken : window.input();
    // The panels and the tab bar are drawn before the menus read the pointer: over an open menu they
    // see no pointer at all, so a press or a release on a menu row never reaches the row under it.
    ui_support::FrameInput beneath_menu;
    const bool over_menu = pointer_over_menu(app, state, input);
    if (over_menu) beneath_menu = without_pointer(input);
    const ui_support::FrameInput& panels_in = over_menu ? beneath_menu : input;
    if (memory) ui::canvas_region(app, *memory, region_rect(rects.canvas));
    if (memory && !interface_hidden(app)) {
        ui::sidebar_region(app, *memory, region_rect(rects.rail));
        if (rects.left.max_x > rects.left.min_x) ui::left_panel_region(app, *memory, region_rect(rects.left));
        ui::right_panel_region(app, *memory, region_rect(rects.right));
        if (text) draw_left_side(app, rects, *text, *memory, tokens, panels_in, ppp, now);
    }
    // Also while presenting: its Present tab is the presentation's, and the files' tabs put it aside.
    if (memory && text)
        draw_tab_bar(app, rects.tab_bar, *text, *memory, tokens, panels_in, ppp, now, window,
                     {0, 0, width, height});
    else if (window.own_frame())  // no title bar: only the border is the system's
        window.set_frame_areas(
            ui::own_frame_areas({0, 0, width, height}, window.fills_screen().value_or(false), std::nullopt));
    app.canvas_rect = {rects.canvas.min_x, rects.canvas.min_y, rects.canvas.max_x, rects.canvas.max_y};
    // Dropped files still run without the interface's text (the dialog host draws their notice otherwise).
    if ((!text || !memory) && !app.pending_opens.empty())
        ui::process_pending_opens(
            app, now,
            [](ui::AppState& a, std::string_view id, json::Json p, engine::FileBytes file) {
                return ui::run_ui_command(a, id, std::move(p), std::move(file));
            },
            {});
    // While the unsaved-changes question shows, the rest of the frame gets no input.
    const bool asking =
        text && memory && draw_unsaved_dialog(app, *text, *memory, tokens, input, width, height, ppp, now);
    ui_support::FrameInput modal_in;
    if (asking) {
        modal_in = input;
        modal_in.pointer_x.reset();
        modal_in.pointer_y.reset();
        modal_in.pressed = {};
        modal_in.released = {};
        modal_in.clicks = {};
        modal_in.wheel_x = modal_in.wheel_y = 0;
        modal_in.keyboard.clear();
    }
    // While presenting, the presentation has the window and its input to itself: no shortcut, tool or
    // panel of the editor below it sees a key or a click.
    if (app.presenter && !ui::tools_in_own_windows(app) && !asking && text && memory) {
        ui_support::DrawListPainter painter = text->painter(ImGui::GetForegroundDrawList(), ppp);
        ui_support::Ui ui(painter, text->galleys(), *memory, tokens, input, ppp, now);
        ui::present_window(app, ui, region_rect(rects.body));
        using Cursor = ui_support::WindowControl::Cursor;
        const ui_support::CursorKind c = ui.cursor();
        window.set_cursor(c == ui_support::CursorKind::pointing_hand ? Cursor::pointer
                          : c == ui_support::CursorKind::grabbing    ? Cursor::grabbing
                                                                     : Cursor::arrow);
        return;
    }
    const ui_support::FrameInput& frame_in = asking ? modal_in : input;
    // The popups see the pointer first: what they take, and the keys while one with a text field is open,
    // go no further.
    const ui::MenuInput menu_in = menu_input(frame_in, width, height, now);
    std::vector<std::string> typed;
    for (const ui_support::InputEvent& e : frame_in.keyboard)
        if (e.kind == ui_support::InputEvent::Kind::text) typed.push_back(e.text);
    ui::PopupsOutcome menu;
    std::optional<ui::MeasureText> measure;
    if (text) {
        measure = ui::galley_measure(text->galleys(), ppp);
        menu = ui::frame_popups_input(app, state.popups, menu_in, typed, *measure);
        // A press on a menu is the menu's: the region under it stays as it was.
        if (memory && menu.pointer_taken) ui::popup_took_press(app, *memory);
        // Through the toolkit when there is one, so the request counts among the repaint causes.
        if (menu.repaint_after && !ui::request_repaint_after_secs(app, *menu.repaint_after, "menus"))
            window.request_repaint_after(*menu.repaint_after);
    }
    // A menu under the pointer keeps its press from the window system.
    if (window.own_frame() && menu.pointer_taken)
        window.set_frame_areas(
            ui::own_frame_areas({0, 0, width, height}, window.fills_screen().value_or(false), std::nullopt));
    // The context menu belongs to what had the keyboard focus when it opened (a layer row or the canvas).
    if (memory && app.context_menu) {
        const ui::KeyboardNav& nav = ui::keyboard_nav(*memory);
        const std::optional<ui_support::WidgetId> owner =
            nav.regions_last.popup_id == ui_support::key_id("context_menu")
                ? nav.regions_last.popup_owner_id
                : memory->get<ui_support::WidgetId>(ui_support::key_id("brendosta_focus"));
        if (owner) ui::record_popup(*memory, *owner, ui_support::key_id("context_menu"));
    }
    ui_support::FrameInput masked;
    const bool keys_taken = menu.escape_taken || menu.menu_keys_taken || menu.keyboard_taken;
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
        // While a menu is open its keys are its own; a popup with a text field takes them all.
        if (menu.keyboard_taken)
            masked.keyboard.clear();
        else if (keys_taken)
            std::erase_if(masked.keyboard, [&](const ui_support::InputEvent& e) {
                return e.kind == ui_support::InputEvent::Kind::key &&
                       ((menu.escape_taken && e.name == "Escape") ||
                        (menu.menu_keys_taken && ui::is_menu_key(e.name)));
            });
    }
    const ui_support::FrameInput& in = menu.pointer_taken || keys_taken ? masked : frame_in;
    // A press on the canvas takes the arrow keys back from the layer tree.
    if (in.pressed[0] && in.pointer_x && in.pointer_y && rects.canvas.contains(*in.pointer_x, *in.pointer_y))
        app.left_panel.layer_tree_focused = false;
    const bool edge = panel_edges_input(app, state, rects, in, height);
    const bool home = ui::home_showing(app);
    // The pointer over a window of the interface above the canvas (the toolbar, a floating panel, a
    // pop-up) is that window's; a drag that started on the canvas keeps it.
    const ImGuiContext* imgui = ImGui::GetCurrentContext();
    const bool over_window =
        imgui && imgui->HoveredWindow && !state.canvas_input.pointer_captured && !state.canvas_capture;
    ui_support::FrameInput canvas_in;
    if (over_window) {
        canvas_in = in;
        canvas_in.pointer_x.reset();
        canvas_in.pointer_y.reset();
        canvas_in.pressed = {};
        canvas_in.released = {};
        canvas_in.clicks = {};
        canvas_in.wheel_x = canvas_in.wheel_y = 0;
    }
    const ui_support::FrameInput* for_canvas = over_window ? &canvas_in : &in;
    ui_support::FrameInput without_escape;
    if (popover_escape || popup_keys) {
        without_escape = *for_canvas;
        std::erase_if(without_escape.keyboard, [&](const ui_support::InputEvent& e) {
            return e.kind == ui_support::InputEvent::Kind::key &&
                   ((popover_escape && e.name == "Escape") || (popup_keys && ui::is_menu_key(e.name)));
        });
        for_canvas = &without_escape;
    }
    const bool cursor_free =
        !edge && !home && canvas_view_input(app, state, rects.canvas, *for_canvas, now, memory);
    // A canvas drag keeps the pointer, so a release outside the window still arrives.
    const bool canvas_drag = state.canvas_input.pointer_captured ||
                             (memory && (ui::guide_drag_get(*memory) || ui::handle_drag_get(*memory) ||
                                         ui::spacing_drag_get(*memory)));
    if (canvas_drag != state.canvas_capture) {
        window.set_pointer_capture(canvas_drag, false, std::nullopt);
        state.canvas_capture = canvas_drag;
    }
    if (in.pressed[0] && in.clicks[0] >= 3 && in.pointer_x && in.pointer_y)
        ui::text_triple_click(app, *in.pointer_x, *in.pointer_y);
    if (const std::optional<geom::Rect> ime = ui::text_input_area(app))
        window.set_text_input_rect(static_cast<float>(ime->x0), static_cast<float>(ime->y0),
                                   static_cast<float>(ime->x1 - ime->x0),
                                   static_cast<float>(ime->y1 - ime->y0));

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
    if (canvas && !home) {
        // An input-method composition shows in the canvas before it is committed.
        std::shared_ptr<const ui::TextEditPreview> preview;
        if (memory) preview = ui::cached_text_edit_preview(app, *memory);
        canvas->draw(app.session, rects.canvas.min_x, rects.canvas.min_y,
                     rects.canvas.max_x - rects.canvas.min_x, rects.canvas.max_y - rects.canvas.min_y, ppp,
                     preview ? preview->document : nullptr);
    }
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
    {
        // The own pointer goes to the live session whether or not the overlays are drawn.
        std::optional<ui::ScreenPoint> pointer;
        if (frame_in.pointer_x && frame_in.pointer_y)
            pointer = ui::ScreenPoint{*frame_in.pointer_x, *frame_in.pointer_y};
        ui::report_live_cursor(app, home ? std::nullopt : pointer);
    }
    if (text && memory) {
        std::optional<ui::ScreenPoint> pointer;
        if (in.pointer_x && in.pointer_y) pointer = ui::ScreenPoint{*in.pointer_x, *in.pointer_y};
        draw_overlays(app, *text, *memory, tokens, rects.canvas, ppp, now, pointer);
        if (!home && !interface_hidden(app) && ui::active_tab(app))
            draw_canvas_toolbars(app, rects.canvas, *text, *memory, tokens, in, ppp, now);
        // A frame renamed over its label: the field in a window just its size (its frame drawn 2 outside).
        if (const auto field = ui::frame_label_rename_rect(app, text->galleys(), ppp)) {
            const PanelWindow panel{*text, *memory, tokens, in, ppp, now};
            const ui_support::Rect r = *field;
            panel("frame_label_rename", {r.x0 - 3, r.y0 - 3, r.x1 + 3, r.y1 + 3}, 0, false,
                  [&](ui_support::Ui& ui) { ui::frame_label_rename(app, ui, r); });
        }
    }
    fill_panel(list, rects.rail, tokens);
    fill_panel(list, rects.left, tokens);
    fill_panel(list, rects.right, tokens);
    if (memory) ui::a11y_frame_end(app, *memory);
    if (text && memory) {
        ui_support::DrawListPainter ring = text->painter(ImGui::GetForegroundDrawList(), ppp);
        ui::paint_keyboard_focus_ring(ring, *memory, tokens, {0, 0, width, height});
    }
    std::vector<ui_support::Rect> painted_popups;
    state.menu_panels.clear();
    if (memory) ui::note_painted_popups(*memory, {});
    if (text && measure) {
        const std::vector<ui::MenuDrawStep> steps =
            ui::frame_popups_drawing(app, state.popups, menu_in, *measure);
        // Each panel is the fill that follows its shadow.
        for (std::size_t i = 0; i + 1 < steps.size(); ++i)
            if (steps[i].kind == ui::MenuDrawStep::Kind::shadow &&
                steps[i + 1].kind == ui::MenuDrawStep::Kind::fill) {
                const ui::MenuRect& r = steps[i + 1].rect;
                painted_popups.push_back({r.x0, r.y0, r.x1, r.y1});
            }
        state.menu_panels = painted_popups;
        if (memory) ui::note_painted_popups(*memory, painted_popups);
        ui_support::DrawListPainter painter = text->painter(ImGui::GetForegroundDrawList(), ppp);
        ui::paint_menu_steps(painter, steps, text->galleys(), ppp);
        if (menu.pointer_taken) {
            window.set_cursor(ui_support::WindowControl::Cursor::arrow);
            return;
        }
    }
    if (window.own_frame() && in.pointer_x && in.pointer_y) {
        const auto zones =
            ui::window_resize_zones({0, 0, width, height}, window.fills_screen().value_or(false));
        if (const auto zone = ui::resize_zone_at(zones, {*in.pointer_x, *in.pointer_y})) {
            window.set_cursor(ui::resize_cursor(*zone));
            return;
        }
    }
    for (const auto& e : {rects.left_edge, rects.right_edge}) {
        if (!e) continue;
        if (state.dragging == e->side || (!state.dragging && near_edge(*e, in, rects.body.min_y, height))) {
            list->AddLine(ImVec2(e->x, rects.body.min_y), ImVec2(e->x, height), kEdgeHighlight, 2.0f);
            window.set_cursor(ui_support::WindowControl::Cursor::resize_horizontal);
            return;
        }
    }
    const bool over_canvas =
        !over_window && in.pointer_x && in.pointer_y && rects.canvas.contains(*in.pointer_x, *in.pointer_y);
    if ((cursor_free || state.canvas_input.stage_cursor) && over_canvas) {
        if (const std::optional<ui::CanvasCursor> drawn = drawn_canvas_cursor(app, state); drawn && text) {
            ui_support::DrawListPainter painter = text->painter(ImGui::GetForegroundDrawList(), ppp);
            ui::draw_canvas_cursor(painter, {*in.pointer_x, *in.pointer_y}, *drawn, ppp);
            window.set_cursor(ui_support::WindowControl::Cursor::hidden);
        } else {
            window.set_cursor(canvas_cursor(app, state, in));
        }
    } else
        window.set_cursor(ui_support::WindowControl::Cursor::arrow);
}

}  // namespace brendosta::app
