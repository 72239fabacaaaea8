// The pointer in vector edit mode: presses, drags and releases of the move, pen, paint, lasso, cut and
// eraser tools turn into edits of the edited layers' networks and of the point selection. A press that
// edits opens one gesture; drags re-apply the change and the release records one undo step.

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "engine/canvas/handles.h"
#include "engine/canvas/snapping.h"
#include "engine/cmd/tool/canvas_events.h"
#include "engine/cmd/vector/point_structure.h"
#include "engine/cmd/vector/tool_commands.h"
#include "engine/history.h"
#include "engine/snapshots.h"
#include "engine/sync.h"
#include "engine/vector/transform_box.h"
#include "engine/vector/vector_edit.h"
#include "engine/vector/vector_hits.h"
#include "engine/vector/width_drag.h"
#include "engine/vector/width_handles.h"
#include "model/node_geometry.h"
#include "model/vector_network.h"
#include "model/vector_network_edit.h"

namespace brendosta::engine {
namespace {

using geom::Point;
using geom::Vec2;
using Kind = VectorGestureState::Kind;

// Caps the points added between two pointer events in `vector_drag`, so one long jump can't stall
// the eraser; past the cap the points lie further apart.
constexpr std::size_t kMaxErasePerDrag = 500;
// A lasso that reaches this length takes no more points but goes on selecting with the path it
// has.
constexpr std::size_t kMaxLassoPoints = 100000;
// Beyond this many segments finding the area under the pointer at every hover costs too much.
constexpr std::size_t kMaxOutlinedAreaSegments = 3000;

// The reach of a hit in page units, worked out from the zoom so that it stays 6 pixels on screen.
double hit_radius(double zoom) {
    return pixels(6, zoom);
}

// Swaps the layer's selection with the active one's and makes it active.
void make_active(VectorEditState& st, NodeId layer) {
    // Returns without a change when the layer is already active; the lookup below does the same
    // for a layer that isn't being edited.
    if (st.layer == layer) return;
    auto it = std::find_if(st.others.begin(), st.others.end(),
                           [&](const LayerSelection& o) { return o.layer == layer; });
    if (it == st.others.end()) return;
    // The old selection is moved out first and then takes over the slot in `others` that the new
    // active layer leaves, so the list keeps its length and no layer is lost.
    LayerSelection old{std::move(st.selected_vertices), std::move(st.selected_segments), st.layer};
    st.selected_vertices = std::move(it->selected_vertices);
    st.selected_segments = std::move(it->selected_segments);
    st.layer = layer;
    *it = std::move(old);
    // These refer to handles, vertices and regions of the network that was active before. Kept,
    // their indices would point at unrelated parts of the new one.
    st.selected_handles.clear();
    st.anchor.reset();
    st.anchor_handle.reset();
    st.width_point.reset();
    st.region_hover.reset();
    st.regions.clear();
    st.region_vertices.clear();
}

// The pointer leads into `st`, so it goes stale once `others` changes size, and after
// `make_active` it holds another layer's selection. Null means the layer isn't being edited.
std::vector<std::size_t>* selection_of(VectorEditState& st, NodeId layer) {
    if (layer == st.layer) return &st.selected_vertices;
    for (LayerSelection& o : st.others)
        if (o.layer == layer) return &o.selected_vertices;
    return nullptr;
}

// The active layer comes first, followed by the others in their stored order.
std::vector<NodeId> edited_layers(const VectorEditState& st) {
    std::vector<NodeId> out{st.layer};
    for (const LayerSelection& o : st.others)
        out.push_back(o.layer);
    return out;
}

// Rebuilds the document from the gesture's press-time document (or the current one) with `edit` applied,
// brought up to date; nothing is stored when it comes out the same.
template <class Edit>
EngineResult<void> gesture_edit(Session& s, bool from_press, Edit&& edit) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    if (!t.gesture) return fail(Message{"no gesture in progress"});
    // Starting from the press keeps steps from adding up: dragging by 5 and then on to 8 moves a
    // point by 8, not 13. Starting from the current document is for edits that build on earlier
    // steps, such as erasing.
    const Snapshot base = from_press ? t.gesture->document : t.document;
    model::Document doc = document_copy(*base);
    // The edit works on a copy, so when it fails the tab's document is untouched.
    if (auto r = edit(doc); !r) return r;
    sync_document_after_edit(doc, *base);
    // The comparison is with the current document, not with `base`: a drag that returns to its
    // start still has to store the unmoved state again. The revision goes up either way.
    if (!document_snapshot_eq(doc, *t.document)) t.document = make_snapshot(std::move(doc));
    ++t.revision;
    return {};
}

// Also serves as a mark: `move_points` compares the gesture's label with it to learn that the
// press split a segment.
constexpr std::string_view kAddPointTitle = "Add point";

// `delta` is the whole way from the press in page units. It is converted for each layer
// separately, since their transforms may differ.
EngineResult<void> move_points(Session& s, const VectorGestureState& g, Vec2 delta) {
    auto tab = current_tab(s);
    const bool splits = tab && (*tab)->gesture && (*tab)->gesture->label == kAddPointTitle;
    return gesture_edit(s, true, [&](model::Document& doc) -> EngineResult<void> {
        // After Alt on a segment the press split it: every step splits it again before moving.
        if (splits && !g.moved.empty()) {
            auto net = vector_network_mut(doc, g.moved[0].first);
            if (!net) return fail(net.error());
            // The press-time document doesn't have the new vertex yet. Repeating the split with
            // the same segment and position brings it back under the index held in `g.moved`;
            // without it the index would miss or hit another vertex.
            if (!model::split_segment_at(**net, g.segment, g.t)) return {};
            if (auto r = rebase_vector_network(doc, g.moved[0].first); !r) return r;
        }
        for (const auto& [layer, vertices] : g.moved) {
            // Read after the split has been rebased, so the conversion uses the transform the
            // layer has now.
            const geom::Affine m = model::node_transform_to_page(doc, layer);
            const Vec2 d = page_delta_to_local(m, delta);
            // A layer whose transform can't be inverted may give no finite delta. It is left where
            // it is while the others still move.
            if (!std::isfinite(d.x) || !std::isfinite(d.y)) continue;
            auto net = vector_network_mut(doc, layer);
            if (!net) return fail(net.error());
            for (std::uint64_t v : vertices)
                if ((*net)->valid_vertex(v)) {
                    (*net)->vertices[v].x += d.x;
                    (*net)->vertices[v].y += d.y;
                }
            if (auto r = rebase_vector_network(doc, layer); !r) return r;
        }
        return {};
    });
}

// The whole stroke is applied afresh to the press-time document, so `points` must hold everything
// since the press and not just the newest point.
EngineResult<void> paint_points(Session& s, NodeId layer, const std::vector<Point>& points) {
    return gesture_edit(s, true, [&](model::Document& doc) -> EngineResult<void> {
        auto r = paint_bucket(doc, layer, points);
        if (!r) return fail(r.error());
        return {};
    });
}

// Works the other way round from painting: it edits the current document, so `points` are just the
// new ones and what was erased before stays erased.
EngineResult<void> erase_points(Session& s, NodeId layer, std::span<const Point> points, double radius) {
    return gesture_edit(s, false, [&](model::Document& doc) -> EngineResult<void> {
        auto net = vector_network_mut(doc, layer);
        if (!net) return fail(net.error());
        // When nothing was hit the network is unchanged and needs no rebase.
        if (!model::erase_along(**net, points, radius)) return {};
        return rebase_vector_network(doc, layer);
    });
}

// The click of the pen replayed on the press-time document, with the handle dragged out (page units).
EngineResult<void> pen_click(Session& s, const VectorGestureState& g, Vec2 drag, double zoom) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    if (!t.gesture || !t.vector_edit) return fail(Message{"no gesture in progress"});
    // The document, the open end and the point selection go back to the press together. Otherwise
    // the replayed click would continue from the point the previous step had already placed, and a
    // drag would leave a trail of points.
    t.document = t.gesture->document;
    t.vector_edit->anchor = g.press_anchor;
    t.vector_edit->anchor_handle = g.press_anchor_handle;
    t.vector_edit->selected_vertices = g.press_vertices;
    auto placed = pen_point(s, g.start, drag, hit_radius(zoom));
    if (!placed) return fail(placed.error());
    model::Document doc = document_copy(*t.document);
    // Synced against the press-time document, so the update covers the whole click and not just
    // the last step.
    sync_document_after_edit(doc, *t.gesture->document);
    if (!document_snapshot_eq(doc, *t.document)) t.document = make_snapshot(std::move(doc));
    return {};
}

