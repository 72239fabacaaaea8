/*
 * Turns pointer events into edits of a stroke's width profile and snaps vector points to nearby
 * objects and whole pixels. A press is hit-tested against the handles and the stroke, and the
 * outcome is kept as a drag record of mode, point index, position and side. Each move then
 * rebuilds the profile from the document held by the gesture, so a gesture must be open before a
 * move is accepted. The result replaces the tab's snapshot only when it differs from the current
 * one. Point snapping is independent of the drag and keeps its targets in the session's tool
 * state.
 */
#include "engine/vector/width_drag.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include "engine/canvas/snapping.h"
#include "engine/history.h"
#include "engine/snapshots.h"
#include "engine/sync.h"
#include "engine/vector/width_handles.h"
#include "geom/stroke_side.h"
#include "model/node_geometry.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using Mode = VariableWidthDrag::Mode;

// A profile without points counts as no profile, so both the press and the moves start from the
// default one instead of an empty list.
model::WidthProfile profile_or_default(const std::optional<model::WidthProfile>& profile) {
    return profile && !profile->points.empty() ? *profile : model::default_width_profile();
}

// The side the normal points to is the right one, the same convention the hit test uses when it
// compares a point with the sampled normal.
model::StrokeSide side_of(const geom::StrokeSide& s) {
    return s.normal_side ? model::StrokeSide::right : model::StrokeSide::left;
}

}  // namespace

EngineResult<void> begin_variable_width(Session& s, NodeId layer, const CanvasPointerEvent& e) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    const model::Node* n = t.document->nodes.find(layer);
    if (n == nullptr) return fail(NoSuchNode{layer});
    if (!(n->stroke->weight > 0)) return {};
    // The hit test reads only the layer from this state, so a copy or an empty state with the
    // layer filled in is enough, and the press also works while no vector edit is open.
    VectorEditState probe = t.vector_edit.value_or(VectorEditState{});
    probe.layer = layer;
    const WidthPointHit hit = width_point_at(*t.document, probe, {e.x, e.y}, e.zoom);
    if (std::holds_alternative<std::monostate>(hit)) {
        if (t.vector_edit) t.vector_edit->width_point.reset();
        ++t.revision;
        return {};
    }
    VariableWidthDrag drag;
    if (const auto* on_stroke = std::get_if<WidthStrokeHit>(&hit)) {
        if (auto ok = begin_gesture(s, kVariableWidthLabel); !ok) return ok;
        // The document as it was is held before the edit, because the sync below compares the
        // edited document with it.
        const Snapshot before = t.document;
        model::WidthProfile profile = profile_or_default(n->stroke->width_profile);
        drag = {Mode::added, model::insert_width_point(profile, on_stroke->t), on_stroke->t, on_stroke->side};
        model::Document& doc = document_make_mut(t.document);
        model::node_mut(doc, layer)->stroke->width_profile = std::move(profile);
        sync_document_after_edit(doc, *before);
    } else if (const auto* edge = std::get_if<WidthEdgeHit>(&hit)) {
        // The position stays 0 here because the drag reads it only in added mode; there the point
        // has to be inserted again on each move.
        drag = {Mode::width, edge->index, 0, edge->side};
    } else {
        // Sliding never reads the side, so right is only a filler.
        drag = {Mode::slide, std::get<WidthCentreHit>(hit).index, 0, model::StrokeSide::right};
    }
    if (t.vector_edit) t.vector_edit->width_point = drag.index;
    ++t.revision;
    if (auto ok = begin_gesture(s, kVariableWidthLabel); !ok) return ok;
    s.tools.width_drag = drag;
    return {};
}

