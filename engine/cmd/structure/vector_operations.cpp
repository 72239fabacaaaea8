/*
 * Turns whole layers into vector networks and reworks networks that layers already hold. The
 * handlers resolve target ids, take the current tab's document through document_make_mut, and get
 * a path from the layer's network, shape or rendered geometry. Outlining, flattening and
 * offsetting then move the result so that its bounds start at (0, 0) and put the removed offset
 * into the layer's transform, so nothing shifts on the page. Joining and simplifying edit the
 * network where it is. Outlining and flattening insert the new layer before deleting the old ones,
 * since the sibling index they use was read earlier.
 */
#include "engine/cmd/structure/vector_operations.h"

#include <algorithm>
#include <cmath>

#include "engine/cmd/structure/grouping.h"
#include "engine/cmd/structure/structure_steps.h"
#include "engine/layers/layer_copies.h"
#include "engine/layers/layer_lists.h"
#include "engine/params/doc_errors.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "engine/vector/vector_edit.h"
#include "geom/fit.h"
#include "geom/path_ops.h"
#include "model/node_geometry.h"
#include "model/outlines.h"
#include "model/tree.h"
#include "model/vector_network_paths.h"
#include "pathops/boolean.h"
#include "pathops/stroke.h"
#include "render/outlines.h"

