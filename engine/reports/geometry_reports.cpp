/*
 * Writes the JSON of a shape builder region and of a layer under vector editing from plain structs
 * that the caller has filled. Both entries turn their id vectors into arrays through id_list, and
 * neither changes its input.
 */
#include "engine/reports/geometry_reports.h"

#include "geom/svg_path.h"

namespace brendosta::engine {

namespace {

json::Json id_list(const std::vector<std::uint64_t>& ids) {
    json::Json a = json::Json::array();
    for (std::uint64_t id : ids)
        a.push_back(json::json_uint(id));
    return a;
}

}  // namespace

json::Json region_report_entry(const ShapeBuilderRegion& region, std::size_t index) {
    json::Json o = json::Json::object();
    o["index"] = json::json_uint(index);
    o["path"] = geom::to_svg_path(region.outline);
    o["sources"] = id_list(region.sources);
    json::Json parts = json::Json::array();
    for (const auto& [id, stroke] : region.parts)
        parts.push_back(json::Json{{"id", json::json_uint(id)}, {"stroke", stroke}});
    o["parts"] = std::move(parts);
    const geom::Rect& b = region.bounds;
    json::Json bounds = json::Json::array();
    // The rectangle is held as two corners but reported as origin and size: x0 = 10 and x1 = 30
    // give an x of 10 and a width of 20.
    for (double v : {b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0})
        bounds.push_back(json::json_f64(v));
    o["bounds"] = std::move(bounds);
    // A region without an inner point keeps the key with null, so readers need not test for its
    // presence.
    o["point"] = region.point ? point_pair_to_json(region.point->x, region.point->y) : json::Json(nullptr);
    return o;
}

json::Json edited_layer_entry(const EditedLayer& layer) {
    return json::Json{{"id", json::json_uint(layer.id)},
                      {"segments", id_list(layer.segments)},
                      {"vertices", id_list(layer.vertices)}};
}

}  // namespace brendosta::engine
