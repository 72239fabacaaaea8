#pragma once
// The prototype connections on the canvas while the Prototype tab shows: the overlay that paints them
// and the pointer stage that drags new connections and opens an arrow's interaction.

#include <span>

#include "ui-support/painter.h"
#include "ui-support/widget_memory.h"
#include "ui/canvas/canvas_dispatch.h"
#include "ui/canvas/canvas_input.h"
#include "ui/canvas/canvas_overlay.h"
#include "ui/panels/prototype/proto_canvas.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

// The active tab's page-to-screen mapping in the canvas rectangle.
CanvasMapping canvas_mapping(const AppState& app, const CanvasRect& canvas);

// The connection being dragged from a handle ("proto_canvas_drag").
struct ProtoCanvasDrag {
    NodeId source = 0;
    geom::Point start, at;
};

// Paints the arrows (emphasised when selected, edited or hovered), the destination outline, the
// handles and a drag in progress.
void paint_proto_connections(ui_support::Painter& painter, std::span<const ConnectionArrow> arrows,
                             std::span<const NodeId> selection,
                             const std::optional<ProtoEditorTarget>& edited,
                             std::optional<geom::Point> pointer, bool dragging, ui_support::Colour accent);

void proto_connections_overlay(OverlayContext& ctx, const AppState& app,
                               const ui_support::WidgetMemory& memory, const CanvasRect& canvas);
// The pointer stage; true when it took the pointer.
bool proto_canvas_input(AppState& app, const CanvasFrameInput& in, const CanvasRect& canvas);

}  // namespace brendosta::ui