void select_inside(DocumentTab& t, const VectorGestureState& g,
                   const std::function<std::vector<std::uint64_t>(NodeId)>& inside) {
    // The selection is built anew at every step: first what was kept from the press, then what
    // lies inside. A point the shape no longer covers drops out again unless it was kept.
    VectorEditState& st = *t.vector_edit;
    for (NodeId layer : edited_layers(st)) {
        std::vector<std::size_t>* sel = selection_of(st, layer);
        if (!sel) continue;
        sel->clear();
        for (const auto& [kept_layer, kept] : g.kept)
            if (kept_layer == layer) *sel = kept;
        // A vertex that is both kept and inside must not be listed twice.
        for (std::uint64_t v : inside(layer))
            if (std::find(sel->begin(), sel->end(), v) == sel->end()) sel->push_back(v);
    }
    ++t.revision;
}

std::vector<std::pair<NodeId, std::vector<std::size_t>>> kept_selection(const VectorEditState& st,
                                                                        bool shift) {
    std::vector<std::pair<NodeId, std::vector<std::size_t>>> out;
    // Without Shift nothing is kept, so the marquee or lasso replaces the selection.
    if (!shift) return out;
    out.emplace_back(st.layer, st.selected_vertices);
    for (const LayerSelection& o : st.others)
        out.emplace_back(o.layer, o.selected_vertices);
    return out;
}

// Near enough to an edited layer for a marquee: its page bounds widened by four hit radii.
bool near_edited_layer(const model::Document& doc, const VectorEditState& st, Point p, double r) {
    for (NodeId layer : edited_layers(st)) {
        auto b = model::node_page_bounds(doc, layer);
        // Four hit radii of 6 pixels make a margin of 24 pixels on screen around the layer's
        // bounds.
        if (b && p.x >= b->x0 - 4 * r && p.x <= b->x1 + 4 * r && p.y >= b->y0 - 4 * r && p.y <= b->y1 + 4 * r)
            return true;
    }
    return false;
}

// With Shift and an open end, a new point's direction from the open end goes to a multiple of 45
// degrees, keeping its distance.
Point pen_constrained(const model::Document& doc, const VectorEditState& st, Point p, bool free) {
    // `free` switches the constraint off. A missing open end, or one that is no longer a valid
    // vertex, leaves the point as it is too.
    if (free || !st.anchor) return p;
    const model::VectorNetwork* net = vector_network_of(doc, st.layer);
    if (!net || !net->valid_vertex(*st.anchor)) return p;
    const auto& v = net->vertices[*st.anchor];
    const Point end = model::node_transform_to_page(doc, st.layer).apply(Point{v.x, v.y});
    const double dx = p.x - end.x, dy = p.y - end.y;
    const double step = std::numbers::pi / 4;
    // With the open end at (0, 0) and the pointer at (3, 4), the angle of about 53 degrees rounds
    // to 45 and the length 5 is kept, giving about (3.54, 3.54).
    const double angle = std::round(std::atan2(dy, dx) / step) * step;
    const double length = std::hypot(dx, dy);
    return {end.x + std::cos(angle) * length, end.y + std::sin(angle) * length};
}

// Degrees in one radian: multiplying turns radians into degrees, dividing turns them back.
constexpr double kDegrees = 57.29577951308232;

// The frame maps box coordinates to the page: (0, 0) goes to the box's origin, and x and y run
// along its own axes, so a turned box can be handled as an upright one.
OrientedBox box_of(const SelectionBox& b) {
    return {geom::Affine{b.x_axis.x, b.x_axis.y, b.y_axis.x, b.y_axis.y, b.origin.x, b.origin.y}, b.width,
            b.height};
}

Point box_centre(const OrientedBox& b) {
    return b.frame.apply(Point{b.width / 2, b.height / 2});
}

// The snapping targets of the page around the edited layers, taken once at a press; none when the tab
// snaps to nothing.
std::shared_ptr<const SnapContext> press_snap_targets(const DocumentTab& t, const VectorEditState& st) {
    // Null tells `snapped` to leave object snapping out; rounding to whole pixels doesn't depend
    // on the targets.
    if (!t.view.snap_objects) return nullptr;
    const std::vector<NodeId> layers = edited_layers(st);
    return std::make_shared<const SnapContext>(
        build_snap_context(*t.document, t.page, layers, geom::Affine::identity()));
}

// The point snapped to the targets and to whole pixels, unless Cmd is held; the guides of an object snap
// go to the overlay.
Point snapped(Session& s, const DocumentTab& t, const SnapContext* targets, Point p,
              const CanvasPointerEvent& e, bool whole_pixels = true) {
    // Cleared before the early return, so pressing Cmd in the middle of a drag also takes away the
    // guides of the step before.
    s.tools.overlay.guides.clear();
    if (e.cmd) return p;
    if (targets && t.view.snap_objects) {
        SnapResult r = snap_point(*targets, p, pixels(5, e.zoom));
        p.x += r.correction.x;
        p.y += r.correction.y;
        s.tools.overlay.guides = std::move(r.items);
    }
    // Rounding comes after the object snap and so decides the final position: a point snapped to x
    // 10.4 ends at 10 when pixel snapping is on.
    if (whole_pixels && t.view.snap_pixel) p = {std::round(p.x), std::round(p.y)};
    return p;
}

// Every selected vertex of every edited layer with the ends of its selected segments.
std::vector<std::pair<NodeId, std::vector<std::uint64_t>>> whole_selection(const model::Document& doc,
                                                                           const VectorEditState& st) {
    std::vector<std::pair<NodeId, std::vector<std::uint64_t>>> out;
    auto add = [&](NodeId layer, const std::vector<std::size_t>& v, const std::vector<std::size_t>& segs) {
        const model::VectorNetwork* net = vector_network_of(doc, layer);
        if (!net) return;
        const std::vector<std::uint64_t> vv(v.begin(), v.end()), ss(segs.begin(), segs.end());
        std::vector<std::uint64_t> list = model::vertices_with_segment_ends(*net, vv, ss);
        // Selected indices may be out of date, so those the network no longer has are dropped. A
        // layer left with nothing isn't listed, which is why callers must check which layer comes
        // first.
        std::erase_if(list, [&](std::uint64_t i) { return !net->valid_vertex(i); });
        if (!list.empty()) out.emplace_back(layer, std::move(list));
    };
    add(st.layer, st.selected_vertices, st.selected_segments);
    for (const LayerSelection& o : st.others)
        add(o.layer, o.selected_vertices, o.selected_segments);
    return out;
}

