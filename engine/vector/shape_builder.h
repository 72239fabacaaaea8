#pragma once
// The shape builder's analysis: the regions that the selected shapes' fills and outlined strokes cut the
// page into, each with the parts that cover it. The session keeps the latest analysis and hands it out
// again while the tab, its document snapshot and the asked-for ids stay the same, so the canvas can
// hit-test regions on every hover.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/errors.h"
#include "geom/geom.h"
#include "model/document.h"
#include "model/vector_network.h"

namespace brendosta::engine {

struct Session;
using NodeId = model::NodeId;

inline constexpr std::size_t kMaxShapeBuilderSources = 256;
inline constexpr std::size_t kMaxShapeBuilderParts = 256;

struct ShapeBuilderPart {
    NodeId id = 0;
    bool stroke = false;  // the layer's outlined stroke rather than its fill
    bool operator==(const ShapeBuilderPart&) const = default;
};

struct ShapeBuilderRegion {
    geom::Path path;                              // page space, closed
    std::vector<NodeId> sources;                  // top-most first, no repeats
    std::vector<ShapeBuilderPart> parts;          // top-most first
    std::vector<std::vector<geom::Point>> rings;  // the outline flattened for drawing
    geom::Rect bounds;
    std::optional<geom::Point> point;  // inside the region
};

struct ShapeBuilderAnalysis {
    std::vector<NodeId> ids;                  // as asked for
    std::vector<NodeId> sources;              // bottom to top
    std::vector<ShapeBuilderPart> parts;      // bottom to top, a layer's fill before its stroke
    std::vector<geom::Path> part_paths;       // page space, one per part
    std::vector<ShapeBuilderRegion> regions;  // by top, then left
    // Held, not just compared by address: a freed snapshot's address may be reused by a new one.
    std::shared_ptr<const model::Document> snapshot;
    std::uint64_t tab = 0;
};

using SharedShapeBuilderAnalysis = std::shared_ptr<const ShapeBuilderAnalysis>;

// The layers that take part: the top-most of the given ids, groups descended into, visible unlocked
// shapes outside instances and boolean operations, in page order, at most kMaxShapeBuilderSources.
std::vector<NodeId> shape_builder_sources(const model::Document& doc, std::span<const NodeId> ids);

// The cached analysis when it still fits, else a new one that replaces it.
EngineResult<SharedShapeBuilderAnalysis> shape_builder_regions(Session& s, std::span<const NodeId> ids);

// The cached analysis only when it fits the active tab's current snapshot and selection; never computes.
SharedShapeBuilderAnalysis cached_shape_builder_analysis(const Session& s);

// The first region whose box holds the point and whose outline winds around it.
std::optional<std::size_t> shape_builder_region_at(std::span<const ShapeBuilderRegion> regions, double x,
                                                   double y);

// What is left of a part once the picked regions are taken away, in page space; none when nothing is.
EngineResult<std::optional<geom::Path>> remaining_part_area(const ShapeBuilderAnalysis& analysis,
                                                            std::span<const std::size_t> picked, NodeId layer,
                                                            bool stroke);

// The page-space area in a layer's space as a network of even-odd regions; none for invalid coordinates.
std::optional<model::VectorNetwork> network_from_page_path(const geom::Path& page_path,
                                                           const geom::Affine& to_layer);

// A new vector layer holding the page-space area, styled like the template (its strokes as fills with
// `stroke`), right above the template.
EngineResult<NodeId> create_shape_layer(model::Document& doc, NodeId template_id, bool stroke,
                                        const geom::Path& area);

}  // namespace brendosta::engine
