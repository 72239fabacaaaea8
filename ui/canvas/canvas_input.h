#pragma once
// Panning and zooming the canvas from the pointer: the wheel pans (Shift turns a vertical wheel
// sideways), Ctrl or Cmd with the wheel zooms about the pointer, and the middle button, or the primary
// button while Space is held, drags the view.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/session.h"

namespace brendosta::ui {

inline constexpr double kMinZoom = 0.02;
inline constexpr double kMaxZoom = 256;

// Sets the zoom (clamped; a non-finite one leaves it) and keeps the page point (x, y) in place.
void zoom_view_about(engine::ViewState& view, double zoom, double x, double y);

struct CanvasRect {
    float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    bool contains(float x, float y) const { return x >= min_x && x < max_x && y >= min_y && y < max_y; }
};

// Page point of a screen point, and the reverse, for the view shown in `rect`.
void screen_to_page(const engine::ViewState& view, const CanvasRect& rect, double sx, double sy, double& px,
                    double& py);

// What the frame's input says about the pointer over the canvas.
struct CanvasPointer {
    std::optional<float> x, y;  // screen points
    bool primary_down = false, middle_down = false;
    bool any_pressed = false;
    float scroll_x = 0, scroll_y = 0;  // points
    double zoom_factor = 1;            // from Ctrl or Cmd with the wheel, or a pinch
    bool space = false;
    bool shift = false;
    bool typing = false;  // a text is edited or a text field has the keyboard focus
};

struct ViewPan {
    float start_x = 0, start_y = 0;
    double centre_x = 0, centre_y = 0;
};

struct CanvasInputState {
    bool pan_key_armed = false;
    std::optional<ViewPan> view_pan;
    // A press that began on the canvas: its release goes to the engine even outside the canvas.
    bool pointer_captured = false;
    // Hover events went to the engine since the pointer came over the canvas.
    bool hover_pending = false;
    // The zoom tool's drag from this screen point, and the zoom cursor (0 in, 1 out, 2 none).
    std::optional<std::pair<float, float>> zoom_drag_start;
    std::uint8_t zoom_cursor_mode = 2;
    std::optional<float> pen_pressure;
    std::optional<std::pair<double, double>> last_event_point;  // page point
    // The last hover sent: screen and page point and the modifiers.
    std::optional<std::array<double, 7>> last_hover;
    // Dropped files waiting for the drag in progress to end, with the page point they were dropped at.
    std::vector<std::pair<std::string, std::optional<std::pair<double, double>>>> pending_drops;
    // The cursor of the canvas stage (guides, spacing or edit handles) that took the pointer this frame.
    std::optional<engine::Cursor> stage_cursor;
    // A finger's press the tool has not been told of yet: lifting or moving makes it a press there, a
    // still hold makes it the context menu's instead.
    struct HeldTouch {
        float x = 0, y = 0;
        double since = 0;
    };
    std::optional<HeldTouch> held_touch;
};

// A frame's pan and zoom with the pointer over the canvas: the wheel or pinch, then a middle-button or
// Space drag (whether a pan runs).
bool canvas_scroll_zoom(engine::ViewState& view, const CanvasRect& rect, const CanvasPointer& in);
bool canvas_drag_pan(CanvasInputState& state, engine::ViewState& view, bool inside, const CanvasPointer& in,
                     bool& changed);

// The wheel's lines in points, and the zoom factor of a wheel turned with the command modifier.
inline constexpr float kPointsPerWheelLine = 50;
double wheel_zoom_factor(float wheel_points);

}  // namespace brendosta::ui
