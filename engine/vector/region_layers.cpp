/*
 * Builds a vector layer from a region outline given in page space. The outline is mapped into the
 * space of the source's parent, turned into a network, shifted to start at the origin and inserted
 * next to the source. The geometry is checked before a new id is taken, so a bad outline uses none
 * up.
 */
#include "engine/vector/region_layers.h"

#include <cmath>

#include "engine/canvas/canvas_steps.h"
#include "engine/canvas/point_transforms.h"
#include "engine/layers/layer_copies.h"
#include "geom/path_walk.h"
#include "model/tree.h"
#include "model/vector_network_paths.h"

namespace brendosta::engine {

namespace {

geom::Point mapped(const geom::Affine& m, geom::Point p) {
    return m.apply(p);
}

}  // namespace

std::optional<model::VectorNetwork> region_path_network(const geom::Path& outline,
                                                        const geom::Affine& transform) {
    geom::Path path;
    path.els.reserve(outline.els.size());
    for (const geom::PathEl& el : outline.els) {
        if (const auto* m = std::get_if<geom::MoveTo>(&el)) {
            path.move_to(mapped(transform, m->p));
        } else if (const auto* l = std::get_if<geom::LineTo>(&el)) {
            path.line_to(mapped(transform, l->p));
        } else if (const auto* q = std::get_if<geom::QuadTo>(&el)) {
            path.quad_to(mapped(transform, q->c), mapped(transform, q->p));
        } else if (const auto* c = std::get_if<geom::CubicTo>(&el)) {
            path.cubic_to(mapped(transform, c->c1), mapped(transform, c->c2), mapped(transform, c->p));
        } else {
            path.close();
        }
    }
    // Checked after mapping, since a valid outline can still leave the allowed range once
    // transformed.
    if (!geom::path_coords_valid(path)) return std::nullopt;
    model::VectorNetwork network = model::path_to_vector_network(path);
    // Even-odd filling ignores the direction of the loops, so an inner loop cuts a hole whichever
    // way it runs.
    for (model::Region& r : network.regions)
        r.winding = model::WindingRule::evenOdd;
    return network;
}

EngineResult<model::NodeId> create_region_layer(model::Document& doc, model::NodeId source,
                                                bool source_is_stroke, const geom::Path& outline) {
    const model::Node* found = doc.nodes.find(source);
    if (!found) return fail(NoSuchNode{source});
    // A working copy, so that the paint changes below do not touch the source. Only its name,
    // paints, stroke settings and effects reach the new layer.
    model::Node copy = copy_node(*found);
    if (source_is_stroke) {
        copy.fills = copy.strokes;
        copy.strokes.clear();
        copy.stroke = model::StrokeProps{};
    }
    if (!copy.parent) return fail(Message{"no parent"});
    const model::NodeId parent = *copy.parent;
    const geom::Affine to_page = world_transform(parent, doc).second;
    const double det = to_page.determinant();
    // The outline is mapped through the inverse of this transform, which does not exist when the
    // determinant is zero.
    if (!std::isfinite(det) || std::abs(det) <= 1e-12)
        return fail(Message{"can't place a shape in a container scaled to nothing"});
    std::optional<model::VectorNetwork> network = region_path_network(outline, affine_inverse(to_page));
    if (!network) return fail(Message{"invalid geometry"});
    std::optional<geom::Rect> bounds = model::vector_network_bounds(*network);
    if (!bounds) return fail(Message{"empty region"});
    // Moves the network's top left corner to 0,0 and lets the layer's transform carry the offset.
    // Example: bounds from 30,40 to 130,90 give a 100 by 50 layer translated by 30,40.
    for (model::Vertex& v : network->vertices) {
        v.x -= bounds->x0;
        v.y -= bounds->y0;
    }

    const model::NodeId id = model::take_new_id(doc);
    model::Node layer =
        model::new_node(id, model::Vector{std::move(*network)}, copy.name, bounds->width(), bounds->height());
    layer.transform = geom::Affine::translate(bounds->x0, bounds->y0);
    layer.fills = std::move(copy.fills);
    layer.strokes = std::move(copy.strokes);
    layer.stroke = std::move(copy.stroke);
    layer.effects = std::move(copy.effects);
    const model::Node* parent_node = doc.nodes.find(parent);
    // Keeps an auto-layout parent from placing the layer in its flow, which would move it off the
    // region.
    if (parent_node && parent_node->layout) layer.child_layout->absolute = true;
    std::optional<std::size_t> index = model::index_in_parent(doc, source);
    // One past the source's index is the place directly above it.
    auto inserted =
        model::insert_node(doc, std::move(layer), parent, index ? std::optional(*index + 1) : std::nullopt);
    if (!inserted) return fail(Message{inserted.error().text()});
    return *inserted;
}

}  // namespace brendosta::engine
