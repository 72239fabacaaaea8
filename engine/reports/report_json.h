#pragma once
// The JSON form of the engine's own report records that several commands share: change operations with
// their property and entry names, the vector-edit state and the element under the pointer, the parts
// of a shape-builder region, measurement lines and blend-mode names. Pure functions of the record;
// objects come out with their members in key order, a float that is not finite as null.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "collab/change_ops.h"
#include "geom/geom.h"
#include "json/value.h"
#include "model/paint.h"
#include "model/stroke.h"

namespace brendosta::engine {

using model::NodeId;

// ---- Change operations

json::Json change_op_to_value(const collab::ChangeOp& op);
std::string_view node_field_name(collab::NodeProp prop);
std::string_view doc_field_name(collab::DocProp prop);
json::Json entry_key_to_value(const collab::EntryKey& key);

// A copy with every non-finite float replaced by null; walks without recursion.
json::Json with_finite_numbers(const json::Json& v);

// ---- Vector editing

// One control handle: the handle at the start (or end) vertex of a segment.
struct VectorHandle {
    std::uint64_t seg = 0;
    bool start = true;
    geom::Point vertex;
    geom::Point handle;
};

// What `vector.edit.state` reports of the network being edited.
struct VectorEditReport {
    std::vector<std::array<geom::Point, 4>> segments;  // start vertex, two control points, end vertex
    std::vector<geom::Point> vertices;
    std::vector<VectorHandle> handles;
    std::vector<std::uint64_t> selected_vertices;
    std::vector<std::uint64_t> selected_segments;
    std::vector<std::pair<std::uint64_t, bool>> selected_handles;  // segment, start flag
    std::optional<std::uint64_t> anchor;
};

struct VectorHitVertex {
    std::uint64_t index = 0;
};
struct VectorHitHandle {
    std::uint64_t seg = 0;
    bool start = true;
};
struct VectorHitSegment {
    std::uint64_t seg = 0;
    double t = 0;
};
using VectorHit = std::variant<VectorHitVertex, VectorHitHandle, VectorHitSegment>;

// One width point of the edited layer's variable-width stroke as the width tool draws it, in page
// coordinates: where it lies on the path, the two stroke edges there (first the one a positive offset
// widens), the width there, and whether its two half-widths differ.
struct WidthPointHandle {
    std::uint64_t index = 0;
    geom::Point at;
    std::array<geom::Point, 2> sides;
    double width = 0;
    bool one_sided = false;
};

// {"at", "index", "oneSided", "sides", "width"}.
json::Json width_point_handle_to_value(const WidthPointHandle& handle);
// The answer's `widthPoints`: an empty array for a stroke without a width profile.
json::Json width_point_handles_to_value(const std::vector<WidthPointHandle>& handles);
json::Json vector_handle_to_value(const VectorHandle& handle);
json::Json serialize_vector_edit_state(const VectorEditReport& state);
json::Json vector_hit_to_value(const VectorHit& hit);

// What the width tool finds under the pointer: a width point's centre or one of its side handles, the
// stroke between points, or nothing.
struct WidthCentreHit {
    std::size_t index = 0;
    bool operator==(const WidthCentreHit&) const = default;
};
struct WidthEdgeHit {
    std::size_t index = 0;
    model::StrokeSide side = model::StrokeSide::right;
    bool operator==(const WidthEdgeHit&) const = default;
};
struct WidthStrokeHit {
    double t = 0;
    model::StrokeSide side = model::StrokeSide::right;
    bool operator==(const WidthStrokeHit&) const = default;
};
using WidthPointHit = std::variant<std::monostate, WidthCentreHit, WidthEdgeHit, WidthStrokeHit>;

// ---- Shape builder and measurements

struct ShapePart {
    NodeId id = 0;
    bool stroke = false;  // from the stroke outline rather than the fill area
    bool operator==(const ShapePart&) const = default;
};
json::Json shape_part_to_value(const ShapePart& part);

struct MeasureLine {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::optional<std::string> label;
    bool dashed = false;
};
json::Json measure_line_to_value(const MeasureLine& line);

// ---- Names

std::string_view blend_mode_name(model::BlendMode mode);

}  // namespace brendosta::engine
