/*
 * Adds, connects, deletes and cuts points in the networks of edited vector layers. A handler that
 * works on one network takes the writable network from the document, calls a `model::` operation
 * on it and rebases the layer before it looks at whether that operation succeeded. Deletions go
 * through `delete_points_in_layers`, which can span several layers, and the page-line form of cut
 * goes through `cut_along_line`, which can create new layers. Point and segment indexes are
 * positions in a network and shift when it changes, so the adding, deleting and cutting paths also
 * rewrite the selection kept in the tab's `vector_edit`.
 */
#include "engine/cmd/vector/point_structure.h"

#include <algorithm>
#include <cmath>

#include "engine/params/doc_errors.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "engine/vector/vector_edit.h"
#include "engine/vector_edit_state.h"
#include "model/node_geometry.h"
#include "model/tree.h"
#include "model/vector_network_edit.h"
#include "model/vector_network_faces.h"

namespace brendosta::engine {
namespace {

using json::Json;

Json index_array(const std::vector<std::uint64_t>& list) {
    Json out = Json::array();
    for (std::uint64_t i : list)
        out.push_back(json::json_uint(i));
    return out;
}

// The new or cut points become the only selected points.
EngineResult<void> set_selected_vertices(Session& s, const std::vector<std::uint64_t>& vertices) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    // Replaces only the active layer's points and segments; the selections of the other edited
    // layers stay as they are. With no vector edit open the lists are skipped, yet the revision
    // below still goes up.
    if (auto& st = (*tab)->vector_edit) {
        st->selected_vertices.assign(vertices.begin(), vertices.end());
        st->selected_segments.clear();
    }
    ++(*tab)->revision;
    return {};
}

// Splits one segment of the active layer at `t` and selects the new point. The segment index is
// checked for presence here, while whether such a segment exists is learned from the result of
// `split_segment_at`.
CommandResult add_vertex(Session& s, const Json& params) {
    constexpr std::string_view command = "vector.edit.addVertex";
    auto st = current_vector_edit(s);
    if (!st) return fail(st.error());
    auto segment = required_index_param(command, params, "segment");
    if (!segment) return fail(segment.error());
    double t = 0.5;
    // A missing, null or non-numeric `t` means the middle of the segment, 0.5.
    if (const Json* v = param_value(params, "t"); v && !v->is_null()) t = value_as_number(*v).value_or(0.5);
    auto doc = document_mut(s);
    if (!doc) return fail(doc.error());
    auto net = vector_network_mut(**doc, st->layer);
    if (!net) return fail(net.error());
    auto v = model::split_segment_at(**net, *segment, t);
    // The rebase comes before the check of `v`, so a rebase error is reported ahead of "no such
    // segment".
    if (auto ok = rebase_vector_network(**doc, st->layer); !ok) return fail(ok.error());
    if (!v) return invalid_params(command, "no such segment");
    if (auto ok = set_selected_vertices(s, {*v}); !ok) return fail(ok.error());
    return Json{{"vertex", json::json_uint(*v)}};
}

// Deletes points and bridges the gap they leave. `edited_points` decides which points of which
// layers are meant, and each of its entries becomes one group with an empty segment list.
CommandResult delete_heal(Session& s, const Json& params) {
    auto targets = edited_points(s, params, false);
    if (!targets) return fail(targets.error());
    std::vector<LayerSelection> groups;
    for (const EditedPoints& t : *targets)
        groups.push_back({{t.vertices.begin(), t.vertices.end()}, {}, t.layer});
    if (auto ok = delete_points_in_layers(s, groups, true); !ok) return fail(ok.error());
    return Json{{"ok", true}};
}

// Deletes without bridging the gaps.
CommandResult delete_points(Session& s, const Json& params) {
    auto st = current_vector_edit(s);
    if (!st) return fail(st.error());
    auto vertices = index_list_param(params, "vertices");
    auto segments = index_list_param(params, "segments");
    std::vector<LayerSelection> groups;
    // Passing either list turns the selection off as a source: `{segments: [3]}` deletes segment 3
    // and no selected point, because the absent `vertices` counts as empty. Passed indexes refer
    // to the active layer alone, while the selection can span all edited layers.
    if (!vertices && !segments) {
        groups = vector_selection_clone(*st);
    } else {
        const std::vector<std::uint64_t> v = vertices.value_or(std::vector<std::uint64_t>{});
        const std::vector<std::uint64_t> sg = segments.value_or(std::vector<std::uint64_t>{});
        groups.push_back({{v.begin(), v.end()}, {sg.begin(), sg.end()}, st->layer});
    }
    if (auto ok = delete_points_in_layers(s, groups, false); !ok) return fail(ok.error());
    return Json{{"ok", true}};
}

// Joins two existing points of the active layer. The point selection is left alone, since the new
// segment is reported only through its index in the result.
CommandResult connect(Session& s, const Json& params) {
    constexpr std::string_view command = "vector.edit.connect";
    auto st = current_vector_edit(s);
    if (!st) return fail(st.error());
    auto a = required_index_param(command, params, "a");
    if (!a) return fail(a.error());
    auto b = required_index_param(command, params, "b");
    if (!b) return fail(b.error());
    auto doc = document_mut(s);
    if (!doc) return fail(doc.error());
    auto net = vector_network_mut(**doc, st->layer);
    if (!net) return fail(net.error());
    auto seg = model::add_segment(**net, *a, *b);
    if (auto ok = rebase_vector_network(**doc, st->layer); !ok) return fail(ok.error());
    if (!seg) return invalid_params(command, "can't connect those points");
    return Json{{"segment", json::json_uint(*seg)}};
}

// Reads `[x, y]`. Elements after the second are ignored, so `[3, 4, 9]` gives (3, 4); a shorter
// array or a non-numeric coordinate gives no point.
std::optional<geom::Point> point_value(const Json* v) {
    if (!v || !v->is_array() || v->size() < 2) return std::nullopt;
    auto x = value_as_number((*v)[0]);
    auto y = value_as_number((*v)[1]);
    if (!x || !y) return std::nullopt;
    return geom::Point{*x, *y};
}

// Tries three forms in a fixed order: a page line, then a vertex, then a segment. A form whose
// parameters can't be read is passed over instead of refused, so `from` without a usable `to`
// falls through to `vertex`, and a non-numeric `vertex` falls through to `segment`, whose index is
// required.
CommandResult cut(Session& s, const Json& params) {
    constexpr std::string_view command = "vector.edit.cut";
    auto st = current_vector_edit(s);
    if (!st) return fail(st.error());
    auto from = point_value(param_value(params, "from"));
    auto to = point_value(param_value(params, "to"));
    if (from && to) {
        auto layers = cut_along_line(s, *from, *to);
        if (!layers) return fail(layers.error());
        return Json{{"layers", index_array(*layers)}};
    }
    if (const Json* vj = param_value(params, "vertex")) {
        if (auto n = value_as_number(*vj)) {
            // The range test must come before the cast, because converting a negative or too large
            // double to an unsigned integer is undefined. 2.7 becomes 2; -1, NaN and values from
            // `kMaxIndexParam` up become the largest 64-bit number, an index no network can reach.
            const std::uint64_t vertex = *n >= 0 && *n < kMaxIndexParam
                                             ? static_cast<std::uint64_t>(std::trunc(*n))
                                             : std::numeric_limits<std::uint64_t>::max();
            auto doc = document_mut(s);
            if (!doc) return fail(doc.error());
            auto net = vector_network_mut(**doc, st->layer);
            if (!net) return fail(net.error());
            const std::vector<std::uint64_t> list = model::disconnect_vertex(**net, vertex);
            if (auto ok = rebase_vector_network(**doc, st->layer); !ok) return fail(ok.error());
            // An empty list is how `disconnect_vertex` reports that the point could not be taken
            // apart.
            if (list.empty()) return invalid_params(command, "nothing to cut there");
            if (auto ok = set_selected_vertices(s, list); !ok) return fail(ok.error());
            return Json{{"vertices", index_array(list)}};
        }
    }
    auto segment = required_index_param(command, params, "segment");
    if (!segment) return fail(segment.error());
    double t = 0.5;
    if (const Json* v = param_value(params, "t")) t = value_as_number(*v).value_or(0.5);
    auto doc = document_mut(s);
    if (!doc) return fail(doc.error());
    auto net = vector_network_mut(**doc, st->layer);
    if (!net) return fail(net.error());
    auto vw = model::cut_segment_at(**net, *segment, t);
    if (auto ok = rebase_vector_network(**doc, st->layer); !ok) return fail(ok.error());
    if (!vw) return invalid_params(command, "nothing to cut there");
    // Both points reported by the cut are selected, so the caller can move either end.
    const std::vector<std::uint64_t> list{vw->first, vw->second};
    if (auto ok = set_selected_vertices(s, list); !ok) return fail(ok.error());
    return Json{{"vertices", index_array(list)}};
}

}  // namespace

