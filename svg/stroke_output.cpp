// Strokes as real SVG strokes where SVG can say them: centred on the outline, or centred on a copy of a
// rectangle or full ellipse grown or shrunk by half the weight for outside and inside strokes. Anything
// else is refused and the node writer outlines the stroke instead.

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "geom/path_ops.h"
#include "geom/shapes.h"
#include "model/outlines.h"
#include "svg/markup.h"
#include "svg/svg_writer.h"

namespace brendosta::svg {
namespace {

// Lies 1e-9 below two pi, so a full turn that lost a little to rounding still counts as full.
constexpr double kFullSweep = 6.283185306179586;

// These are the caps with a direct SVG counterpart; others make the whole stroke be refused.
bool plain_cap(model::StrokeCap c) {
    return c == model::StrokeCap::none || c == model::StrokeCap::round || c == model::StrokeCap::square;
}

bool rect_like(const model::NodeKind& k) {
    return model::is_kind<model::Frame>(k) || model::is_kind<model::Rectangle>(k) ||
           model::is_kind<model::Component>(k) || model::is_kind<model::Instance>(k);
}

// The search goes on after the inserted text, so a replacement that contains the searched text
// cannot loop. The searched text must not be empty.
void replace_all(std::string& s, std::string_view from, std::string_view to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

// Builds the copy whose centred stroke covers the same band as the aligned one. For a shape 100
// wide and weight 10, an outside stroke runs along a copy 110 wide and an inside stroke along one
// 90 wide. Alignments other than outside count as inside, so centred strokes must not come here.
std::optional<geom::Path> aligned_shape(const model::Node& n, const model::StrokeProps& st) {
    const double R = st.align == model::StrokeAlign::outside ? st.weight * 0.5 : -st.weight * 0.5;
    // Refuses an inside stroke so heavy that the shrunken copy would vanish.
    if (!(n.width + 2 * R > 0) || !(n.height + 2 * R > 0)) return std::nullopt;
    if (rect_like(n.kind)) {
        if (n.corners.smoothing != 0) return std::nullopt;
        std::array<double, 4> radii{};
        const double w = n.width + 2 * R, h = n.height + 2 * R;
        const double limit = std::fabs(std::min(w, h) / 2);
        for (std::size_t i = 0; i < 4; ++i) {
            // Sharp corners stay sharp, while rounded ones change by the same half weight as the
            // sides: radius 8 with an outside weight of 10 becomes 13. An inside stroke that would
            // use up a radius is refused.
            const double r = n.corners.radii[i];
            if (r > 0) {
                const double grown = r + R;
                if (!(grown > 0)) return std::nullopt;
                radii[i] = std::min(grown, limit);
            }
        }
        geom::Path p = geom::rounded_rect_path(w, h, radii, 0);
        // The path starts at the origin, so it is moved back by R to keep the same centre as the
        // layer.
        geom::apply_affine(p, geom::Affine::translate(-R, -R));
        return p;
    }
    if (const auto* e = std::get_if<model::Ellipse>(&n.kind)) {
        // Rings and partial arcs have edges that do not simply grow with the box.
        if (e->inner != 0 || !(e->sweep >= kFullSweep)) return std::nullopt;
        const double rx = std::fabs((n.width + 2 * R) / 2), ry = std::fabs((n.height + 2 * R) / 2);
        geom::Path p = geom::ellipse_arc_path(2 * rx, 2 * ry, 0, kFullSweep, 0);
        geom::apply_affine(p, geom::Affine::translate(n.width / 2 - rx, n.height / 2 - ry));
        return p;
    }
    return std::nullopt;
}

}  // namespace

// Needs n.stroke to be set. No value means the stroke is refused and must be outlined; an empty
// string means it was handled but no paint showed.
std::optional<std::string> stroke_paths_markup(SvgWriter& w, const model::Node& n, const geom::Affine& m) {
    const model::StrokeProps& st = *n.stroke;
    if (st.sides || (st.width_profile && !st.width_profile->points.empty()) || st.brush) return std::nullopt;
    if (!plain_cap(st.cap_start) || !plain_cap(st.cap_end)) return std::nullopt;
    // One SVG path has a single cap and join setting, so a vertex with a cap or a different join
    // of its own rules it out.
    if (const auto* v = std::get_if<model::Vector>(&n.kind))
        for (const model::Vertex& vx : v->network.vertices)
            if (vx.cap || (vx.join && *vx.join != st.join)) return std::nullopt;
    if (!(st.weight > 0) || !std::isfinite(st.weight)) return std::nullopt;
    std::optional<geom::Path> shape;
    if (st.align == model::StrokeAlign::center) {
        if (model::is_kind<model::Group>(n.kind) || model::is_kind<model::Text>(n.kind) ||
            model::is_kind<model::BooleanOp>(n.kind))
            return std::nullopt;
        shape = model::node_outline_path(n);
    } else {
        // The copy's outline has another length than the layer's, so dashes along it would fall in
        // other places.
        if (!st.dashes.empty()) return std::nullopt;
        shape = aligned_shape(n, st);
    }
    if (!shape) return std::nullopt;
    std::string cap;
    if (st.cap_start == model::StrokeCap::round) cap = " stroke-linecap=\"round\"";
    if (st.cap_start == model::StrokeCap::square) cap = " stroke-linecap=\"square\"";
    std::string join;
    if (st.join == model::StrokeJoin::bevel) {
        join = " stroke-linejoin=\"bevel\"";
    } else if (st.join == model::StrokeJoin::round) {
        // 4 is SVG's default miter limit and is left out; values below 1 are not allowed there, so
        // they are raised to 1.
        join = " stroke-linejoin=\"round\"";
    } else if (std::fabs(st.miter_limit - 4) > 1e-9) {
        join = fmt::format(" stroke-miterlimit=\"{}\"", svg_number(std::max(st.miter_limit, 1.0)));
    }
    std::string dash;
    if (!st.dashes.empty()) {
        std::string list;
        for (double d : st.dashes) {
            if (!list.empty()) list += ' ';
            list += svg_number(d);
        }
        dash = fmt::format(" stroke-dasharray=\"{}\"", list);
    }
    const std::string matrix = svg_matrix(m);
    const std::string d = svg_path_data(*shape);
    std::string out;
    // Each visible paint becomes a path of its own, later ones on top. Paints are measured against
    // the layer's own size, not the grown copy's.
    for (const model::Paint& p : n.strokes) {
        auto attrs = paint_attributes(w, p, n.width, n.height);
        if (!attrs) continue;
        replace_all(*attrs, "fill-opacity=", "stroke-opacity=");
        if (std::size_t at = attrs->find("fill="); at != std::string::npos) attrs->replace(at, 5, "stroke=");
        out += fmt::format("<path transform=\"{}\" d=\"{}\" fill=\"none\" {} stroke-width=\"{}\"{}{}{}/>",
                           matrix, d, *attrs, svg_number(st.weight), cap, join, dash);
    }
    return out;
}

}  // namespace brendosta::svg
