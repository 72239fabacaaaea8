#pragma once
// Everything the renderer fills is an outline in a layer's own units: a layer's fill outline by kind,
// the combined outline of a subtree, a stroke turned into a fillable outline (cached process-wide), and
// the conversion of an outline into the rasteriser's path.

#include <optional>
#include <utility>

#include "geom/geom.h"
#include "model/document.h"
#include "model/node.h"
#include "render/path_cache.h"
#include "render/raster.h"

namespace brendosta::render {

struct OutlinePath {
    geom::Path path;
    FillRule rule = FillRule::nonzero;
};

// Nesting past this many boolean operands or subtree levels gives no outline.
inline constexpr int kMaxOutlineDepth = 64;

std::optional<OutlinePath> node_geometry(const model::Document& doc, const model::Node& node, int depth = 0);
// Always non-zero.
std::optional<OutlinePath> flatten_node_paths(const model::Document& doc, const model::Node& node, int depth);
// `closed`: the source bounds an area, so inside and outside alignment apply.
SharedPath node_stroke_outline(const model::Node& node, const geom::Path& source, bool closed);
// (outline, even-odd) of the layer's stroke; none without a visible stroke or source outline.
std::optional<std::pair<SharedPath, bool>> node_stroke_geometry(const model::Document& doc,
                                                                const model::Node& node);
// The flattened points of the layer's stroke around `source` when it is left out for having more than the
// outliner takes.
std::optional<std::size_t> stroke_refused_points(const model::Node& node, const geom::Path& source,
                                                 bool closed);
// The same for the layer's own stroke; of a text layer's, the first of its runs' strokes left out.
std::optional<std::size_t> node_stroke_refused_points(const model::Document& doc, const model::Node& node);
// The layer's dashed stroke has a line of more dashes than are cut, drawn solid.
bool node_dashes_drawn_solid(const model::Document& doc, const model::Node& node);
// Of a text layer's stroke, around the first of its runs whose stroke is left out (text_paint.cpp).
std::optional<std::size_t> text_stroke_refused_points(const model::Node& node);
// Coordinates narrowed to 32-bit floats; none without a segment or with bounds that are not finite.
std::optional<RasterPath> to_raster_path(const geom::Path& path);

// The layer's outline shrunk by d on every side (grown for d < 0); only rectangle-like layers without
// corner smoothing and full ellipses without a hole have one.
std::optional<geom::Path> inset_outline(const model::Node& node, double d);

// The process-wide stroke outline cache (tests look at its size).
struct StrokeSource;
PathCache<StrokeSource>& stroke_outline_cache();
std::size_t stroke_outline_cache_size();
void clear_stroke_outline_cache();

}  // namespace brendosta::render
