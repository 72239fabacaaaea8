// The shape tools: a press opens a gesture, every drag step rebuilds the one new layer from the gesture's
// snapshot (so it keeps its id), and a click draws the tool's default size.

#include <cmath>
#include <numbers>

#include "engine/canvas/container_hits.h"
#include "engine/canvas/frame_adoption.h"
#include "engine/canvas/snapping.h"
#include "engine/canvas/tool_labels.h"
#include "engine/cmd/tool/canvas_events.h"
#include "engine/history.h"
#include "engine/layers/layer_defaults.h"
#include "engine/params/doc_errors.h"
#include "engine/snapshots.h"
#include "engine/sync.h"
#include "engine/sync/variable_bindings.h"
#include "model/node_geometry.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

// Turns pointer events into new layers. The press chooses the parent and keeps it, with the start
// point and the snap context, in a DrawShapeState held as s.tools.interaction. A step needs the
// gesture opened by the press; it works out the node from page coordinates, stores the new
// document in the tab and writes the state back with the new layer's id. The release uses that id
// and the distance moved to tell a drag from a click, draws a click through the same step, and
// then closes the gesture.
struct ShapeSpec {
    model::NodeKind kind;
    std::string_view name;
    bool numbered;
    double click_w;
    double click_h;
};

// Tools without a case of their own come out as rectangles. The arrow shares the line's kind and
// gets its head in draw_shape_step.
ShapeSpec shape_spec(Tool t) {
    switch (t) {
        case Tool::frame:
            return {model::Frame{}, "Frame", true, 100, 100};
        case Tool::section:
            return {model::Section{}, "Section", true, 400, 300};
        case Tool::slice:
            return {model::Slice{}, "Slice", true, 100, 100};
        case Tool::line:
            return {model::Line{}, "Line", false, 100, 0};
        case Tool::arrow:
            return {model::Line{}, "Arrow", false, 100, 0};
        case Tool::ellipse:
            return {model::Ellipse{0, 2 * std::numbers::pi, 0}, "Ellipse", false, 100, 100};
        case Tool::polygon:
            return {model::Polygon{3}, "Polygon", false, 100, 100};
        case Tool::star:
            return {model::Star{5, 0.38}, "Star", false, 100, 100};
        default:
            return {model::Rectangle{}, "Rectangle", false, 100, 100};
    }
}

double round_away(double v) {
    return std::round(v);  // halves away from zero
}

// A NaN coordinate gives way to the other one, where plain std::min would depend on the argument
// order; two NaNs stay NaN.
geom::Point min_corner(geom::Point a, geom::Point b) {
    auto pick = [](double u, double v) { return std::isnan(u) ? v : std::isnan(v) ? u : std::min(u, v); };
    return {pick(a.x, b.x), pick(a.y, b.y)};
}
geom::Point max_corner(geom::Point a, geom::Point b) {
    auto pick = [](double u, double v) { return std::isnan(u) ? v : std::isnan(v) ? u : std::max(u, v); };
    return {pick(a.x, b.x), pick(a.y, b.y)};
}

}  // namespace

EngineResult<void> shape_tool_press(Session& s, const CanvasPointerEvent& e) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    // A text edit in progress ends with the press.
    (*tab)->text_edit.reset();
    const model::Document& doc = *(*tab)->document;
    const NodeId page = (*tab)->page;
    NodeId parent = page;
    if (auto hit = layer_at_point_on_page(doc, page, e.x, e.y)) {
        const model::NodeRecord n = model::node_by_id(doc, *hit);
        // The section tool accepts the hit as parent just when it is a section, and otherwise
        // stays with the page; other tools take whatever layer the hit test returned.
        if (s.tools.current != Tool::section || (n && model::is_kind<model::Section>(n->kind))) parent = *hit;
    }
    // Built once, before the new layer exists, and handed on from step to step, so the shape being
    // drawn is not among its own snap targets.
    SnapContext snap = build_snap_context(doc, page, {}, geom::Affine::identity());
    if (auto r = begin_gesture(s, tool_label(s.tools.current)); !r) return r;
    s.tools.interaction = DrawShapeState{std::nullopt, std::move(snap), {e.x, e.y}, parent};
    return {};
}

