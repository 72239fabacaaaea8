/*
 * Computes the small geometric answers behind canvas work: layer boxes, nearest vertices, handle
 * positions and stroke widths. The functions keep no state and only read the document and spans
 * they are given, so they can be called in any order. Layer boxes build on one another:
 * world_transform gathers a layer's matrices up to its page, layer_page_bounds maps the layer's
 * corners through the result, and marker_line_beside unites those boxes. Several functions meet
 * non-finite input by leaving the item out or by falling back to a fixed value.
 */
#include "engine/canvas/canvas_steps.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "geom/shapes.h"
#include "model/tree.h"

namespace brendosta::engine {

namespace {

bool finite_rect(const geom::Rect& r) {
    return std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1);
}

// IEEE total order on distances, which are never negative here except -0 and NaN.
bool total_less(double a, double b) {
    // NaN ranks behind every number, so a NaN distance never replaces a best one, while any number
    // replaces a NaN best.
    if (std::isnan(a)) return false;
    if (std::isnan(b)) return true;
    if (a == b) return std::signbit(a) && !std::signbit(b);
    return a < b;
}

float sample_pressure(std::span<const StrokeSample> samples, std::size_t i) {
    // A missing sample, a missing pressure and a non-finite one all read as 0.5, which
    // brush_width_profile doubles into a width factor of 1.
    if (i >= samples.size() || !samples[i].pressure || !std::isfinite(*samples[i].pressure)) return 0.5f;
    return std::clamp(*samples[i].pressure, 0.0f, 1.0f);
}

}  // namespace

std::pair<model::NodeId, geom::Affine> world_transform(model::NodeId id, const model::Document& doc) {
    geom::Affine acc = geom::Affine::identity();
    std::optional<model::NodeId> current = id;
    // The cap ends the walk even when parent links form a loop.
    for (std::size_t taken = 0; current && taken < kMaxAncestorWalk; ++taken) {
        auto node = model::node_by_id(doc, *current);
        if (!node || model::is_kind<model::Page>(node->kind)) break;
        // Each ancestor is multiplied on the left, so the layer's own transform acts on a point
        // first and the outermost one last. Swapping the operands would misplace layers under
        // rotated or scaled parents.
        acc = node->transform * acc;
        current = node->parent;
    }
    return {id, acc};
}

std::optional<geom::Rect> flow_child_box(const model::Node& child) {
    if (!child.visible || model::is_kind<model::Slice>(child.kind)) return std::nullopt;
    if (child.child_layout->absolute) return std::nullopt;
    // All four corners are mapped, since under rotation any of them can become an extreme of the
    // box.
    const std::array<geom::Point, 4> corners = {geom::Point{0, 0}, geom::Point{child.width, 0},
                                                geom::Point{child.width, child.height},
                                                geom::Point{0, child.height}};
    const double nan = std::nan("");
    geom::Rect box = geom::bounds_of_transformed_points(child.transform, corners, 0, corners.size(),
                                                        geom::Rect{nan, nan, nan, nan});
    if (!finite_rect(box)) return std::nullopt;
    return box;
}

std::vector<geom::Rect> flow_child_boxes(const model::Document& doc, const model::Node& frame) {
    std::vector<geom::Rect> out;
    std::size_t counted = 0;
    for (model::NodeId id : frame.children) {
        if (counted == kMaxFlowChildren) break;
        auto child = model::node_by_id(doc, id);
        // The conditions of flow_child_box are tested here too, so that hidden, absolute and slice
        // children do not use up the limit.
        if (!child || !child->visible || child->child_layout->absolute ||
            model::is_kind<model::Slice>(child->kind))
            continue;
        ++counted;
        // A non-finite box is dropped after its child was counted, so positions in the result need
        // not match positions among the children.
        if (auto box = flow_child_box(*child)) out.push_back(*box);
    }
    return out;
}

