#pragma once
// The document layout of the main window: the left rail, the two side panels with their draggable edges
// and the canvas between them, which also takes the pointer and keys that pan and zoom the view.

#include <optional>
#include <vector>

#include "apps/brendosta/canvas_host.h"
#include "ui-support/interface_text.h"
#include "ui-support/native_window.h"
#include "ui-support/widget_memory.h"
#include "ui/canvas/canvas_cursors.h"
#include "ui/canvas/canvas_dispatch.h"
#include "ui/canvas/canvas_input.h"
#include "ui/menus/context_menu.h"
#include "ui/menus/frame_popups.h"
#include "ui/shell/key_dispatch.h"
#include "ui/shell/panel_layout.h"
#include "ui/state/app_state.h"

namespace brendosta::app {

// Half the width of a panel edge's hit zone, in points.
inline constexpr float kEdgeGrabRadius = 4;

// The title bar with the document tabs across the window's top.
inline constexpr float kTabBarHeight = 40;

struct LayoutRects {
    ui::CanvasRect tab_bar, rail, left, right, canvas;
    ui::CanvasRect body;  // all below the bar: Home or the presentation in place of the panels
    std::optional<ui::PanelEdge> left_edge, right_edge;
};

// Where everything goes in a window `width` × `height` points for the app's state this frame.
LayoutRects compute_layout(const ui::AppState& app, float width, float height);

struct LayoutState {
    ui::CanvasInputState canvas_input;
    std::optional<ui::EdgeSide> dragging;
    float grab_offset = 0;
    bool widths_changed = false;
    ui::PopupsHost popups;        // main menu, context menu, palette, shortcuts sheet
    bool canvas_capture = false;  // the pointer is held for a canvas drag
    // The panels of the menus painted last frame: the pointer over one is the menu's from the frame's
    // start, before the menus read it.
    std::vector<ui_support::Rect> menu_panels;
};

// One frame of the panel edges from the frame's input; the widths go into the app's state. Returns
// whether an edge took the pointer.
bool panel_edges_input(ui::AppState& app, LayoutState& state, const LayoutRects& rects,
                       const ui_support::FrameInput& input, float window_height);

// The frame's input as the canvas and the key dispatch read it.
ui::CanvasFrameInput canvas_frame_input(const ui::AppState& app, const ui_support::FrameInput& input);
std::vector<ui::KeyboardEvent> keyboard_events(const ui_support::FrameInput& input);

// The keys of the frame, then the canvas's pointer: pan, zoom, the zoom tool, drops and the tools'
// events; with the widget memory also the spacing, guide and edit handles. Whether the canvas may choose
// the cursor.
bool canvas_view_input(ui::AppState& app, LayoutState& state, const ui::CanvasRect& canvas,
                       const ui_support::FrameInput& input, double now,
                       ui_support::WidgetMemory* memory = nullptr);

// The pointer cursor over the canvas: the hands while panning, the zoom tool's, else the current tool's.
ui_support::WindowControl::Cursor canvas_cursor(const ui::AppState& app, const LayoutState& state,
                                                const ui_support::FrameInput& input);

// The canvas's own cursor in place of the system's, drawn at the pointer; none for the system's shapes.
std::optional<ui::CanvasCursor> drawn_canvas_cursor(const ui::AppState& app, const LayoutState& state);

// The frame's input as the menus read it.
ui::MenuInput menu_input(const ui_support::FrameInput& input, float width, float height, double now);

// Inside the ImGui frame: input, panel fills in the frame's theme (from `memory`, else light), the regions'
// rectangles and names, the canvas and, with interface text, the canvas's context
// menu over it.
void draw_window_layout(ui::AppState& app, LayoutState& state, CanvasHost* canvas,
                        ui_support::WindowControl& window, float width, float height, float ppp, double now,
                        ui_support::InterfaceText* text = nullptr,
                        ui_support::WidgetMemory* memory = nullptr);

}  // namespace brendosta::app
