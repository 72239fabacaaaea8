// The pen outside vector edit mode: each press adds a point to a new vector layer that is rebuilt from
// the point list after every change, so the canvas shows the real layer; the whole path is one gesture
// and one undo step. A press on the free end of a selected open path continues it in vector edit mode.

#include <cmath>
#include <numbers>

#include "engine/canvas/container_hits.h"
#include "engine/canvas/snapping.h"
#include "engine/cmd/tool/canvas_clicks.h"
#include "engine/cmd/tool/canvas_events.h"
#include "engine/history.h"
#include "engine/params/doc_errors.h"
#include "engine/snapshots.h"
#include "engine/sync.h"
#include "engine/vector/vector_edit.h"
#include "geom/path_ops.h"
#include "model/node_geometry.h"
#include "model/tree.h"
#include "model/vector_network_edit.h"

namespace brendosta::engine {
namespace {

using geom::Point;
using geom::Vec2;

constexpr double kPenGrey = 0.8509804;  // 217/255
// Bounds the walk up the parents, so a parent chain that loops still ends.
constexpr int kMaxAncestors = 10001;
constexpr double kCloseRadius = 8;  // screen points

bool zero(Vec2 v) {
    return v.x * v.x + v.y * v.y <= 0;
}

void refresh_overlay(PenPath& pen) {
    pen.anchors.clear();
    pen.handle_lines.clear();
    for (const PenPoint& p : pen.points)
        pen.anchors.push_back(p.anchor);
    const std::size_t n = pen.points.size();
    // Handle lines are drawn for the last two points at most. With five points i starts at 3; with
    // one point it starts at 0.
    for (std::size_t i = n >= 2 ? n - 2 : 0; i < n; ++i) {
        const PenPoint& p = pen.points[i];
        for (Vec2 h : {p.in, p.out})
            if (!zero(h)) pen.handle_lines.emplace_back(p.anchor, Point{p.anchor.x + h.x, p.anchor.y + h.y});
    }
}

// The parent's transform up to the page, walking at most kMaxAncestors levels.
geom::Affine parent_to_page(const model::Document& doc, NodeId parent) {
    geom::Affine m = geom::Affine::identity();
    std::optional<NodeId> at = parent;
    for (int depth = 0; at && depth < kMaxAncestors; ++depth) {
        auto n = model::node_by_id(doc, *at);
        if (!n || model::is_kind<model::Page>(n->kind)) break;
        // Each ancestor goes on the left, so the nearest parent's transform is applied first. The
        // walk stops at the page before its transform is multiplied in, so a layer placed directly
        // on the page gets the identity.
        m = n->transform * m;
        at = n->parent;
    }
    return m;
}

// Returns the first free end within reach, in selection order and then vertex order, which need
// not be the nearest one.
std::optional<std::pair<NodeId, std::uint64_t>> open_end_near_point(const Session& s, const DocumentTab& t,
                                                                    Point p, double zoom) {
    const model::Document& doc = *t.document;
    const double radius = pixels(kCloseRadius, zoom);
    for (NodeId id : t.selection) {
        const model::VectorNetwork* network = vector_network_of(doc, id);
        if (!network) continue;
        const geom::Affine to_page = model::node_transform_to_page(doc, id);
        std::vector<std::size_t> degree(network->vertices.size(), 0);
        for (const model::Segment& seg : network->segments) {
            if (seg.a < degree.size()) ++degree[seg.a];
            if (seg.b < degree.size()) ++degree[seg.b];
        }
        for (std::size_t v = 0; v < network->vertices.size(); ++v) {
            // A vertex used by one segment end is a free end. Degree 0 is an isolated vertex, and
            // 2 or more means the path already runs on from there.
            if (degree[v] != 1) continue;
            const Point at = to_page.apply(Point{network->vertices[v].x, network->vertices[v].y});
            if (std::hypot(at.x - p.x, at.y - p.y) <= radius)
                return std::pair{id, static_cast<std::uint64_t>(v)};
        }
    }
    (void)s;
    return std::nullopt;
}

EngineResult<void> continue_open_path(Session& s, NodeId layer, std::uint64_t vertex) {
    set_tool(s, Tool::move);
    const NodeId ids[] = {layer};
    if (auto r = begin_vector_edit(s, ids); !r) return r;
    if (auto r = set_vector_tool(s, VectorTool::pen); !r) return r;
    auto st = vector_edit_mut(s);
    if (!st) return fail(st.error());
    (*st)->anchor = vertex;
    (*st)->anchor_handle.reset();
    (*st)->selected_vertices = {vertex};
    (*st)->selected_segments.clear();
    if (auto tab = current_tab(s)) ++(*tab)->revision;
    return {};
}

// Starts with a black stroke and no fill; sync_pen_layer adds the grey fill once the path closes.
model::Node new_pen_layer(NodeId id) {
    model::Node n = model::new_node(id, model::Vector{}, "Vector", 0, 0);
    n.fills.clear();
    n.strokes = {model::paint_solid(model::Color{0, 0, 0, 1})};
    return n;
}

}  // namespace

bool near_path_end_vertex(const Session& s, const DocumentTab& tab, Point p, double zoom) {
    return open_end_near_point(s, tab, p, zoom).has_value();
}

EngineResult<Point> pen_snapped_point(Session& s, const CanvasPointerEvent& e) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const DocumentTab& t = **tab;
    const Point p{e.x, e.y};
    if (!t.view.snap_objects) return p;
    std::vector<NodeId> own;
    // The layer being drawn is left out of the snap targets, so the path does not snap to its own
    // earlier shape.
    if (s.tools.pen && s.tools.pen->layer) own.push_back(*s.tools.pen->layer);
    const SnapContext context = build_snap_context(*t.document, t.page, own, geom::Affine::identity());
    SnapResult snapped = snap_point(context, p, pixels(5, e.zoom));
    s.tools.overlay.guides = std::move(snapped.items);
    return Point{p.x + snapped.correction.x, p.y + snapped.correction.y};
}