std::optional<std::size_t> nearest_vertex_within(std::span<const geom::Point> vertices,
                                                 const geom::Affine& transform, geom::Point point,
                                                 double radius, std::optional<std::size_t> skipped,
                                                 std::optional<double> best) {
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        if (skipped && *skipped == i) continue;
        geom::Point p = transform.apply(vertices[i]);
        double d = std::hypot(p.x - point.x, p.y - point.y);
        // Written as a negation so that a NaN distance is rejected as well; a vertex exactly at
        // the radius is accepted.
        if (!(d <= radius)) continue;
        // Only a strictly smaller distance wins. With radius 4 and distances 5, 3 and 3 the result
        // is index 1: the first is too far and the last does not beat 3.
        if (best && !total_less(d, *best)) continue;
        best = d;
        found = i;
    }
    return found;
}

std::vector<geom::Point> snap_points(std::span<const geom::Point> points, const geom::Affine& transform,
                                     const std::set<std::size_t>& excluded) {
    std::vector<geom::Point> out;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (excluded.contains(i)) continue;
        geom::Point p = transform.apply(points[i]);
        // Dropped points leave no gap, so an index into the result is not an index into the input.
        if (std::isfinite(p.x) && std::isfinite(p.y)) out.push_back(p);
    }
    return out;
}

std::vector<SegmentEndAt> segment_ends_at(std::span<const model::Segment> segments,
                                          const std::set<std::uint64_t>& chosen) {
    std::vector<SegmentEndAt> out;
    if (chosen.empty()) return out;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const auto& s = segments[i];
        // The two ends are tested separately: a segment with both vertices chosen gives two
        // entries, its start first.
        if (chosen.contains(s.a)) out.push_back({i, s.a, true, s.ta});
        if (chosen.contains(s.b)) out.push_back({i, s.b, false, s.tb});
    }
    return out;
}

std::pair<std::size_t, geom::Point> corner_handle_position(std::size_t index, const CornerRecord& corner,
                                                           const geom::Affine& page_transform,
                                                           double min_distance) {
    // A greatest radius that is negative or NaN leaves no range: the handle then sits at the least distance.
    double m = corner.max_radius >= 0 ? corner.max_radius : 0;
    // The inner maximum lifts a negative radius to 0 before the upper limit applies: radius 10
    // with a greatest radius of 8 gives 8.
    double r = std::min(std::max(corner.radius, 0.0), m);
    double d = r / std::sin(corner.angle);
    // The negated test also catches a NaN quotient, such as 0 / 0 for a zero radius at a zero
    // angle, and puts the handle at the least distance.
    if (!(d >= min_distance)) d = min_distance;
    geom::Point p{corner.corner.x + corner.direction.x * d, corner.corner.y + corner.direction.y * d};
    return {index, page_transform.apply(p)};
}

double corner_handle_min_distance(double zoom, const geom::Affine& page_transform) {
    // The root of the determinant's size is the mean scale of the transform, and the absolute
    // value keeps mirrored layers valid. At zoom 2 and scale 1 the result is 5 units.
    double scale = std::sqrt(std::abs(page_transform.determinant()));
    return 10.0 / (zoom * scale);
}

std::optional<std::vector<std::pair<double, double>>> brush_width_profile(
    std::span<const StrokeSample> samples, double total_length) {
    // The presence of a pressure is tested, not its value, so a recorded pressure of 0 still
    // yields a profile. An empty span ends here too, which keeps n at 1 or more below.
    bool any_pressure = std::any_of(samples.begin(), samples.end(), [](const auto& s) { return s.pressure; });
    if (!any_pressure || !std::isfinite(total_length) || !(total_length > 0)) return std::nullopt;
    const std::size_t n = std::min(samples.size(), kMaxBrushSamples);
    std::vector<std::pair<double, double>> out;
    if (n == 1) {
        // One point has no length to spread over: a constant width at its pressure.
        double w = std::clamp(2.0 * static_cast<double>(sample_pressure(samples, 0)), 0.1, 2.0);
        return std::vector<std::pair<double, double>>{{0.0, w}, {1.0, w}};
    }
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Positions are spread evenly over the length, not taken from the samples; n of 1 was
        // handled above because n - 1 would be 0.
        double t = static_cast<double>(i) / static_cast<double>(n - 1);
        double target = total_length * t;
        // The binary search needs samples in ascending order of distance. It finds the first
        // sample at or beyond the target, and the last sample stands in when there is none.
        auto it = std::lower_bound(samples.begin(), samples.end(), target,
                                   [](const StrokeSample& s, double v) { return s.distance < v; });
        std::size_t k =
            it == samples.end() ? samples.size() - 1 : static_cast<std::size_t>(it - samples.begin());
        double pressure = sample_pressure(samples, k);
        // Equal neighbouring distances would divide by zero below, so the found sample's pressure
        // is then used as it is.
        if (k > 0 && samples[k - 1].distance != samples[k].distance) {
            double d0 = samples[k - 1].distance;
            double d1 = samples[k].distance;
            double f = std::clamp((target - d0) / (d1 - d0), 0.0, 1.0);
            double p0 = sample_pressure(samples, k - 1);
            // With distances 0, 2, 10, pressures 0, 0.5, 1 and length 10, the middle target 5 lies
            // 0.375 of the way from 2 to 10: pressure 0.6875, width 1.375.
            pressure = p0 + (pressure - p0) * f;
        }
        out.emplace_back(t, std::clamp(2.0 * pressure, 0.1, 2.0));
    }
    return out;
}

