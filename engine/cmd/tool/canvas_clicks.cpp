// Clicks through the canvas: frame name labels, plug-in widget targets and the characters of text layers,
// with what the hover shows of them and of the pen.

#include "engine/cmd/tool/canvas_clicks.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/canvas/distance_lines.h"
#include "engine/canvas/handles.h"
#include "engine/cmd/text/text_edit_session.h"
#include "engine/cmd/tool/canvas_events.h"
#include "engine/dispatcher.h"
#include "engine/history.h"
#include "engine/plugins/widget_targets.h"
#include "engine/ui_requests.h"
#include "model/hit_test.h"
#include "model/node_geometry.h"
#include "model/tree.h"
#include "text/caret.h"
#include "text/layout_cache.h"

namespace brendosta::engine {
namespace {

// Bounds the climb in lies_on_page, so it ends even if parent links form a loop.
constexpr int kMaxAncestors = 10000;

bool contains(std::span<const NodeId> ids, NodeId id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Convex quadrilateral test: every edge's cross product finite and none of opposite signs.
bool quad_contains(const std::array<geom::Point, 4>& q, geom::Point p) {
    bool positive = false, negative = false;
    // In the unit square, (0.5, 0.5) gives 0.5 for all four edges and is inside; (2, 0.5) gives
    // 0.5 for the first edge and -1 for the second, so it is outside. Corners may run either way
    // round.
    for (std::size_t i = 0; i < 4; ++i) {
        const geom::Point a = q[i], b = q[(i + 1) % 4];
        const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        if (!std::isfinite(cross)) return false;
        positive = positive || cross > 0;
        negative = negative || cross < 0;
    }
    // A zero product sets neither flag, so a point on an edge counts as inside.
    return !(positive && negative);
}

// Climbs from the layer itself to the first page and compares that one. A missing node or a climb
// past the limit answers false.
bool lies_on_page(const model::Document& doc, NodeId id, NodeId page) {
    std::optional<NodeId> at = id;
    for (int i = 0; at && i <= kMaxAncestors; ++i) {
        const model::NodeRecord n = model::node_by_id(doc, *at);
        if (!n) return false;
        if (model::is_kind<model::Page>(n->kind)) return *at == page;
        at = n->parent;
    }
    return false;
}

}  // namespace

std::optional<NodeId> hit_test_quads(const model::Document& doc, NodeId page,
                                     std::span<const LabelQuad> quads, geom::Point p) {
    for (auto q = quads.rbegin(); q != quads.rend(); ++q) {
        if (!quad_contains(q->corners, p)) continue;
        const model::NodeRecord n = model::node_by_id(doc, q->layer);
        // The quads are kept apart from the document, so the layer is checked afresh. A label
        // whose layer fails the check does not block the one beneath it.
        if (n && n->visible && !n->locked && lies_on_page(doc, q->layer, page)) return q->layer;
    }
    return std::nullopt;
}

EngineResult<std::uint64_t> text_offset_at_point(const Session& s, NodeId layer, geom::Point p) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const model::Document& doc = *(*tab)->document;
    const model::NodeRecord n = model::node_by_id(doc, layer);
    if (!n) return fail(NoSuchNode{layer});
    const auto laid = text::layout_node_text(*n);
    if (!laid) return 0;
    // The layout works in the layer's own coordinates, so the page point goes through the inverse
    // transform, and offset_y is taken off because the laid-out text starts that far down.
    const geom::Point local = model::node_transform_to_page(doc, layer).inverse().apply(p);
    return text::hit_test_text(*laid->layout, local.x, local.y - laid->offset_y);
}

EngineResult<void> canvas_widget_click(Session& s, geom::Point p, double radius) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const model::Document& doc = *(*tab)->document;
    const auto hit = select_at_point(**tab, doc, p, radius);
    if (!hit) return {};
    const auto target = widget_target_at(doc, *hit, p);
    // Missing a layer or a target is a success without effect, not an error.
    if (!target) return {};
    json::Json params = json::Json::object();
    params["id"] = json::json_uint(target->widget);
    params["target"] = target->target;
    if (auto r = execute_command(s, "widget.click", params); !r) s.notice = r.error().text();
    return {};
}