EngineResult<void> draw_shape_step(Session& s, const CanvasPointerEvent& e, const DrawShapeState& state) {
    geom::Point p{e.x, e.y};
    std::vector<OverlayItem> guides;
    auto tab = current_tab(s);
    if (tab && (*tab)->view.snap_objects && !e.cmd && !e.ctrl) {
        SnapResult snapped = snap_point(state.snap, p, pixels(5, e.zoom));
        p.x += snapped.correction.x;
        p.y += snapped.correction.y;
        guides = std::move(snapped.items);
    }
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    if (!t.gesture) return fail(Message{"no gesture in progress"});
    const Snapshot base = t.gesture->document;
    model::Document doc = document_copy(*base);
    std::vector<NodeId> selection = t.gesture->selection;

    geom::Point start = state.start;
    // Rounding follows object snapping, so whole pixels win: 10.5 becomes 11 and -2.5 becomes -3.
    // Shift comes later and can bring fractions back into a line.
    if (t.view.snap_pixel) {
        start = {round_away(start.x), round_away(start.y)};
        p = {round_away(p.x), round_away(p.y)};
    }
    // The points are in page coordinates, but a node's transform is relative to its parent. The
    // inverse cancels the parent's own transform, so the shape lands where it was drawn even
    // inside a rotated parent.
    const geom::Affine to_parent = model::node_transform_to_page(doc, state.parent).inverse();
    const Tool tool = s.tools.current;
    ShapeSpec spec = shape_spec(tool);
    // The copy comes from the gesture's base, which lacks the layer of earlier steps, so neither
    // the id nor a numbered name moves on during the drag.
    const NodeId id = model::take_new_id(doc);
    std::string name = spec.numbered ? model::next_numbered_name(doc, spec.name) : std::string(spec.name);
    model::Node node = tool == Tool::section ? new_section_node(id, std::move(name), 0, 0)
                                             : model::new_node(id, spec.kind, std::move(name), 0, 0);
    geom::Vec2 d{p.x - start.x, p.y - start.y};
    if (model::is_kind<model::Line>(spec.kind)) {
        if (tool == Tool::arrow) node.stroke->cap_end = model::StrokeCap::lineArrow;
        // Shift turns the line to the nearest multiple of 45 degrees and keeps its length: (100,
        // 50) lies at about 27 degrees, so it becomes about (79, 79).
        if (e.shift) {
            const double a =
                std::round(std::atan2(d.y, d.x) / (std::numbers::pi / 4)) * std::numbers::pi * 0.25;
            const double len = std::hypot(d.x, d.y);
            d = {std::cos(a) * len, std::sin(a) * len};
        }
        // Alt makes the press point the middle: start (50, 50) with d (20, 0) becomes a line from
        // (30, 50) to (70, 50). Doubling after Shift keeps the snapped angle.
        if (e.alt) {
            start = {start.x - d.x, start.y - d.y};
            d = {2 * d.x, 2 * d.y};
        }
        node.width = std::hypot(d.x, d.y);
        node.height = 0;
        node.transform = to_parent * geom::Affine::translate(start.x, start.y) *
                         geom::Affine::rotate(std::atan2(d.y, d.x));
    } else {
        // Shift gives both sides the longer length and keeps their directions, so (30, -10)
        // becomes (30, -30).
        if (e.shift) {
            const double m = std::max(std::abs(d.x), std::abs(d.y));
            auto signed_m = [m](double c) { return std::isnan(c) ? c : std::copysign(m, c); };
            d = {signed_m(d.x), signed_m(d.y)};
        }
        const geom::Point q{start.x + d.x, start.y + d.y};
        // With Alt the first corner mirrors the pointer about the press point: start (50, 50) and
        // d (30, 20) span (20, 30) to (80, 70). Sorting the corners then keeps the size from going
        // negative on a drag up or left.
        const geom::Point first = e.alt ? geom::Point{start.x - d.x, start.y - d.y} : start;
        const geom::Point lo = min_corner(first, q), hi = max_corner(first, q);
        node.width = hi.x - lo.x;
        node.height = hi.y - lo.y;
        node.transform = to_parent * geom::Affine::translate(lo.x, lo.y);
    }
    if (auto r = model::insert_node(doc, std::move(node), state.parent); !r)
        return fail(engine_error_from_doc(r.error()));
    std::vector<model::NodeRecord> before;
    for (NodeId sel : selection)
        if (model::NodeRecord n = model::node_by_id(*base, sel)) before.push_back(std::move(n));
    selection = {id};
    unbind_edited_properties(doc, before);
    sync_document_after_edit(doc, *base);
    // Compared with the tab's document, which holds the previous step, not with the base; a step
    // that changes nothing leaves the revision alone.
    if (!document_snapshot_eq(doc, *t.document) || selection != t.selection) {
        t.document = make_snapshot(std::move(doc));
        t.selection = std::move(selection);
        normalize_selection(t);
        ++t.revision;
    }
    s.tools.overlay.guides = std::move(guides);
    // The start is stored unrounded, as pressed; the id tells the release that a step has drawn
    // something.
    s.tools.interaction = DrawShapeState{id, state.snap, state.start, state.parent};
    return {};
}

