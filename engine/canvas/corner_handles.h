#pragma once
// The corner-radius and star-ratio handles of a single selected shape: the corner records they are built
// from, where they sit, which one a press hits, the property object a drag makes and the value shown
// beside a dragged handle. Radius handles are the same handles named by a key, as a drag keeps them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/canvas/canvas_steps.h"
#include "geom/geom.h"
#include "json/value.h"
#include "model/document.h"

namespace brendosta::engine {

// Records in the layer's own coordinates (`angle` is half the corner's interior angle, `direction` the
// unit bisector into the shape). Four corners of rectangles and frame-like layers, the first vertex of
// polygons and stars, else none.
std::vector<CornerRecord> corner_records(const model::Node& layer);
// The corner at p0 of the outline p0 … p(n−1); none when an edge is degenerate or the corner flat.
std::optional<CornerRecord> first_vertex_corner(std::span<const geom::Point> points, double radius);

inline constexpr std::uint8_t kCornerRadiusHandle = 0;
inline constexpr std::uint8_t kStarRatioHandle = 1;

struct ShapeHandle {
    std::uint8_t kind = kCornerRadiusHandle;
    std::size_t corner = 0;  // 0 for the star ratio handle
    geom::Point position;    // page
};
// Only for one visible, unlocked layer at least 48 screen pixels in both directions.
std::vector<ShapeHandle> shape_handles(const model::Document& doc, std::span<const model::NodeId> selection,
                                       double zoom);

struct CornerHandleHit {
    model::NodeId layer = 0;
    std::uint8_t kind = kCornerRadiusHandle;
    std::size_t corner = 0;
};
// The nearest handle within 6 screen pixels; the earlier one on a tie.
std::optional<CornerHandleHit> corner_handle_at(const model::Document& doc,
                                                std::span<const model::NodeId> selection, geom::Point p,
                                                double zoom);
std::optional<geom::Point> shape_handle_position(const model::Document& doc, model::NodeId layer,
                                                 std::uint8_t kind, std::size_t corner, double zoom);
// The property object of a handle dragged to the page point; `independent` (Alt) sets one corner of a
// rectangle-like layer.
std::optional<json::Json> drag_corner_handle(const model::Document& doc, model::NodeId layer,
                                             std::uint8_t kind, std::size_t corner, geom::Point p,
                                             bool independent);
// One decimal: the corner's radius held within 0 and its greatest, or a star's ratio × 100.
std::optional<double> corner_handle_value(const model::Document& doc, model::NodeId layer, std::uint8_t kind,
                                          std::size_t corner);

// ---- Radius handles by key

// Kind 0 is one corner, told apart by `index`; any other kind is told apart by the kind alone.
struct RadiusHandleKey {
    std::uint64_t kind = 0;
    std::uint64_t index = 0;
    bool operator==(const RadiusHandleKey&) const = default;
};
struct RadiusHandle {
    RadiusHandleKey key;
    geom::Point position;
};
struct GrabbedRadiusHandle {
    RadiusHandleKey key;
    double value = 0;
    geom::Point position;
};
std::vector<RadiusHandle> radius_handles(const model::Document& doc, std::span<const model::NodeId> ids,
                                         double zoom);
std::optional<double> radius_handle_value(const model::Document& doc, model::NodeId layer,
                                          RadiusHandleKey key);
// What a radius drag starts from: the handle's value and where it is; none when the layer lacks it.
std::optional<GrabbedRadiusHandle> grab_radius_handle(const model::Document& doc, model::NodeId layer,
                                                      RadiusHandleKey key, double zoom);

}  // namespace brendosta::engine