EngineResult<void> sync_pen_layer(Session& s) {
    if (!s.tools.pen) return {};
    PenPath& pen = *s.tools.pen;
    refresh_overlay(pen);
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    // One point makes no curve, so just the overlay changes; the revision still has to move for
    // it. No gesture is open at this stage.
    if (pen.points.size() < 2) {
        ++t.revision;
        return {};
    }
    if (!pen.layer)
        if (auto r = begin_gesture(s, "Pen"); !r) return r;
    // All edits go to a copy that replaces the tab's document near the end, so a failure on the
    // way leaves the shown document as it was.
    model::Document doc = document_copy(*t.document);
    const NodeId parent = pen.parent.value_or(t.page);
    const geom::Affine to_parent = parent_to_page(doc, parent).inverse();
    const auto local = [&](Point p) { return to_parent.apply(p); };
    geom::Path path;
    const PenPoint& first = pen.points.front();
    path.move_to(local(first.anchor));
    // Handles are stored as offsets from their anchor, so they are added before the conversion to
    // parent space. An anchor at (10, 0) with out (5, 0) gives the control point (15, 0).
    const auto curve = [&](const PenPoint& from, const PenPoint& to) {
        path.cubic_to(local({from.anchor.x + from.out.x, from.anchor.y + from.out.y}),
                      local({to.anchor.x + to.in.x, to.anchor.y + to.in.y}), local(to.anchor));
    };
    for (std::size_t i = 1; i < pen.points.size(); ++i)
        curve(pen.points[i - 1], pen.points[i]);
    if (pen.closed) {
        curve(pen.points.back(), first);
        path.close();
    }
    const auto box = geom::bounding_box(path);
    if (!box) return fail(Message{"invalid geometry"});
    // The network is stored relative to its own top left corner and the layer's transform carries
    // the position. A path spanning x 30 to 80 is shifted by -30, then placed at 30 with width 50.
    // Both are redone on every sync because a new point can move the box.
    geom::apply_affine(path, geom::Affine::translate(-box->x0, -box->y0));
    model::VectorNetwork network = model::path_to_vector_network(path);
    // Tangents that are mere rounding noise at both ends become exactly zero, which makes the
    // segment a true straight line.
    for (model::Segment& seg : network.segments)
        if (std::abs(seg.ta.x) + std::abs(seg.ta.y) < 1e-9 && std::abs(seg.tb.x) + std::abs(seg.tb.y) < 1e-9)
            seg.ta = seg.tb = Vec2{0, 0};
    if (!pen.closed) network.regions.clear();
    // Ties the last vertex to the earlier point that was pressed. pen.link is an index into the
    // points but is used as a vertex index, so this relies on the network keeping the points'
    // order.
    if (pen.link && !network.segments.empty() && !network.vertices.empty()) {
        const Vec2 out = to_parent.apply(pen.points.back().out);
        (void)model::add_segment(network, network.vertices.size() - 1, *pen.link, out, Vec2{0, 0});
    }
    std::optional<NodeId> id = pen.layer;
    // If the layer has gone from the document, forget its id and insert a new one below.
    if (id && !model::node_by_id(doc, *id)) id.reset();
    if (!id) {
        const NodeId made = model::take_new_id(doc);
        auto ins = model::insert_node(doc, new_pen_layer(made), parent);
        if (!ins) return fail(engine_error_from_doc(ins.error()));
        id = *ins;
    }
    model::Node* n = model::node_mut(doc, *id);
    if (!n) return fail(NoSuchNode{*id});
    n->kind = model::Vector{std::move(network)};
    n->transform = geom::Affine::translate(box->x0, box->y0);
    n->width = box->x1 - box->x0;
    n->height = box->y1 - box->y0;
    // Applied just when the layer has no fill, so an existing fill is kept.
    if (pen.closed && n->fills.empty())
        n->fills = {model::paint_solid(model::Color{kPenGrey, kPenGrey, kPenGrey, 1})};
    sync_document_after_edit(doc, *t.document);
    if (!document_snapshot_eq(doc, *t.document)) t.document = make_snapshot(std::move(doc));
    t.selection = {*id};
    ++t.revision;
    // Remembering the layer keeps the next sync from opening a second gesture and tells
    // finish_pen_path that there is one to end.
    pen.layer = id;
    return {};
}

