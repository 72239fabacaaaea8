// Position, size and rotation, constraints, corner radii, and the shape settings of polygons, stars,
// ellipse arcs and boolean groups.

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "engine/cmd/node/apply_keys.h"
#include "engine/cmd/node/property_language.h"
#include "engine/params/params.h"
#include "model/node_geometry.h"
#include "model/vector_network_paths.h"

namespace brendosta::engine {
namespace {

// Multiplying degrees by this gives radians: 180 becomes pi.
constexpr double kDegrees = std::numbers::pi / 180;

// Children of these two kinds take x and y in the space of the container around the group, not in
// the group's own.
bool is_group_like(const model::Node& n) {
    return model::is_kind<model::Group>(n.kind) || model::is_kind<model::BooleanOp>(n.kind);
}

tl::unexpected<EngineError> must_be_number(const KeyCall& call) {
    return refuse(call, fmt::format("`{}` must be a number", call.key));
}

// Sets one coordinate in the container's space and converts the result back to the parent's. For a
// child at 10 in a group shifted by 100, the container sees 110; x = 150 is written there, and the
// inverse turns it into a local 50. The other coordinate as seen from the container stays put.
EngineResult<void> apply_position(const KeyCall& call) {
    auto v = number_value(call.value);
    if (!v) return must_be_number(call);
    auto node = layer(call);
    if (!node) return fail(node.error());
    // Identity serves layers whose parent is not group-like, or that have none; the conversions
    // below then change nothing.
    geom::Affine p = geom::Affine::identity();
    if ((*node)->parent) {
        model::NodeRecord parent = model::node_by_id(call.doc, *(*node)->parent);
        if (parent && is_group_like(*parent)) p = model::transform_in_container(call.doc, parent->id);
    }
    geom::Affine in_container = p * (*node)->transform;
    if (call.key == "x")
        in_container.e = *v;
    else
        in_container.f = *v;
    // A degenerate group would give a layer no finite place; the applier refuses that after the walk.
    const double det = p.a * p.d - p.b * p.c;
    const double inv = 1 / det;
    // The linear part is the usual 2x2 inverse, and the last two entries undo the translation. For
    // a pure shift by 100 the determinant is 1 and the fifth entry is -100.
    const geom::Affine p_inverse{p.d * inv,
                                 -p.b * inv,
                                 -p.c * inv,
                                 p.a * inv,
                                 (p.c * p.f - p.d * p.e) * inv,
                                 (p.b * p.e - p.a * p.f) * inv};
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    (*n)->transform = p_inverse * in_container;
    return {};
}

bool is_width_key(std::string_view key) {
    return key == "w" || key == "width";
}

// Negative sizes become 0. With locked proportions the other side follows: a 200 by 100 layer
// given width 300 gets height 300 * 100 / 200 = 150.
EngineResult<void> apply_size(const KeyCall& call) {
    auto v = number_value(call.value);
    if (!v) return must_be_number(call);
    const double size = std::max(*v, 0.0);
    auto node = layer(call);
    if (!node) return fail(node.error());
    const double w0 = (*node)->width;
    const double h0 = (*node)->height;
    const bool width_key = is_width_key(call.key);
    auto has = [&](std::string_view k) { return call.props.contains(k); };
    // If the same call also names the other side, the caller's own value must stand, so no
    // proportional size is derived from this one.
    const bool other_given = width_key ? (has("height") || has("h")) : (has("width") || has("w"));
    double width = width_key ? size : w0;
    double height = width_key ? h0 : size;
    // A side of practically zero has no usable ratio and would be a divisor near zero below.
    if ((*node)->constrain_proportions && !other_given && w0 > 1e-9 && h0 > 1e-9) {
        if (width_key) {
            const double h = size * h0 / w0;
            // A ratio that overflows is dropped and the other side keeps its old size.
            if (std::isfinite(h)) height = h;
        } else {
            const double w = size * w0 / h0;
            if (std::isfinite(w)) width = w;
        }
    }
    if (auto r = resize_layer(call.doc, call.id, width, height); !r) return r;
    // Fetched after resize_layer, which changes the layer through the document. Further down only
    // the axis named by the key becomes fixed, even when proportions changed the other side too.
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    if (auto* text = std::get_if<model::Text>(&(*n)->kind)) {
        // A set height ends automatic resizing altogether. A set width turns widthAndHeight into
        // height, so the text can still grow downwards at the new width; the other modes stay.
        if (!width_key)
            (*text)->auto_resize = model::TextAutoResize::none;
        else if ((*text)->auto_resize == model::TextAutoResize::widthAndHeight)
            (*text)->auto_resize = model::TextAutoResize::height;
    }
    (width_key ? (*n)->child_layout->sizing_h : (*n)->child_layout->sizing_v) = model::Sizing::fixed;
    return {};
}

// Sets the angle outright instead of adding to the current one. The layer keeps its centre and any
// mirroring, while scale or skew in the old matrix is replaced by a pure rotation.
EngineResult<void> apply_rotation(const KeyCall& call) {
    auto v = number_value(call.value);
    if (!v) return refuse(call, "`rotation` must be degrees");
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    model::Node& node = **n;
    const geom::Affine m = node.transform;
    // The test is true when the determinant a*d - b*c is negative, which means the layer is
    // mirrored; s carries that flip into the new matrix.
    const double s = m.c * m.b > m.d * m.a ? -1 : 1;
    const double angle = *v * kDegrees;
    const double cs = std::cos(angle);
    const double sn = std::sin(angle);
    const double a = cs, b = -sn, c = s * sn, d = s * cs;
    const double hw = node.width / 2;
    const double hh = node.height / 2;
    // Takes the old position of the centre and subtracts where the new axes would put it. A 100 by
    // 50 layer at the origin turned by 90 degrees has its centre at (50, 25); the new axes give
    // (25, -50), so the translation is (25, 75).
    const double tx = m.e + (m.a * hw + m.c * hh) - (a * hw + c * hh);
    const double ty = m.f + (m.b * hw + m.d * hh) - (b * hw + d * hh);
    node.transform = geom::Affine{a, b, c, d, tx, ty};
    return {};
}

// A value that is not an object is accepted and changes nothing. Both axes are decoded before
// either is stored, so a bad vertical name does not leave a half-applied horizontal one; an axis
// not mentioned keeps its constraint.
EngineResult<void> apply_constraints(const KeyCall& call) {
    if (!call.value.is_object()) return {};
    std::optional<model::HConstraint> h;
    std::optional<model::VConstraint> v;
    if (auto it = call.value.find("horizontal"); it != call.value.end()) {
        auto index = enum_index(*it, model::kHConstraintNames);
        if (!index) return refuse(call, "horizontal: left|right|leftRight|center|scale");
        // Depends on kHConstraintNames having the same order as HConstraint; the vertical table
        // has the same tie.
        h = static_cast<model::HConstraint>(*index);
    }
    if (auto it = call.value.find("vertical"); it != call.value.end()) {
        auto index = enum_index(*it, model::kVConstraintNames);
        if (!index) return refuse(call, "vertical: top|bottom|topBottom|center|scale");
        v = static_cast<model::VConstraint>(*index);
    }
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    if (h) (*n)->constraints.horizontal = *h;
    if (v) (*n)->constraints.vertical = *v;
    return {};
}

// Moves the network so that its bounds start at the origin, and the layer the other way.
void rebase_vector_network(model::Node& node, model::Vector& vector) {
    auto bounds = model::vector_network_bounds(vector.network);
    // A network without bounds, or with non-finite ones, is left alone, since subtracting such
    // values would spoil its vertices.
    if (!bounds || !std::isfinite(bounds->x0) || !std::isfinite(bounds->y0)) return;
    if (bounds->x0 == 0 && bounds->y0 == 0) return;
    for (auto& vertex : vector.network.vertices) {
        vertex.x -= bounds->x0;
        vertex.y -= bounds->y0;
    }
    const geom::Vec2 shift = node.transform.apply(geom::Vec2{bounds->x0, bounds->y0});
    node.transform.e += shift.x;
    node.transform.f += shift.y;
}

// Accepts one number or four in the order top left, top right, bottom right, bottom left; negative
// radii become 0.
EngineResult<void> apply_corner_radius(const KeyCall& call) {
    auto sides = four_sides_value(call.value);
    if (!sides) return refuse(call, "cornerRadius: n or [tl,tr,br,bl]");
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    for (std::size_t i = 0; i < 4; ++i)
        (*n)->corners.radii[i] = std::max((*sides)[i], 0.0);
    if (auto* vector = std::get_if<model::Vector>(&(*n)->kind)) {
        // A vector network has no four fixed corners, so each vertex takes the first radius: [8,
        // 0, 0, 0] rounds them all by 8.
        const double r = std::max((*sides)[0], 0.0);
        for (auto& vertex : vector->network.vertices)
            vertex.radius = r;
        rebase_vector_network(**n, *vector);
    }
    return {};
}

EngineResult<void> apply_one_radius(const KeyCall& call) {
    auto v = number_value(call.value);
    if (!v) return must_be_number(call);
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    // The indexes follow the same corner order as cornerRadius. The last branch stands for
    // bottomLeftRadius, the one remaining key that kKeys sends here.
    std::size_t i = call.key == "topLeftRadius"       ? 0
                    : call.key == "topRightRadius"    ? 1
                    : call.key == "bottomRightRadius" ? 2
                                                      : 3;
    (*n)->corners.radii[i] = std::max(*v, 0.0);
    return {};
}

EngineResult<void> apply_corner_smoothing(const KeyCall& call) {
    // Something that is not a number counts as 0, no smoothing, rather than being refused.
    const double v = std::clamp(number_value(call.value).value_or(0), 0.0, 1.0);
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    (*n)->corners.smoothing = v;
    return {};
}

EngineResult<void> apply_point_count(const KeyCall& call) {
    auto v = number_value(call.value);
    if (!v) return refuse(call, "`pointCount` must be a number");
    // Rounded before clamping, so 4.5 gives 5 points and 2.6 gives 3. Polygons allow 3 to 120,
    // stars 3 to 60.
    const double rounded = std::round(*v);
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    if (auto* polygon = std::get_if<model::Polygon>(&(*n)->kind))
        polygon->count = static_cast<std::uint32_t>(std::clamp(rounded, 3.0, 120.0));
    else if (auto* star = std::get_if<model::Star>(&(*n)->kind))
        star->count = static_cast<std::uint32_t>(std::clamp(rounded, 3.0, 60.0));
    else
        return refuse(call, "pointCount applies to polygons and stars");
    return {};
}

EngineResult<void> apply_inner_radius(const KeyCall& call) {
    // A value that is not a number falls back to 0.38. The clamp comes after percent_or_fraction,
    // so it bounds the final ratio.
    const double v = std::clamp(percent_or_fraction(number_value(call.value).value_or(0.38)), 0.0, 1.0);
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    auto* star = std::get_if<model::Star>(&(*n)->kind);
    if (!star) return refuse(call, "innerRadius applies to stars");
    star->inner_ratio = v;
    return {};
}

// Start and sweep arrive in degrees and are stored in radians, so a sweep of 90 becomes pi / 2.
// The sweep is limited to one full turn either way before conversion, while the start is not
// limited. The inner ratio stops at 0.99, so the hole cannot swallow the whole ring.
EngineResult<void> apply_arc(const KeyCall& call) {
    auto v = number_value(call.value);
    if (!v) return must_be_number(call);
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    auto* ellipse = std::get_if<model::Ellipse>(&(*n)->kind);
    if (!ellipse) return refuse(call, "arc applies to ellipses");
    if (call.key == "arcStart")
        ellipse->start = *v * kDegrees;
    else if (call.key == "arcSweep")
        ellipse->sweep = std::clamp(*v, -360.0, 360.0) * kDegrees;
    else
        ellipse->inner = std::clamp(percent_or_fraction(*v), 0.0, 0.99);
    return {};
}

constexpr std::string_view kBoolOpMessage =
    "booleanOperation / operandOperation: union|subtract|intersect|exclude (null: the group's, for operands)";

// The same key means two things: on a boolean group it sets the group's own operation, on another
// layer the operation it takes part with as an operand.
EngineResult<void> apply_boolean_operation(const KeyCall& call) {
    auto node = layer(call);
    if (!node) return fail(node.error());
    if (!model::is_kind<model::BooleanOp>((*node)->kind))
        return set_operand_operation(call.command, call.doc, call.id, call.value);
    auto index = enum_index(call.value, model::kBoolOpNames);
    if (!index) return refuse(call, std::string(kBoolOpMessage));
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    // std::get throws on the wrong kind, so this line relies on the BooleanOp check above.
    std::get<model::BooleanOp>((*n)->kind).op = static_cast<model::BoolOp>(*index);
    return {};
}

// Goes straight to the operand setting even for a boolean group, so a group nested in another can
// have both its own operation and one as an operand.
EngineResult<void> apply_operand_operation(const KeyCall& call) {
    return set_operand_operation(call.command, call.doc, call.id, call.value);
}

// Handlers shared by several keys choose the field from call.key. The last branch in
// apply_position, apply_one_radius and apply_arc takes whatever is not compared by name, so a new
// key sent to them needs a branch of its own.
constexpr PropertyKey kKeys[] = {
    {"x", apply_position},
    {"y", apply_position},
    {"w", apply_size},
    {"width", apply_size},
    {"h", apply_size},
    {"height", apply_size},
    {"rotation", apply_rotation},
    {"constraints", apply_constraints},
    {"cornerRadius", apply_corner_radius},
    {"topLeftRadius", apply_one_radius},
    {"topRightRadius", apply_one_radius},
    {"bottomRightRadius", apply_one_radius},
    {"bottomLeftRadius", apply_one_radius},
    {"cornerSmoothing", apply_corner_smoothing},
    {"pointCount", apply_point_count},
    {"innerRadius", apply_inner_radius},
    {"ratio", apply_inner_radius},
    {"arcStart", apply_arc},
    {"arcSweep", apply_arc},
    {"arcInner", apply_arc},
    {"booleanOperation", apply_boolean_operation},
    {"operandOperation", apply_operand_operation},
};

}  // namespace

std::span<const PropertyKey> geometry_keys() {
    return kKeys;
}

}  // namespace brendosta::engine