EngineResult<void> draw_shape_release(Session& s, const CanvasPointerEvent& e, const DrawShapeState& state) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const double z = e.zoom;
    // The limit is 3 screen pixels: 2 page units are a click at zoom 1 but a drag at zoom 2, where
    // they make 4.
    const bool dragged = state.created && std::hypot(e.x - state.start.x, e.y - state.start.y) * z >= 3;
    const Tool tool = s.tools.current;
    if (!dragged) {
        if (auto r = cancel_gesture(s); !r) return r;
        if (auto r = begin_gesture(s, tool_label(tool)); !r) return r;
        const ShapeSpec spec = shape_spec(tool);
        CanvasPointerEvent click = e;
        click.x = state.start.x + spec.click_w;
        click.y = state.start.y + spec.click_h;
        // The modifiers would change the default size: Shift would make a section 400 by 400
        // instead of 400 by 300, and Alt would double both sides.
        click.shift = false;
        click.alt = false;
        DrawShapeState fresh{std::nullopt, state.snap, state.start, state.parent};
        if (auto r = draw_shape_step(s, click, fresh); !r) {
            (void)cancel_gesture(s);
            s.tools.interaction = IdleState{};
            return r;
        }
    }
    std::optional<NodeId> created = state.created;
    // For a click the id comes from the state that draw_shape_step has just stored, so it must be
    // read before the interaction is reset below.
    if (const auto* step = std::get_if<DrawShapeState>(&s.tools.interaction); step && !dragged)
        created = step->created;
    s.tools.interaction = IdleState{};
    s.tools.overlay.guides.clear();
    if ((tool == Tool::frame || tool == Tool::section) && created) {
        // The new frame takes in the layers drawn over; part of the same undo step.
        DocumentTab& t = **tab;
        model::Document copy = document_copy(*t.document);
        // Adoption works on a copy, so a failure leaves the tab's document as drawn; the gesture
        // is still ended.
        if (auto r = adopt_enclosed_layers(copy, *created); !r) {
            (void)end_gesture(s);
            return r;
        }
        sync_document_after_edit(copy, *t.document);
        if (!document_snapshot_eq(copy, *t.document)) {
            t.document = make_snapshot(std::move(copy));
            ++t.revision;
        }
    }
    if (auto r = end_gesture(s); !r) return r;
    if (!s.prefs.keep_tool) set_tool(s, Tool::move);
    return {};
}

}  // namespace brendosta::engine
