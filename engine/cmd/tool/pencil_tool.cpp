// The Pencil: the drag records the pointer (points under half a screen pixel apart are dropped), the
// release thins the recording, fits cubics through it and creates one vector layer with node.create.

#include <algorithm>
#include <cmath>

#include "engine/canvas/container_hits.h"
#include "engine/cmd/tool/canvas_events.h"
#include "engine/dispatcher.h"
#include "geom/fit.h"
#include "geom/path_ops.h"
#include "geom/svg_path.h"
#include "model/json/stroke_codec.h"
#include "model/node_geometry.h"

namespace brendosta::engine {
namespace {

// Records a freehand stroke in page coordinates and turns it into a node.create command.
// pencil_drag_step fills two parallel lists, points and pressures, and pencil_release consumes
// them. The curve comes from a thinned copy of the points, while the width profile is measured
// along the full recording. The fitting accuracy is in page units, so it does not depend on the
// zoom.
constexpr double kFitAccuracy = 0.75;
// Well under the fitting accuracy: thinning never moves the curve beyond it.
constexpr double kThinning = kFitAccuracy / 4;

double segment_distance(geom::Point p, geom::Point a, geom::Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    // Covers coinciding ends, where the division below would fail, and lengths that are NaN.
    if (!(len2 > 0)) return std::hypot(p.x - a.x, p.y - a.y);
    // The clamp measures to the nearer end when p lies past the segment. For a (0, 0), b (10, 0)
    // and p (13, 4), t drops from 1.3 to 1 and the distance is 5.
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

}  // namespace

// Keeps the points the polyline needs within `tolerance` (iterative, so a long stroke cannot exhaust the
// stack); the first and last stay.
std::vector<geom::Point> thin_polyline(std::span<const geom::Point> points, double tolerance) {
    if (points.size() < 3) return {points.begin(), points.end()};
    std::vector<bool> keep(points.size(), false);
    keep.front() = keep.back() = true;
    // Holds index ranges whose two ends are already kept. Each one is split at its farthest point
    // until its inner points lie within the tolerance.
    std::vector<std::pair<std::size_t, std::size_t>> work{{0, points.size() - 1}};
    while (!work.empty()) {
        const auto [lo, hi] = work.back();
        work.pop_back();
        double worst = -1;
        std::size_t at = lo;
        for (std::size_t i = lo + 1; i < hi; ++i) {
            const double d = segment_distance(points[i], points[lo], points[hi]);
            // A NaN distance counts as infinitely far, so that point is kept instead of slipping
            // through the comparison.
            if (d > worst || std::isnan(d)) {
                worst = std::isnan(d) ? INFINITY : d;
                at = i;
            }
        }
        // at still equals lo when the range has no inner point, which ends the splitting. With
        // tolerance 0.1875, the points (0, 0), (5, 1), (10, 0) all stay, but a middle point at (5,
        // 0.1) is dropped.
        if (at != lo && worst > tolerance) {
            keep[at] = true;
            work.push_back({lo, at});
            work.push_back({at, hi});
        }
    }
    std::vector<geom::Point> out;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (keep[i]) out.push_back(points[i]);
    return out;
}

EngineResult<void> pencil_drag_step(Session& s, const CanvasPointerEvent& e, PencilStrokeState& st) {
    const geom::Point p{e.x, e.y};
    // Measured from the last recorded point, not the last event, so slow movement adds up until it
    // counts.
    const bool far = st.points.empty() ||
                     std::hypot(p.x - st.points.back().x, p.y - st.points.back().y) > pixels(0.5, e.zoom);
    if (far && st.points.size() < kMaxStrokePoints && std::isfinite(p.x) && std::isfinite(p.y)) {
        // Points and pressures must grow together, since pencil_release looks up both with the
        // same index.
        st.points.push_back(p);
        st.pressures.push_back(e.pressure);
        s.tools.overlay.pencil.push_back(p);
    }
    return {};
}

EngineResult<void> pencil_release(Session& s, PencilStrokeState st) {
    auto found = current_tab(s);
    if (!found) return fail(found.error());
    if (st.points.size() < 2) return {};
    const DocumentTab& tab = **found;
    const model::Document& doc = *tab.document;

    const std::vector<geom::Point> thinned = thin_polyline(st.points, kThinning);
    geom::SimplifyOptions options;
    options.angle_threshold = 0.001;
    options.mode = geom::SimplifyMode::Subdivide;
    const geom::Path fitted = geom::fit_polyline(thinned, false, kFitAccuracy, options);

    // The layer under the stroke's first point becomes the parent, or else the page. The fitted
    // path is then converted into that parent's coordinates.
    NodeId parent = tab.page;
    if (auto c = layer_at_point_on_page(doc, tab.page, st.points.front().x, st.points.front().y)) parent = *c;
    const geom::Path local = geom::transformed(fitted, model::node_transform_to_page(doc, parent).inverse());

    json::Json props = json::Json::object();
    props["fills"] = json::Json::array();
    props["strokes"] = json::Json::array({"#000000"});
    props["strokeWeight"] = json::json_uint(2);
    props["strokeCap"] = "round";
    props["strokeJoin"] = "round";
    props["strokeAlign"] = "center";
    const bool any_pressure =
        std::any_of(st.pressures.begin(), st.pressures.end(), [](const auto& p) { return p.has_value(); });
    if (any_pressure) {
        // c[i] is the length of the stroke from its start to point i.
        std::vector<double> c(st.points.size(), 0.0);
        for (std::size_t i = 1; i < st.points.size(); ++i)
            c[i] = c[i - 1] +
                   std::hypot(st.points[i].x - st.points[i - 1].x, st.points[i].y - st.points[i - 1].y);
        const double total = c.back();
        // Rejects zero, subnormal and non-finite lengths, for which positions along the stroke
        // mean nothing; the layer is then created without a profile.
        if (std::isnormal(total) && total > 0) {
            auto q = [&](std::size_t i) {
                const auto& p = st.pressures[i];
                // A missing or unusable pressure counts as 0.5, which the doubling below turns
                // into the plain stroke width.
                const double v = p && std::isfinite(*p) ? *p : 0.5;
                return std::clamp(v, 0.0, 1.0);
            };
            const std::size_t n = std::min<std::size_t>(st.points.size(), 32);
            json::Json profile = json::Json::array();
            std::size_t i = 0;
            for (std::size_t k = 0; k < n; ++k) {
                const double t = n > 1 ? static_cast<double>(k) / static_cast<double>(n - 1) : 0;
                const double sl = t * total;
                // i is not reset between samples, because sl grows with k and one pass over c is
                // enough.
                while (i + 1 < c.size() && c[i] < sl)
                    ++i;
                double pr = q(i);
                // Interpolates between the recorded points around sl. With c {0, 4, 10}, pressures
                // 0.2, 0.6, 0.9 and sl 5, i is 2, pr is 0.6 + 1/6 * 0.3 = 0.65 and the width
                // factor is 1.3.
                if (i > 0 && c[i] > c[i - 1])
                    pr = q(i - 1) + (sl - c[i - 1]) / (c[i] - c[i - 1]) * (q(i) - q(i - 1));
                profile.push_back(
                    json::Json::array({json::json_f64(t), json::json_f64(std::clamp(2 * pr, 0.1, 2.0))}));
            }
            props["widthProfile"] = std::move(profile);
        }
    }
    if (s.tools.pencil_brush) props["brush"] = model::json::brush_to_value(*s.tools.pencil_brush);

    json::Json params = json::Json::object();
    params["type"] = "vector";
    params["path"] = geom::to_svg_path(local);
    params["closed"] = false;
    params["parent"] = json::json_uint(parent);
    params["name"] = "Vector";
    params["props"] = std::move(props);
    auto r = execute_command(s, "node.create", params);
    if (!r) return fail(r.error());
    return {};
}

}  // namespace brendosta::engine