std::optional<EngineResult<void>> double_click_label_or_widget(Session& s, const CanvasPointerEvent& e) {
    const Tool tool = s.tools.current;
    // An empty optional tells the caller to go on with its own handling; a filled one, even with
    // an error inside, means the double click is used up.
    if (tool != Tool::move && tool != Tool::scale) return std::nullopt;
    auto tab = current_tab(s);
    if (!tab) return EngineResult<void>(fail(tab.error()));
    const geom::Point p{e.x, e.y};
    // Copies: cancelling the gesture below replaces the tab's document.
    const Snapshot doc = (*tab)->document;
    const NodeId page = (*tab)->page;
    if (!e.shift && !e.cmd && !e.alt)
        if (auto label = hit_test_quads(*doc, page, s.tools.label_quads, p)) {
            // The state is made idle before the cancel, so the drag does not go on even when the
            // cancel fails and its error is returned.
            s.tools.interaction = IdleState{};
            if (auto r = cancel_gesture(s); !r) return r;
            // The tab is fetched again after the cancel, and a selection that is already just this
            // layer is left alone.
            if (auto t = current_tab(s); t && (*t)->selection != std::vector<NodeId>{*label})
                set_selection(s, {*label});
            json::Json params = json::Json::object();
            params["id"] = json::json_uint(*label);
            emit_ui_event(s, "canvas.renameLabel", std::move(params));
            return EngineResult<void>{};
        }
    const double radius = pixels(2, e.zoom);
    const auto hit = select_at_point(**tab, *doc, p, radius);
    // This test comes before anything is changed, so when it answers none the caller still finds
    // the drag's state in place.
    if (!hit || !widget_target_at(*doc, *hit, p)) return std::nullopt;
    // The second press of the double click started a drag; the widget takes the click instead.
    s.tools.interaction = IdleState{};
    if (auto r = cancel_gesture(s); !r) return r;
    return canvas_widget_click(s, p, radius);
}

std::optional<EngineResult<void>> double_click_text(Session& s, const CanvasPointerEvent& e, NodeId hit) {
    auto tab = current_tab(s);
    if (!tab) return EngineResult<void>(fail(tab.error()));
    const model::Document& doc = *(*tab)->document;
    const std::vector<NodeId>& selection = (*tab)->selection;
    // The last argument is what the hover passes for Cmd, so this is the layer a Cmd-click would
    // pick.
    const NodeId target = model::click_selection_target(doc, hit, selection, true);
    const model::NodeRecord t = model::node_by_id(doc, target);
    if (!t || !model::is_kind<model::Text>(t->kind)) return std::nullopt;
    // The text must be selected already or be what a plain click picks. Otherwise the double click
    // is left to the caller, which selects a deeper layer first.
    if (!contains(selection, target) && model::click_selection_target(doc, hit, selection, false) != target)
        return std::nullopt;
    // Read before begin_text_edit, after which the layer would count as being edited in either
    // case.
    const bool editing = (*tab)->text_edit && (*tab)->text_edit->node == target;
    auto offset = text_offset_at_point(s, target, {e.x, e.y});
    if (!offset) return EngineResult<void>(fail(offset.error()));
    if (auto r = begin_text_edit(s, target, *offset, false); !r) return r;
    // Within a running edit the double click selects the word under the pointer; one that opens
    // the edit selects the whole text.
    if (editing) return text_select_word(s, *offset);
    return text_edit_key(s, "SelectAll", false, false, false);
}

std::optional<EngineResult<void>> edited_text_press(Session& s, const CanvasPointerEvent& e) {
    auto tab = current_tab(s);
    if (!tab || !(*tab)->text_edit) return std::nullopt;
    const NodeId layer = (*tab)->text_edit->node;
    const auto box = model::node_page_bounds(*(*tab)->document, layer);
    const double m = pixels(4, e.zoom);
    // The left and top edges belong to the box, the right and bottom ones do not. hover_feedback
    // tests the same area for its text cursor, so the two must change together.
    if (!box || !(e.x >= box->x0 - m && e.x < box->x1 + m && e.y >= box->y0 - m && e.y < box->y1 + m))
        return std::nullopt;
    auto offset = text_offset_at_point(s, layer, {e.x, e.y});
    if (!offset) return EngineResult<void>(fail(offset.error()));
    if (auto r = text_edit_caret(s, *offset, e.shift); !r) return r;
    // Set only once the caret is placed, so a failed press leaves no drag behind. The state names
    // the layer, which later steps measure against even when the pointer has left its box.
    s.tools.interaction = TextSelectState{layer};
    return EngineResult<void>{};
}

