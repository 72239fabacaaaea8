#pragma once
// The canvas's pointer each frame, stage by stage: dropped files, the wheel and pinch, the zoom tool
// while Z is held, panning, the context menu and double clicks, and last the pointer events that the
// engine's current tool handles. Each stage takes the pointer for the frame or passes it on.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/tool_state.h"
#include "model/colour.h"
#include "ui-support/widget_memory.h"
#include "ui/canvas/canvas_input.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

// The frame's input as the canvas reads it.
struct CanvasFrameInput {
    CanvasPointer pointer;  // position, held buttons, wheel, pinch, Space, Shift, typing
    bool primary_pressed = false;
    bool primary_released = false;
    bool secondary_pressed = false;
    unsigned char primary_clicks = 0;  // of this frame's press
    bool touch = false;                // the primary press is a finger's
    double now = 0;                    // seconds: a finger held still long enough is its secondary click
    bool alt = false;
    bool cmd = false;  // the command modifier: Ctrl (or the Super key) here
    bool ctrl = false;
    bool zoom_key = false;  // Z held
    std::optional<float> pressure;
    std::vector<std::string> dropped;  // paths of files dropped on the window this frame
    // The canvas's widget memory: the guides, spacing and edit-handle stages run only with it.
    ui_support::WidgetMemory* memory = nullptr;
    // Stages of other subsystems in the press order: prototype connections first, comment pins before
    // the guides; each answers whether it took the pointer.
    std::function<bool(AppState&, const CanvasFrameInput&)> prototype_input;
    std::function<bool(AppState&, const CanvasFrameInput&)> comment_pins_input;
};

// A drag of the zoom tool smaller than this (points) on either side is a click.
inline constexpr float kZoomDragThreshold = 4;

// One frame of the canvas's pointer; true when the canvas may choose the pointer cursor itself.
bool canvas_input(AppState& app, CanvasInputState& state, const CanvasRect& rect, const CanvasFrameInput& in);

// Sends one pointer event at the screen point to the current tool; an error goes to the status line.
void send_canvas_event(AppState& app, CanvasInputState& state, const CanvasRect& rect,
                       engine::CanvasPointerEventKind kind, float x, float y, const CanvasFrameInput& in);

// Selects what a click at the screen point would select, unless it is selected already, and opens the
// context menu there for the selection.
void open_canvas_context_menu(AppState& app, const CanvasRect& rect, float x, float y, bool deep);

// Whether the editor opens files of this name: .pelto, .fig, .json, .svg and the image formats.
bool is_openable_file(std::string_view path);

// Files dropped on the window: queued as pending opens (ui/pending_open), imported onto the active tab's
// page at the page point, or opened when no document is open.
void import_dropped_files(AppState& app, const std::vector<std::string>& paths,
                          std::optional<std::pair<double, double>> page_point);

// The canvas's fill: the current page's background colour, none without a page (the theme's then).
std::optional<model::Color> canvas_background(const AppState& app);
// The accent the canvas draws its marks in: the brighter green when it contrasts more with the
// background, else the darker one.
model::Color canvas_accent(const model::Color& background);

// The zoom tool's rectangle while it is dragged, in screen points (x0, y0, x1, y1); none when no drag runs
// or when neither side exceeds the threshold.
std::optional<std::array<float, 4>> zoom_drag_rect(const CanvasInputState& state, std::optional<float> x,
                                                   std::optional<float> y);

}  // namespace brendosta::ui
