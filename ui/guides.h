#pragma once
// The guide overlay of the canvas: the guides of the current page with their lines, how they are
// painted (the emphasised one and the preview dragged out of a ruler), the cursor over a guide and the
// rule that ends a guide drag once no button is held.

#include <cstddef>
#include <optional>
#include <vector>

#include "engine/session.h"
#include "ui-support/painter.h"
#include "ui-support/widget_memory.h"
#include "ui/app_state.h"
#include "ui/canvas_points.h"

namespace brendosta::ui {

inline constexpr ui_support::Colour kGuideColour{0xF2, 0x48, 0x22, 255};

struct GuideRef {
    enum class Kind : std::uint8_t { page = 0, frame = 1 };
    Kind kind = Kind::page;
    // A frame guide's line in page coordinates.
    std::optional<std::pair<PagePoint, PagePoint>> line;
    engine::NodeId owner = 0;
    std::size_t index = 0;
    double position = 0;  // along the axis, in the owner's coordinates
    bool vertical = false;
};

// The page's guides in list order, then the guides of the page's frames, layers depth first; a frame
// guide without a finite line is left out. Empty without an active tab.
std::vector<GuideRef> collect_guides(const AppState& app);

// The drag in progress and the preview dragged out of a ruler, as the canvas keeps them in the widget
// memory ("guide_drag", "guide_preview").
struct GuideDrag {
    engine::NodeId owner = 0;
    std::size_t index = 0;
};
struct GuidePreview {
    bool vertical = false;
    double position = 0;  // page coordinates
};
void guide_drag_set(ui_support::WidgetMemory& memory, GuideDrag drag);
std::optional<GuideDrag> guide_drag_get(const ui_support::WidgetMemory& memory);
void guide_preview_set(ui_support::WidgetMemory& memory, GuidePreview preview);
std::optional<GuidePreview> guide_preview_get(const ui_support::WidgetMemory& memory);
void clear_guide_drag(ui_support::WidgetMemory& memory);
// Ends the drag and drops the preview unless a pointer button is held, wherever the pointer is.
void end_guide_drag_on_release(ui_support::WidgetMemory& memory, bool any_button_held);

struct ScreenSegment {
    ScreenPoint a, b;
};
// A guide across the canvas rectangle (screen points) for the active tab's view.
std::optional<ScreenSegment> guide_screen_segment(const AppState& app, const GuideRef& guide,
                                                  const ScreenRect& canvas);

enum class GuideCursor { resize_vertical, resize_nesw, resize_horizontal, resize_nwse };
// By the segment's angle in 45° buckets: a near-horizontal line moves up and down.
GuideCursor guide_drag_cursor(const ScreenSegment& segment);

// The emphasised guides: the one dragged, else the one under the pointer inside the canvas, and the
// one selected in the tab.
bool guide_emphasised(const AppState& app, const GuideRef& guide, const std::optional<GuideDrag>& drag,
                      const std::optional<std::size_t>& hovered, std::size_t position_in_list);
// Paints every guide (2 points when emphasised, else 1) and the preview, only while the tab shows rulers.
void paint_guides(ui_support::Painter& painter, const AppState& app, const ui_support::WidgetMemory& memory,
                  const ScreenRect& canvas, std::optional<std::size_t> hovered);

// The first selected layer of the active tab that its document holds.
const model::Node* first_selected_node(const AppState& app);

}  // namespace brendosta::ui
