#pragma once
// The per-item JSON of two geometry commands: one region of the shape builder and one layer of the
// current vector-editing session.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/values/json_values.h"
#include "geom/geom.h"
#include "json/value.h"

namespace brendosta::engine {

struct ShapeBuilderRegion {
    std::optional<geom::Point> point;  // a point inside the region
    geom::Path outline;                // page coordinates
    std::vector<std::uint64_t> sources;
    std::vector<std::pair<std::uint64_t, bool>> parts;  // (layer, from its stroke)
    geom::Rect bounds;
};

struct EditedLayer {
    std::vector<std::uint64_t> vertices;
    std::vector<std::uint64_t> segments;
    std::uint64_t id = 0;
};

// {"bounds": [x, y, w, h], "index", "parts": [{"id", "stroke"}], "path", "point", "sources"}.
json::Json region_report_entry(const ShapeBuilderRegion& region, std::size_t index);
// {"id", "segments", "vertices"}.
json::Json edited_layer_entry(const EditedLayer& layer);

}  // namespace brendosta::engine