EngineResult<void> drag_variable_width(Session& s, NodeId layer, VariableWidthDrag& drag,
                                       const CanvasPointerEvent& e) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    if (!t.gesture) return fail(Message{"no gesture in progress"});
    const Snapshot base = t.gesture->document;
    if (!base->nodes.contains(layer)) return fail(NoSuchNode{layer});
    auto g = width_stroke_geometry(*base, layer);
    if (!g) return {};
    const geom::Affine to_page = model::node_transform_to_page(*base, layer);
    // A layer flattened by its transform, for example scaled to zero on one axis, has no local
    // point for the pointer, so the move is ignored without an error.
    if (!to_page.invertible()) return {};
    const geom::Point local = to_page.inverse().apply(geom::Point{e.x, e.y});

    model::WidthProfile profile = profile_or_default(g->profile);
    // The gesture's document does not hold the pressed point yet, so it is inserted afresh at the
    // pressed position and its index taken again.
    if (drag.mode == Mode::added) drag.index = model::insert_width_point(profile, drag.position);
    // The index may come from an earlier state of the profile; this check must stay ahead of the
    // element access below.
    if (drag.index >= profile.points.size()) return {};
    const double at = profile.points[drag.index].t;
    const double weight = g->weight;
    if (drag.mode == Mode::slide) {
        // The closest subpath decides the new position; on equal distances the earlier subpath
        // wins.
        std::optional<geom::PolylineNearest> nearest;
        for (const geom::FlatSubpath& line : g->polylines)
            if (auto n = geom::nearest_on_polyline(line, local);
                n && (!nearest || n->distance < nearest->distance))
                nearest = n;
        if (nearest) model::move_width_point(profile, drag.index, nearest->fraction, std::nullopt);
    } else {
        // A newly added point follows the pointer from one side of the stroke to the other, while
        // a point taken by its side handle keeps the side that was pressed.
        if (drag.mode == Mode::added)
            if (auto side = geom::stroke_side_at(g->polylines, at, local)) drag.side = side_of(*side);
        // With Alt held only one side changes. The distance is signed, positive on the right, so
        // it is negated for the left side, and a pointer across the stroke gives 0. With weight 4
        // and a distance of 6 the factor is 2 * 6 / 4 = 3.
        if (e.alt) {
            if (auto side = geom::stroke_side_at(g->polylines, at, local)) {
                double distance = drag.side == model::StrokeSide::left ? -side->distance : side->distance;
                distance = std::max(distance, 0.0);
                const double factor = 2 * distance / weight;
                if (weight > 0 && std::isfinite(factor))
                    model::set_width_point_width(profile, drag.index, drag.side, factor);
            }
        } else {
            // Without Alt the overall width changes, measured from the point's place on the path.
            // With several subpaths the nearest one counts; if none can be sampled the distance
            // stays infinite and the finite check skips the change.
            double distance = std::numeric_limits<double>::infinity();
            for (const geom::FlatSubpath& line : g->polylines)
                if (auto sample = geom::sample_polyline_at(line, at))
                    distance = std::min(distance, (local - sample->point).length());
            const double factor = 2 * distance / weight;
            if (weight > 0 && std::isfinite(factor))
                model::move_width_point(profile, drag.index, std::nullopt, std::clamp(factor, 0.0, 1000.0));
        }
    }

    // The copy is made from the gesture's document, not the current one, so moves do not add up.
    model::Document doc = document_copy(*base);
    model::node_mut(doc, layer)->stroke->width_profile = std::move(profile);
    sync_document_after_edit(doc, *base);
    // An unchanged result keeps the current snapshot and revision, and with them any snap targets
    // cached for that snapshot.
    if (document_snapshot_eq(doc, *t.document)) return {};
    t.document = make_snapshot(std::move(doc));
    normalize_selection(t);
    ++t.revision;
    return {};
}

EngineResult<VectorPointSnap> snap_vector_point(Session& s, geom::Point point,
                                                std::optional<NodeId> exclude_layer,
                                                std::span<const geom::Point> excluded_points,
                                                const CanvasPointerEvent& e) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const DocumentTab& t = **tab;
    const bool objects = t.view.snap_objects && !e.cmd;
    const bool pixel = t.view.snap_pixel;
    VectorPointSnap out{point, {}};
    if (!objects && !pixel) return out;

    const std::optional<SnapCache>& cache = s.tools.snap_cache;
    // The four-iterator comparison also checks the lengths, and order matters: the same excluded
    // points in another order cause a rebuild.
    const bool reuse = cache && cache->targets && cache->document == t.document && cache->page == t.page &&
                       cache->excluded_layer == exclude_layer &&
                       std::equal(cache->excluded_points.begin(), cache->excluded_points.end(),
                                  excluded_points.begin(), excluded_points.end(),
                                  [](geom::Point a, geom::Point b) { return a.x == b.x && a.y == b.y; });
    if (!reuse) {
        std::vector<NodeId> moving;
        if (exclude_layer) moving.push_back(*exclude_layer);
        auto targets = std::make_shared<const SnapContext>(
            build_snap_context(*t.document, t.page, moving, geom::Affine::identity()));
        s.tools.snap_cache = SnapCache{
            t.document, t.page, exclude_layer,
            std::vector<geom::Point>(excluded_points.begin(), excluded_points.end()), std::move(targets)};
    }
    if (objects) {
        // The reach is 5 screen pixels turned into page units, so 2.5 at zoom 2; the lower bound
        // on the zoom prevents a division by zero.
        SnapResult r = snap_point(*s.tools.snap_cache->targets, point, 5 / std::max(e.zoom, 1e-6));
        out.point.x += r.correction.x;
        out.point.y += r.correction.y;
        out.guides = std::move(r.items);
    }
    // Rounding comes after the object correction, so with both kinds of snapping on the point
    // still ends on whole coordinates.
    if (pixel) out.point = {std::round(out.point.x), std::round(out.point.y)};
    return out;
}

// Works on a copy, so the caller's selection stays as it was.
LayerSelection keep_point_selection(const LayerSelection& selection, bool keep_vertices) {
    LayerSelection out = selection;
    out.selected_segments.clear();
    if (!keep_vertices) out.selected_vertices.clear();
    return out;
}

}  // namespace brendosta::engine
