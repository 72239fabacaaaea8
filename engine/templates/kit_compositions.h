#pragma once
// Ready-made groups of toolkit layers that several templates share: pills, figure cards, tiles, the
// landscape illustration and the bar plot.

#include <span>
#include <string>
#include <string_view>

#include "engine/templates/kit.h"

namespace brendosta::engine {

struct KitChartPoint {
    std::string_view label;
    double value = 0;  // the bar's height as a fraction of the plot's
};

// {"horizontal": "scale", "vertical": "scale"}: drawings inside an illustration or a plot stretch with it.
json::Json kit_scale_constraints();
// A number as path data write it: the shortest text that reads back, no exponent, no ".0".
std::string kit_path_number(double v);

// A centred horizontal frame named after its label, holding the label.
EngineResult<NodeId> kit_pill(TemplateSession& t, NodeId parent, std::string_view label,
                              std::string_view text_style, std::string_view label_fill, std::string_view fill,
                              double pad_v, double pad_h, double radius);
EngineResult<NodeId> kit_figure_card(TemplateSession& t, NodeId parent, std::string_view figure,
                                     std::string_view caption, std::string_view figure_style);
// An empty square in the soft brand colour whose content is centred.
EngineResult<NodeId> kit_tile(TemplateSession& t, NodeId parent, double size, double radius);
// Sky, sun and two ridges in a clipping frame; `props` reach the frame last.
EngineResult<NodeId> kit_landscape(TemplateSession& t, NodeId parent, std::string_view name, double width,
                                   double height, json::Json props);
// The frames "Plot" (baseline and one bar per point, the highest in the accent colour) and "Axis" (one
// label per point) as the parent's next two children. With no points only the plot, baseline and axis.
EngineResult<void> kit_chart(TemplateSession& t, NodeId parent, double width, double height,
                             std::span<const KitChartPoint> points, std::string_view axis_style);

}  // namespace brendosta::engine
