#pragma once
// The arc handles of a single selected ellipse: where the sweep, start and ratio handles sit, which one a
// press hits, the arc a drag makes, the property object that applies it and the label beside a dragged
// handle.

#include <optional>
#include <span>
#include <string>

#include "engine/tool_state.h"
#include "geom/geom.h"
#include "json/value.h"
#include "model/document.h"
#include "model/json/report_codec.h"

namespace brendosta::engine {

using model::json::ArcHandleKind;
using model::json::ArcHandles;

// Where an ellipse layer lies on the page: the images of its unit vectors and of its local origin, half
// its size, and its arc made safe (non-finite values 0, the sweep within ±2π, the ratio within 0 … 1).
struct EllipseArcFrame {
    geom::Vec2 x_axis{1, 0};
    geom::Vec2 y_axis{0, 1};
    geom::Point origin{0, 0};
    geom::Vec2 radii{0, 0};
    ArcValues arc;
};
// None for a missing layer, a layer that is no ellipse, a size that is not above 0, or a transform that
// squashes it flat.
std::optional<EllipseArcFrame> ellipse_arc_frame(const model::Document& doc, model::NodeId id);

// Only for one visible, unlocked ellipse at least 40 screen pixels in both directions.
std::optional<ArcHandles> arc_handles(const model::Document& doc, std::span<const model::NodeId> selection,
                                      double zoom);
// The nearest shown handle within 7 screen pixels; on a tie the earlier of sweep, start, ratio.
std::optional<ArcHandleKind> arc_handle_at(const model::Document& doc,
                                           std::span<const model::NodeId> selection, geom::Point p,
                                           double zoom);
// Where one handle sits for the given values (those of a drag in progress), without the size rule.
std::optional<geom::Point> arc_handle_position(const model::Document& doc, model::NodeId layer,
                                               ArcHandleKind kind, const ArcValues& values, double zoom);
// The values a drag of `kind` to the page point makes from `current` (where the drag has got to);
// `steps` (Shift) snaps angles to 15° and the ratio to 0.05.
std::optional<ArcValues> drag_arc_handle(const model::Document& doc, model::NodeId layer, ArcHandleKind kind,
                                         const ArcValues& current, geom::Point p, bool steps, double zoom);
// The layer's arc made safe (non-finite values 0, the sweep within ±2π, the ratio within 0 … 1).
std::optional<ArcValues> arc_values_of(const model::Document& doc, model::NodeId layer);
// {"arcInner", "arcStart", "arcSweep"}, the angles in degrees.
json::Json arc_props(const ArcValues& values);
// "Sweep 25%", "Start 90°", "Ratio 12.5%".
std::string arc_handle_label(const ArcValues& values, ArcHandleKind kind);

}  // namespace brendosta::engine
