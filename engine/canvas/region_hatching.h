#pragma once
// The 45-degree stripes the canvas draws over selected and hovered filled regions of the edited layer:
// parallel lines over a box, clipped to a region's outline under its winding rule.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "engine/session.h"
#include "geom/geom.h"
#include "model/document.h"

namespace brendosta::engine {

// The state's regions and, unless left out (a gesture is under way), the hovered one; ascending, once.
std::vector<std::size_t> regions_to_hatch(const VectorEditState& state, bool leave_out_hover);

inline constexpr std::int64_t kMaxHatchLines = 20000;
// Lines n·(p − anchor) = k·spacing crossing the rectangle, each with its number k.
std::vector<std::pair<geom::Line, std::int64_t>> hatch_lines(const geom::Rect& rect, geom::Point anchor,
                                                             geom::Vec2 direction, double spacing);
// The pieces of the segment inside the closed polylines.
std::vector<geom::Line> clip_line_to_polygons(const geom::Line& segment,
                                              std::span<const std::vector<geom::Point>> polylines,
                                              bool even_odd);
// Stripes 8 document units apart (kept within a factor √2 of 8 pixels at any zoom), anchored to the layer,
// over each listed region, in screen space.
std::vector<geom::Line> region_hatch_lines(const model::Document& doc, const VectorEditState& state,
                                           std::span<const std::size_t> regions,
                                           const geom::Affine& page_to_screen,
                                           std::optional<geom::Rect> clip);

}  // namespace brendosta::engine
