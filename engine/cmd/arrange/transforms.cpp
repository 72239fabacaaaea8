/*
 * Carries out the commands that flip, rotate, move, scale and resize layers and that place the
 * rotation origin, and lists them for registration. A layer command resolves its target ids,
 * obtains the writable document of the current tab and, except when resizing, reduces the targets
 * to the topmost layers so that a child is not changed again along with its parent. Flips and
 * rotations are computed as page-space matrices and written back through `set_page_transform`.
 * Flip and the fixed rotations first try the points selected in vector edit mode and turn to
 * layers only when that does not apply.
 */
#include "engine/cmd/arrange/transforms.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/canvas/page_offsets.h"
#include "engine/canvas/point_transforms.h"
#include "engine/canvas/rotation_origin.h"
#include "engine/layers/layer_lists.h"
#include "engine/params/doc_errors.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "engine/sync/variable_bindings.h"
#include "geom/affine.h"
#include "layout/resize.h"
#include "layout/scale_geometry.h"
#include "model/node_geometry.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

const json::Json kOk = json::Json{{"ok", true}};

// Ids without page bounds are skipped. The result is empty when no id has any, and callers must
// handle that: flipping then does nothing, while moving to a position reports an error.
std::optional<geom::Rect> union_of_bounds(const model::Document& doc, std::span<const NodeId> ids) {
    std::optional<geom::Rect> u;
    for (NodeId id : ids)
        if (auto b = model::node_page_bounds(doc, id)) u = u ? u->union_with(*b) : *b;
    return u;
}

// A missing key and an explicit null both give no value, so the caller's default covers either
// case.
std::optional<double> finite_param(const json::Json& params, std::string_view key) {
    const json::Json* v = param_value(params, key);
    if (!v || v->is_null()) return std::nullopt;
    return value_as_number(*v);
}

// ---- Flip and rotate

// In vector edit mode, without layers named, the flip and rotate commands act on the selected points:
// `point_change` gives the page-space change from the points' frame (their box's minimum corner placed on
// the page) and the box size. None when the command is not for the points.
template <class PointChange>
std::optional<CommandResult> change_selected_points(Session& s, const json::Json& params,
                                                    PointChange point_change) {
    // Layers named in the parameters win over selected points. An empty result tells the caller to
    // carry on with layers; it is not an error.
    if (params_name_target_layers(params)) return std::nullopt;
    auto tab = current_tab(s);
    if (!tab || !(*tab)->vector_edit || (*tab)->vector_edit->selected_vertices.empty()) return std::nullopt;
    const NodeId id = (*tab)->vector_edit->layer;
    auto n = model::node_by_id(*(*tab)->document, id);
    const auto* v = n ? std::get_if<model::Vector>(&n->kind) : nullptr;
    if (!v) return std::nullopt;
    // This refers to the tab's edit state, not to the document, so it can still be read after the
    // document is made writable below.
    const auto& chosen = (*tab)->vector_edit->selected_vertices;
    std::optional<geom::Rect> box;
    for (std::size_t i : chosen)
        if (i < v->network.vertices.size()) {
            const geom::Point p = v->network.point(i);
            // The box starts as a single point with zero size, so one selected vertex gives a
            // width and height of 0.
            box = box ? box->union_with(p) : geom::Rect{p.x, p.y, p.x, p.y};
        }
    if (!box) return std::nullopt;
    const geom::Affine page = model::node_transform_to_page(*(*tab)->document, id);
    const geom::Affine frame = page * geom::Affine::translate(box->x0, box->y0);
    // Read from right to left: the network's coordinates go to the page, are changed there and
    // come back. For a layer at (100, 100) with points from x = 0 to 10, a horizontal flip takes
    // (0, 0) to (100, 100), mirrors it to (110, 100) and returns (10, 0).
    const geom::Affine local = affine_inverse(page) * point_change(frame, box->width(), box->height()) * page;
    model::Document& doc = document_make_mut((*tab)->document);
    // Looked up again in the writable document; `v` came from the read-only lookup and must not be
    // used for writing.
    auto& network = std::get<model::Vector>(model::node_mut(doc, id)->kind).network;
    std::vector<bool> moved(network.vertices.size(), false);
    for (std::size_t i : chosen)
        if (i < network.vertices.size() && !moved[i]) {
            moved[i] = true;
            const geom::Point p = local.apply(network.point(i));
            network.vertices[i].x = p.x;
            network.vertices[i].y = p.y;
        }
    // A tangent follows the vertex at its own end, so a segment with one selected end has just
    // that tangent changed.
    for (model::Segment& seg : network.segments) {
        if (seg.a < moved.size() && moved[seg.a]) seg.ta = local.apply(seg.ta);
        if (seg.b < moved.size() && moved[seg.b]) seg.tb = local.apply(seg.tb);
    }
    return CommandResult(kOk);
}

