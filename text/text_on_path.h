#pragma once
// Text laid along a path: the flattened path with its placement settings, the transform that puts a layout
// point on it, and the driver's last stage, which gives every glyph its place on the path.

#include <optional>

#include "geom/geom.h"
#include "model/text.h"
#include "text/text_layout.h"

namespace brendosta::text {

// The first subpath of the path's data, flattened; `offset` puts x = 0 at `start` of the length less
// `start_shift`. None when the data does not read or gives no subpath.
std::optional<TextPathPlacement> build_text_path_placement(const model::TextPath& path, double start_shift,
                                                           double baseline);

// Rotates the layout point (distance, y) onto the path at arc length `offset` + distance, `y` − `baseline`
// away from it along the normal. None off the ends of an open path, on a path of no length, or where the
// transform would not be finite.
std::optional<geom::Affine> place_on_text_path(const TextPathPlacement& placement, double distance, double y);

// Where the layout point (x, y) is drawn; unchanged without a path or off it.
geom::Point path_point(const TextLayout& layout, double x, double y);

// A decoration's outline as drawn: straight without a path; on a path, bent along it and cut where an
// open path ends (the records stay in straight layout coordinates).
geom::Path layout_decoration_path(const TextLayout& layout, const LayoutDecoration& decoration);

// Driver stage, after the decorations: places every glyph on `text.path`. A path that gives no placement
// leaves the layout without glyphs and decorations (the text cannot be drawn anywhere).
void place_on_path(const model::TextData& text, TextLayout& layout);

}  // namespace brendosta::text