// Starts moving the listed vertices: the one nearest to the press point is the one that snaps.
EngineResult<bool> start_move(Session& s, DocumentTab& t, VectorGestureState g, std::string_view title) {
    // Nothing to move still counts as a handled press, but no gesture is opened, so the release
    // has nothing to end.
    if (g.moved.empty()) return true;
    const VectorEditState& st = *t.vector_edit;
    double best = std::numeric_limits<double>::infinity();
    for (const auto& [layer, vertices] : g.moved) {
        const model::VectorNetwork* net = vector_network_of(*t.document, layer);
        if (!net) continue;
        const geom::Affine m = model::node_transform_to_page(*t.document, layer);
        for (std::uint64_t v : vertices) {
            if (!net->valid_vertex(v)) continue;
            const Point q = m.apply(net->point(v));
            const double d = std::hypot(q.x - g.start.x, q.y - g.start.y);
            // The distance is measured on the page, so vertices of differently scaled layers
            // compare fairly; on a tie the first one found stays. If no vertex is valid
            // `snap_from` stays empty and the drag doesn't snap.
            if (d < best) {
                best = d;
                g.snap_from = q;
            }
        }
    }
    g.snap = press_snap_targets(t, st);
    g.kind = Kind::MovePoints;
    if (auto r = begin_gesture(s, title); !r) return fail(r.error());
    s.tools.interaction = std::move(g);
    return true;
}

// Records the tangents as they are at the press, `ta` for the start of a segment and `tb` for its
// end. Handles on segments that no longer exist are left out.
std::vector<std::pair<model::HandleRef, Vec2>> handle_tangents(const model::VectorNetwork& net,
                                                               const std::vector<model::HandleRef>& list) {
    std::vector<std::pair<model::HandleRef, Vec2>> out;
    for (const model::HandleRef& h : list)
        if (net.valid_segment(h.segment))
            out.emplace_back(h, h.start ? net.segments[h.segment].ta : net.segments[h.segment].tb);
    return out;
}

EngineResult<bool> start_handle_edit(Session& s, DocumentTab& t, Point p, const model::HandleRef& ref,
                                     bool independent) {
    const model::VectorNetwork* net = vector_network_of(*t.document, t.vector_edit->layer);
    // A reference that is out of date uses up the press without opening a gesture.
    if (!net || !net->valid_segment(ref.segment)) return true;
    VectorGestureState g;
    g.kind = Kind::EditHandle;
    g.start = p;
    g.handle = ref;
    g.handles = handle_tangents(*net, t.vector_edit->selected_handles);
    // The grabbed handle has to be in the list, because the drag takes its offset from that
    // handle's tangent. It may be missing when it isn't selected, as with a press of the bend
    // tool.
    if (std::none_of(g.handles.begin(), g.handles.end(), [&](const auto& h) { return h.first == ref; }))
        g.handles.emplace_back(ref,
                               ref.start ? net->segments[ref.segment].ta : net->segments[ref.segment].tb);
    g.independent = independent;
    g.snap = press_snap_targets(t, *t.vector_edit);
    if (auto r = begin_gesture(s, "Edit handle"); !r) return fail(r.error());
    s.tools.interaction = std::move(g);
    return true;
}