CommandResult flip_layers(Session& s, const json::Json& params, bool horizontal) {
    if (auto points = change_selected_points(s, params, [&](const geom::Affine& frame, double w, double h) {
            return flip_points_transform(frame, w, h, horizontal);
        }))
        return *points;
    auto targets = target_ids_param("flip", s, params);
    if (!targets) return fail(targets.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const std::vector<NodeId> layers = topmost_layers(*(*tab)->document, *targets);
    // Measured once, before anything moves, so that the layers share one mirror axis and trade
    // places as a group.
    auto u = union_of_bounds(*(*tab)->document, layers);
    if (!u) return kOk;
    model::Document& doc = document_make_mut((*tab)->document);
    for (NodeId id : layers) {
        geom::Affine m = model::node_transform_to_page(doc, id);
        if (horizontal) {
            // `a`, `c` and `e` produce the page x, so this maps x to x0 + x1 - x. With a common
            // box from 0 to 100, a layer 10 wide at e = 0 gets a = -1 and e = 100 and covers 90 to
            // 100.
            m.a = -m.a;
            m.c = -m.c;
            m.e = u->x0 + u->x1 - m.e;
        } else {
            // The same mirror for the page y, which comes from `b`, `d` and `f`.
            m.b = -m.b;
            m.d = -m.d;
            m.f = u->y0 + u->y1 - m.f;
        }
        if (auto set = model::set_page_transform(doc, id, m); !set)
            return fail(engine_error_from_doc(set.error()));
    }
    return kOk;
}

CommandResult rotate_by(Session& s, const json::Json& params, double degrees) {
    if (auto points = change_selected_points(s, params, [&](const geom::Affine& frame, double w, double h) {
            return rotate_points_transform(frame, w, h, degrees);
        }))
        return *points;
    auto targets = target_ids_param("rotate", s, params);
    if (!targets) return fail(targets.error());
    // One pivot is fixed before the loop, so several layers turn together as one body, not each
    // about its own centre.
    auto pivot = rotation_pivot(s, *targets);
    if (!pivot) return fail(pivot.error());
    // No pivot means that none of the targets has bounds; there is nothing to turn, and that
    // counts as success.
    if (!*pivot) return kOk;
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    for (NodeId id : topmost_layers(doc, *targets))
        if (auto r = rotate_layer_about(doc, id, (*pivot)->x, (*pivot)->y, degrees); !r)
            return fail(r.error());
    return kOk;
}

// ---- Move

CommandResult move_layers(Session& s, const json::Json& params) {
    const double dx = finite_param(params, "dx").value_or(0);
    const double dy = finite_param(params, "dy").value_or(0);
    auto targets = target_ids_param("transform.move", s, params);
    if (!targets) return fail(targets.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    // Offsetting a frame already carries its children, so a child named beside its frame would
    // otherwise travel twice the distance.
    for (NodeId id : topmost_layers(doc, *targets))
        if (auto moved = move_by_page_offset(doc, id, dx, dy); !moved) return fail(moved.error());
    return kOk;
}

CommandResult move_layers_to(Session& s, const json::Json& params) {
    constexpr std::string_view command = "transform.moveTo";
    auto targets = target_ids_param(command, s, params);
    if (!targets) return fail(targets.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    const std::vector<NodeId> layers = topmost_layers(doc, *targets);
    // The box must be measured before the first layer moves. The same offset then applies to each
    // layer, so their arrangement is kept.
    auto u = union_of_bounds(doc, layers);
    if (!u) return invalid_params(command, "nothing to move");
    // A coordinate left out takes the box's present one, which makes the offset on that axis 0.
    const double x = finite_param(params, "x").value_or(u->x0);
    const double y = finite_param(params, "y").value_or(u->y0);
    for (NodeId id : layers)
        if (auto moved = move_by_page_offset(doc, id, x - u->x0, y - u->y0); !moved)
            return fail(moved.error());
    return kOk;
}

CommandResult rotate_layers(Session& s, const json::Json& params) {
    constexpr std::string_view command = "transform.rotate";
    // Checked before the targets, so a call lacking `degrees` gets that error whatever is
    // selected.
    auto degrees = required_number_param(command, params, "degrees");
    if (!degrees) return fail(degrees.error());
    auto targets = target_ids_param(command, s, params);
    if (!targets) return fail(targets.error());
    auto pivot = rotation_pivot(s, *targets);
    if (!pivot) return fail(pivot.error());
    // `cx` and `cy` each replace their own axis only, so giving `cx` alone keeps the y of the
    // default pivot. When the targets yield no pivot, the page origin stands in.
    geom::Point p = pivot->value_or(geom::Point{});
    if (auto cx = finite_param(params, "cx")) p.x = *cx;
    if (auto cy = finite_param(params, "cy")) p.y = *cy;
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    for (NodeId id : topmost_layers(doc, *targets))
        if (auto r = rotate_layer_about(doc, id, p.x, p.y, *degrees); !r) return fail(r.error());
    return kOk;
}

// ---- Rotation origin

json::Json rotation_origin_report(const DocumentTab& tab, bool editing) {
    const auto custom = custom_rotation_origin(tab);
    const geom::Point at = rotation_origin(tab).value_or(geom::Point{});
    // JSON has no notation for infinity or NaN, so such a coordinate is reported as null.
    auto coord = [](double v) { return std::isfinite(v) ? json::Json(v) : json::Json(); };
    return json::Json{
        {"editing", editing}, {"moved", custom.has_value()}, {"x", coord(at.x)}, {"y", coord(at.y)}};
}

CommandResult move_rotation_origin(Session& s, const json::Json& params) {
    std::optional<bool> on;
    // A missing or null `on` stays empty, which asks for a toggle; it must not be read as false.
    if (const json::Json* v = param_value(params, "on"); v && !v->is_null()) on = bool_param(params, "on");
    auto shown = show_rotation_origin(s, on);
    if (!shown) return fail(shown.error());
    return rotation_origin_report(**current_tab(s), *shown);
}

CommandResult set_origin(Session& s, const json::Json& params) {
    constexpr std::string_view command = "transform.setRotationOrigin";
    const auto x = finite_param(params, "x");
    const auto y = finite_param(params, "y");
    const bool reset = bool_param(params, "reset").value_or(false);
    std::optional<geom::Point> point;
    // `reset` wins even when coordinates are given too, and passes on an empty point. Without it
    // both coordinates are required, as a single one does not make a point.
    if (x && y && !reset)
        point = geom::Point{*x, *y};
    else if (!reset)
        return invalid_params(command, "give `x` and `y`, or `reset: true`");
    if (auto set = set_rotation_origin(s, point); !set) return fail(set.error());
    const DocumentTab& tab = **current_tab(s);
    // The origin has to be both shown and custom to count as being edited.
    const bool editing = shown_rotation_origin(tab).has_value() && custom_rotation_origin(tab).has_value();
    return rotation_origin_report(tab, editing);
}

// ---- Scale

CommandResult scale_layers(Session& s, const json::Json& params) {
    constexpr std::string_view command = "transform.scale";
    auto factor = required_number_param(command, params, "factor");
    if (!factor) return fail(factor.error());
    // Written as a negated comparison so that NaN, which fails every comparison, is refused as
    // well.
    if (!(*factor > 0)) return invalid_params(command, "`factor` must be positive");
    auto targets = target_ids_param(command, s, params);
    if (!targets) return fail(targets.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    const std::vector<NodeId> layers = topmost_layers(doc, *targets);
    // The box from before scaling supplies the default pivot, its top left corner.
    const geom::Rect u = union_of_bounds(doc, layers).value_or(geom::Rect{});
    const double cx = finite_param(params, "cx").value_or(u.x0);
    const double cy = finite_param(params, "cy").value_or(u.y0);
    for (NodeId id : layers) {
        // Has to be read before `scale_layer`, because the target position below is derived from
        // the old corner.
        auto before = model::node_page_bounds(doc, id);
        if (!before) continue;
        if (auto r = scale_layer(doc, id, *factor); !r) return fail(r.error());
        auto after = model::node_page_bounds(doc, id);
        if (!after) continue;
        // `scale_layer` grows a layer without moving its own origin, so the corner is put right
        // afterwards. With x0 = 10, factor 2 and pivot 0 the corner belongs at (10 - 0) * 2 + 0 =
        // 20; it still lies at 10, so dx is 10. With the pivot at 10 the target is 10 and dx is 0.
        const double dx = (before->x0 - cx) * *factor + cx - after->x0;
        const double dy = (before->y0 - cy) * *factor + cy - after->y0;
        if (auto moved = move_by_page_offset(doc, id, dx, dy); !moved) return fail(moved.error());
    }
    return kOk;
}

// ---- Resize

struct Anchor {
    double fx = 0;
    double fy = 0;
};

// Upper and lower case are equal here, and a missing or unknown name gives the top left corner,
// not an error.
Anchor anchor_of(const std::optional<std::string>& text) {
    if (!text) return {};
    std::string t = *text;
    // Taking the character as unsigned matters: `tolower` is undefined for negative values, which
    // a plain char can hold.
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
    static const std::pair<std::string_view, Anchor> kAnchors[] = {
        {"tl", {0, 0}},  {"t", {0.5, 0}}, {"tr", {1, 0}},  {"l", {0, 0.5}}, {"c", {0.5, 0.5}},
        {"r", {1, 0.5}}, {"bl", {0, 1}},  {"b", {0.5, 1}}, {"br", {1, 1}}};
    for (const auto& [name, a] : kAnchors)
        if (t == name) return a;
    return {};
}

CommandResult resize_layers(Session& s, const json::Json& params) {
    auto targets = target_ids_param("transform.resize", s, params);
    if (!targets) return fail(targets.error());
    const Anchor anchor = anchor_of(text_param(params, "anchor"));
    const std::optional<double> width = number_param(params, "width");
    const std::optional<double> height = number_param(params, "height");
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    // Must be taken before the loop changes anything: `unbind_edited_properties` receives these
    // earlier records together with the changed document at the end.
    const std::vector<model::NodeRecord> bound = bound_layer_snapshots(doc, *targets);
    // The targets are not reduced to topmost layers here: a child named beside its parent gets the
    // requested size as well.
    for (NodeId id : *targets) {
        auto n = model::node_by_id(doc, id);
        if (!n) return fail(NoSuchNode{id});
        // The old size and, below, the old transform are copied because the layout calls change
        // the node before the anchor is worked out.
        const double w0 = n->width, h0 = n->height;
        // A size left out keeps the current one, and a negative one becomes 0.
        const double w1 = std::max(width.value_or(w0), 0.0);
        const double h1 = std::max(height.value_or(h0), 0.0);
        const geom::Affine t0 = n->transform;
        std::vector<std::pair<NodeId, geom::Affine>> kept;
        // Resizing a section must not drag its children along, so their page transforms are noted
        // here and restored at the end of the pass.
        if (model::is_kind<model::Section>(n->kind))
            for (NodeId c : n->children)
                kept.emplace_back(c, model::node_transform_to_page(doc, c));
        const bool scales_children =
            model::is_kind<model::Group>(n->kind) || model::is_kind<model::BooleanOp>(n->kind);
        if (!layout::scale_node_geometry(doc, id, w1, h1)) return fail(NoSuchNode{id});
        if (scales_children)
            layout::scale_group_children(doc, id, w0 > 0 ? w1 / w0 : 1, h0 > 0 ? h1 / h0 : 1);
        else
            layout::resize_node(doc, id, w0, h0);
        model::Node* w = model::node_mut(doc, id);
        // A reference will do: the assignments below change only `e` and `f`, while `t1` is read
        // for `a` to `d`.
        const geom::Affine& t1 = w->transform;
        // Solves for the origin that puts the anchor back on its old spot in the parent. The old
        // transform applied to the old anchor gives the spot, and the new rotated offset is
        // subtracted. Going from 100 to 200 wide with fx = 1 and no rotation gives 0 + 100 - 200 =
        // -100.
        w->transform.e = t0.e + t0.a * w0 * anchor.fx + t0.c * h0 * anchor.fy - t1.a * w1 * anchor.fx -
                         t1.c * h1 * anchor.fy;
        w->transform.f = t0.f + t0.b * w0 * anchor.fx + t0.d * h0 * anchor.fy - t1.b * w1 * anchor.fx -
                         t1.d * h1 * anchor.fy;
        if (params.is_object()) {
            // An axis that was given a size becomes fixed so that layout does not replace it with
            // a computed size; the other axis keeps its mode.
            if (width) w->child_layout->sizing_h = model::Sizing::fixed;
            if (height) w->child_layout->sizing_v = model::Sizing::fixed;
        }
        // Any call without a height, even one with no size at all, sets a text layer to fit its
        // height to its content.
        if (auto* text = std::get_if<model::Text>(&w->kind))
            (**text).auto_resize = height ? model::TextAutoResize::none : model::TextAutoResize::height;
        // This has to follow the change of the section's own origin, since a child's local
        // transform is derived from its parent's final one.
        for (const auto& [child, page] : kept)
            if (auto set = model::set_page_transform(doc, child, page); !set)
                return fail(engine_error_from_doc(set.error()));
    }
    unbind_edited_properties(doc, bound);
    return kOk;
}

// ---- Scaling of a layer's content

void scale_paints(std::vector<model::Paint>& paints, double f) {
    for (model::Paint& p : paints)
        if (auto* image = model::paint_if<model::ImagePaint>(&p.kind);
            image && image->scale_mode == model::ImageScaleMode::tile)
            image->scale *= f;
}

void scale_effect(model::Effect& e, double f) {
    std::visit(
        [&](auto& k) {
            using K = std::decay_t<decltype(k)>;
            // Testing for the base type covers the kinds of shadow derived from it in one branch,
            // and the next branch does the same for blurs. A kind that matches no branch stays
            // unchanged, so a new effect with lengths needs a branch here.
            if constexpr (std::is_base_of_v<model::Shadow, K>) {
                k.offset = k.offset * f;
                k.radius *= f;
                k.spread *= f;
            } else if constexpr (std::is_base_of_v<model::Blur, K>) {
                k.radius *= f;
                k.start_radius *= f;
            } else if constexpr (std::is_same_v<K, model::Noise>) {
                k.size *= f;
                if (k.size_y) *k.size_y *= f;
            } else if constexpr (std::is_same_v<K, model::Texture>) {
                k.size *= f;
                if (k.size_y) *k.size_y *= f;
                k.radius *= f;
            } else if constexpr (std::is_same_v<K, model::Glass>) {
                k.depth *= f;
                k.frost *= f;
            }
        },
        e.kind);
}

void scale_line_height(model::LineHeight& v, double f) {
    // Only a value in pixels is a length to multiply. The variant's other forms are left
    // untouched, and letter spacing is treated the same way below.
    if (auto* px = std::get_if<model::LineHeightPixels>(&v)) px->value *= f;
}

void scale_text_style(model::TextStyle& st, double f) {
    st.font_size *= f;
    scale_line_height(st.line_height, f);
    if (auto* px = std::get_if<model::LetterSpacingPixels>(&st.letter_spacing)) px->value *= f;
    // The decoration's thickness and offset use the line height type, so they too change only when
    // given in pixels.
    if (st.decoration_look) {
        scale_line_height(st.decoration_look->thickness, f);
        scale_line_height(st.decoration_look->offset, f);
    }
}

// Multiplies the lengths stored in one node and leaves its children to the caller. The transform's
// `a` to `d` are not touched: the growth goes into sizes and points, so the matrix picks up no
// scale factor.
void scale_node_content(model::Node& n, double f, bool descendant) {
    scale_paints(n.fills, f);
    scale_paints(n.strokes, f);
    auto& cl = *n.child_layout;
    // Walks the four optional limits by pointer; one that is not set stays unset.
    for (auto* limit : {&cl.min_w, &cl.max_w, &cl.min_h, &cl.max_h})
        if (*limit) **limit *= f;
    if (!n.grids().empty())
        for (model::LayoutGrid& g : n.extras->grids) {
            g.size *= f;
            g.gutter *= f;
            g.offset *= f;
        }
    if (!n.guides().empty())
        for (model::Guide& g : n.extras->guides)
            g.offset *= f;
    model::StrokeProps& st = *n.stroke;
    st.weight *= f;
    if (st.sides)
        for (double& side : *st.sides)
            side *= f;
    for (double& d : st.dashes)
        d *= f;
    for (double& r : n.corners.radii)
        r *= f;
    for (model::Effect& e : n.effects)
        scale_effect(e, f);
    if (n.layout) {
        model::AutoLayout& l = *n.layout;
        l.gap *= f;
        l.cross_gap *= f;
        for (double& p : l.padding)
            p *= f;
        for (auto* tracks : {&l.column_tracks, &l.row_tracks})
            for (model::GridTrack& t : *tracks)
                if (t.sizing == model::Sizing::fixed) t.value *= f;
    }
    if (auto* text = std::get_if<model::Text>(&n.kind)) {
        model::TextData& d = **text;
        scale_text_style(d.style, f);
        // Runs carry complete styles of their own, so scaling the base style alone would leave
        // them at the old size.
        for (model::StyleRun& run : d.runs)
            scale_text_style(run.style, f);
        d.paragraph_spacing *= f;
        d.paragraph_indent *= f;
        d.list_spacing *= f;
    }
    if (auto* v = std::get_if<model::Vector>(&n.kind)) {
        for (model::Vertex& vx : v->network.vertices) {
            vx.x *= f;
            vx.y *= f;
        }
        for (model::Segment& seg : v->network.segments) {
            seg.ta = seg.ta * f;
            seg.tb = seg.tb * f;
        }
    }
    n.width *= f;
    n.height *= f;
    // A descendant's offset lies inside a parent that grows too, so a child at 10 in a doubled
    // frame goes to 20. The top layer's offset is left for the caller, who places it relative to
    // the pivot.
    if (descendant) {
        n.transform.e *= f;
        n.transform.f *= f;
    }
}

}  // namespace

EngineResult<void> rotate_layer_about(model::Document& doc, NodeId id, double px, double py, double degrees) {
    if (!model::contains_node(doc, id)) return fail(NoSuchNode{id});
    // The turn is applied to the page matrix, so the pivot is in page coordinates whatever the
    // parent's own rotation. Positive degrees turn counter-clockwise on screen: 90 makes the
    // layer's x axis point up.
    const geom::Affine m = geom::rotate_about_point(model::node_transform_to_page(doc, id), px, py, degrees);
    if (auto set = model::set_page_transform(doc, id, m); !set)
        return fail(engine_error_from_doc(set.error()));
    return {};
}

EngineResult<void> scale_layer(model::Document& doc, NodeId id, double factor) {
    // A zero, negative, infinite or NaN factor changes nothing and still counts as success, so a
    // caller that wants an error must check first, as `scale_layers` does for factors that are not
    // positive.
    if (!(factor > 0) || !std::isfinite(factor)) return {};
    for (NodeId each : model::node_and_descendants(doc, id)) {
        model::Node* n = model::node_mut(doc, each);
        if (!n) return fail(NoSuchNode{each});
        // Each node of the subtree is scaled once by its own lengths, and every node except the
        // starting one has its offset scaled too.
        scale_node_content(*n, factor, each != id);
    }
    // Turns an unknown id into an error even when the loop had nothing to visit.
    if (!model::contains_node(doc, id)) return fail(NoSuchNode{id});
    return {};
}

// Keeps two outcomes apart: an error when there is no current tab, and an empty point when the
// layers have no bounds.
EngineResult<std::optional<geom::Point>> rotation_pivot(Session& s, std::span<const NodeId> ids) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const DocumentTab& t = **tab;
    // A custom origin counts only when the ids are exactly the selection, in the same order.
    // Passing both end iterators makes lists of different length unequal instead of reading past
    // the shorter one.
    if (std::equal(ids.begin(), ids.end(), t.selection.begin(), t.selection.end()))
        if (auto custom = custom_rotation_origin(t)) return std::optional(*custom);
    auto u = union_of_bounds(*t.document, topmost_layers(*t.document, ids));
    if (!u) return std::optional<geom::Point>{};
    // Otherwise the centre of the common box: x from 0 to 100 and y from 0 to 50 give (50, 25).
    return std::optional(geom::Point{(u->x0 + u->x1) / 2, (u->y0 + u->y1) / 2});
}

namespace {

// A template argument carries the direction, and below the angle, so that each instance is a plain
// function with the signature the command table stores.
template <bool Horizontal>
CommandResult flip(Session& s, const json::Json& p) {
    return flip_layers(s, p, Horizontal);
}
template <int Degrees>
CommandResult rotate_fixed(Session& s, const json::Json& p) {
    return rotate_by(s, p, Degrees);
}

}  // namespace

constexpr std::string_view kPoints = "{ids?} (in vector edit mode without ids: the selected points)";

// The closing flag is true for the commands that write to the document and false for the two that
// only handle the rotation origin. A positive angle turns left, hence 90 for left and -90 for
// right.
std::vector<CommandRecord> transform_commands() {
    return {
        {"object.flipH", "Flip horizontal", kPoints, flip<true>, true},
        {"object.flipV", "Flip vertical", kPoints, flip<false>, true},
        {"object.rotate180", "Rotate 180°", kPoints, rotate_fixed<180>, true},
        {"object.rotateLeft", "Rotate 90° left", kPoints, rotate_fixed<90>, true},
        {"object.rotateRight", "Rotate 90° right", kPoints, rotate_fixed<-90>, true},
        {"transform.move", "Move", "{ids?, dx, dy}  (page units)", move_layers, true},
        {"transform.moveTo", "Move to", "{ids?, x, y} (page coordinates of the selection's top-left)",
         move_layers_to, true},
        {"transform.rotate", "Rotate",
         "{ids?, degrees, cx?, cy? (pivot, page coords; default the selection's rotation origin, else its "
         "centre)}",
         rotate_layers, true},
        {"transform.rotationOrigin", "Move rotation origin",
         "{on? (default: toggles)} — shows the selection's rotation origin to drag (Escape hides it); not "
         "saved",
         move_rotation_origin, false},
        {"transform.setRotationOrigin", "Set rotation origin",
         "{x, y (page coords) | reset: true} — the point the selection turns about (default its centre); "
         "kept "
         "while the selection lasts, not saved",
         set_origin, false},
        {"transform.scale", "Scale",
         "{ids?, factor, cx?, cy? (pivot; default top-left)} — scales size, strokes, effects, text (the K "
         "tool)",
         scale_layers, true},
        {"transform.resize", "Resize", "{ids?, width?, height?, anchor? (tl|t|tr|l|c|r|bl|b|br)}",
         resize_layers, true},
    };
}

}  // namespace brendosta::engine
