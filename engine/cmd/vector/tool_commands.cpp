/*
 * Runs the pen, paint bucket, eraser and lasso of vector edit mode and lists them as command
 * records. Each handler first fetches the current edit state, failing if there is none, and then
 * reads its parameters. Paint, erase and pen take the mutable document and use the layer's
 * transform to turn page points into layer coordinates before touching the network; lasso and
 * penEnd change only the tab's edit state. Pen calls are linked by `anchor` and `anchor_handle` in
 * that state, which hold the path's open end from one click to the next.
 */
#include "engine/cmd/vector/tool_commands.h"

#include <algorithm>
#include <cmath>

#include "engine/cmd/vector/point_structure.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "engine/vector/vector_edit.h"
#include "engine/vector/vector_hits.h"
#include "model/node_geometry.h"
#include "model/vector_network_edit.h"

namespace brendosta::engine {
namespace {

using geom::Point;
using geom::Vec2;
using json::Json;

// Points past these limits are dropped without an error, and entries that don't read as points
// don't count towards them.
inline constexpr std::size_t kMaxPaintPoints = 10000;
inline constexpr std::size_t kMaxErasePoints = 10000;
inline constexpr std::size_t kMaxLassoPoints = 100000;

// [[x, y], ...]: entries whose first two members read as numbers, in order, at most `limit`.
std::optional<std::vector<Point>> points_param(const Json& params, std::size_t limit) {
    const Json* v = param_value(params, "points");
    // Nullopt means no usable list, which sends paint to x and y. An empty array gives an empty
    // list instead; lasso and erase treat the two alike.
    if (!v || !v->is_array()) return std::nullopt;
    std::vector<Point> out;
    for (const Json& e : *v) {
        if (out.size() >= limit) break;
        if (!e.is_array() || e.size() < 2) continue;
        auto x = value_as_number(e[0]);
        auto y = value_as_number(e[1]);
        if (x && y) out.push_back({*x, *y});
    }
    return out;
}

Json index_array(const std::vector<std::uint64_t>& list) {
    Json out = Json::array();
    for (std::uint64_t i : list)
        out.push_back(json::json_uint(i));
    return out;
}

CommandResult pen(Session& s, const Json& params) {
    constexpr std::string_view command = "vector.edit.pen";
    auto st = current_vector_edit(s);
    if (!st) return fail(st.error());
    auto x = required_number_param(command, params, "x");
    if (!x) return fail(x.error());
    auto y = required_number_param(command, params, "y");
    if (!y) return fail(y.error());
    // Both parts default to 0, so a click without a drag places a point without handles.
    const Vec2 drag{number_param(params, "dx").value_or(0), number_param(params, "dy").value_or(0)};
    auto result = pen_point(s, {*x, *y}, drag);
    if (!result) return fail(result.error());
    // Null is a successful reply: no point was placed, for example because the click on the open
    // end finished the path.
    return Json{{"vertex", *result ? json::json_uint(**result) : Json()}};
}

CommandResult pen_end(Session& s, const Json&) {
    auto st = current_vector_edit(s);
    if (!st) return fail(st.error());
    DocumentTab& tab = **current_tab(s);
    // Both go together, since the handle only has meaning for its anchor. The next pen click then
    // starts a path of its own; the selection is left alone.
    tab.vector_edit->anchor.reset();
    tab.vector_edit->anchor_handle.reset();
    ++tab.revision;
    return Json{{"ok", true}};
}

CommandResult paint(Session& s, const Json& params) {
    constexpr std::string_view command = "vector.edit.paint";
    auto st = current_vector_edit(s);
    if (!st) return fail(st.error());
    std::vector<Point> page;
    // A list takes priority over x and y, even when it is empty.
    if (auto listed = points_param(params, kMaxPaintPoints)) {
        page = std::move(*listed);
    } else {
        auto x = required_number_param(command, params, "x");
        if (!x) return fail(x.error());
        auto y = required_number_param(command, params, "y");
        if (!y) return fail(y.error());
        page.push_back({*x, *y});
    }
    // Asked for only once the parameters have been read, so a bad call fails before the mutable
    // document is taken.
    auto doc = document_mut(s);
    if (!doc) return fail(doc.error());
    const geom::Affine m = model::node_transform_to_page(**doc, st->layer);
    std::vector<Point> local;
    for (Point p : page)
        local.push_back(page_point_to_local(m, p));
    auto filled = paint_bucket(**doc, st->layer, local);
    if (!filled) return fail(filled.error());
    return Json{{"filled", *filled}};
}

CommandResult lasso(Session& s, const Json& params) {
    auto st = current_vector_edit(s);
    if (!st) return fail(st.error());
    // Missing points become an empty polygon, so without `add` such a call just clears the
    // selection.
    const std::vector<Point> polygon = points_param(params, kMaxLassoPoints).value_or(std::vector<Point>{});
    DocumentTab& tab = **current_tab(s);
    bool add = false;
    if (const Json* a = param_value(params, "add")) add = value_as_bool(*a).value_or(false);
    VectorEditState& state = *tab.vector_edit;
    auto inside = [&](NodeId layer) { return vertices_in_page_polygon(*tab.document, layer, polygon); };
    // Hits are gathered for each layer before the selection changes. `others` runs parallel to
    // state.others, and the loop further down pairs them by index.
    const std::vector<std::uint64_t> active = inside(state.layer);
    std::vector<std::vector<std::uint64_t>> others;
    for (const LayerSelection& o : state.others)
        others.push_back(inside(o.layer));
    if (!add) {
        state.selected_vertices.clear();
        state.selected_segments.clear();
        state.selected_handles.clear();
        state.regions.clear();
        state.region_vertices.clear();
        for (LayerSelection& o : state.others) {
            o.selected_vertices.clear();
            o.selected_segments.clear();
        }
    }
    // Appends the vertices that weren't selected before and keeps the earlier order. The lookup
    // uses a sorted copy because `to` itself may be unsorted: {4} plus {1, 2, 3, 4} gives {4, 1,
    // 2, 3}.
    auto append = [](std::vector<std::size_t>& to, const std::vector<std::uint64_t>& from) {
        std::vector<std::size_t> had = to;
        std::sort(had.begin(), had.end());
        for (std::uint64_t v : from)
            if (!std::binary_search(had.begin(), had.end(), v)) to.push_back(v);
    };
    append(state.selected_vertices, active);
    Json layers =
        Json::array({Json{{"id", json::json_uint(state.layer)}, {"vertices", index_array(active)}}});
    for (std::size_t i = 0; i < state.others.size(); ++i) {
        append(state.others[i].selected_vertices, others[i]);
        layers.push_back(
            Json{{"id", json::json_uint(state.others[i].layer)}, {"vertices", index_array(others[i])}});
    }
    ++tab.revision;
    // `vertices` repeats the active layer's hits, the first entry of `layers`. Both report what
    // the lasso caught, not the whole selection after an add.
    return Json{{"layers", std::move(layers)}, {"vertices", index_array(active)}};
}

CommandResult erase(Session& s, const Json& params) {
    auto st = current_vector_edit(s);
    if (!st) return fail(st.error());
    double radius = 8;
    // A radius that doesn't read as a number falls back to 8, the same as leaving it out.
    if (const Json* r = param_value(params, "radius")) radius = value_as_number(*r).value_or(8);
    const std::vector<Point> page = points_param(params, kMaxErasePoints).value_or(std::vector<Point>{});
    auto doc = document_mut(s);
    if (!doc) return fail(doc.error());
    const geom::Affine m = model::node_transform_to_page(**doc, st->layer);
    auto net = vector_network_mut(**doc, st->layer);
    if (!net) return fail(net.error());
    // The root of the determinant is the layer's average scale: a layer scaled by 2 has
    // determinant 4, so a page radius of 8 becomes 4. The floor of 1e-9 avoids dividing by zero
    // when the layer is flattened.
    const double local_radius =
        std::clamp(radius, 0.01, 100000.0) / std::max(std::sqrt(std::abs(m.determinant())), 1e-9);
    std::vector<Point> local;
    local.reserve(page.size());
    for (Point p : page)
        local.push_back(page_point_to_local(m, p));
    const bool changed = model::erase_along(**net, local, local_radius);
    // Erasing can change the network's extent, so the layer's origin and size are brought back in
    // line. This comes after the points were converted, since `m` describes the layer as it was.
    if (auto ok = rebase_vector_network(**doc, st->layer); !ok) return fail(ok.error());
    DocumentTab& tab = **current_tab(s);
    // The stored indices refer to the network before the erase, so they are dropped, even if the
    // brush changed nothing.
    tab.vector_edit->selected_vertices.clear();
    tab.vector_edit->selected_segments.clear();
    ++tab.revision;
    return Json{{"changed", changed}};
}

}  // namespace

// Places or connects one pen point and returns the vertex used, or nullopt if the click placed
// none. What it does depends on what lies under the page point and on whether the path has an open
// end.
EngineResult<std::optional<std::uint64_t>> pen_point(Session& s, Point page, Vec2 drag, double radius) {
    auto st = current_vector_edit(s);
    if (!st) return fail(st.error());
    auto doc = document_mut(s);
    if (!doc) return fail(doc.error());
    // Taken before the rebase at the end, which may move the layer's origin; the drag and the
    // click must use the same transform as the hit test.
    const geom::Affine m = model::node_transform_to_page(**doc, st->layer);
    const std::optional<VectorHit> hit = hit_test_layer(**doc, *st, page, radius);
    auto net = vector_network_mut(**doc, st->layer);
    if (!net) return fail(net.error());
    std::optional<Vec2> handle;
    const Vec2 local_drag = page_delta_to_local(m, drag);
    // A drag this short, or one that doesn't map to finite numbers, is treated as a plain click.
    if (std::isfinite(local_drag.x) && std::isfinite(local_drag.y) && local_drag.length() > 1e-9)
        handle = local_drag;
    // Other edits may have removed the vertex since the last click. An index that is no longer
    // valid is ignored, and the click starts a new path.
    const std::optional<std::uint64_t> anchor = st->anchor && (*net)->valid_vertex(*st->anchor)
                                                    ? std::optional<std::uint64_t>(*st->anchor)
                                                    : std::nullopt;
    std::optional<std::uint64_t> placed;
    std::optional<std::uint64_t> next_anchor;
    std::optional<Vec2> next_handle;
    // Both stay null for a miss and for any other kind of hit, which then ends up in the branch
    // that adds a new point.
    const auto* on_vertex = hit ? std::get_if<VectorHitVertex>(&*hit) : nullptr;
    const auto* on_segment = hit ? std::get_if<VectorHitSegment>(&*hit) : nullptr;
    if (on_vertex && anchor && on_vertex->index == *anchor) {
        // Clicking the open end ends the path.
    } else if (on_vertex && !anchor) {
        // Picks up an existing vertex as the open end without changing the network. The drag isn't
        // kept as a handle here.
        placed = next_anchor = on_vertex->index;
    } else if (on_vertex) {
        model::pen_step(**net, model::PenToVertex{*anchor, on_vertex->index}, st->anchor_handle, handle);
        placed = next_anchor = on_vertex->index;
        next_handle = handle;
    } else if (on_segment) {
        auto r = model::pen_step(**net, model::PenOnSegment{on_segment->seg, on_segment->t, anchor},
                                 st->anchor_handle, handle);
        // If the step changed nothing, no vertex is recorded, so the path ends here too.
        if (r.changed) placed = next_anchor = r.vertex;
    } else {
        const Point local = page_point_to_local(m, page);
        // A point without finite layer coordinates adds nothing, and the open end is dropped
        // below.
        if (std::isfinite(local.x) && std::isfinite(local.y)) {
            auto r = model::pen_step(**net, model::PenNewPoint{local, anchor}, st->anchor_handle, handle);
            placed = next_anchor = r.vertex;
            next_handle = handle;
        }
    }
    if (auto ok = rebase_vector_network(**doc, st->layer); !ok) return fail(ok.error());
    DocumentTab& tab = **current_tab(s);
    VectorEditState& state = *tab.vector_edit;
    state.anchor = next_anchor;
    // A handle is never stored without its anchor. It is an offset, so the rebase shifting the
    // network's origin doesn't affect it.
    state.anchor_handle = next_anchor ? next_handle : std::nullopt;
    // Selects just the placed point. When a click only ends the path, the vertex and segment
    // selections stay as they were.
    if (placed) {
        state.selected_vertices = {*placed};
        state.selected_segments.clear();
    }
    ++tab.revision;
    return placed;
}

// The last value of a record is true for the three commands that take the mutable document, and
// false for lasso and penEnd, which change only the edit state.
std::vector<CommandRecord> vector_tool_commands() {
    return {
        {"vector.edit.paint", "Paint bucket",
         "{x, y} | {points: [[x, y], ...]} (page points: fills or unfills the closed area under the first, "
         "and does "
         "the same to the areas under the rest, like a drag)",
         paint, true},
        {"vector.edit.erase", "Erase",
         "{points: [[x, y], ...] (page), radius? (page units, default 8)} — removes the parts of paths the "
         "brush "
         "passes over",
         erase, true},
        {"vector.edit.lasso", "Lasso select", "{points: [[x, y], ...] (page), add?}", lasso, false},
        {"vector.edit.pen", "Pen point",
         "{x, y (page), dx?, dy? (handle drag)} — continues from the pen's open end; clicking a point "
         "connects to it",
         pen, true},
        {"vector.edit.penEnd", "End pen path", "{}", pen_end, false},
    };
}

}  // namespace brendosta::engine