bool contains(const std::vector<std::size_t>& list, std::size_t v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

// A press on a filled region: selects it (added with Shift) with its vertices, or with Shift takes a
// selected one out; whether the selection is to be moved.
bool click_region(DocumentTab& t, std::uint64_t region, bool shift) {
    VectorEditState& st = *t.vector_edit;
    const model::VectorNetwork* net = vector_network_of(*t.document, st.layer);
    if (!net) return false;
    const std::vector<std::uint64_t> vertices = model::region_vertices(*net, region);
    if (contains(st.regions, region)) {
        // A plain press on a region that is already selected changes nothing and asks for a move,
        // so several selected regions can be dragged together.
        if (!shift) return true;
        std::erase(st.regions, region);
        // Its vertices go unless another selected region holds them too.
        for (std::uint64_t v : vertices) {
            bool kept = false;
            for (std::size_t r : st.regions) {
                const auto others = model::region_vertices(*net, r);
                kept = kept || std::find(others.begin(), others.end(), v) != others.end();
            }
            // Vertices that aren't in `region_vertices` were picked on their own, not brought in
            // by a region, and so they stay selected.
            if (kept || !contains(st.region_vertices, v)) continue;
            std::erase(st.region_vertices, v);
            std::erase(st.selected_vertices, v);
        }
        ++t.revision;
        return false;
    }
    if (!shift) {
        clear_vector_selection(st);
        st.regions.clear();
        st.region_vertices.clear();
    }
    st.regions.push_back(region);
    // Just the vertices the region adds go into `region_vertices`. One that was selected before is
    // left out, so taking the region away later doesn't deselect it.
    for (std::uint64_t v : vertices)
        if (!contains(st.selected_vertices, v)) {
            st.selected_vertices.push_back(v);
            st.region_vertices.push_back(v);
        }
    // Records the state of the network that the region indices were taken from.
    st.network_hash = model::vector_network_hash(*net);
    ++t.revision;
    return true;
}

// Candidates are tried in a fixed order: the selection's box, then handles, vertices and segments,
// then a filled region, and last empty space. True means the press was used; false is returned
// after vector editing has ended, so the caller can treat the press as an ordinary one.
EngineResult<bool> move_press(Session& s, DocumentTab& t, const CanvasPointerEvent& e,
                              const std::optional<VectorHit>& hit) {
    VectorEditState& st = *t.vector_edit;
    const Point p{e.x, e.y};
    VectorGestureState g;
    g.start = p;
    const bool on_handle = hit && std::holds_alternative<VectorHitHandle>(*hit);
    // A filled region under the pointer counts unless the press is inside the selection's box, which
    // moves the selection instead.
    std::optional<std::uint64_t> region;
    if (!on_handle)
        if (auto r = fill_region_at_point(*t.document, st, p, e.zoom)) {
            // True when the selection holds more than what regions brought in: a vertex picked on
            // its own, or a segment. Then a plain press inside the box moves that selection
            // instead of choosing the region below it.
            const bool points_selected =
                std::any_of(st.selected_vertices.begin(), st.selected_vertices.end(),
                            [&](std::size_t v) { return !contains(st.region_vertices, v); }) ||
                !st.selected_segments.empty();
            const bool in_box =
                transform_box_hit(*t.document, st, BoxHandleFilter::any, p, e.zoom).has_value();
            if (!points_selected || e.shift || !in_box || contains(st.regions, *r)) region = r;
        }
    // A plain press that isn't on a selected region lets go of the regions and the vertices they
    // brought. This has to come before the box test below, which works on what is still selected.
    if (!e.shift && !(region && contains(st.regions, *region))) {
        for (std::size_t v : st.region_vertices)
            std::erase(st.selected_vertices, v);
        st.region_vertices.clear();
        st.regions.clear();
    }
    ++t.revision;
    if (auto box = transform_box_hit(*t.document, st, BoxHandleFilter::any, p, e.zoom)) {
        const auto bounds = transformable_selection_bounds(*t.document, st);
        if (box->handle && bounds) {
            // The box and its vertices are frozen here; the drag transforms the press-time
            // document with them, so the box must not follow the points as they move.
            g.box = box_of(*bounds);
            g.box_vertices = bounds->vertices;
            // Kind 2 is the rotation handle; the other kinds scale.
            if (box->handle->kind == 2) {
                const Point c = box_centre(g.box);
                g.kind = Kind::RotatePoints;
                // The drag turns by the difference from this angle, so the points don't jump when
                // the handle is grabbed away from its centre.
                g.start_angle = std::atan2(p.y - c.y, p.x - c.x);
                if (auto r = begin_gesture(s, "Rotate points"); !r) return fail(r.error());
            } else {
                g.kind = Kind::ScalePoints;
                g.box_handle_kind = box->handle->kind;
                g.box_handle_index = box->handle->index;
                // A Shift press on a handle that lies over a vertex can mean two things. The
                // vertex is remembered, and if nothing has changed by the release,
                // `vector_release` toggles its selection instead of scaling.
                if (e.shift && hit)
                    if (const auto* v = std::get_if<VectorHitVertex>(&*hit)) g.shift_vertex = v->index;
                g.snap = press_snap_targets(t, st);
                if (auto r = begin_gesture(s, "Scale points"); !r) return fail(r.error());
            }
            s.tools.interaction = std::move(g);
            return true;
        }
        // A tangent handle inside the box stays draggable.
        if (!box->handle && !region && !e.shift && !on_handle) {
            // A plain press on a vertex or segment inside the box also ends up here, so it moves
            // the whole selection instead of replacing it.
            g.moved = whole_selection(*t.document, st);
            return start_move(s, t, std::move(g), "Move points");
        }
    }
    if (hit) {
        if (const auto* h = std::get_if<VectorHitHandle>(&*hit)) {
            // Shift adds or removes the handle, and a plain press on an unselected one selects it
            // alone. A plain press on a selected handle keeps the list, so the selected handles
            // move together. A handle just removed with Shift can still be dragged, as
            // `start_handle_edit` adds it for that drag.
            const model::HandleRef ref{h->seg, h->start};
            auto& list = st.selected_handles;
            auto it = std::find(list.begin(), list.end(), ref);
            if (e.shift && it != list.end())
                list.erase(it);
            else if (e.shift)
                list.push_back(ref);
            else if (it == list.end())
                list = {ref};
            ++t.revision;
            return start_handle_edit(s, t, p, ref, e.alt);
        }
        if (const auto* v = std::get_if<VectorHitVertex>(&*hit)) {
            auto& sel = st.selected_vertices;
            auto it = std::find(sel.begin(), sel.end(), v->index);
            // Shift toggles the vertex, except that one held by a selected region stays selected.
            // A plain press on a vertex that is already selected keeps the selection, so the group
            // can be dragged.
            if (e.shift) {
                if (it == sel.end())
                    sel.push_back(v->index);
                else if (!contains(st.region_vertices, v->index))
                    sel.erase(it);
            } else if (it == sel.end()) {
                sel = {v->index};
                st.selected_segments.clear();
                st.selected_handles.clear();
            }
            ++t.revision;
            // If Shift has just taken the vertex out, `g.moved` stays empty and `start_move` opens
            // no gesture.
            if (contains(sel, v->index)) {
                g.moved = whole_selection(*t.document, st);
                // Segment ends move with their segments only when the segment itself is selected.
                if (!g.moved.empty() && g.moved[0].first == st.layer)
                    g.moved[0].second.assign(sel.begin(), sel.end());
            }
            return start_move(s, t, std::move(g), "Move points");
        }
        const auto& seg = std::get<VectorHitSegment>(*hit);
        auto& sel = st.selected_segments;
        if (e.alt) {
            // The gesture has to be open before the split, because `gesture_edit` refuses to work
            // without one.
            if (auto r = begin_gesture(s, kAddPointTitle); !r) return fail(r.error());
            std::optional<std::uint64_t> added;
            auto split = gesture_edit(s, false, [&](model::Document& doc) -> EngineResult<void> {
                auto net = vector_network_mut(doc, st.layer);
                if (!net) return fail(net.error());
                added = model::split_segment_at(**net, seg.seg, seg.t);
                if (!added) return {};
                return rebase_vector_network(doc, st.layer);
            });
            if (!split) return fail(split.error());
            // The segment could not be split, so the gesture is dropped at once and leaves no
            // empty undo step.
            if (!added) {
                (void)cancel_gesture(s);
                return true;
            }
            clear_vector_selection(st);
            st.selected_vertices = {*added};
            ++t.revision;
            g.kind = Kind::MovePoints;
            // Segment and position are kept because `move_points` repeats this split at every step
            // of the drag.
            g.segment = seg.seg;
            g.t = seg.t;
            g.moved.emplace_back(st.layer, std::vector<std::uint64_t>{*added});
            g.snap = press_snap_targets(t, st);
            const model::VectorNetwork* net = vector_network_of(*t.document, st.layer);
            if (net && net->valid_vertex(*added))
                g.snap_from = model::node_transform_to_page(*t.document, st.layer).apply(net->point(*added));
            s.tools.interaction = std::move(g);
            return true;
        }
        // With Shift the press just toggles the segment; no drag begins.
        if (e.shift) {
            auto it = std::find(sel.begin(), sel.end(), seg.seg);
            if (it == sel.end())
                sel.push_back(seg.seg);
            else
                sel.erase(it);
            ++t.revision;
            return true;
        }
        sel = {seg.seg};
        st.selected_handles.clear();
        const model::VectorNetwork* net = vector_network_of(*t.document, st.layer);
        // The drag moves the two ends of this segment, whatever other vertices are still selected.
        if (net && net->valid_segment(seg.seg))
            g.moved.emplace_back(
                st.layer, std::vector<std::uint64_t>{net->segments[seg.seg].a, net->segments[seg.seg].b});
        ++t.revision;
        return start_move(s, t, std::move(g), "Move segment");
    }
    if (region) {
        // False means the region was taken out with Shift or the layer has no network, so there is
        // nothing to move.
        if (!click_region(t, *region, e.shift)) return true;
        g.moved = whole_selection(*t.document, st);
        return start_move(s, t, std::move(g), "Move points");
    }
    const double r = hit_radius(e.zoom);
    // A press well away from the edited layers leaves vector editing. Shift prevents that, so a
    // marquee that adds to the selection may start far outside.
    if (!near_edited_layer(*t.document, st, p, r) && !e.shift) {
        if (auto ended = end_vector_edit(s); !ended) return fail(ended.error());
        return false;
    }
    g.kind = Kind::Marquee;
    // The selection is copied before the next line clears it. A marquee opens no gesture, as it
    // changes the selection and not the document.
    g.kept = kept_selection(st, e.shift);
    if (!e.shift) clear_vector_selection(st);
    ++t.revision;
    s.tools.interaction = std::move(g);
    return true;
}

// A press on empty space starts a marquee, on a handle moves that handle, on a segment bends it,
// and on a vertex pulls handles out of it. It returns true or an error, so unlike `move_press` it
// never hands a press back.
EngineResult<bool> bend_press(Session& s, DocumentTab& t, const CanvasPointerEvent& e,
                              const std::optional<VectorHit>& hit) {
    VectorEditState& st = *t.vector_edit;
    const Point p{e.x, e.y};
    VectorGestureState g;
    g.start = p;
    if (!hit) {
        g.kind = Kind::Marquee;
        g.kept = kept_selection(st, e.shift);
        if (!e.shift) clear_vector_selection(st);
        ++t.revision;
        s.tools.interaction = std::move(g);
        return true;
    }
    // The last argument makes the handle independent, so it is dragged as if Alt were held.
    if (const auto* h = std::get_if<VectorHitHandle>(&*hit))
        return start_handle_edit(s, t, p, {h->seg, h->start}, true);
    if (const auto* seg = std::get_if<VectorHitSegment>(&*hit)) {
        g.kind = Kind::BendSegment;
        g.segment = seg->seg;
        g.t = seg->t;
        if (auto r = begin_gesture(s, "Bend"); !r) return fail(r.error());
        s.tools.interaction = std::move(g);
        return true;
    }
    const auto& v = std::get<VectorHitVertex>(*hit);
    clear_vector_selection(st);
    st.selected_vertices = {v.index};
    ++t.revision;
    const model::VectorNetwork* net = vector_network_of(*t.document, st.layer);
    if (!net || !net->valid_vertex(v.index)) return true;
    g.kind = Kind::BendVertex;
    g.vertex = v.index;
    // The page position at the press is the fixed origin for the pulled handles; the vertex itself
    // doesn't follow the pointer.
    g.vertex_page = model::node_transform_to_page(*t.document, st.layer).apply(net->point(v.index));
    for (const model::SegmentEnd& end : model::segment_ends_at_vertex(*net, v.index)) {
        // A tangent other than zero at one of the segment ends means the vertex has a handle. A
        // release without a drag uses this to choose between sharpening the vertex and dropping
        // the gesture.
        const Vec2 tan = end.at_start ? net->segments[end.segment].ta : net->segments[end.segment].tb;
        g.had_handle = g.had_handle || tan.x != 0 || tan.y != 0;
    }
    if (auto r = begin_gesture(s, "Bend"); !r) return fail(r.error());
    s.tools.interaction = std::move(g);
    return true;
}

EngineResult<bool> vector_press(Session& s, const CanvasPointerEvent& e) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    // `vector_edit` must be set here; `vector_edit_pointer` checks it before calling.
    VectorEditState& st = *t.vector_edit;
    const Point p{e.x, e.y};
    const double r = hit_radius(e.zoom);
    // Cmd turns the move tool into the bend tool for this one press; the chosen tool stays as it
    // is.
    const VectorTool tool = st.tool == VectorTool::move && e.cmd ? VectorTool::bend : st.tool;
    const auto any = hit_test_edited_layers(*t.document, st, p, r);
    if (any && any->first != st.layer) {
        // With an open end the pen stays on its layer, because `make_active` would clear the open
        // end and cut the path short. The press is then tested against the active layer alone.
        if (tool != VectorTool::pen || !st.anchor) make_active(st, any->first);
    } else if (!any && tool == VectorTool::paint && !fillable_area_on_page(*t.document, st.layer, p)) {
        // The bucket paints in the first edited layer that has a closed area under the pointer.
        for (const LayerSelection& o : st.others)
            if (fillable_area_on_page(*t.document, o.layer, p)) {
                make_active(st, o.layer);
                break;
            }
    }
    // Tested again on the active layer, which may have changed above: the indices in `hit` are
    // used with `st.layer` from here on.
    const std::optional<VectorHit> hit = hit_test_layer(*t.document, st, p, r);
    s.tools.vector_hover.hit.reset();
    s.tools.vector_hover.fill_area.reset();
    s.tools.overlay.guides.clear();
    st.region_hover.reset();
    ++t.revision;
    // Must come after the active layer is settled, since the paint and eraser points are stored in
    // that layer's own coordinates.
    const geom::Affine to_page = model::node_transform_to_page(*t.document, st.layer);
    const Point local = page_point_to_local(to_page, p);
    VectorGestureState g;
    g.start = p;
    switch (tool) {
        case VectorTool::move:
            return move_press(s, t, e, hit);
        case VectorTool::bend:
            return bend_press(s, t, e, hit);
        case VectorTool::pen: {
            g.kind = Kind::PenDrag;
            // Taken before the point is placed; `pen_click` goes back to these values at each step
            // of the drag.
            g.press_anchor = st.anchor;
            g.press_anchor_handle = st.anchor_handle;
            g.press_vertices = st.selected_vertices;
            Point at = p;
            // A press on something already in the network must stay on it, and Shift sets the
            // direction itself, so snapping is left to free presses.
            if (!hit && !e.shift) {
                auto snap = snap_vector_point(s, p, st.layer, {}, e);
                if (!snap) return fail(snap.error());
                at = snap->point;
                s.tools.overlay.guides = std::move(snap->guides);
            }
            g.start = pen_constrained(*t.document, st, at, hit.has_value() || !e.shift);
            if (auto b = begin_gesture(s, "Pen"); !b) return fail(b.error());
            // The point is placed at the press with no handle, so a plain click gives a corner; a
            // drag replaces it with one that has a handle.
            auto placed = pen_point(s, g.start, {0, 0}, r);
            if (!placed) return fail(placed.error());
            s.tools.interaction = std::move(g);
            return true;
        }
        case VectorTool::paint: {
            g.kind = Kind::PaintStroke;
            g.points = {local};
            if (auto b = begin_gesture(s, "Paint bucket"); !b) return fail(b.error());
            const NodeId layer = st.layer;
            if (auto done = paint_points(s, layer, g.points); !done) {
                // Outside every closed area: nothing to paint, and no edit may stay open.
                (void)cancel_gesture(s);
                return fail(done.error());
            }
            s.tools.interaction = std::move(g);
            return true;
        }
        case VectorTool::eraser: {
            g.kind = Kind::EraserStroke;
            g.points = {local};
            // The brush is 8 pixels on screen, but the network is erased in layer units. The root
            // of the determinant is the layer's mean scale: in a layer scaled by 2 the determinant
            // is 4, so 8 page units become 4. The lower bound prevents a division by zero in a
            // flattened layer.
            g.radius = pixels(8, e.zoom) / std::max(std::sqrt(std::abs(to_page.determinant())), 1e-9);
            if (auto b = begin_gesture(s, "Eraser"); !b) return fail(b.error());
            const NodeId layer = st.layer;
            if (auto done = erase_points(s, layer, g.points, g.radius); !done) return fail(done.error());
            s.tools.overlay.eraser_brush = {p, pixels(8, e.zoom)};
            s.tools.interaction = std::move(g);
            return true;
        }
        // Opens no gesture, because a lasso changes the selection and not the document.
        case VectorTool::lasso:
            g.kind = Kind::Lasso;
            g.kept = kept_selection(st, e.shift);
            s.tools.overlay.lasso = {p};
            s.tools.interaction = std::move(g);
            return true;
        // The drag just moves the end of the line on the overlay; the cut and its gesture wait for
        // the release.
        case VectorTool::cut:
            g.kind = Kind::CutLine;
            s.tools.overlay.cut_line = {p, p};
            s.tools.interaction = std::move(g);
            return true;
        case VectorTool::width: {
            // Cleared first, so that the check after the call shows whether this press really
            // started a width drag.
            s.tools.width_drag.reset();
            if (auto r2 = begin_variable_width(s, st.layer, e); !r2) return fail(r2.error());
            if (s.tools.width_drag) {
                g.kind = Kind::WidthDrag;
                s.tools.interaction = std::move(g);
            }
            return true;
        }
    }
    return true;
}