// Works on one layer at a time: it sorts out which segments to delete directly, deletes them,
// finds the listed points again, deletes those and rebases. The indexes in a group must describe
// the network as it is on entry.
EngineResult<void> delete_points_in_layers(Session& s, const std::vector<LayerSelection>& groups, bool heal) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    for (const LayerSelection& g : groups) {
        auto net = vector_network_mut(doc, g.layer);
        if (!net) return fail(net.error());
        model::VectorNetwork& n = **net;
        std::vector<std::uint64_t> listed(g.selected_vertices.begin(), g.selected_vertices.end());
        // `binary_search` below needs sorted input.
        std::sort(listed.begin(), listed.end());
        std::vector<std::uint64_t> direct;
        // Segments that end at a listed point are left to `delete_vertices`. With point 4 listed,
        // segment 4–7 is skipped here and segment 5–6 goes into `direct`. Indexes that match no
        // segment are dropped.
        for (std::size_t sg : g.selected_segments) {
            if (!n.valid_segment(sg)) continue;
            const model::Segment& seg = n.segments[sg];
            if (!std::binary_search(listed.begin(), listed.end(), seg.a) &&
                !std::binary_search(listed.begin(), listed.end(), seg.b))
                direct.push_back(sg);
        }
        // Removing segments renumbers the vertices: the listed ones are found again by position.
        std::vector<geom::Point> positions;
        // The coordinates must be read before `delete_segments` runs, while the listed indexes
        // still fit the network. Indexes that match no point are dropped.
        for (std::uint64_t v : listed)
            if (n.valid_vertex(v)) positions.push_back(n.point(v));
        model::delete_segments(n, direct);
        std::vector<std::uint64_t> again;
        if (!positions.empty()) {
            std::map<std::pair<double, double>, std::uint64_t> first_at;
            // Goes from the highest index down so that the lowest index is written last and wins:
            // with points 3 and 8 both at (5, 5), the map holds 3. The `i-- > 0` form also ends at
            // once for an empty network.
            for (std::size_t i = n.vertices.size(); i-- > 0;)
                first_at[{n.vertices[i].x, n.vertices[i].y}] = i;
            // Coordinates are matched exactly, with no tolerance. A position that no longer has a
            // point, for example because it went away with its segments, is skipped.
            for (geom::Point p : positions)
                if (auto it = first_at.find({p.x, p.y}); it != first_at.end()) again.push_back(it->second);
        }
        model::delete_vertices(n, again, heal);
        if (auto ok = rebase_vector_network(doc, g.layer); !ok) return fail(ok.error());
    }
    // These lists hold indexes from before the deletion and would now name other points or none,
    // so they are emptied in the active layer and in `others`, along with the anchor.
    if (auto& st = (*tab)->vector_edit) {
        st->selected_vertices.clear();
        st->selected_segments.clear();
        st->selected_handles.clear();
        st->regions.clear();
        st->region_vertices.clear();
        for (LayerSelection& o : st->others) {
            o.selected_vertices.clear();
            o.selected_segments.clear();
        }
        st->anchor.reset();
        st->anchor_handle.reset();
    }
    ++(*tab)->revision;
    return {};
}