namespace brendosta::engine {
namespace {

using model::Node;

// Answer for commands that edit layers in place, or leave them as they were, and so have no new
// ids to report.
const json::Json kOk = json::Json{{"ok", true}};

// Under even-odd a hole stays a hole whichever way its contour runs: a point inside two nested
// loops is crossed twice and stays empty, even if both loops turn the same way.
void set_even_odd(model::VectorNetwork& network) {
    for (model::Region& r : network.regions)
        r.winding = model::WindingRule::evenOdd;
}

// Moves every vertex and turns every tangent by `m`.
void transform_network(model::VectorNetwork& network, const geom::Affine& m) {
    for (model::Vertex& v : network.vertices) {
        // Both coordinates are computed before either is written, because the new y can depend on
        // the old x.
        const geom::Point p = m.apply(geom::Point{v.x, v.y});
        v.x = p.x;
        v.y = p.y;
    }
    for (model::Segment& s : network.segments) {
        s.ta = m.apply(s.ta);
        s.tb = m.apply(s.tb);
    }
}

// The transform followed by a translation by (x0, y0) inside it.
geom::Affine shifted(const geom::Affine& t, double x0, double y0) {
    geom::Affine out = t;
    // The offset goes through the linear part first, as (x0, y0) is in the layer's own space. With
    // a = d = 2, b = c = 0, e = 10, f = 0 and an offset of (3, 4), e becomes 16 and f becomes 8.
    // Content moved by (-x0, -y0) therefore lands where it was.
    out.e = t.e + t.a * x0 + t.c * y0;
    out.f = t.f + t.b * x0 + t.d * y0;
    return out;
}

// ---- Outline stroke

struct StrokeSource {
    geom::Path path;
    // Passed on to the stroke outliner, and also decides whether outline_stroke keeps a visible
    // fill as a layer of its own.
    bool closed = true;
};

// Text and boolean layers give their rendered geometry, which counts as closed. A vector counts as
// closed once it has a region, and other shapes are closed unless they are lines. Without a path
// the result is empty and outline_stroke passes over the layer.
std::optional<StrokeSource> stroke_source(const model::Document& doc, const Node& n) {
    if (model::is_kind<model::Text>(n.kind) || model::is_kind<model::BooleanOp>(n.kind)) {
        auto g = render::node_geometry(doc, n);
        if (!g) return std::nullopt;
        return StrokeSource{std::move(g->path), true};
    }
    if (const auto* v = std::get_if<model::Vector>(&n.kind))
        return StrokeSource{model::vector_network_path(v->network), !v->network.regions.empty()};
    auto shape = model::node_shape_path(n);
    if (!shape) return std::nullopt;
    return StrokeSource{std::move(*shape), !model::is_kind<model::Line>(n.kind)};
}

// Builds a vector from the stroke of each target and places it right after that layer. A layer
// with nothing else to show is replaced by the vector; one with a visible fill is grouped with it.
// Targets that are passed over stay unchanged and drop out of the selection, which becomes the
// list of results.
CommandResult outline_stroke(Session& s, const json::Json& params) {
    constexpr std::string_view command = "vector.outlineStroke";
    auto targets = target_ids_param(command, s, params);
    if (!targets) return fail(targets.error());
    std::vector<NodeId> out;
    for (NodeId id : *targets) {
        // Fetched again for each target, because wrap_layers works on the session and may change
        // the document between rounds.
        auto tab = current_tab(s);
        if (!tab) return fail(tab.error());
        model::Document& doc = document_make_mut((*tab)->document);
        auto record = model::node_by_id(doc, id);
        if (!record) return fail(NoSuchNode{id});
        // A copy, because its properties are still read after the document has been changed by the
        // insertion below.
        const Node n = copy_node(*record);
        const bool visible_stroke =
            std::any_of(n.strokes.begin(), n.strokes.end(), [](const model::Paint& p) { return p.visible; });
        // Written as a negated comparison so that a NaN weight is passed over along with zero and
        // negative ones.
        if (!visible_stroke || !(n.stroke->weight > 0)) continue;
        auto source = stroke_source(doc, n);
        if (!source) continue;
        const render::SharedPath raw = render::node_stroke_outline(n, source->path, source->closed);
        if (!raw) continue;
        // The union with an empty path merges overlapping parts of the stroke outline; if it
        // fails, the raw outline is used as it is. Overlaps matter here because the network is
        // filled even-odd, which would turn doubly covered areas into holes.
        geom::Path outline =
            pathops::path_boolean(*raw, geom::Path{}, pathops::PathOp::union_).value_or(*raw);
        auto box = geom::bounding_box(outline);
        if (!box) continue;
        // A 100 by 50 rectangle with a centred stroke 4 wide has an outline from (-2, -2) to (102,
        // 52). It is moved by (2, 2), the new layer measures 104 by 54, and its transform is
        // shifted by (-2, -2) to make up for it.
        geom::apply_affine(outline, geom::Affine::translate(-box->x0, -box->y0));
        model::VectorNetwork network = model::path_to_vector_network(outline);
        set_even_odd(network);
        if (!n.parent) return invalid_params(command, "page");
        const NodeId parent = *n.parent;
        const auto at = model::index_in_parent(doc, id);
        const NodeId outline_id = model::take_new_id(doc);
        Node o = model::new_node(outline_id, model::Vector{std::move(network)}, n.name, box->x1 - box->x0,
                                 box->y1 - box->y0);
        o.transform = shifted(n.transform, box->x0, box->y0);
        // What painted the stroke now paints the area of the outline, so the stroke style link
        // likewise becomes the fill style link below.
        o.fills = n.strokes;
        o.strokes.clear();
        o.styles->fill = n.styles->stroke;
        // An open path loses its fill here even when that fill is visible, because only closed
        // sources are grouped.
        const bool grouped = source->closed && std::any_of(n.fills.begin(), n.fills.end(),
                                                           [](const model::Paint& p) { return p.visible; });
        // The outline replaces the layer in this case, so it takes over the layer's appearance,
        // layout and state. When grouped, the source layer survives and keeps these itself.
        if (!grouped) {
            o.effects = n.effects;
            o.styles->effect = n.styles->effect;
            o.opacity = n.opacity;
            o.blend = n.blend;
            o.child_layout = *n.child_layout;
            o.constraints = n.constraints;
            o.visible = n.visible;
            o.locked = n.locked;
        }
        // Inserted while the source layer is still in place, so at + 1 is the slot right after it.
        // Deleting first would move the later siblings down by one and make that index skip a
        // layer.
        auto inserted =
            model::insert_node(doc, std::move(o), parent, at ? std::optional(*at + 1) : std::nullopt);
        if (!inserted) return fail(engine_error_from_doc(inserted.error()));
        if (!grouped) {
            if (auto gone = model::delete_node(doc, id); !gone)
                return fail(engine_error_from_doc(gone.error()));
            out.push_back(outline_id);
            continue;
        }
        model::Node* w = model::node_mut(doc, id);
        if (!w) return fail(NoSuchNode{id});
        // The outline now shows the stroke, so leaving it on the source layer would draw it twice.
        w->strokes.clear();
        auto wrapped = wrap_layers(
            s, json::Json{{"ids", ids_json(std::vector<NodeId>{id, outline_id})}, {"name", n.name}}, command,
            WrapKind::group);
        if (!wrapped) return wrapped;
        // The group stands for both layers in the selection and in the answer.
        if (auto group = answer_id(*wrapped)) out.push_back(*group);
    }
    set_selection(s, out);
    return json::Json{{"ids", ids_json(out)}};
}

// ---- Flatten

std::optional<model::VectorNetwork> flattened_network(const model::Document& doc, const Node& n) {
    // A network is copied directly, which keeps its own vertices, regions and winding rules
    // instead of rebuilding them from a path.
    if (const auto* v = std::get_if<model::Vector>(&n.kind)) return v->network;
    const bool subtree = model::is_kind<model::Frame>(n.kind) || model::is_kind<model::Group>(n.kind) ||
                         model::is_kind<model::Component>(n.kind) || model::is_kind<model::Instance>(n.kind);
    // Containers are flattened with their whole subtree; other kinds only need their own geometry.
    // The fill rule of that geometry has to be carried over, or holes that depend on even-odd
    // could fill in.
    auto g = subtree ? render::flatten_node_paths(doc, n, 0) : render::node_geometry(doc, n);
    if (!g) return std::nullopt;
    model::VectorNetwork network = model::path_to_vector_network(g->path);
    if (g->rule == render::FillRule::evenodd) set_even_odd(network);
    return network;
}

// Segments refer to vertices, and region loops to segments, by index, so the appended part is
// renumbered. If `into` has 4 vertices and 4 segments, a segment 0 to 1 becomes 4 to 5 and a loop
// 0, 1, 2 becomes 4, 5, 6. Both bases must be read before anything is appended.
void append_network(model::VectorNetwork& into, model::VectorNetwork part) {
    const std::uint64_t vbase = into.vertices.size();
    const std::uint64_t sbase = into.segments.size();
    into.vertices.insert(into.vertices.end(), part.vertices.begin(), part.vertices.end());
    for (model::Segment seg : part.segments) {
        seg.a += vbase;
        seg.b += vbase;
        into.segments.push_back(seg);
    }
    for (model::Region r : part.regions) {
        for (auto& loop : r.loops)
            for (auto& i : loop)
                i += sbase;
        into.regions.push_back(std::move(r));
    }
}

// Merges the targets into one vector. The last layer in document order decides its parent and
// position, while the first one gives its name, paints, effects and blending.
CommandResult flatten_layers(Session& s, const json::Json& params) {
    constexpr std::string_view command = "vector.flatten";
    auto targets = target_ids_param(command, s, params);
    if (!targets) return fail(targets.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    const std::vector<NodeId> list = sort_by_document_order(doc, topmost_layers(doc, *targets));
    const NodeId anchor = list.back();
    auto a = model::node_by_id(doc, anchor);
    if (!a) return fail(NoSuchNode{anchor});
    if (!a->parent) return invalid_params(command, "can't flatten a page");
    const NodeId parent = *a->parent;
    const auto at = model::index_in_parent(doc, anchor);
    // Geometry goes from layer space to the page and from there into the space of the anchor's
    // parent, so layers from different parents can share one network.
    const geom::Affine to_parent = model::inverse_unchecked(model::node_transform_to_page(doc, parent));
    model::VectorNetwork merged;
    for (NodeId id : list) {
        auto n = model::node_by_id(doc, id);
        if (!n) continue;
        auto part = flattened_network(doc, *n);
        // A layer without geometry adds nothing to the result but is still deleted with the others
        // at the end.
        if (!part) continue;
        transform_network(*part, to_parent * model::node_transform_to_page(doc, id));
        append_network(merged, std::move(*part));
    }
    // Checked before any layer is inserted or deleted, so a request with nothing to flatten keeps
    // its layers.
    auto box = model::vector_network_bounds(merged);
    if (!box) return unavailable(command, "nothing to flatten");
    for (model::Vertex& v : merged.vertices) {
        v.x -= box->x0;
        v.y -= box->y0;
    }
    const NodeId id = model::take_new_id(doc);
    auto base = model::node_by_id(doc, list.front());
    Node fresh = model::new_node(id, model::Vector{std::move(merged)}, base ? base->name : "Vector",
                                 box->x1 - box->x0, box->y1 - box->y0);
    // A plain translation is enough, because the rotation and scale of the layers are already part
    // of the vertices.
    fresh.transform = geom::Affine::translate(box->x0, box->y0);
    if (base) {
        fresh.fills = base->fills;
        const bool plain =
            model::is_kind<model::Group>(base->kind) || model::is_kind<model::Line>(base->kind);
        // Groups and lines often have no fills of their own, which would leave the merged vector
        // without a fill, so it gets an opaque light grey.
        if (plain && base->fills.empty()) {
            model::Paint grey = model::paint_solid(model::Color{0.8509804f, 0.8509804f, 0.8509804f, 1});
            grey.blend = model::BlendMode::normal;
            fresh.fills = {grey};
        }
        fresh.strokes = base->strokes;
        fresh.stroke = *base->stroke;
        fresh.stroke->align = model::StrokeAlign::center;
        fresh.effects = base->effects;
        fresh.opacity = base->opacity;
        // Pass-through only makes sense for a container whose children blend with what lies behind
        // it, and the new vector has no children.
        fresh.blend = base->blend == model::BlendMode::passThrough ? model::BlendMode::normal : base->blend;
    }
    if (auto ins =
            model::insert_node(doc, std::move(fresh), parent, at ? std::optional(*at + 1) : std::nullopt);
        !ins)
        return fail(engine_error_from_doc(ins.error()));
    // The sources go last: the insertion above counted on the anchor still holding its slot.
    for (NodeId gone : list)
        if (auto del = model::delete_node(doc, gone); !del) return fail(engine_error_from_doc(del.error()));
    set_selection(s, {id});
    return json::Json{{"id", id}};
}

// ---- Join, simplify, offset

CommandResult join_layers(Session& s, const json::Json& params) {
    constexpr std::string_view command = "vector.join";
    // An answer means the join was handled on points in vector edit mode, and no layers are
    // touched. The flag selects the plain join here and the smooth one in smooth_join_layers.
    if (auto in_mode = join_in_vector_edit(s, false)) return *in_mode;
    auto targets = target_ids_param(command, s, params);
    if (!targets) return fail(targets.error());
    // Several layers are merged by flattening, so the answer is the new layer's id instead of the
    // plain ok.
    if (targets->size() >= 2) return flatten_layers(s, json::Json{{"ids", ids_json(*targets)}});
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    const NodeId id = targets->front();
    auto n = model::node_by_id(doc, id);
    if (!n) return fail(NoSuchNode{id});
    const auto* v = std::get_if<model::Vector>(&n->kind);
    // Only an open vector with at least three vertices can be closed into an area; anything else
    // is left alone and still answers ok.
    if (!v || !v->network.regions.empty() || v->network.vertices.size() < 3) return kOk;
    auto& network = std::get<model::Vector>(model::node_mut(doc, id)->kind).network;
    model::Segment closing;
    // For a chain of 4 vertices with segments 0-1, 1-2 and 2-3, this adds 3-0, and the region's
    // loop becomes 0, 1, 2, 3. The segment is added before the loop is built so that the loop
    // includes it.
    closing.a = network.vertices.size() - 1;
    closing.b = 0;
    network.segments.push_back(closing);
    model::Region region;
    model::SegmentLoop loop;
    for (std::uint64_t i = 0; i < network.segments.size(); ++i)
        loop.push_back(i);
    region.loops.push_back(std::move(loop));
    network.regions.push_back(std::move(region));
    return kOk;
}

// Outside vector edit mode a smooth join joins whole layers like the plain one.
CommandResult smooth_join_layers(Session& s, const json::Json& params) {
    if (auto in_mode = join_in_vector_edit(s, true)) return *in_mode;
    return join_layers(s, params);
}

CommandResult simplify_vectors(Session& s, const json::Json& params) {
    constexpr std::string_view command = "vector.simplify";
    double tolerance = 0.5;
    if (const json::Json* t = param_value(params, "tolerance"); t && !t->is_null())
        if (auto v = value_as_number(*t)) tolerance = *v;
    // Zero and negative tolerances are raised to this floor. A missing, null or non-numeric value
    // has kept the default of 0.5.
    tolerance = std::max(tolerance, 0.01);
    auto targets = target_ids_param(command, s, params);
    if (!targets) return fail(targets.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    for (NodeId id : *targets) {
        auto n = model::node_by_id(doc, id);
        if (!n) return fail(NoSuchNode{id});
        const auto* v = std::get_if<model::Vector>(&n->kind);
        if (!v) continue;
        geom::Path path = model::vector_network_fill_path(v->network);
        // The fill path is empty for a network that encloses no area, so an open vector is
        // simplified along its segments instead.
        if (path.empty()) path = model::vector_network_path(v->network);
        model::VectorNetwork fresh = model::path_to_vector_network(geom::simplify_path(path, tolerance));
        // A network that had no regions must not gain any from the conversion, or an open path
        // would start to show a fill.
        if (v->network.regions.empty()) fresh.regions.clear();
        std::get<model::Vector>(model::node_mut(doc, id)->kind).network = std::move(fresh);
    }
    return kOk;
}

// Grows or shrinks outlines by a band along their edge and turns the layers into vectors. Layers
// with children, without geometry, or whose boolean operation fails are passed over.
CommandResult offset_paths(Session& s, const json::Json& params) {
    constexpr std::string_view command = "vector.offset";
    auto offset = required_number_param(command, params, "offset");
    if (!offset) return fail(offset.error());
    auto targets = target_ids_param(command, s, params);
    if (!targets) return fail(targets.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    model::StrokeProps band_stroke;
    band_stroke.align = model::StrokeAlign::center;
    band_stroke.join = model::StrokeJoin::round;
    band_stroke.miter_limit = 4;
    for (NodeId id : *targets) {
        auto n = model::node_by_id(doc, id);
        if (!n) return fail(NoSuchNode{id});
        if (!n->children.empty()) continue;
        auto geometry = render::node_geometry(doc, *n);
        // An open vector path has no area to grow; offsetting it would leave an empty network.
        if (!geometry || geometry->path.empty()) continue;
        // The band is centred on the edge and so reaches |offset| to either side. For a 100 by 50
        // rectangle and an offset of 5 it is 10 wide, and the union measures 110 by 60; with -5
        // the subtraction leaves 90 by 40.
        const geom::Path band =
            pathops::plain_stroke_outline(geometry->path, 2 * std::abs(*offset), band_stroke);
        const std::vector<geom::Path> operands{geometry->path, band};
        auto grown = pathops::apply_bool_op_many(
            operands, *offset >= 0 ? model::BoolOp::union_ : model::BoolOp::subtract);
        if (!grown) continue;
        const geom::Rect box = geom::bounding_box(*grown).value_or(geom::Rect{});
        geom::apply_affine(*grown, geom::Affine::translate(-box.x0, -box.y0));
        model::VectorNetwork network = model::path_to_vector_network(*grown);
        set_even_odd(network);
        model::Node* w = model::node_mut(doc, id);
        if (!w) return fail(NoSuchNode{id});
        // Only the kind, transform and size change, so the layer keeps its id, name, paints and
        // place in the tree.
        w->kind = model::Vector{std::move(network)};
        w->transform = shifted(w->transform, box.x0, box.y0);
        w->width = box.x1 - box.x0;
        w->height = box.y1 - box.y0;
    }
    return kOk;
}

}  // namespace

// Both flatten commands run the same handler, because flattened_network already deals with boolean
// layers.
std::vector<CommandRecord> vector_operation_commands() {
    return {
        {"bool.flatten", "Flatten boolean", "{ids?}", flatten_layers, true},
        {"vector.flatten", "Flatten", "{ids?}", flatten_layers, true},
        {"vector.outlineStroke", "Outline stroke", "{ids?}", outline_stroke, true},
        {"vector.simplify", "Simplify vector", "{ids?, tolerance?}", simplify_vectors, true},
        {"vector.offset", "Offset path", "{ids?, offset}", offset_paths, true},
        {"vector.join", "Join selection", "{ids?} (in vector edit mode: joins the selected points)",
         join_layers, true},
        {"vector.smoothJoin", "Smooth join selection",
         "{ids?} (in vector edit mode: joins the selected points smoothly)", smooth_join_layers, true},
    };
}

}  // namespace brendosta::engine
