#pragma once
// The spacing handles between selected layers that stand in a row, a column or a grid: a pink bar in
// every gap, dragged to respace the whole arrangement live as one "Spacing" undo step, a round grip on
// each layer of a regular arrangement, dragged onto another to reorder them ("Reorder selection"), and the
// "Horizontal spacing" and "Vertical spacing" fields of the layout section. The engine's analysis is
// cached per selection, tab, page and document snapshot.

#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/canvas/spacing_analysis.h"
#include "engine/session.h"
#include "engine/tool_state.h"
#include "json/value.h"
#include "ui-support/painter.h"
#include "ui-support/ui.h"
#include "ui-support/widget_memory.h"
#include "ui/canvas/canvas_overlay.h"
#include "ui/canvas/canvas_points.h"
#include "ui/state/app_state.h"
#include "ui/widgets/number_field.h"

namespace brendosta::ui {

inline constexpr float kSpacingDragThreshold = 3;
inline constexpr float kSpacingProximity = 12;
inline constexpr double kMaxSpacing = 1'000'000;
inline constexpr float kGripRadius = 4.5f;
inline constexpr float kGripMinSide = 16;  // the smaller side of a cell on screen that shows a grip

// The analysis of a selection, as the cache under "selection_spacing_layout" keeps it.
using SharedSpacing = std::shared_ptr<const engine::SelectionSpacing>;
SharedSpacing spacing_layout(const AppState& app, ui_support::WidgetMemory& memory,
                             std::span<const engine::NodeId> ids);

struct SpacingHandle {
    ui_support::Rect rect;  // hit box
    double gap = 0;         // page units
    ScreenPoint centre;
};
// One handle per gap and per overlapping pair of extents across the axis, from the members' current
// bounds.
std::vector<SpacingHandle> spacing_handles(const AppState& app, const ScreenRect& canvas,
                                           const engine::AxisAnalysis& analysis, engine::SpacingAxis axis);

// The cell whose centre on screen is nearest to the point, the earlier among equals; none without cells.
std::optional<engine::BoundsRecord> nearest_grid_cell(std::span<const engine::BoundsRecord> cells,
                                                      const engine::ViewState& view, const ScreenRect& canvas,
                                                      ScreenPoint at);

// A grip's drag: the grid at the press, the pressed layer and the last target and swap flag sent.
struct ReorderGrip {
    std::shared_ptr<const engine::GridLayout> grid;
    engine::NodeId source = 0;
    engine::NodeId last_target = 0;
    bool last_swap = false;
};

// The gap or grip drag in progress, under "selection_spacing_drag".
struct SpacingDrag {
    std::optional<ReorderGrip> reorder;  // set for a grip's drag, else a gap drag
    engine::AxisAnalysis analysis;       // at the press
    engine::SpacingAxis axis = engine::SpacingAxis::x;
    std::optional<double> last_sent;
    double start_gap = 0;
    std::vector<engine::NodeId> ids;
    ScreenPoint press;
    std::uint64_t tab = 0;
    engine::NodeId page = 0;
    bool moved = false;
};
std::optional<SpacingDrag> spacing_drag_get(const ui_support::WidgetMemory& memory);

struct SpacingPointer {
    std::optional<ScreenPoint> at;
    bool hovered = false;  // over the canvas
    bool primary_pressed = false;
    bool primary_down = false;
    bool shift = false, alt = false, ctrl = false;
    bool pan_armed = false;
};
struct SpacingInput {
    bool taken = false;
    std::optional<engine::Cursor> cursor;
};
// The spacing step of the canvas input, before anything else looks at the pointer.
SpacingInput spacing_handles_input(AppState& app, ui_support::WidgetMemory& memory, const ScreenRect& canvas,
                                   const SpacingPointer& in);
// Puts the document back as it was at the press, records nothing; whether a drag ran.
bool cancel_spacing_drag(AppState& app, ui_support::WidgetMemory& memory);
// Every frame: a drag whose tab, page, selection, gesture, tool or mode changed is cancelled.
void check_spacing_drag(AppState& app, ui_support::WidgetMemory& memory);
void draw_spacing_handles(OverlayContext& ctx, const AppState& app, ui_support::WidgetMemory& memory);

// {"ids", axis key: the value within ±1,000,000 (null when not finite), "fromGesture": true}.
json::Json spacing_args(std::span<const engine::NodeId> ids, std::string_view axis_key, double value);

// What a spacing field's change sends: a typed value once, a scrub inside an "Edit" gesture; on a
// mixed field an addition's amount becomes the gap and multiply and divide are dropped.
void apply_spacing_field(AppState& app, std::span<const engine::NodeId> ids, engine::SpacingAxis axis,
                         const engine::AxisAnalysis& analysis, const FieldChange& change);
// The "Spacing" caption and the fields strip of the layout section, `height` tall: one field per present
// axis side by side, "Mixed" when its gaps differ.
void selection_spacing_fields(ui_support::Ui& ui, AppState& app, ui_support::WidgetMemory& memory,
                              float height);

}  // namespace brendosta::ui
