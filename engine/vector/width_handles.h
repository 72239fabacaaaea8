#pragma once
// The width points of the active edited layer's stroke on the canvas: the stroke's flattened outline,
// the handles of each width point in page coordinates, the preview handles under the pointer, and what
// a page point hits among them.

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "engine/reports/report_json.h"
#include "engine/session.h"
#include "geom/path_walk.h"
#include "model/document.h"
#include "model/stroke.h"

namespace brendosta::engine {

struct WidthStrokeGeometry {
    std::vector<geom::FlatSubpath> polylines;
    std::optional<model::WidthProfile> profile;
    double weight = 0;
};
std::optional<WidthStrokeGeometry> width_stroke_geometry(const model::Document& doc, NodeId layer);

// Each width point once on each subpath, in page coordinates; an end never nearer its centre than 8
// screen pixels.
std::vector<WidthPointHandle> width_point_handles(const model::Document& doc, const VectorEditState& state,
                                                  double zoom);
// The handles a point at t would have, one per subpath.
std::vector<WidthPointHandle> width_preview_handles(const model::Document& doc, const VectorEditState& state,
                                                    double t, double zoom);

WidthPointHit width_point_at(const model::Document& doc, const VectorEditState& state, geom::Point page,
                             double zoom);

}  // namespace brendosta::engine