// Cuts first, then counts the connected pieces. The first piece stays in the original layer, whose
// id therefore survives, and each further piece goes into a copy of that layer placed after it.
// The result starts with the original layer, followed by the copies in sibling order.
EngineResult<std::vector<NodeId>> cut_along_line(Session& s, geom::Point from, geom::Point to) {
    constexpr std::string_view command = "vector.edit.cut";
    auto st = current_vector_edit(s);
    if (!st) return fail(st.error());
    auto tab = current_tab(s);
    model::Document& doc = document_make_mut((*tab)->document);
    const NodeId layer = st->layer;
    // The line arrives in page coordinates and the network is in the layer's own, so both ends are
    // converted with this transform before cutting.
    const geom::Affine page = model::node_transform_to_page(doc, layer);
    auto net = vector_network_mut(doc, layer);
    if (!net) return fail(net.error());
    const std::size_t cuts =
        model::cut_along_line(**net, page_point_to_local(page, from), page_point_to_local(page, to)).size();
    if (auto ok = rebase_vector_network(doc, layer); !ok) return fail(ok.error());
    if (cuts == 0) return invalid_params(command, "drag across a path to cut it");
    // A real copy, not a reference: the layer's own network is overwritten further down, and the
    // indexes in `groups` refer to this uncut-up state.
    const model::VectorNetwork whole = *vector_network_of(doc, layer);
    const auto groups = model::connected_vertex_groups(whole);
    std::vector<NodeId> out{layer};
    // A cut can leave everything connected, as when a closed outline is opened at one place. Then
    // no layer is added and only the original id is returned.
    if (groups.size() >= 2) {
        auto n = model::node_by_id(doc, layer);
        if (!n->parent) return invalid_params(command, "no parent");
        const NodeId parent = *n->parent;
        const std::size_t at = model::index_in_parent(doc, layer).value_or(0);
        std::vector<NodeId> copies;
        // Runs from the last piece to the first because every copy is inserted at `at + 1`. With
        // four pieces and the layer at 4, piece 3 lands at 5, piece 2 pushes it to 6, and piece 1
        // pushes both on, which leaves 1, 2, 3 at 5, 6, 7. Stopping at 1 keeps the unsigned
        // counter from wrapping and leaves piece 0 to the original layer.
        for (std::size_t g = groups.size() - 1; g >= 1; --g) {
            auto copy = model::copy_subtree_into(doc, layer, parent, at + 1);
            if (!copy) return fail(engine_error_from_doc(copy.error()));
            std::get<model::Vector>(model::node_mut(doc, *copy)->kind).network =
                model::extract_vertices(whole, groups[g]);
            if (auto ok = rebase_vector_network(doc, *copy); !ok) return fail(ok.error());
            copies.push_back(*copy);
        }
        // The ids were gathered from last to first; reversing puts them in the order of the
        // siblings.
        std::reverse(copies.begin(), copies.end());
        std::get<model::Vector>(model::node_mut(doc, layer)->kind).network =
            model::extract_vertices(whole, groups[0]);
        if (auto ok = rebase_vector_network(doc, layer); !ok) return fail(ok.error());
        out.insert(out.end(), copies.begin(), copies.end());
    }
    (*tab)->vector_edit->selected_vertices.clear();
    (*tab)->vector_edit->selected_segments.clear();
    ++(*tab)->revision;
    return out;
}