// The page-space transform applied to the points from the document at the press.
EngineResult<void> transform_points(Session& s, const VectorGestureState& g, NodeId layer,
                                    const geom::Affine& a) {
    return gesture_edit(s, true, [&](model::Document& doc) -> EngineResult<void> {
        return transform_selected_points(doc, layer, g.box_vertices, a);
    });
}

// The caller has moved `g` out of the session and puts it back afterwards, so what is changed
// here, such as the stroke points and `moved_pointer`, lasts until the next step.
EngineResult<void> vector_drag(Session& s, const CanvasPointerEvent& e, VectorGestureState& g) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    if (!t.vector_edit) return {};
    const Point p{e.x, e.y};
    // Keeps the pixel thresholds below working when the zoom is zero.
    const double zoom = std::max(e.zoom, 1e-6);
    const NodeId layer = t.vector_edit->layer;
    switch (g.kind) {
        case Kind::MovePoints: {
            Vec2 delta{p.x - g.start.x, p.y - g.start.y};
            // Steps that lie within a pixel of the press are skipped, and `moved_pointer` stays
            // unset until one goes further; the release reads it to tell a click from a drag.
            if (std::hypot(delta.x, delta.y) * zoom < 1) return {};
            // Shift keeps the larger part of the movement: (7, -3) becomes (7, 0). When both are
            // equal the vertical one stays.
            if (e.shift) {
                if (std::abs(delta.x) > std::abs(delta.y))
                    delta.y = 0;
                else
                    delta.x = 0;
            }
            // The snap is done for one vertex and its correction shared by the rest, which keeps
            // the shape intact. With pixel snapping alone, a vertex at x 10.3 moved by 5 reaches
            // 15.3 and snaps to 15, so everything moves by 4.7.
            if (g.snap_from) {
                const Point moved{g.snap_from->x + delta.x, g.snap_from->y + delta.y};
                const Point to = snapped(s, t, g.snap.get(), moved, e);
                delta.x += to.x - moved.x;
                delta.y += to.y - moved.y;
            }
            g.moved_pointer = true;
            return move_points(s, g, delta);
        }
        case Kind::EditHandle: {
            const Point at = snapped(s, t, g.snap.get(), p, e);
            // Alt is read at each step too, so it can be pressed or let go in the middle of the
            // drag.
            const bool independent = g.independent || e.alt;
            return gesture_edit(s, true, [&](model::Document& doc) -> EngineResult<void> {
                auto net = vector_network_mut(doc, layer);
                if (!net) return fail(net.error());
                model::VectorNetwork& n = **net;
                // Returning without a change puts the press-time document back, as this edit
                // starts from it.
                if (!n.valid_segment_ends(g.handle.segment)) return {};
                const model::Segment& seg = n.segments[g.handle.segment];
                const Point vertex = n.point(g.handle.start ? seg.a : seg.b);
                const Point local = page_point_to_local(model::node_transform_to_page(doc, layer), at);
                if (!std::isfinite(local.x) || !std::isfinite(local.y)) return {};
                // The grabbed handle follows the pointer and the others move by the same offset.
                // If its tangent was (10, 0) and the pointer is at (14, 3) from the vertex, the
                // offset is (4, 3), and a handle at (0, 5) goes to (4, 8).
                Vec2 change{};
                for (const auto& [h, tangent] : g.handles)
                    if (h == g.handle) change = (local - vertex) - tangent;
                for (const auto& [h, tangent] : g.handles) {
                    const Vec2 next = tangent + change;
                    model::set_segment_tangent(n, h, next.x, next.y, independent);
                }
                return rebase_vector_network(doc, layer);
            });
        }
        case Kind::ScalePoints: {
            const geom::Affine& f = g.box.frame;
            // A frame that can't be inverted has no way to map the pointer into the box, so the
            // step is skipped.
            if (!f.invertible()) return {};
            // The dragged corner or edge follows the pointer, so the pointer is what snaps; whole pixels
            // only make sense while the box is upright.
            const bool upright = std::abs(f.b) < 1e-7 && std::abs(f.c) < 1e-7;
            const Point at = snapped(s, t, g.snap.get(), p, e, upright);
            const Point in_box = f.inverse().apply(at);
            const geom::Rect r = handle_drag_delta(Handle{g.box_handle_kind, g.box_handle_index}, in_box,
                                                   g.box.width, g.box.height, e.shift, e.alt);
            // With a width of 100 and the left edge dragged to 20, the new box runs from 20 to
            // 100: the scale is 0.8 and the offset 20, so x 0 goes to 20 and 100 stays at 100. A
            // box with no width, such as points on a vertical line, keeps scale 1 and offset 0
            // instead of dividing by zero; the height works alike.
            const double sx = g.box.width > 1e-9 ? (r.x1 - r.x0) / g.box.width : 1;
            const double sy = g.box.height > 1e-9 ? (r.y1 - r.y0) / g.box.height : 1;
            const double tx = g.box.width > 1e-9 ? r.x0 : 0;
            const double ty = g.box.height > 1e-9 ? r.y0 : 0;
            const geom::Affine in_frame{sx, 0, 0, sy, tx, ty};
            // Read from right to left: from the page into the box, scale there, and back to the
            // page, so a turned box scales along its own sides.
            return transform_points(s, g, layer, f * in_frame * f.inverse());
        }
        case Kind::RotatePoints: {
            const Point c = box_centre(g.box);
            // The angle may jump by 360 when the pointer crosses the ray where `atan2` wraps, but
            // that is the same turn, also after rounding, because 360 is a multiple of 15. With
            // Shift, 37 degrees becomes 30.
            double degrees = (std::atan2(p.y - c.y, p.x - c.x) - g.start_angle) * kDegrees;
            if (e.shift) degrees = std::round(degrees / 15) * 15;
            if (!std::isfinite(degrees)) return {};
            g.angle = degrees;
            const geom::Affine turn = geom::Affine::translate(c.x, c.y) *
                                      geom::Affine::rotate(degrees / kDegrees) *
                                      geom::Affine::translate(-c.x, -c.y);
            return transform_points(s, g, layer, turn);
        }
        case Kind::BendSegment:
            // Bends the segment as it was at the press; segment and position on it stay those that
            // were grabbed, and just the target point changes.
            return gesture_edit(s, true, [&](model::Document& doc) -> EngineResult<void> {
                auto net = vector_network_mut(doc, layer);
                if (!net) return fail(net.error());
                const Point local = page_point_to_local(model::node_transform_to_page(doc, layer), p);
                model::bend_segment(**net, g.segment, g.t, local.x, local.y);
                return rebase_vector_network(doc, layer);
            });
        case Kind::BendVertex: {
            // The threshold holds until it is passed once. After that small offsets are applied
            // too, so the handles can be drawn back close to the vertex.
            if (!g.moved_pointer && std::hypot(p.x - g.vertex_page.x, p.y - g.vertex_page.y) * zoom < 2)
                return {};
            g.moved_pointer = true;
            return gesture_edit(s, true, [&](model::Document& doc) -> EngineResult<void> {
                auto net = vector_network_mut(doc, layer);
                if (!net) return fail(net.error());
                const geom::Affine m = model::node_transform_to_page(doc, layer);
                const Vec2 offset = page_delta_to_local(m, {p.x - g.vertex_page.x, p.y - g.vertex_page.y});
                if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) return {};
                model::pull_handles(**net, g.vertex, offset);
                return rebase_vector_network(doc, layer);
            });
        }
        case Kind::WidthDrag:
            // The width drag keeps its own state in the session; without it there is nothing to
            // drag.
            if (!s.tools.width_drag) return {};
            return drag_variable_width(s, layer, *s.tools.width_drag, e);
        case Kind::Marquee: {
            // The corners are sorted, so the marquee works in whichever direction it is drawn.
            const geom::Rect rect{std::min(g.start.x, p.x), std::min(g.start.y, p.y),
                                  std::max(g.start.x, p.x), std::max(g.start.y, p.y)};
            s.tools.overlay.marquee = rect;
            select_inside(t, g, [&](NodeId l) { return vertices_in_page_rect(*t.document, l, rect); });
            return {};
        }
        case Kind::Lasso: {
            auto& path = s.tools.overlay.lasso;
            // Points closer than 2 pixels to the last one are skipped to keep the path short, but
            // the selection is worked out again even when no point was added.
            if (path.empty() || (std::hypot(p.x - path.back().x, p.y - path.back().y) * zoom >= 2 &&
                                 path.size() < kMaxLassoPoints))
                path.push_back(p);
            select_inside(t, g, [&](NodeId l) { return vertices_in_page_polygon(*t.document, l, path); });
            return {};
        }
        case Kind::PenDrag: {
            const Vec2 drag{p.x - g.start.x, p.y - g.start.y};
            // Below 2 pixels the point placed by the press, or by the last longer drag, stays as
            // it is.
            if (std::hypot(drag.x, drag.y) * zoom < 2) return {};
            return pen_click(s, g, drag, e.zoom);
        }
        case Kind::CutLine:
            if (s.tools.overlay.cut_line) s.tools.overlay.cut_line->second = p;
            return {};
        case Kind::PaintStroke: {
            // A stroke that is full ignores further movement but can still be released normally.
            if (g.points.size() >= kMaxStrokePoints) return {};
            g.points.push_back(page_point_to_local(model::node_transform_to_page(*t.document, layer), p));
            return paint_points(s, layer, g.points);
        }
        case Kind::EraserStroke: {
            s.tools.overlay.eraser_brush = {p, pixels(8, e.zoom)};
            if (g.points.size() >= kMaxStrokePoints) return {};
            const Point to = page_point_to_local(model::node_transform_to_page(*t.document, layer), p);
            const Point from = g.points.back();
            // A third of the radius between points lets the brush circles overlap, so a fast drag
            // leaves no gaps. With radius 6 and a distance of 10 the step is 2, which gives 5
            // points.
            const double step = std::max(g.radius / 3, 1e-6);
            const double wanted = std::ceil(std::hypot(to.x - from.x, to.y - from.y) / step);
            // Turning a double that isn't finite into an integer has no defined result, so that
            // case takes the cap directly.
            std::size_t n = std::isfinite(wanted)
                                ? static_cast<std::size_t>(std::min(wanted, double(kMaxErasePerDrag)))
                                : kMaxErasePerDrag;
            // Can't wrap below zero, because a full stroke has already returned above. The result
            // is 0 when the pointer hasn't moved.
            n = std::min(n, kMaxStrokePoints - g.points.size());
            if (n == 0) return {};
            std::vector<Point> added;
            // Starts at 1 because `from` was erased by the step before; the last point falls on
            // the pointer's position.
            for (std::size_t i = 1; i <= n; ++i) {
                const double u = static_cast<double>(i) / static_cast<double>(n);
                added.push_back({from.x + (to.x - from.x) * u, from.y + (to.y - from.y) * u});
            }
            g.points.insert(g.points.end(), added.begin(), added.end());
            return erase_points(s, layer, added, g.radius);
        }
    }
    return {};
}

