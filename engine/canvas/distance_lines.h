#pragma once
// Distance lines with their lengths, in page coordinates, for the canvas to draw: from a guide being
// dragged to the nearest edges on either side, from a moving box to its nearest neighbours, and from the
// selection to another layer, a guide or a frame's padding.

#include <cstddef>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "engine/reports/report_json.h"
#include "geom/geom.h"
#include "model/document.h"

namespace brendosta::engine {

inline constexpr std::size_t kMaxMeasuredChildren = 512;

// A labelled line, unless its length is not finite or at most 1e-6.
void push_measure_line(std::vector<MeasureLine>& lines, double x0, double y0, double x1, double y1);
// A dashed line without label that continues an edge, unless at most 1e-6 long.
void push_extension_line(std::vector<MeasureLine>& lines, double x0, double y0, double x1, double y1);

// Page bounds of the container's visible children, in child order, leaving out the given ids and boxes
// that are not finite; at most 512 visible children are looked at.
std::vector<geom::Rect> visible_child_rects(const model::Document& doc, model::NodeId container,
                                            std::span<const model::NodeId> leave_out);

// Between two boxes: the inner one's edges to the outer one's, four lines across an overlap, or the
// gaps between facing edges with extension lines where the boxes do not overlap across.
std::vector<MeasureLine> box_distance_lines(const geom::Rect& from, const geom::Rect& to);
// From a box to a guide at `position` (x for a vertical guide), at the box's middle.
std::vector<MeasureLine> guide_lines(const geom::Rect& box, bool vertical, double position);
// An auto layout frame's padding and the gaps between its children.
std::vector<MeasureLine> padding_lines(const model::Document& doc, model::NodeId frame);

// The layer when it has auto layout, else its parent when that has; none otherwise.
std::optional<model::NodeId> layout_frame_of(const model::Document& doc, model::NodeId id);
// What a selection is measured against without a target: the first layer's parent, unless that is a page.
std::optional<model::NodeId> default_measure_target(const model::Document& doc, model::NodeId current_page,
                                                    std::span<const model::NodeId> ids);

// From a guide across a frame or page to the nearest child edge (or the container's edge) on each side.
std::vector<MeasureLine> guide_distance_lines(const model::Document& doc, model::NodeId container,
                                              bool vertical, double position);
// From the box of the moving layers to the nearest sibling in each direction, else to the parent
// frame's edge when the box lies inside it.
std::vector<MeasureLine> neighbour_spacing_lines(const model::Document& doc, model::NodeId fallback_container,
                                                 std::span<const model::NodeId> moving,
                                                 const geom::Rect& box);

struct MeasureToLayer {
    model::NodeId id = 0;
};
struct MeasureToGuide {
    bool vertical = true;
    double position = 0;
};
struct MeasureToPadding {
    model::NodeId id = 0;
};
using MeasureTarget = std::variant<MeasureToLayer, MeasureToGuide, MeasureToPadding>;

struct MeasuredDistances {
    std::vector<MeasureLine> lines;
    std::optional<geom::Rect> target_box;  // of a layer target, or of the padded frame
};
MeasuredDistances measure_distance_lines(const model::Document& doc, model::NodeId current_page,
                                         std::span<const model::NodeId> selected,
                                         const MeasureTarget& target);

}  // namespace brendosta::engine
