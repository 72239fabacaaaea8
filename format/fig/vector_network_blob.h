#pragma once
// The vector network blob of a `.fig` vector layer: three counts, then 12-byte vertices, 28-byte
// segments and variable-length regions (little-endian u32 and f32). Every count is checked against the
// bytes left and a limit of 200,000 (for region loops: over all loops together) before anything is kept.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "json/json_type.h"

#include "model/json/kiwi_value.h"

namespace brendosta::format::fig {

inline constexpr std::uint32_t kMaxFigNetworkItems = 200000;

struct FigVertex {
    double x = 0, y = 0;
    std::uint32_t style_id = 0;
    bool operator==(const FigVertex&) const = default;
};
struct FigSegment {
    double start_tangent_x = 0, start_tangent_y = 0, end_tangent_x = 0, end_tangent_y = 0;
    std::uint32_t start = 0, end = 0;
    std::uint32_t style_id = 0;
    bool operator==(const FigSegment&) const = default;
};
struct FigRegion {
    std::vector<std::vector<std::uint32_t>> loops;
    std::uint32_t style_id = 0;
    bool non_zero = false;  // the winding bit: set is the non-zero rule, clear even-odd
    bool operator==(const FigRegion&) const = default;
};
struct FigVectorNetwork {
    std::vector<FigVertex> vertices;
    std::vector<FigSegment> segments;
    std::vector<FigRegion> regions;
    bool operator==(const FigVectorNetwork&) const = default;
};

// Nothing when any check fails (no partial network); bytes after the last region are ignored.
std::optional<FigVectorNetwork> decode_vector_network_blob(std::span<const std::uint8_t> blob);
std::vector<std::uint8_t> encode_vector_network_blob(const FigVectorNetwork& network);

// The vector data's per-item style settings by style id (objects only).
using FigStyleTable = std::map<std::uint64_t, const model::json::KiwiValue*>;

// The decoded items in the document's JSON form of a network, one object each in blob order, for the
// network reader: coordinates and tangents scaled (a product that is not finite is null), a vertex's
// corner radius, handle mirroring and join from its style settings (style id 0 reads none).
brendosta::json::Json vertices_to_json(std::span<const FigVertex> vertices, double sx, double sy,
                                       const FigStyleTable& styles);
brendosta::json::Json read_vector_segment_fields(std::span<const FigSegment> segments, double sx, double sy);
brendosta::json::Json regions_to_json(std::span<const FigRegion> regions);

}  // namespace brendosta::format::fig