// A single vertex dropped within the hit radius of another vertex of its layer merges into it (the first
// such vertex in index order) as part of the same edit.
EngineResult<void> join_dropped_point(Session& s, DocumentTab& t, const VectorGestureState& g, double zoom) {
    // Joining is for a lone vertex; a group or points in several layers are dropped as they are.
    if (g.moved.size() != 1 || g.moved[0].second.size() != 1) return {};
    const NodeId layer = g.moved[0].first;
    const std::uint64_t dropped = g.moved[0].second[0];
    const model::VectorNetwork* net = vector_network_of(*t.document, layer);
    if (!net || !net->valid_vertex(dropped)) return {};
    // Distances are compared on the page, as the hit radius is in page units.
    const geom::Affine m = model::node_transform_to_page(*t.document, layer);
    const Point at = m.apply(net->point(dropped));
    const double r = hit_radius(zoom);
    std::optional<std::uint64_t> target;
    for (std::uint64_t v = 0; v < net->vertices.size() && !target; ++v) {
        if (v == dropped) continue;
        const Point q = m.apply(net->point(v));
        if (std::hypot(q.x - at.x, q.y - at.y) <= r) target = v;
    }
    if (!target) return {};
    // Edits the current document, where the vertex already lies at its dropped place, and runs
    // inside the still open gesture, so moving and joining are undone together.
    auto merged = gesture_edit(s, false, [&](model::Document& doc) -> EngineResult<void> {
        auto n = vector_network_mut(doc, layer);
        if (!n) return fail(n.error());
        model::merge_vertices(**n, *target, dropped);
        return rebase_vector_network(doc, layer);
    });
    if (!merged) return merged;
    if (t.vector_edit && t.vector_edit->layer == layer) {
        clear_vector_selection(*t.vector_edit);
        // Merging removes the dropped vertex, so the indices above it go down by one: dropping 3
        // on 5 selects 4, dropping 3 on 1 selects 1.
        t.vector_edit->selected_vertices = {*target > dropped ? *target - 1 : *target};
    }
    return {};
}