EngineResult<void> text_select_step(Session& s, const CanvasPointerEvent& e, const TextSelectState& state) {
    auto offset = text_offset_at_point(s, state.layer, {e.x, e.y});
    if (!offset) return fail(offset.error());
    // Passing true extends the selection instead of moving its anchor, which the press has set.
    return text_edit_caret(s, *offset, true);
}

std::optional<NodeId> hover_widget_and_layer(Session& s, const DocumentTab& tab, const CanvasPointerEvent& e,
                                             std::optional<NodeId> hit) {
    const model::Document& doc = *tab.document;
    const geom::Point p{e.x, e.y};
    CanvasOverlay& o = s.tools.overlay;
    // Reset first, so that leaving a target clears its highlight.
    o.widget_hover.reset();
    if (hit)
        if (auto target = widget_target_at(doc, *hit, p)) {
            s.tools.cursor = {CursorKind::Pointer};
            o.widget_hover = std::move(target);
        }
    // A label wins over the layer beneath it; only without one does the layer hit decide, with Cmd
    // reaching deeper.
    std::optional<NodeId> hovered = hit_test_quads(doc, tab.page, s.tools.label_quads, p);
    if (!hovered && hit) hovered = model::click_selection_target(doc, *hit, tab.selection, e.cmd);
    if (!hovered) return hovered;
    const bool selected = contains(tab.selection, *hovered);
    // Comes after the widget test, so the copy cursor replaces the pointer cursor when both apply.
    if (e.alt && s.tools.current == Tool::move && selected && !locked_or_in_locked(doc, *hovered))
        s.tools.cursor = {CursorKind::Copy};
    // Distances need a selection and a hovered layer outside it, as they run from the one to the
    // other.
    if (!(e.alt || s.tools.dev_mode) || tab.selection.empty() || selected) return hovered;
    MeasuredDistances m = measure_distance_lines(doc, tab.page, tab.selection, MeasureToLayer{*hovered});
    for (const MeasureLine& l : m.lines)
        o.guides.push_back({l.label, geom::Rect{l.x0, l.y0, l.x1, l.y1}, false});
    // A set box also tells the next hover_feedback that the guides are measurements to be cleared.
    o.measure_box = model::nodes_page_bounds(doc, tab.selection);
    return hovered;
}

EngineResult<void> pen_hover(Session& s, const CanvasPointerEvent& e) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    CanvasOverlay& o = s.tools.overlay;
    geom::Point p{e.x, e.y};
    // Emptied before snapping, so that guides from an earlier hover go away with Shift held too.
    o.guides.clear();
    o.rubber.reset();
    o.rubber_handle.reset();
    if (!e.shift) {
        auto snapped = pen_snapped_point(s, e);
        if (!snapped) return fail(snapped.error());
        p = *snapped;
    }
    // The same reach as the press that closes the path on one of its points.
    const auto near = [&](geom::Point a) { return std::hypot(p.x - a.x, p.y - a.y) * e.zoom < 8; };
    bool close = false;
    // Three cases: a path with points gets the rubber band, no path at all looks for one to
    // continue, and a path still without points leaves close false.
    if (s.tools.pen && !s.tools.pen->points.empty()) {
        const std::vector<PenPoint>& points = s.tools.pen->points;
        // The last point is left out, since the path cannot close on the point it is drawn from.
        // The distance is in screen pixels: at zoom 2, an anchor 3 units away gives 6 and closes,
        // one 5 units away gives 10 and does not.
        if (points.size() >= 3)
            close = std::any_of(points.begin(), points.end() - 1,
                                [&](const PenPoint& q) { return near(q.anchor); });
        const PenPoint& last = points.back();
        o.rubber = std::pair{last.anchor, p};
        // The out handle is stored relative to its anchor, while the overlay needs a page point:
        // anchor (10, 20) with out (5, 0) gives (15, 20). A zero handle draws none.
        if (last.out.x != 0 || last.out.y != 0)
            o.rubber_handle = geom::Point{last.anchor.x + last.out.x, last.anchor.y + last.out.y};
    } else if (!s.tools.pen) {
        // The press there continues that path rather than starting one.
        close = near_path_end_vertex(s, **tab, {e.x, e.y}, e.zoom);
    }
    s.tools.cursor = {CursorKind::Pen, 0, close ? PenCursorMode::Close : PenCursorMode::New};
    return {};
}

}  // namespace brendosta::engine
