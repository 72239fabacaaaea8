// The pointer in vector edit mode: presses, drags and releases of the move, pen, paint, lasso, cut and
// eraser tools turn into edits of the edited layers' networks and of the point selection. A press that
// edits opens one gesture; drags re-apply the change and the release records one undo step.

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "engine/cmd/tool/canvas_events.h"
#include "engine/cmd/vector/point_structure.h"
#include "engine/cmd/vector/tool_commands.h"
#include "engine/history.h"
#include "engine/snapshots.h"
#include "engine/support/vector_edit.h"
#include "engine/support/vector_hits.h"
#include "engine/sync.h"
#include "model/node_geometry.h"
#include "model/vector_network_edit.h"

namespace brendosta::engine {
namespace {

using geom::Point;
using geom::Vec2;
using Kind = VectorGestureState::Kind;

constexpr std::size_t kMaxErasePerDrag = 500;
constexpr std::size_t kMaxLassoPoints = 100000;

double hit_radius(double zoom) {
    return pixels(6, zoom);
}

// Swaps the layer's selection with the active one's and makes it active.
void make_active(VectorEditState& st, NodeId layer) {
    if (st.layer == layer) return;
    auto it = std::find_if(st.others.begin(), st.others.end(),
                           [&](const LayerSelection& o) { return o.layer == layer; });
    if (it == st.others.end()) return;
    LayerSelection old{std::move(st.selected_vertices), std::move(st.selected_segments), st.layer};
    st.selected_vertices = std::move(it->selected_vertices);
    st.selected_segments = std::move(it->selected_segments);
    st.layer = layer;
    *it = std::move(old);
    st.selected_handles.clear();
    st.anchor.reset();
    st.anchor_handle.reset();
    st.width_point.reset();
    st.region_hover.reset();
    st.regions.clear();
    st.region_vertices.clear();
}

std::vector<std::size_t>* selection_of(VectorEditState& st, NodeId layer) {
    if (layer == st.layer) return &st.selected_vertices;
    for (LayerSelection& o : st.others)
        if (o.layer == layer) return &o.selected_vertices;
    return nullptr;
}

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
    const Snapshot base = from_press ? t.gesture->document : t.document;
    model::Document doc = document_copy(*base);
    if (auto r = edit(doc); !r) return r;
    sync_document_after_edit(doc, *base);
    if (!document_snapshot_eq(doc, *t.document)) t.document = make_snapshot(std::move(doc));
    ++t.revision;
    return {};
}

EngineResult<void> move_points(Session& s, const VectorGestureState& g, Vec2 delta) {
    return gesture_edit(s, true, [&](model::Document& doc) -> EngineResult<void> {
        for (const auto& [layer, vertices] : g.moved) {
            const geom::Affine m = model::node_transform_to_page(doc, layer);
            const Vec2 d = page_delta_to_local(m, delta);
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

EngineResult<void> paint_points(Session& s, NodeId layer, const std::vector<Point>& points) {
    return gesture_edit(s, true, [&](model::Document& doc) -> EngineResult<void> {
        auto r = paint_bucket(doc, layer, points);
        if (!r) return fail(r.error());
        return {};
    });
}

EngineResult<void> erase_points(Session& s, NodeId layer, std::span<const Point> points, double radius) {
    return gesture_edit(s, false, [&](model::Document& doc) -> EngineResult<void> {
        auto net = vector_network_mut(doc, layer);
        if (!net) return fail(net.error());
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
    t.document = t.gesture->document;
    t.vector_edit->anchor = g.press_anchor;
    t.vector_edit->anchor_handle = g.press_anchor_handle;
    t.vector_edit->selected_vertices = g.press_vertices;
    auto placed = pen_point(s, g.start, drag, hit_radius(zoom));
    if (!placed) return fail(placed.error());
    model::Document doc = document_copy(*t.document);
    sync_document_after_edit(doc, *t.gesture->document);
    if (!document_snapshot_eq(doc, *t.document)) t.document = make_snapshot(std::move(doc));
    return {};
}

void select_inside(DocumentTab& t, const VectorGestureState& g,
                   const std::function<std::vector<std::uint64_t>(NodeId)>& inside) {
    VectorEditState& st = *t.vector_edit;
    for (NodeId layer : edited_layers(st)) {
        std::vector<std::size_t>* sel = selection_of(st, layer);
        if (!sel) continue;
        sel->clear();
        for (const auto& [kept_layer, kept] : g.kept)
            if (kept_layer == layer) *sel = kept;
        for (std::uint64_t v : inside(layer))
            if (std::find(sel->begin(), sel->end(), v) == sel->end()) sel->push_back(v);
    }
    ++t.revision;
}

std::vector<std::pair<NodeId, std::vector<std::size_t>>> kept_selection(const VectorEditState& st,
                                                                        bool shift) {
    std::vector<std::pair<NodeId, std::vector<std::size_t>>> out;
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
        if (b && p.x >= b->x0 - 4 * r && p.x <= b->x1 + 4 * r && p.y >= b->y0 - 4 * r && p.y <= b->y1 + 4 * r)
            return true;
    }
    return false;
}

// With Shift and an open end, a new point's direction from the open end goes to a multiple of 45
// degrees, keeping its distance.
Point pen_constrained(const model::Document& doc, const VectorEditState& st, Point p, bool free) {
    if (free || !st.anchor) return p;
    const model::VectorNetwork* net = vector_network_of(doc, st.layer);
    if (!net || !net->valid_vertex(*st.anchor)) return p;
    const auto& v = net->vertices[*st.anchor];
    const Point end = model::node_transform_to_page(doc, st.layer).apply(Point{v.x, v.y});
    const double dx = p.x - end.x, dy = p.y - end.y;
    const double step = std::numbers::pi / 4;
    const double angle = std::round(std::atan2(dy, dx) / step) * step;
    const double length = std::hypot(dx, dy);
    return {end.x + std::cos(angle) * length, end.y + std::sin(angle) * length};
}

EngineResult<bool> move_press(Session& s, DocumentTab& t, const CanvasPointerEvent& e,
                              const std::optional<VectorHit>& hit) {
    VectorEditState& st = *t.vector_edit;
    const Point p{e.x, e.y};
    VectorGestureState g;
    g.start = p;
    if (hit) {
        if (const auto* h = std::get_if<VectorHitHandle>(&*hit)) {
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
            return true;
        }
        std::vector<std::uint64_t> vertices;
        std::string_view title = "Move points";
        if (const auto* v = std::get_if<VectorHitVertex>(&*hit)) {
            auto& sel = st.selected_vertices;
            auto it = std::find(sel.begin(), sel.end(), v->index);
            if (e.shift) {
                if (it == sel.end())
                    sel.push_back(v->index);
                else
                    sel.erase(it);
            } else if (it == sel.end()) {
                sel = {v->index};
                st.selected_segments.clear();
                st.selected_handles.clear();
            }
            vertices.assign(sel.begin(), sel.end());
        } else if (const auto* seg = std::get_if<VectorHitSegment>(&*hit)) {
            auto& sel = st.selected_segments;
            if (e.shift) {
                auto it = std::find(sel.begin(), sel.end(), seg->seg);
                if (it == sel.end())
                    sel.push_back(seg->seg);
                else
                    sel.erase(it);
                ++t.revision;
                return true;
            }
            sel = {seg->seg};
            const model::VectorNetwork* net = vector_network_of(*t.document, st.layer);
            if (net && net->valid_segment(seg->seg))
                vertices = {net->segments[seg->seg].a, net->segments[seg->seg].b};
            title = "Move segment";
        }
        ++t.revision;
        if (vertices.empty()) return true;
        g.kind = Kind::MovePoints;
        g.moved.emplace_back(st.layer, std::move(vertices));
        if (auto r = begin_gesture(s, title); !r) return fail(r.error());
        s.tools.interaction = std::move(g);
        return true;
    }
    const double r = hit_radius(e.zoom);
    if (!near_edited_layer(*t.document, st, p, r) && !e.shift) {
        if (auto ended = end_vector_edit(s); !ended) return fail(ended.error());
        return false;
    }
    g.kind = Kind::Marquee;
    g.kept = kept_selection(st, e.shift);
    if (!e.shift) clear_vector_selection(st);
    ++t.revision;
    s.tools.interaction = std::move(g);
    return true;
}

EngineResult<bool> vector_press(Session& s, const CanvasPointerEvent& e) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    VectorEditState& st = *t.vector_edit;
    const Point p{e.x, e.y};
    const double r = hit_radius(e.zoom);
    const VectorTool tool = st.tool;
    if (auto any = hit_test_edited_layers(*t.document, st, p, r); any && any->first != st.layer)
        if (tool != VectorTool::pen || !st.anchor) make_active(st, any->first);
    const std::optional<VectorHit> hit = hit_test_layer(*t.document, st, p, r);
    st.region_hover.reset();
    ++t.revision;
    const geom::Affine to_page = model::node_transform_to_page(*t.document, st.layer);
    const Point local = page_point_to_local(to_page, p);
    VectorGestureState g;
    g.start = p;
    switch (tool) {
        case VectorTool::move:
            return move_press(s, t, e, hit);
        case VectorTool::pen: {
            g.kind = Kind::PenDrag;
            g.press_anchor = st.anchor;
            g.press_anchor_handle = st.anchor_handle;
            g.press_vertices = st.selected_vertices;
            g.start = pen_constrained(*t.document, st, p, hit.has_value() || !e.shift);
            if (auto b = begin_gesture(s, "Pen"); !b) return fail(b.error());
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
            if (auto done = paint_points(s, layer, g.points); !done) return fail(done.error());
            s.tools.interaction = std::move(g);
            return true;
        }
        case VectorTool::eraser: {
            g.kind = Kind::EraserStroke;
            g.points = {local};
            g.radius = pixels(8, e.zoom) / std::max(std::sqrt(std::abs(to_page.determinant())), 1e-9);
            if (auto b = begin_gesture(s, "Eraser"); !b) return fail(b.error());
            const NodeId layer = st.layer;
            if (auto done = erase_points(s, layer, g.points, g.radius); !done) return fail(done.error());
            s.tools.overlay.eraser_brush = {p, pixels(8, e.zoom)};
            s.tools.interaction = std::move(g);
            return true;
        }
        case VectorTool::lasso:
            g.kind = Kind::Lasso;
            g.kept = kept_selection(st, e.shift);
            s.tools.overlay.lasso = {p};
            s.tools.interaction = std::move(g);
            return true;
        case VectorTool::cut:
            g.kind = Kind::CutLine;
            s.tools.overlay.cut_line = {p, p};
            s.tools.interaction = std::move(g);
            return true;
        default:
            // Bending and width points press through handlers of their own.
            return true;
    }
}

EngineResult<void> vector_drag(Session& s, const CanvasPointerEvent& e, VectorGestureState& g) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    if (!t.vector_edit) return {};
    const Point p{e.x, e.y};
    const double zoom = std::max(e.zoom, 1e-6);
    switch (g.kind) {
        case Kind::MovePoints: {
            Vec2 delta{p.x - g.start.x, p.y - g.start.y};
            if (std::hypot(delta.x, delta.y) * zoom < 1) return {};
            if (e.shift) {
                if (std::abs(delta.x) > std::abs(delta.y))
                    delta.y = 0;
                else
                    delta.x = 0;
            }
            g.moved_pointer = true;
            return move_points(s, g, delta);
        }
        case Kind::Marquee: {
            const geom::Rect rect{std::min(g.start.x, p.x), std::min(g.start.y, p.y),
                                  std::max(g.start.x, p.x), std::max(g.start.y, p.y)};
            s.tools.overlay.marquee = rect;
            select_inside(t, g,
                          [&](NodeId layer) { return vertices_in_page_rect(*t.document, layer, rect); });
            return {};
        }
        case Kind::Lasso: {
            auto& path = s.tools.overlay.lasso;
            if (path.empty() || (std::hypot(p.x - path.back().x, p.y - path.back().y) * zoom >= 2 &&
                                 path.size() < kMaxLassoPoints))
                path.push_back(p);
            select_inside(t, g,
                          [&](NodeId layer) { return vertices_in_page_polygon(*t.document, layer, path); });
            return {};
        }
        case Kind::PenDrag: {
            const Vec2 drag{p.x - g.start.x, p.y - g.start.y};
            if (std::hypot(drag.x, drag.y) * zoom < 2) return {};
            return pen_click(s, g, drag, e.zoom);
        }
        case Kind::CutLine:
            if (s.tools.overlay.cut_line) s.tools.overlay.cut_line->second = p;
            return {};
        case Kind::PaintStroke: {
            if (g.points.size() >= kMaxStrokePoints) return {};
            const NodeId layer = t.vector_edit->layer;
            g.points.push_back(page_point_to_local(model::node_transform_to_page(*t.document, layer), p));
            return paint_points(s, layer, g.points);
        }
        case Kind::EraserStroke: {
            const NodeId layer = t.vector_edit->layer;
            s.tools.overlay.eraser_brush = {p, pixels(8, e.zoom)};
            if (g.points.size() >= kMaxStrokePoints) return {};
            const Point to = page_point_to_local(model::node_transform_to_page(*t.document, layer), p);
            const Point from = g.points.back();
            const double step = std::max(g.radius / 3, 1e-6);
            const double wanted = std::ceil(std::hypot(to.x - from.x, to.y - from.y) / step);
            std::size_t n = std::isfinite(wanted)
                                ? static_cast<std::size_t>(std::min(wanted, double(kMaxErasePerDrag)))
                                : kMaxErasePerDrag;
            n = std::min(n, kMaxStrokePoints - g.points.size());
            if (n == 0) return {};
            std::vector<Point> added;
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

EngineResult<void> vector_release(Session& s, const CanvasPointerEvent& e, VectorGestureState g) {
    s.tools.overlay.lasso.clear();
    s.tools.overlay.guides.clear();
    s.tools.overlay.marquee.reset();
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    switch (g.kind) {
        case Kind::MovePoints:
            if (!g.moved_pointer) return cancel_gesture(s);
            return end_gesture(s);
        case Kind::CutLine: {
            s.tools.overlay.cut_line.reset();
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
            if (st.selected_vertices.empty() && st.selected_segments.empty())
                for (const LayerSelection& o : st.others)
                    if (!o.selected_vertices.empty() || !o.selected_segments.empty()) {
                        make_active(st, o.layer);
                        break;
                    }
            ++t.revision;
            return {};
        }
        default:
            return end_gesture(s);
    }
}

}  // namespace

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
            s.tools.interaction = IdleState{};
            s.tools.last_drag.reset();
            auto r = vector_release(s, e, std::move(done));
            if (!r) return fail(r.error());
            return true;
        }
        case CanvasPointerEventKind::DoubleClick: {
            const VectorEditState& st = *(*tab)->vector_edit;
            if (st.anchor) {
                if (auto r = escape_vector_edit(s); !r) return fail(r.error());
                return true;
            }
            const auto hit = hit_test_edited_layers(*(*tab)->document, st, {e.x, e.y}, hit_radius(e.zoom));
            if (!hit && st.tool == VectorTool::move)
                if (auto r = end_vector_edit(s); !r) return fail(r.error());
            return true;
        }
        case CanvasPointerEventKind::Hover: {
            const VectorEditState& st = *(*tab)->vector_edit;
            const auto hit = hit_test_edited_layers(*(*tab)->document, st, {e.x, e.y}, hit_radius(e.zoom));
            if (st.tool == VectorTool::eraser)
                s.tools.overlay.eraser_brush = {geom::Point{e.x, e.y}, pixels(8, e.zoom)};
            else
                s.tools.overlay.eraser_brush.reset();
            switch (st.tool) {
                case VectorTool::move:
                    s.tools.cursor = {e.cmd && hit ? CursorKind::Pen : CursorKind::Default};
                    break;
                case VectorTool::pen:
                case VectorTool::bend:
                    s.tools.cursor = {CursorKind::Pen};
                    break;
                default:
                    s.tools.cursor = {CursorKind::Crosshair};
                    break;
            }
            return true;
        }
    }
    return false;
}

}  // namespace brendosta::engine