EngineResult<void> finish_pen_path(Session& s) {
    // The path is taken out of the session before the gesture ends, so the tool already counts as
    // idle by then. A path of a single point has no layer and no gesture to end.
    std::optional<PenPath> pen = std::exchange(s.tools.pen, std::nullopt);
    s.tools.overlay.guides.clear();
    s.tools.overlay.rubber.reset();
    s.tools.overlay.rubber_handle.reset();
    s.tools.interaction = IdleState{};
    if (pen && pen->layer) return end_gesture(s);
    return {};
}

EngineResult<void> pen_press(Session& s, const CanvasPointerEvent& e) {
    s.tools.overlay.guides.clear();
    Point p{e.x, e.y};
    // Shift fixes the angle further down, and snapping would pull the point off that angle.
    if (!e.shift) {
        auto snapped = pen_snapped_point(s, e);
        if (!snapped) return fail(snapped.error());
        p = *snapped;
    }
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    if (!s.tools.pen) {
        if (auto end = open_end_near_point(s, **tab, {e.x, e.y}, e.zoom))
            return continue_open_path(s, end->first, end->second);
        s.tools.pen = PenPath{};
    }
    PenPath& pen = *s.tools.pen;
    const double zoom = e.zoom;
    // Compares in screen points: at zoom 2 an anchor 3 page units away is 6 points off and hits,
    // while 4 units is exactly 8 and misses.
    const auto near = [&](Point a) { return std::hypot(p.x - a.x, p.y - a.y) * zoom < kCloseRadius; };
    const std::size_t count = pen.points.size();
    if (count >= 3 && near(pen.points.front().anchor)) {
        pen.closed = true;
        if (auto r = sync_pen_layer(s); !r) return r;
        return finish_pen_path(s);
    }
    // Skips the first point, handled above, and the last one, which the path would join to itself.
    // With four points, 1 and 2 are tested.
    for (std::size_t i = 1; i + 1 < count; ++i) {
        if (!near(pen.points[i].anchor)) continue;
        pen.link = i;
        if (auto r = sync_pen_layer(s); !r) return r;
        return finish_pen_path(s);
    }
    // Chosen at the first point and then kept, so the path stays in one container even when later
    // points lie outside it.
    if (!pen.parent) {
        const DocumentTab& t = **tab;
        pen.parent = layer_at_point_on_page(*t.document, t.page, p.x, p.y).value_or(t.page);
    }
    if (e.shift && !pen.points.empty()) {
        const Point last = pen.points.back().anchor;
        const double dx = p.x - last.x, dy = p.y - last.y;
        // Rounds the direction to a multiple of 45 degrees and keeps the full pointer distance.
        // From (0, 0), a press at (10, 4) is about 22 degrees, which rounds to 0, and lands near
        // (10.77, 0).
        const double angle = std::round(std::atan2(dy, dx) / (std::numbers::pi / 4)) * (std::numbers::pi / 4);
        const double length = std::hypot(dx, dy);
        p = {last.x + std::cos(angle) * length, last.y + std::sin(angle) * length};
    }
    pen.points.push_back(PenPoint{p, {}, {}});
    s.tools.interaction = PenHandleState{p};
    return sync_pen_layer(s);
}

EngineResult<void> pen_handle_step(Session& s, const CanvasPointerEvent& e, const PenHandleState& state) {
    if (!s.tools.pen || s.tools.pen->points.empty()) return {};
    PenPoint& last = s.tools.pen->points.back();
    const Vec2 out{e.x - state.start.x, e.y - state.start.y};
    last.out = out;
    // The incoming handle mirrors the outgoing one, so the curve passes smoothly through the
    // anchor. A drag from (10, 10) to (14, 7) gives out (4, -3) and in (-4, 3).
    last.in = Vec2{-out.x, -out.y};
    return sync_pen_layer(s);
}

}  // namespace brendosta::engine
