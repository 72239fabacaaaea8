/*
 * Splits the selected layers into the regions formed by their overlapping fills and strokes, and
 * builds new layers from chosen areas. The layers become parts, each a fill or a stroke in page
 * space, and the parts become regions that remember which of them cover it. The result is cached
 * in the session for one tab, document and id list, and region indices are only meaningful for the
 * analysis they came from. Taking regions away from a part leaves an area that can be turned into
 * a layer beside a template layer.
 */
#include "engine/vector/shape_builder.h"

#include <algorithm>
#include <cmath>
#include <compare>

#include "engine/layers/layer_copies.h"
#include "engine/layers/layer_lists.h"
#include "engine/params/doc_errors.h"
#include "engine/session.h"
#include "geom/path_ops.h"
#include "geom/path_walk.h"
#include "model/node_geometry.h"
#include "model/tree.h"
#include "model/vector_network_faces.h"
#include "pathops/boolean.h"
#include "pathops/flatten.h"
#include "pathops/regions.h"
#include "render/outlines.h"

namespace brendosta::engine {
namespace {

constexpr int kMaxGroupDepth = 64;

// A boolean group counts as one shape here. Plain groups are absent because `collect` opens them,
// and any other kind is neither taken nor entered.
bool takes_part(const model::NodeKind& kind) {
    return model::is_kind<model::Text>(kind) || model::is_kind<model::Rectangle>(kind) ||
           model::is_kind<model::Ellipse>(kind) || model::is_kind<model::Polygon>(kind) ||
           model::is_kind<model::Star>(kind) || model::is_kind<model::Line>(kind) ||
           model::is_kind<model::Vector>(kind) || model::is_kind<model::BooleanOp>(kind);
}

// Operands are left out because their boolean group takes part as a whole.
bool inside_instance_or_boolean(const model::Document& doc, NodeId id) {
    for (NodeId a : model::ancestor_ids(doc, id)) {
        auto n = model::node_by_id(doc, a);
        if (!n) return false;
        if (model::is_kind<model::Instance>(n->kind) || model::is_kind<model::BooleanOp>(n->kind))
            return true;
    }
    return false;
}

void collect(const model::Document& doc, NodeId id, int depth, std::vector<NodeId>& out) {
    auto n = model::node_by_id(doc, id);
    if (!n) return;
    if (model::is_kind<model::Group>(n->kind)) {
        // Bounds the recursion: the starting layer has depth 0, and a group at depth 64 is not
        // opened.
        if (depth >= kMaxGroupDepth) return;
        for (NodeId c : n->children)
            collect(doc, c, depth + 1, out);
        return;
    }
    if (takes_part(n->kind) && n->visible && !n->locked && !inside_instance_or_boolean(doc, id))
        out.push_back(id);
}

// Order counts: the same ids in another order are a different list.
bool same_ids(std::span<const NodeId> a, std::span<const NodeId> b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// A line, or a vector without closed regions, has no fill area.
bool has_fill_area(const model::Node& n) {
    if (model::is_kind<model::Line>(n.kind)) return false;
    if (const auto* v = std::get_if<model::Vector>(&n.kind)) return !v->network.regions.empty();
    return true;
}

model::WindingRule rule_of(render::FillRule rule) {
    return rule == render::FillRule::evenodd ? model::WindingRule::evenOdd : model::WindingRule::nonZero;
}

// `strong_order` ranks every double, NaN included, so the sort gets a consistent order.
bool less_by_top_then_left(const ShapeBuilderRegion& a, const ShapeBuilderRegion& b) {
    if (auto c = std::strong_order(a.bounds.y0, b.bounds.y0); c != 0) return c < 0;
    return std::strong_order(a.bounds.x0, b.bounds.x0) < 0;
}

ShapeBuilderRegion make_region(const pathops::PathRegion& r, const std::vector<ShapeBuilderPart>& parts) {
    ShapeBuilderRegion out;
    out.path = r.path;
    // Read backwards so that parts of later layers come first, and a layer's stroke comes before
    // its fill. Example: parts 0 = A fill, 1 = A stroke, 2 = B fill, all covering, give the parts
    // B fill, A stroke, A fill and the sources B, A.
    for (auto it = r.covering.rbegin(); it != r.covering.rend(); ++it) {
        const ShapeBuilderPart& part = parts[*it];
        out.parts.push_back(part);
        if (std::find(out.sources.begin(), out.sources.end(), part.id) == out.sources.end())
            out.sources.push_back(part.id);
    }
    const auto box = geom::bounding_box(r.path);
    out.bounds = box.value_or(geom::Rect{});
    const double size = box ? std::max(box->x1 - box->x0, box->y1 - box->y0) : 0;
    // The flattening error follows the region's larger side within limits: 1000 gives 0.2, 20
    // would give 0.004 and is raised to 0.01, and 5000 would give 1 and is cut to 0.5.
    const double tolerance = std::clamp(size * 0.0002, 0.01, 0.5);
    for (pathops::Polyline& ring : pathops::flatten_polylines(r.path, tolerance))
        if (ring.points.size() >= 3) out.rings.push_back(std::move(ring.points));
    out.point = model::path_interior_point(r.path);
    return out;
}

// Leaves `snapshot` and `tab` unset; `shape_builder_regions` fills them in before caching the
// result.
EngineResult<ShapeBuilderAnalysis> analyse(const model::Document& doc, std::span<const NodeId> ids) {
    ShapeBuilderAnalysis a;
    a.ids.assign(ids.begin(), ids.end());
    std::vector<pathops::RegionInput> inputs;
    // Appends to the three lists together, so index i means the same part in each; `make_region`
    // relies on this to look up covering inputs in `parts`. A path with invalid coordinates is
    // left out of all three.
    const auto keep = [&](NodeId id, bool stroke, geom::Path path, model::WindingRule rule,
                          const geom::Affine& to_page) {
        geom::apply_affine(path, to_page);
        if (!geom::path_coords_valid(path)) return false;
        a.parts.push_back({id, stroke});
        // Copied before the next line moves the path away.
        a.part_paths.push_back(path);
        inputs.push_back({std::move(path), rule});
        return true;
    };
    for (NodeId id : shape_builder_sources(doc, ids)) {
        if (a.parts.size() >= kMaxShapeBuilderParts) break;
        auto n = model::node_by_id(doc, id);
        if (!n) continue;
        const geom::Affine to_page = model::node_transform_to_page(doc, id);
        bool kept = false;
        if (has_fill_area(*n))
            if (auto g = render::node_geometry(doc, *n))
                kept = keep(id, false, std::move(g->path), rule_of(g->rule), to_page) || kept;
        // Tested again because the fill may have taken the last free place; such a layer takes
        // part with its fill alone.
        if (a.parts.size() < kMaxShapeBuilderParts)
            if (auto st = render::node_stroke_geometry(doc, *n); st && st->first)
                kept =
                    keep(id, true, *st->first,
                         st->second ? model::WindingRule::evenOdd : model::WindingRule::nonZero, to_page) ||
                    kept;
        if (kept) a.sources.push_back(id);
    }
    auto regions = pathops::compute_path_regions(inputs);
    if (!regions) return fail(Message{"shape builder: " + std::string(pathops::to_string(regions.error()))});
    a.regions.reserve(regions->size());
    for (const pathops::PathRegion& r : *regions)
        a.regions.push_back(make_region(r, a.parts));
    // Regions with the same top left corner stay in the order they were computed, which keeps
    // indices repeatable.
    std::stable_sort(a.regions.begin(), a.regions.end(), less_by_top_then_left);
    return a;
}

}  // namespace

std::vector<NodeId> shape_builder_sources(const model::Document& doc, std::span<const NodeId> ids) {
    std::vector<NodeId> present;
    for (NodeId id : ids)
        if (model::node_by_id(doc, id)) present.push_back(id);
    std::vector<NodeId> taken;
    // Starting from the topmost layers keeps a child selected along with its group from being
    // collected twice.
    for (NodeId id : topmost_layers(doc, present))
        collect(doc, id, 0, taken);
    std::vector<NodeId> out = sort_by_document_order(doc, taken);
    // `unique` removes only adjacent duplicates, so it has to follow the sort.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    if (out.size() > kMaxShapeBuilderSources) out.resize(kMaxShapeBuilderSources);
    return out;
}

EngineResult<SharedShapeBuilderAnalysis> shape_builder_regions(Session& s, std::span<const NodeId> ids) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    // The cached analysis is reused only while the tab, its document and the id list all match. A
    // failed analysis leaves the earlier cache entry in place.
    const SharedShapeBuilderAnalysis& cached = s.tools.shape_builder;
    if (cached && cached->tab == (*tab)->id && cached->snapshot == (*tab)->document &&
        same_ids(cached->ids, ids))
        return cached;
    auto made = analyse(*(*tab)->document, ids);
    if (!made) return fail(made.error());
    made->snapshot = (*tab)->document;
    made->tab = (*tab)->id;
    s.tools.shape_builder = std::make_shared<const ShapeBuilderAnalysis>(std::move(*made));
    return s.tools.shape_builder;
}

// Never computes anything: it gives null unless the cached analysis was made for the current tab,
// its present document and exactly its current selection.
SharedShapeBuilderAnalysis cached_shape_builder_analysis(const Session& s) {
    auto tab = current_tab(s);
    const SharedShapeBuilderAnalysis& cached = s.tools.shape_builder;
    if (!tab || !cached) return nullptr;
    if (cached->tab != (*tab)->id || cached->snapshot != (*tab)->document ||
        !same_ids(cached->ids, (*tab)->selection))
        return nullptr;
    return cached;
}

std::optional<std::size_t> shape_builder_region_at(std::span<const ShapeBuilderRegion> regions, double x,
                                                   double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const geom::Rect& b = regions[i].bounds;
        // Right and bottom edges are excluded, so a point on the line between two adjoining boxes
        // matches one of them at most. A region without a match in its box skips the costlier
        // winding test.
        if (!(x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1)) continue;
        if (geom::winding(regions[i].path, geom::Point{x, y}) != 0) return i;
    }
    return std::nullopt;
}