// Handles a whole stroke of points with one decision, so dragging twice through the same area
// doesn't undo itself. Points that hit no area have no say in that decision.
EngineResult<bool> paint_bucket(model::Document& doc, NodeId layer, const std::vector<geom::Point>& points) {
    auto net = vector_network_mut(doc, layer);
    if (!net) return fail(net.error());
    std::optional<std::uint8_t> mode;
    for (geom::Point p : points) {
        // Toggles until a point hits an area; the mode that comes back is then passed for the
        // remaining points. If the first hit fills, a second point in the same area fills again,
        // where another toggle would empty it.
        const std::uint8_t r = model::paint_bucket(**net, p.x, p.y, mode.value_or(model::kPaintBucketToggle));
        if (r != model::kPaintBucketMissed && !mode) mode = r;
    }
    if (auto ok = rebase_vector_network(doc, layer); !ok) return fail(ok.error());
    if (!mode) return invalid_params("vector.edit.paint", "click inside a closed area");
    const bool filled = *mode == model::kPaintBucketFill;
    model::Node* n = model::node_mut(doc, layer);
    // A filled area would show nothing on a layer without a visible fill, so it gets an opaque
    // light grey, 217 of 255 in each channel. The assignment replaces the whole list, including
    // any hidden fills.
    if (filled &&
        std::none_of(n->fills.begin(), n->fills.end(), [](const model::Paint& p) { return p.visible; })) {
        model::Paint fill;
        fill.kind = model::SolidPaint{model::Color{217 / 255.0f, 217 / 255.0f, 217 / 255.0f, 1}};
        n->fills = {fill};
    }
    return filled;
}

// The third string of each record describes the parameters that its handler reads, so the two have
// to change together.
std::vector<CommandRecord> point_structure_commands() {
    return {
        {"vector.edit.addVertex", "Add point", "{segment, t (0..1)}", add_vertex, true},
        {"vector.deleteHeal", "Delete and heal selection",
         "{vertices?} (default the selected points of every edited layer)", delete_heal, true},
        {"vector.edit.delete", "Delete points",
         "{vertices?, segments?} (default the selection in every edited layer)", delete_points, true},
        {"vector.edit.cut", "Cut path",
         "{segment, t?} | {vertex} | {from: [x, y], to: [x, y]} (page: cuts every path the line crosses; "
         "parts that "
         "come apart move to layers of their own)",
         cut, true},
        {"vector.edit.connect", "Connect points", "{a, b} (adds a straight segment)", connect, true},
    };
}

}  // namespace brendosta::engine
