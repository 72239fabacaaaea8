// The shape-builder tool: a stroke collects the regions it crosses and merges or removes them at the
// release; a click without regions selects like the move tool. And the rotation origin's handle, which
// the move and scale tools drag before anything else.

#include <algorithm>
#include <cmath>

#include "engine/canvas/rotation_origin.h"
#include "engine/cmd/tool/canvas_events.h"
#include "engine/dispatcher.h"
#include "engine/vector/shape_builder.h"
#include "model/hit_test.h"
#include "model/node_geometry.h"

namespace brendosta::engine {
namespace {

using geom::Point;

// Runs two pointer interactions whose state sits in s.tools.interaction. shape_builder_event opens
// a stroke on press, gathers region indices on drag and hands them with the selected ids to a
// command on release. The indices refer to the analysis of the current selection, which is fetched
// again for every event. origin_handle_event is meant to be asked first by its caller: an empty
// result means the event is not its own and should go on to the tool. This constant caps the
// region lookups for one drag event.
constexpr std::size_t kMaxStrokeSamples = 500;

json::Json id_list(const std::vector<NodeId>& ids) {
    json::Json out = json::Json::array();
    for (NodeId id : ids)
        out.push_back(id);
    return out;
}

json::Json index_list(const std::vector<std::size_t>& list) {
    json::Json out = json::Json::array();
    for (std::size_t i : list)
        out.push_back(json::json_uint(i));
    return out;
}

std::optional<std::size_t> region_at(const SharedShapeBuilderAnalysis& a, Point p) {
    // Without an analysis there are no regions, so presses and strokes find nothing and a short
    // one ends as a plain click.
    if (!a) return std::nullopt;
    return shape_builder_region_at(a->regions, p.x, p.y);
}

EngineResult<void> shape_builder_click(Session& s, const CanvasPointerEvent& e,
                                       const std::vector<NodeId>& selection) {
    auto tab = current_tab(s);
    if (!tab) return {};
    const model::Document& doc = *(*tab)->document;
    const auto hit = model::hit_test_page(doc, (*tab)->page, {e.x, e.y}, pixels(2, e.zoom));
    // A click on empty canvas leaves the selection as it is.
    if (!hit) return {};
    const NodeId target = model::click_selection_target(doc, *hit, selection, e.cmd);
    std::vector<NodeId> next = selection;
    // Shift toggles the target in the selection; otherwise the target replaces it.
    if (e.shift) {
        if (auto it = std::find(next.begin(), next.end(), target); it != next.end())
            next.erase(it);
        else
            next.push_back(target);
    } else {
        next = {target};
    }
    set_selection(s, std::move(next));
    return {};
}

// The nine points the origin sticks to: corners, edge midpoints, then the centre.
std::optional<std::array<Point, 9>> selection_box_anchors(const model::Document& doc,
                                                          std::span<const NodeId> ids) {
    auto box = model::nodes_page_bounds(doc, ids);
    if (!box) return std::nullopt;
    const double mx = (box->x0 + box->x1) / 2, my = (box->y0 + box->y1) / 2;
    // The order matters to origin_handle_event, which treats index 8 as the centre. For a box from
    // (0, 0) to (10, 20), index 4 is (5, 0) and index 8 is (5, 10).
    return std::array<Point, 9>{Point{box->x0, box->y0}, {box->x1, box->y0}, {box->x1, box->y1},
                                {box->x0, box->y1},      {mx, box->y0},      {box->x1, my},
                                {mx, box->y1},           {box->x0, my},      {mx, my}};
}

}  // namespace

EngineResult<void> shape_builder_event(Session& s, const CanvasPointerEvent& e) {
    std::vector<NodeId> selection;
    if (auto tab = current_tab(s)) selection = (*tab)->selection;
    SharedShapeBuilderAnalysis analysis;
    if (auto a = shape_builder_regions(s, selection)) analysis = *a;
    // Kept for the comparison at the end, which decides whether the canvas has to be redrawn.
    const std::vector<std::size_t> hover_before = s.tools.shape_builder_hover;
    const bool shown_before = s.tools.shape_builder_remove_shown;
    auto* stroke = std::get_if<ShapeBuilderStrokeState>(&s.tools.interaction);
    const Point p{e.x, e.y};
    switch (e.kind) {
        case CanvasPointerEventKind::Press: {
            const auto r = region_at(analysis, p);
            std::vector<std::size_t> first;
            if (r) first.push_back(*r);
            s.tools.shape_builder_hover = first;
            // Alt inverts the mode that is set, so Alt in remove mode merges. The choice is made
            // here and holds for the whole stroke, even if Alt changes before the release.
            s.tools.interaction =
                ShapeBuilderStrokeState{p, p, std::move(first), e.alt != s.tools.shape_builder_remove_mode};
            break;
        }
        case CanvasPointerEventKind::Drag: {
            if (!stroke) return {};
            const double zoom = std::max(e.zoom, 1e-6);
            const double distance = std::hypot(p.x - stroke->last.x, p.y - stroke->last.y);
            // One sample for about every 3 screen points, so a fast drag does not jump over narrow
            // regions. A move of 10 page units at zoom 2 gives 20 / 3, rounded up to 7 samples.
            const double wanted = std::ceil(zoom * distance / 3);
            // The clamp comes before the cast because converting an out-of-range double to an
            // integer is undefined; a non-finite count falls back to the cap. With at least one
            // sample, the pointer's own position is tested.
            const std::size_t n = std::isfinite(wanted)
                                      ? static_cast<std::size_t>(
                                            std::clamp(wanted, 1.0, static_cast<double>(kMaxStrokeSamples)))
                                      : kMaxStrokeSamples;
            for (std::size_t i = 1; i <= n; ++i) {
                const double t = static_cast<double>(i) / static_cast<double>(n);
                const Point q{stroke->last.x + (p.x - stroke->last.x) * t,
                              stroke->last.y + (p.y - stroke->last.y) * t};
                const auto r = region_at(analysis, q);
                // Each region enters once, in the order in which the stroke first crossed it.
                if (r &&
                    std::find(stroke->regions.begin(), stroke->regions.end(), *r) == stroke->regions.end())
                    stroke->regions.push_back(*r);
            }
            stroke->last = p;
            s.tools.shape_builder_hover = stroke->regions;
            break;
        }
        case CanvasPointerEventKind::Hover: {
            // A hover during a stroke must not replace the collected regions.
            if (stroke) break;
            s.tools.shape_builder_hover.clear();
            if (const auto r = region_at(analysis, p)) s.tools.shape_builder_hover.push_back(*r);
            break;
        }
        case CanvasPointerEventKind::Release:
        case CanvasPointerEventKind::DoubleClick: {
            if (!stroke) return {};
            // Moved out first, because setting the idle state destroys the stroke that the pointer
            // refers to. The state is also cleared before the command runs, so a failing command
            // does not leave a stroke open.
            const ShapeBuilderStrokeState done = std::move(*stroke);
            s.tools.interaction = IdleState{};
            s.tools.shape_builder_hover.clear();
            EngineResult<void> result;
            if (!done.regions.empty()) {
                auto r = execute_command(
                    s, done.remove ? "shapeBuilder.remove" : "shapeBuilder.merge",
                    json::Json{{"ids", id_list(selection)}, {"regions", index_list(done.regions)}});
                if (!r) return fail(r.error());
            } else if (std::hypot(p.x - done.start.x, p.y - done.start.y) * e.zoom < 3) {
                result = shape_builder_click(s, e, selection);
                if (!result) return result;
            }
            break;
        }
    }
    // Looked up again because the switch may have replaced the interaction, which leaves the
    // earlier pointer stale.
    const auto* now = std::get_if<ShapeBuilderStrokeState>(&s.tools.interaction);
    s.tools.shape_builder_remove_shown = now ? now->remove : e.alt != s.tools.shape_builder_remove_mode;
    // The revision moves just when the highlighted regions or the shown mode differ, so plain
    // pointer movement causes no needless update.
    if (s.tools.shape_builder_hover != hover_before || s.tools.shape_builder_remove_shown != shown_before)
        if (auto tab = current_tab(s)) ++(*tab)->revision;
    return {};
}

std::optional<EngineResult<void>> origin_handle_event(Session& s, const CanvasPointerEvent& e) {
    auto tab = current_tab(s);
    if (!tab) return std::nullopt;
    const DocumentTab& t = **tab;
    const bool dragging = std::holds_alternative<OriginDragState>(s.tools.interaction);
    std::optional<Point> origin;
    // The handle is not offered during text or vector editing.
    if (!t.text_edit && !t.vector_edit) origin = custom_rotation_origin(t);
    const double zoom = std::max(e.zoom, 1e-6);
    const bool on_handle = origin && std::hypot(e.x - origin->x, e.y - origin->y) * zoom <= 8;
    // A drag in progress keeps the events even when the pointer is away from the handle.
    if (!dragging && !on_handle) return std::nullopt;
    EngineResult<void> result;
    switch (e.kind) {
        case CanvasPointerEventKind::Press:
            if (dragging) return std::nullopt;
            s.tools.interaction = OriginDragState{};
            break;
        case CanvasPointerEventKind::Drag: {
            if (!dragging) return std::nullopt;
            std::optional<Point> next = Point{e.x, e.y};
            if (auto anchors = selection_box_anchors(*t.document, t.selection)) {
                std::optional<std::size_t> best;
                double best_d = 0;
                for (std::size_t i = 0; i < anchors->size(); ++i) {
                    const double d = std::hypot((*anchors)[i].x - e.x, (*anchors)[i].y - e.y) * zoom;
                    // Takes the nearest anchor within 5 screen points; on a tie the earlier one in
                    // the list stays.
                    if (d <= 5 && (!best || d < best_d)) {
                        best = i;
                        best_d = d;
                    }
                }
                // At the centre no point is passed on, rather than the centre's coordinates. Away
                // from all nine anchors the origin follows the pointer.
                if (best) next = *best == 8 ? std::nullopt : std::optional<Point>((*anchors)[*best]);
            }
            result = set_rotation_origin(s, next);
            break;
        }
        case CanvasPointerEventKind::Release:
            if (!dragging) return std::nullopt;
            s.tools.interaction = IdleState{};
            break;
        // Nothing changes here, but the event still counts as handled, so the tool below does not
        // react and the move cursor is shown.
        case CanvasPointerEventKind::Hover:
        case CanvasPointerEventKind::DoubleClick:
            break;
    }
    if (result) s.tools.cursor = {CursorKind::Move};
    return result;
}

}  // namespace brendosta::engine