// Unites the regions of one part that were not picked. Example: a fill covering regions 0, 1 and 3
// with 1 picked leaves the union of 0 and 3. An empty optional means that nothing is left, which
// is a success and distinct from the error.
EngineResult<std::optional<geom::Path>> remaining_part_area(const ShapeBuilderAnalysis& analysis,
                                                            std::span<const std::size_t> picked, NodeId layer,
                                                            bool stroke) {
    const ShapeBuilderPart part{layer, stroke};
    std::vector<geom::Path> paths;
    for (std::size_t i = 0; i < analysis.regions.size(); ++i) {
        if (std::find(picked.begin(), picked.end(), i) != picked.end()) continue;
        const ShapeBuilderRegion& r = analysis.regions[i];
        if (std::find(r.parts.begin(), r.parts.end(), part) != r.parts.end()) paths.push_back(r.path);
    }
    if (paths.empty()) return std::optional<geom::Path>{};
    auto area = pathops::apply_bool_op_many(paths, model::BoolOp::union_);
    if (!area) return fail(Message{"path contains invalid coordinates"});
    if (area->els.empty()) return std::optional<geom::Path>{};
    return std::optional<geom::Path>{std::move(*area)};
}

std::optional<model::VectorNetwork> network_from_page_path(const geom::Path& page_path,
                                                           const geom::Affine& to_layer) {
    geom::Path path = page_path;
    geom::apply_affine(path, to_layer);
    if (!geom::path_coords_valid(path)) return std::nullopt;
    model::VectorNetwork network = model::path_to_vector_network(path);
    // Even-odd filling keeps holes open whatever the direction of their loops.
    for (model::Region& r : network.regions)
        r.winding = model::WindingRule::evenOdd;
    return network;
}