EngineResult<void> vector_release(Session& s, const CanvasPointerEvent& e, VectorGestureState g) {
    // Cleared before the tab is looked up, so these marks vanish from the canvas even when the
    // release fails.
    s.tools.overlay.lasso.clear();
    s.tools.overlay.guides.clear();
    s.tools.overlay.marquee.reset();
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    switch (g.kind) {
        case Kind::MovePoints:
            // A press that never passed the threshold is not recorded as a move.
            if (!g.moved_pointer) return cancel_gesture(s);
            if (auto joined = join_dropped_point(s, t, g, e.zoom); !joined) {
                (void)cancel_gesture(s);
                return joined;
            }
            return end_gesture(s);
        case Kind::ScalePoints:
            // The document still equals the one at the press, so nothing was scaled and the Shift
            // press counts as a click on the vertex under the handle. The gesture is dropped and
            // the vertex's selection toggled.
            if (g.shift_vertex && t.gesture && document_snapshot_eq(*t.document, *t.gesture->document)) {
                if (auto r = cancel_gesture(s); !r) return r;
                if (t.vector_edit) {
                    auto& sel = t.vector_edit->selected_vertices;
                    if (auto it = std::find(sel.begin(), sel.end(), *g.shift_vertex); it != sel.end())
                        sel.erase(it);
                    else
                        sel.push_back(*g.shift_vertex);
                    ++t.revision;
                }
                return {};
            }
            return end_gesture(s);
        case Kind::BendVertex:
            // Three cases: after a pull the drag's edit is recorded; a click on a vertex without
            // handles has nothing to change and drops the gesture; a click on one with handles
            // sharpens it below.
            if (g.moved_pointer) return end_gesture(s);
            if (!g.had_handle) return cancel_gesture(s);
            if (t.vector_edit) {
                const NodeId layer = t.vector_edit->layer;
                auto sharp = gesture_edit(s, false, [&](model::Document& doc) -> EngineResult<void> {
                    auto net = vector_network_mut(doc, layer);
                    if (!net) return fail(net.error());
                    model::sharpen_vertex(**net, g.vertex);
                    return rebase_vector_network(doc, layer);
                });
                if (!sharp) {
                    (void)cancel_gesture(s);
                    return sharp;
                }
            }
            return end_gesture(s);
        case Kind::WidthDrag:
            s.tools.width_drag.reset();
            return end_gesture(s);
        case Kind::CutLine: {
            s.tools.overlay.cut_line.reset();
            // The cut is the one tool here whose gesture opens at the release, so it is closed
            // again or cancelled before returning.
            if (auto b = begin_gesture(s, "Cut"); !b) return b;
            auto cut = cut_along_line(s, g.start, {e.x, e.y});
            if (!cut) {
                (void)cancel_gesture(s);
                return fail(cut.error());
            }
            ++t.revision;
            return end_gesture(s);
        }
        case Kind::Marquee:
        case Kind::Lasso: {
            if (!t.vector_edit) return {};
            VectorEditState& st = *t.vector_edit;
            // When the active layer caught nothing, the first other layer that did becomes active,
            // so later edits act on the layer the user sees selected. No gesture is ended, because
            // none was opened.
            if (st.selected_vertices.empty() && st.selected_segments.empty())
                for (const LayerSelection& o : st.others)
                    if (!o.selected_vertices.empty() || !o.selected_segments.empty()) {
                        make_active(st, o.layer);
                        break;
                    }
            ++t.revision;
            return {};
        }
        // The remaining kinds have applied their change during the press and the drags, so the
        // gesture just has to be closed.
        default:
            return end_gesture(s);
    }
}

