#pragma once
// Pointer handling that vector editing shares: the width tool's press and drag on a stroke's width
// profile (one undo step "Variable width" for the whole drag), and point snapping for the vector pointer
// tools with the snap targets cached in the session.

#include <optional>
#include <span>
#include <vector>

#include "engine/errors.h"
#include "engine/session.h"
#include "engine/tool_state.h"

namespace brendosta::engine {

inline constexpr std::string_view kVariableWidthLabel = "Variable width";

// The press: on the stroke between points it adds a point there; on a point's side handle or centre it
// picks that point to widen or to slide. Nothing hit drops the selected width point. A layer without a
// stroke weight does not react. The drag state goes to `s.tools.width_drag`.
EngineResult<void> begin_variable_width(Session& s, NodeId layer, const CanvasPointerEvent& e);
// Every move of the drag starts again from the document as the gesture found it, so the drag stays one
// undo step and a point the press added is added once. `drag` is kept for the next move.
EngineResult<void> drag_variable_width(Session& s, NodeId layer, VariableWidthDrag& drag,
                                       const CanvasPointerEvent& e);

struct VectorPointSnap {
    geom::Point point;
    std::vector<OverlayItem> guides;
};
// The point snapped to the page's layers (object snapping, not with Cmd held) and to whole pixels (pixel
// snapping). The targets are collected again only when the tab's snapshot (by identity), page, excluded
// layer or excluded points differ from the cached ones.
EngineResult<VectorPointSnap> snap_vector_point(Session& s, geom::Point point,
                                                std::optional<NodeId> exclude_layer,
                                                std::span<const geom::Point> excluded_points,
                                                const CanvasPointerEvent& e);

// The selection without its segments, and without its vertices unless they are kept.
LayerSelection keep_point_selection(const LayerSelection& selection, bool keep_vertices);

}  // namespace brendosta::engine