// Copies the whole template and then replaces what belonged to its old geometry and place in the
// tree, so settings not reset here carry over to the new layer.
EngineResult<NodeId> create_shape_layer(model::Document& doc, NodeId template_id, bool stroke,
                                        const geom::Path& area) {
    auto source = model::node_by_id(doc, template_id);
    if (!source) return fail(NoSuchNode{template_id});
    if (!source->parent) return fail(Message{"no parent"});
    const NodeId parent = *source->parent;
    const geom::Affine parent_to_page = model::node_transform_to_page(doc, parent);
    // The parent's transform is inverted below without a further check, so a determinant at or
    // near zero has to be refused here.
    const double det = parent_to_page.determinant();
    if (!std::isfinite(det) || std::abs(det) <= 1e-12)
        return fail(Message{"can't place a shape in a container scaled to nothing"});
    geom::Path local = area;
    geom::apply_affine(local, model::inverse_unchecked(parent_to_page));
    if (!geom::path_coords_valid(local)) return fail(Message{"invalid geometry"});
    const auto box = geom::bounding_box(local);
    if (!box) return fail(Message{"empty region"});
    // `local` is already in the parent's space, so the transform passed only shifts it to start at
    // 0,0. A box from 10,20 to 40,60 gives a 30 by 40 layer translated by 10,20.
    auto network = network_from_page_path(local, geom::Affine::translate(-box->x0, -box->y0));
    if (!network) return fail(Message{"invalid geometry"});
    model::Node n = copy_node(*source);
    n.id = model::take_new_id(doc);
    n.parent.reset();
    n.children.clear();
    n.kind = model::Vector{std::move(*network)};
    // A translation is enough, as the area mapped from the page already contains the template's
    // rotation and scale.
    n.transform = geom::Affine::translate(box->x0, box->y0);
    n.width = box->x1 - box->x0;
    n.height = box->y1 - box->y0;
    // Cleared so that the template's corner radii do not round the new outline.
    n.corners = {};
    // Pass-through is a blend mode for layers with children, and this one has none.
    if (n.blend == model::BlendMode::passThrough) n.blend = model::BlendMode::normal;
    if (auto p = model::node_by_id(doc, parent); p && p->layout) n.child_layout->absolute = true;
    if (stroke) {
        // The stroke's paints and its style reference move to the fill together, and both have to
        // be copied before the stroke's own are cleared.
        n.fills = n.strokes;
        n.styles->fill = n.styles->stroke;
        n.styles->stroke.reset();
        n.strokes.clear();
        n.stroke = model::StrokeProps{};
    }
    const auto at = model::index_in_parent(doc, template_id);
    // One past the template's index puts the new layer directly above it.
    auto id = model::insert_node(doc, std::move(n), parent, at ? std::optional(*at + 1) : std::nullopt);
    if (!id) return fail(engine_error_from_doc(id.error()));
    return *id;
}

}  // namespace brendosta::engine