std::vector<std::vector<geom::Point>> collect_polylines(const geom::Path& path) {
    std::vector<std::vector<geom::Point>> out;
    for (const geom::PathEl& el : path.els) {
        if (const auto* m = std::get_if<geom::MoveTo>(&el)) {
            out.push_back({m->p});
        } else if (const auto* l = std::get_if<geom::LineTo>(&el)) {
            // A skipped element leaves no point behind, so the next line-to connects straight to
            // the last point kept.
            if (!out.empty()) out.back().push_back(l->p);
        }
    }
    return out;
}

bool far_on_screen(const geom::Affine& transform, geom::Point point, geom::Point reference, double scale) {
    const geom::Point p = transform.apply(point);
    // The reference is compared as given, so it must already be in the space the transform maps
    // to. A gap of 1 at scale 2 just counts as far.
    return std::hypot(p.x - reference.x, p.y - reference.y) * scale >= 2;
}

bool vertex_has_curve_handle(std::span<const model::Segment> segments, std::uint64_t vertex) {
    auto nonzero = [](geom::Vec2 v) { return !(v.x == 0 && v.y == 0); };
    for (const model::Segment& s : segments) {
        if (s.a == vertex && nonzero(s.ta)) return true;
        if (s.b == vertex && nonzero(s.tb)) return true;
    }
    return false;
}

std::optional<geom::Rect> layer_page_bounds(const model::Document& doc, model::NodeId id,
                                            const geom::Affine& start) {
    const model::Node* n = doc.nodes.find(id);
    if (!n) return std::nullopt;
    // `start` acts before the layer's own transform, so it is expressed in the layer's
    // coordinates.
    const geom::Affine m = world_transform(id, doc).second * start;
    const std::array<geom::Point, 4> corners = {geom::Point{0, 0}, geom::Point{n->width, 0},
                                                geom::Point{n->width, n->height}, geom::Point{0, n->height}};
    // The inverted infinite box lets the first corner set all four edges without a special case.
    geom::Rect r{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (geom::Point c : corners) {
        const geom::Point p = m.apply(c);
        r = {std::min(r.x0, p.x), std::min(r.y0, p.y), std::max(r.x1, p.x), std::max(r.y1, p.y)};
    }
    return r;
}

std::optional<MarkerLine> marker_line_beside(const model::Document& doc, std::span<const model::NodeId> ids,
                                             double size, bool vertical) {
    // A size of 20 gives 10, while 4 is raised to 3 and 100 cut to 24. The finite test comes first
    // because clamping would let NaN through.
    const double margin = std::isfinite(size) ? std::clamp(size / 2, 3.0, 24.0) : 3.0;
    std::optional<geom::Rect> all;
    for (model::NodeId id : ids) {
        // Ids without a layer are passed over, so the line spans those that remain.
        if (auto b = layer_page_bounds(doc, id)) all = all ? all->union_with(*b) : *b;
    }
    if (!all) return std::nullopt;
    if (vertical) return MarkerLine{{all->x0 - margin, all->y0}, {all->x0 - margin, all->y1}};
    return MarkerLine{{all->x0, all->y0 - margin}, {all->x1, all->y0 - margin}};
}

}  // namespace brendosta::engine
