#pragma once
// On-canvas edit handles of one layer: a gradient's points and stops, an image crop, the start and end
// of a progressive blur, and an auto-layout frame's paddings and gaps. One family is active at a time
// (gradient, blur, crop, then padding and gap); a drag is one engine gesture, so one undo step.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/session.h"
#include "engine/tool_state.h"
#include "model/paint.h"
#include "ui-support/painter.h"
#include "ui-support/widget_memory.h"
#include "ui/canvas/canvas_overlay.h"
#include "ui/canvas/canvas_points.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

inline constexpr float kHandleHitRadius = 8;
inline constexpr ui_support::Colour kHandleLineShade{0, 0, 0, 120};
inline constexpr std::string_view kHandleDragId = "brendosta_handle_drag";
inline constexpr std::string_view kSelectedStopId = "cp_stop";

// A layer's unit coordinates ((0, 0) top-left, (1, 1) bottom-right of its box) and the screen.
std::optional<ScreenPoint> layer_unit_to_screen(const AppState& app, const ScreenRect& canvas,
                                                engine::NodeId id, geom::Point unit);
std::optional<geom::Point> screen_to_layer_unit(const AppState& app, const ScreenRect& canvas,
                                                engine::NodeId id, ScreenPoint p);
// The parameter of the point's projection on a–b, in [0, 1]; none for a segment shorter than 0.001.
std::optional<double> project_on_segment(ScreenPoint a, ScreenPoint b, ScreenPoint p);

struct GradientTarget {
    engine::NodeId layer = 0;
    std::size_t index = 0;
    bool fill = true;
    model::Gradient gradient;
};
std::optional<GradientTarget> gradient_edit_target(const AppState& app);
// The paint at the index with the given gradient as its body, sent with fill.set or stroke.set.
void set_gradient_paint(AppState& app, engine::NodeId layer, bool fill, std::size_t index,
                        const model::Gradient& gradient);
// Delete or Backspace while the picker edits a gradient: removes the selected stop, never below two.
bool delete_gradient_stop_key(AppState& app, ui_support::WidgetMemory& memory);

struct CropTarget {
    model::Paint paint;
    engine::NodeId layer = 0;
    std::size_t index = 0;
    bool fill = true;
    geom::Rect rect;  // where the image lies in the layer's unit coordinates
};
std::optional<CropTarget> active_crop_target(const AppState& app);

struct BlurTarget {
    engine::NodeId layer = 0;
    std::size_t index = 0;
    geom::Point start, end;  // unit coordinates, defaults for non-finite values
};
// The open settings of an effect in the design panel, as the panel keeps them.
ui_support::WidgetId effect_settings_open_id(std::size_t index);
std::optional<BlurTarget> active_blur_target(const AppState& app, const ui_support::WidgetMemory& memory);

struct PaddingBand {
    ui_support::Rect rect;
    std::uint8_t side = 0;  // top, right, bottom, left
    double value = 0;
};
struct GapBand {
    std::string key;  // "gap" or "crossGap"
    ui_support::Rect rect;
    double value = 0;
    bool vertical = false;  // dragging along y changes it
};
struct LayoutHandles {
    std::vector<PaddingBand> paddings;
    std::vector<GapBand> gaps;
    std::vector<std::pair<ScreenPoint, ScreenPoint>> grid_lines;
    engine::NodeId layer = 0;
};
std::optional<LayoutHandles> layout_handles(const AppState& app, const ScreenRect& canvas);

struct GradientDrag {
    bool fill = true;
    engine::NodeId layer = 0;
    std::size_t index = 0;
    std::size_t handle = 0;  // 0 from, 1 to, 2 width, 3 + i stop i
};
struct PaddingDrag {
    engine::NodeId layer = 0;
    std::uint8_t side = 0;
    ScreenPoint press;
    double start = 0;
};
struct GapDrag {
    bool vertical = false;
    engine::NodeId layer = 0;
    ScreenPoint press;
    double start = 0;
    std::string key;
};
struct BlurDrag {
    engine::NodeId layer = 0;
    std::size_t index = 0;
    std::size_t handle = 0;  // 0 start, 1 end
};
struct CropDrag {
    bool fill = true;
    engine::NodeId layer = 0;
    std::size_t index = 0;
    std::size_t handle = 0;  // corners 0–3 from the top-left clockwise, 4 the whole image
    geom::Point press;       // unit coordinates
    geom::Rect rect;         // at the press
};
using HandleDrag = std::variant<GradientDrag, PaddingDrag, GapDrag, BlurDrag, CropDrag>;
std::optional<HandleDrag> handle_drag_get(const ui_support::WidgetMemory& memory);

struct HandlePointer {
    std::optional<ScreenPoint> at;
    bool pressed = false;   // a primary press this frame
    bool released = false;  // a primary release this frame
    bool down = false;      // the primary button held
    bool shift = false;
};
struct HandleInput {
    bool taken = false;
    std::optional<engine::Cursor> cursor;
};
// Hover, press, drag and release of the active family; taken when a handle is hovered or dragged.
HandleInput edit_handles_pointer(AppState& app, ui_support::WidgetMemory& memory, const ScreenRect& canvas,
                                 const HandlePointer& in);
void draw_edit_handles(OverlayContext& ctx, const AppState& app, const ui_support::WidgetMemory& memory);

}  // namespace brendosta::ui
