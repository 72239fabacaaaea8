#pragma once
// The transform box of vector edit mode, drawn around the selected points: its corners, and what a
// pointer on it hits.

#include <array>
#include <optional>

#include "engine/canvas/handles.h"
#include "engine/session.h"
#include "geom/geom.h"
#include "model/document.h"

namespace brendosta::engine {

// The four page corners of the box around the selected points (top-left, top-right, bottom-right,
// bottom-left in the layer's axes); none while the pen has an open end, with another tool than move, or
// while another edited layer has points selected.
// While the points are being rotated, the box at the press turned by the rotation so far.
std::optional<std::array<geom::Point, 4>> transform_box_corners(const Session& s);

// Which parts of the transform box a hit test looks for.
enum class BoxHandleFilter : std::uint8_t { any, none, corners, corners_and_edges };
// On the transform box: a handle, or inside it (no handle; only with the filter `any`).
struct TransformBoxHit {
    std::optional<Handle> handle;
    bool operator==(const TransformBoxHit&) const = default;
};
// None without a transform box; an edge handle along which the box has no extent does not count.
std::optional<TransformBoxHit> transform_box_hit(const model::Document& doc, const VectorEditState& state,
                                                 BoxHandleFilter filter, geom::Point p, double zoom);

}  // namespace brendosta::engine