// The hover: what lies under the pointer, the pen's snapped rubber band, the eraser's brush and the
// cursor. Only what the canvas shows changes.
EngineResult<bool> vector_hover(Session& s, DocumentTab& t, const CanvasPointerEvent& e) {
    VectorEditState& st = *t.vector_edit;
    const model::Document& doc = *t.document;
    const Point p{e.x, e.y};
    const double r = hit_radius(e.zoom);
    VectorHover& hover = s.tools.vector_hover;
    hover.width = std::monostate{};
    hover.hit.reset();
    hover.fill_area.reset();
    // The area is looked up for networks up to the segment limit; above it the hover shows no
    // outline, while a press can still paint.
    if (st.tool == VectorTool::paint)
        if (const model::VectorNetwork* net = vector_network_of(doc, st.layer);
            net && net->segments.size() <= kMaxOutlinedAreaSegments)
            hover.fill_area = fillable_area_on_page(doc, st.layer, p);
    // The filled region a press of the paint bucket would unfill, hatched by the canvas.
    std::optional<std::size_t> region;
    if (st.tool == VectorTool::paint)
        if (const auto r = fill_region_at_point(doc, st, p, e.zoom)) region = static_cast<std::size_t>(*r);
    // Hovers come with each pointer movement, so the revision goes up just when the region under
    // the pointer changes.
    if (region != st.region_hover) {
        st.region_hover = region;
        ++t.revision;
    }
    // The width tool looks for width points and nothing else. For the other tools the active layer
    // comes before the other edited ones, so overlapping layers don't take the hover away from it.
    if (st.tool == VectorTool::width) {
        hover.width = width_point_at(doc, st, p, e.zoom);
    } else if (auto own = hit_test_layer(doc, st, p, r)) {
        hover.hit = {st.layer, *own};
    } else if (auto any = hit_test_edited_layers(doc, st, p, r)) {
        hover.hit = *any;
    }
    const bool over = hover.hit.has_value();
    const bool over_vertex = over && std::holds_alternative<VectorHitVertex>(hover.hit->second);
    const bool over_segment = over && std::holds_alternative<VectorHitSegment>(hover.hit->second);
    s.tools.overlay.guides.clear();
    // The same conditions as for a pen press, so the guides show beforehand where the point will
    // snap.
    if (st.tool == VectorTool::pen && !over && !e.shift) {
        auto snap = snap_vector_point(s, p, st.layer, {}, e);
        if (!snap) return fail(snap.error());
        s.tools.overlay.guides = std::move(snap->guides);
    }
    if (st.tool == VectorTool::eraser)
        s.tools.overlay.eraser_brush = {p, pixels(8, e.zoom)};
    else
        s.tools.overlay.eraser_brush.reset();
    Cursor cursor{CursorKind::Crosshair};
    switch (st.tool) {
        case VectorTool::move:
            cursor = {CursorKind::Default};
            // Shows what Cmd and Alt will do at a press: Cmd bends, Alt on a segment adds a point.
            if (e.cmd && over) {
                cursor = {CursorKind::Pen, 0, PenCursorMode::Bend};
            } else if (e.alt && over_segment) {
                cursor = {CursorKind::Pen, 0, PenCursorMode::Add};
            } else if (!e.cmd) {
                // Just a handle of the box changes the cursor; the inside of the box keeps the
                // default one.
                if (auto box = transform_box_hit(doc, st, BoxHandleFilter::any, p, e.zoom);
                    box && box->handle)
                    if (auto corners = transform_box_corners(s))
                        cursor = handle_angle(*corners, *box->handle);
            }
            break;
        case VectorTool::pen:
            // A vertex is checked before a segment, and over neither of them the cursor announces
            // a new point.
            cursor = {CursorKind::Pen, 0,
                      over_vertex    ? PenCursorMode::Close
                      : over_segment ? PenCursorMode::Add
                                     : PenCursorMode::New};
            break;
        case VectorTool::bend:
            cursor = {CursorKind::Pen, 0, PenCursorMode::Bend};
            break;
        default:
            break;
    }
    s.tools.cursor = cursor;
    return true;
}

}  // namespace

// The entry for pointer events in vector editing. False tells the caller that the event was not
// used here: no vector edit is open, a drag or release belongs to another kind of interaction, or
// a press has just ended the editing.
EngineResult<bool> vector_edit_pointer(Session& s, const CanvasPointerEvent& e) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    if (!(*tab)->vector_edit) return false;
    switch (e.kind) {
        case CanvasPointerEventKind::Press:
            return vector_press(s, e);
        case CanvasPointerEventKind::Drag: {
            auto* g = std::get_if<VectorGestureState>(&s.tools.interaction);
            if (!g) return false;
            // The gesture is moved out because `vector_drag` takes the session and the gesture
            // side by side. It goes back before the error check, so after a failed step the
            // release can still close the gesture.
            VectorGestureState keep = std::move(*g);
            auto r = vector_drag(s, e, keep);
            s.tools.interaction = std::move(keep);
            if (!r) return fail(r.error());
            return true;
        }
        case CanvasPointerEventKind::Release: {
            auto* g = std::get_if<VectorGestureState>(&s.tools.interaction);
            if (!g) return false;
            VectorGestureState done = std::move(*g);
            // Set to idle before the release runs, so an error there can't leave a finished drag
            // behind in the session.
            s.tools.interaction = IdleState{};
            s.tools.last_drag.reset();
            auto r = vector_release(s, e, std::move(done));
            if (!r) return fail(r.error());
            return true;
        }
        case CanvasPointerEventKind::DoubleClick: {
            const VectorEditState& st = *(*tab)->vector_edit;
            // With an open end the double-click finishes the path and stays in vector editing;
            // returning here keeps it from also being tested as a click on empty space.
            if (st.anchor) {
                if (auto r = escape_vector_edit(s); !r) return fail(r.error());
                return true;
            }
            const auto hit = hit_test_edited_layers(*(*tab)->document, st, {e.x, e.y}, hit_radius(e.zoom));
            // Leaves vector editing just for the move tool on empty space; elsewhere the
            // double-click is used up without effect.
            if (!hit && st.tool == VectorTool::move)
                if (auto r = end_vector_edit(s); !r) return fail(r.error());
            return true;
        }
        case CanvasPointerEventKind::Hover:
            return vector_hover(s, **tab, e);
    }
    return false;
}

}  // namespace brendosta::engine
