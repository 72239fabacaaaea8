#pragma once
// The guide overlay of the canvas: the guides of the current page with their lines, how they are
// painted (the emphasised one and the preview dragged out of a ruler), the cursor over a guide and the
// rule that ends a guide drag once no button is held.

#include <cstddef>
#include <optional>
#include <vector>

#include "engine/reports/report_json.h"
#include "engine/session.h"
#include "ui-support/galley.h"
#include "ui-support/painter.h"
#include "ui-support/widget_memory.h"
#include "ui/canvas/canvas_points.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

inline constexpr ui_support::Colour kGuideColour{0xF2, 0x48, 0x22, 255};
inline constexpr float kRulerBand = 20;
inline constexpr double kGuideHitDistance = 3;
// The distance lines of an Alt guide drag, kept for the measurement overlay.
inline constexpr std::string_view kGuideMeasureId = "brendosta_guide_measure";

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
    bool fresh = false;                       // a new guide out of a ruler (owner and index unset)
    bool vertical = false;                    // in the owner's coordinates
    bool duplicate = false;                   // Alt at the press: the guide stays and a copy is dropped
    std::optional<engine::NodeId> reference;  // what Alt measures against
    double offset = 0;                        // of an existing guide at the press
    // A finger's press on an existing guide, until it moves: where and when.
    std::optional<ScreenPoint> touch_at;
    double touch_since = 0;
};
struct GuidePreview {
    bool vertical = false;
    double position = 0;  // page coordinates
    // Where the drop goes: the owner (the page or a top-level frame), its axis and offset, and for a
    // frame guide its page segment.
    engine::NodeId owner = 0;
    bool owner_vertical = false;
    double offset = 0;
    std::optional<std::pair<PagePoint, PagePoint>> line;
};
void guide_drag_set(ui_support::WidgetMemory& memory, GuideDrag drag);
std::optional<GuideDrag> guide_drag_get(const ui_support::WidgetMemory& memory);
void guide_preview_set(ui_support::WidgetMemory& memory, GuidePreview preview);
std::optional<GuidePreview> guide_preview_get(const ui_support::WidgetMemory& memory);
void clear_guide_drag(ui_support::WidgetMemory& memory);
void guide_measure_set(ui_support::WidgetMemory& memory, std::vector<engine::MeasureLine> lines);
std::vector<engine::MeasureLine> guide_measure_get(const ui_support::WidgetMemory& memory);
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
// A guide's position chip as painted: the pointer over it is over its guide.
struct GuideChip {
    engine::NodeId owner = 0;
    std::size_t index = 0;
    ScreenRect rect;
};
// The chips the canvas painted last, kept for the next frame's pointer.
void guide_chips_set(ui_support::WidgetMemory& memory, std::vector<GuideChip> chips);
std::vector<GuideChip> guide_chips_get(const ui_support::WidgetMemory& memory);

// Paints every guide (2 points when emphasised, else 1) and the preview, only while the tab shows rulers;
// each emphasised guide and the preview carry their position chips (text only with `galleys`). The chips
// of the listed guides, for the pointer.
std::vector<GuideChip> paint_guides(ui_support::Painter& painter, const AppState& app,
                                    const ui_support::WidgetMemory& memory, const ScreenRect& canvas,
                                    std::optional<std::size_t> hovered,
                                    ui_support::GalleyCache* galleys = nullptr, float ppp = 1);

// The last listed guide whose screen segment lies within 3 points of the pointer.
std::optional<std::size_t> guide_at_point(const AppState& app, const std::vector<GuideRef>& guides,
                                          const ScreenRect& canvas, ScreenPoint pointer);
// That guide, else the one whose chip as last painted holds the pointer: moving from a line onto its chip
// keeps the guide under the pointer.
std::optional<std::size_t> guide_under_pointer(const AppState& app, const ui_support::WidgetMemory& memory,
                                               const std::vector<GuideRef>& guides, const ScreenRect& canvas,
                                               ScreenPoint pointer);

// The position chip of a guide: its offset on #F24822 near its first screen point, inside the rulers.
// Its rectangle; none when the guide has no segment on the screen.
std::optional<ScreenRect> draw_guide_label(ui_support::Painter& painter, ui_support::GalleyCache* galleys,
                                           float ppp, const AppState& app, const ScreenRect& canvas,
                                           const GuideRef& guide);

// What the guide stage did with the frame's pointer.
struct GuideInput {
    bool taken = false;
    std::optional<GuideCursor> cursor;
};
// The pointer on the rulers and the guides: a press on a ruler band drags out a new guide, a press on
// a guide (Move tool, plain mode) selects and drags it; the release adds, moves or removes it. Only
// while the tab shows its rulers.
struct GuidePointer {
    std::optional<ScreenPoint> at;
    bool primary_pressed = false;
    bool primary_down = false;
    bool secondary_pressed = false;
    bool alt = false;
    bool touch = false;  // the primary press is a finger's: held still, it is the secondary click
    double now = 0;      // seconds
};
GuideInput guides_input(AppState& app, ui_support::WidgetMemory& memory, const ScreenRect& canvas,
                        const GuidePointer& in);

}  // namespace brendosta::ui
