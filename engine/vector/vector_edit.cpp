/*
 * Opens, changes and closes vector edit mode, and holds the helpers its commands share. The mode
 * lives in the tab's vector_edit, while gesture, cursor and hover state live in the session's
 * tools and are reset when the tool changes or the mode ends. Starting the mode converts shapes
 * into vector networks, and a changed network is then rebased so that its layer's origin and size
 * match its bounds again. Parameter readers turn JSON into vertex indexes, falling back to the
 * selection where a command allows it.
 */
#include "engine/vector/vector_edit.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/history.h"
#include "engine/params/doc_errors.h"
#include "engine/params/params.h"
#include "engine/vector_edit_state.h"
#include "geom/affine.h"
#include "model/node_geometry.h"
#include "model/tree.h"
#include "model/vector_network_paths.h"
#include "render/outlines.h"

namespace brendosta::engine {
namespace {

// Fractions are cut off, so 2.7 becomes 2, but -0.5 is refused because the range is checked first.
// The negated comparisons also refuse NaN, which must not reach the cast.
std::optional<std::uint64_t> index_value(const json::Json& v) {
    if (v.is_boolean()) return std::nullopt;
    auto n = value_as_number(v);
    if (!n || !(*n >= 0) || !(*n < kMaxIndexParam)) return std::nullopt;
    return static_cast<std::uint64_t>(std::trunc(*n));
}

// The display name of a kind that can't be edited as a vector.
std::optional<std::string_view> refused_kind_name(const model::NodeKind& kind) {
    // The numbers are positions in the NodeKind variant: adding or moving an alternative there
    // means these cases have to follow.
    switch (kind.index()) {
        case 0:
            return "Page";
        case 1:
            return "Frame";
        case 2:
            return "Group";
        case 3:
            return "Section";
        case 10:
            return "Text";
        case 12:
            return "Component";
        case 13:
            return "Component set";
        case 14:
            return "Instance";
        case 15:
            return "Slice";
        default:
            return std::nullopt;
    }
}

// Vector itself is not listed; callers test for it separately because it needs no conversion.
bool convertible(const model::NodeKind& k) {
    return model::is_kind<model::Rectangle>(k) || model::is_kind<model::Ellipse>(k) ||
           model::is_kind<model::Polygon>(k) || model::is_kind<model::Star>(k) ||
           model::is_kind<model::Line>(k) || model::is_kind<model::BooleanOp>(k);
}

}  // namespace

EngineError not_in_vector_edit_error() {
    return Unavailable{"vector", "not in vector edit mode"};
}

// Returns a copy, which stays as it was when the tab changes later. Use vector_edit_mut to change
// the state.
EngineResult<VectorEditState> current_vector_edit(const Session& s) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    if (!(*tab)->vector_edit) return fail(not_in_vector_edit_error());
    return *(*tab)->vector_edit;
}

// The pointer leads into the tab, so it is dead once the mode ends or the tab goes away.
EngineResult<VectorEditState*> vector_edit_mut(Session& s) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    if (!(*tab)->vector_edit) return fail(not_in_vector_edit_error());
    return &*(*tab)->vector_edit;
}

// Touches only the session's tools; the tab's edit state, selection and document stay, so pointers
// into them remain good.
void reset_canvas_tool_state(Session& s) {
    s.tools.interaction = IdleState{};
    s.tools.cursor = {};
    s.tools.overlay = {};
    s.tools.vector_hover = {};
    s.tools.last_drag.reset();
}

// Leaves the document and the undo history alone. The higher revision marks the tab as changed.
EngineResult<void> end_vector_edit(Session& s) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    (*tab)->vector_edit.reset();
    ++(*tab)->revision;
    reset_canvas_tool_state(s);
    return {};
}

// The tool state is reset even when no tab is open and the call then fails. Outside vector edit
// mode the tool is not stored, yet the revision still rises.
EngineResult<void> set_vector_tool(Session& s, VectorTool tool) {
    reset_canvas_tool_state(s);
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    if (auto& st = (*tab)->vector_edit) {
        st->tool = tool;
        st->region_hover.reset();
        // The anchor is the pen's open end. Left in place under another tool, it would keep
        // transform_box_corners from giving a box.
        if (tool != VectorTool::pen) {
            st->anchor.reset();
            st->anchor_handle.reset();
        }
    }
    ++(*tab)->revision;
    return {};
}

// Works in two stages: with an open pen end the first call only drops that end and stays in the
// mode, and the next call leaves it.
EngineResult<void> escape_vector_edit(Session& s) {
    auto st = vector_edit_mut(s);
    if (!st) return fail(st.error());
    if ((*st)->anchor) {
        reset_canvas_tool_state(s);
        (*st)->anchor.reset();
        (*st)->anchor_handle.reset();
        // The tab can be used unchecked here, as vector_edit_mut has already found it.
        ++(*current_tab(s))->revision;
        return {};
    }
    return end_vector_edit(s);
}

// No list and an empty list are different answers: a missing or non-array value gives nullopt,
// while [] gives an empty vector. Unusable entries are left out silently, so [1, true, 2.9, -1]
// becomes {1, 2}.
std::optional<std::vector<std::uint64_t>> index_list_param(const json::Json& params, std::string_view key) {
    const json::Json* v = param_value(params, key);
    if (!v || !v->is_array()) return std::nullopt;
    std::vector<std::uint64_t> out;
    out.reserve(v->size());
    for (const json::Json& e : *v)
        if (auto i = index_value(e)) out.push_back(*i);
    return out;
}

std::optional<std::vector<model::HandleRef>> handle_list_param(const json::Json& params) {
    const json::Json* v = param_value(params, "handles");
    if (!v || !v->is_array()) return std::nullopt;
    std::vector<model::HandleRef> out;
    for (const json::Json& e : *v) {
        // The limit counts accepted handles, not array entries, so skipped ones do not use it up.
        if (out.size() >= kMaxHandleParams) break;
        // An entry is an index followed by a boolean; further elements are ignored.
        if (!e.is_array() || e.size() < 2 || !e[1].is_boolean()) continue;
        if (auto i = index_value(e[0])) out.push_back({*i, e[1].get<bool>()});
    }
    return out;
}

// Unlike the list readers, this one reports a bad value as an error. A fraction is cut off, and
// NaN fails the range check.
EngineResult<std::uint64_t> required_index_param(std::string_view command, const json::Json& params,
                                                 std::string_view key) {
    const json::Json* v = param_value(params, key);
    std::optional<double> n = v ? value_as_number(*v) : std::nullopt;
    if (!n) return invalid_params(command, fmt::format("`{}` must be a number", key));
    if (!(*n >= 0) || !(*n < kMaxIndexParam))
        return invalid_params(command, fmt::format("`{}` out of range", key));
    return static_cast<std::uint64_t>(std::trunc(*n));
}

// Gives the points a command works on, grouped by layer. Layers that end up without points get no
// entry, so the result can be empty without being an error.
EngineResult<std::vector<EditedPoints>> edited_points(const Session& s, const json::Json& params,
                                                      bool with_segment_ends) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    if (!(*tab)->vector_edit) return fail(not_in_vector_edit_error());
    const VectorEditState& st = *(*tab)->vector_edit;
    // An explicit list replaces the selection entirely and applies to the main layer only. Even an
    // empty list counts, giving one entry without points.
    if (auto listed = index_list_param(params, "vertices"))
        return std::vector<EditedPoints>{{st.layer, *listed}};
    std::vector<EditedPoints> out;
    for (const LayerSelection& sel : vector_selection_clone(st)) {
        std::vector<std::uint64_t> points;
        if (with_segment_ends) {
            // Segment ends can be looked up only in a network, so a layer that is no longer a
            // vector is passed over in this mode.
            const model::VectorNetwork* net = vector_network_of(*(*tab)->document, sel.layer);
            if (!net) continue;
            const std::vector<std::uint64_t> v(sel.selected_vertices.begin(), sel.selected_vertices.end());
            const std::vector<std::uint64_t> sg(sel.selected_segments.begin(), sel.selected_segments.end());
            points = model::vertices_with_segment_ends(*net, v, sg);
        } else {
            points.assign(sel.selected_vertices.begin(), sel.selected_vertices.end());
        }
        if (!points.empty()) out.push_back({sel.layer, std::move(points)});
    }
    return out;
}

// Covers the main layer's selection only; the points selected in `others` are not included.
std::vector<std::uint64_t> state_points_with_segment_ends(const model::VectorNetwork& network,
                                                          const VectorEditState& state) {
    const std::vector<std::uint64_t> v(state.selected_vertices.begin(), state.selected_vertices.end());
    const std::vector<std::uint64_t> sg(state.selected_segments.begin(), state.selected_segments.end());
    return model::vertices_with_segment_ends(network, v, sg);
}

// The smallest x and the smallest y are found separately and may come from different points: (0,
// 10) and (5, 0) give (0, 0). The result is in the space the layer's own transform leads to, not
// in the layer's local one.
std::optional<geom::Point> selected_points_top_left(const model::Document& doc,
                                                    const VectorEditState& state) {
    auto n = model::node_by_id(doc, state.layer);
    const auto* v = n ? std::get_if<model::Vector>(&n->kind) : nullptr;
    if (!v) return std::nullopt;
    std::optional<double> x;
    std::optional<double> y;
    for (std::uint64_t i : state_points_with_segment_ends(v->network, state)) {
        if (!v->network.valid_vertex(i)) continue;
        const geom::Point p = n->transform.apply(v->network.point(i));
        // A NaN taken as the first value would stay, since no later comparison with it is true.
        if (!std::isnan(p.x) && (!x || p.x < *x)) x = p.x;
        if (!std::isnan(p.y) && (!y || p.y < *y)) y = p.y;
    }
    // Also covers a selection without any valid vertex, where x and y were not set.
    if (!x || !y || !std::isfinite(*x) || !std::isfinite(*y)) return std::nullopt;
    return geom::Point{*x, *y};
}

// A null result covers both a missing layer and one of another kind. The pointer leads into `doc`
// and lives no longer than it.
const model::VectorNetwork* vector_network_of(const model::Document& doc, NodeId layer) {
    auto n = model::node_by_id(doc, layer);
    if (!n) return nullptr;
    const auto* v = std::get_if<model::Vector>(&n->kind);
    return v ? &v->network : nullptr;
}

// The kind is checked on the read-only node first, so node_mut is reached only for a vector layer.
EngineResult<model::VectorNetwork*> vector_network_mut(model::Document& doc, NodeId layer) {
    auto n = model::node_by_id(doc, layer);
    if (!n || !model::is_kind<model::Vector>(n->kind)) return fail(Message{"not a vector"});
    return &std::get<model::Vector>(model::node_mut(doc, layer)->kind).network;
}

// Moves the network so that its bounds start at (0, 0), and makes up for it in the layer's
// transform, so nothing moves on the page. Vertices from x = 5 to 15 become 0 to 10, the width
// becomes 10 and the transform gains a shift of 5. Call it after each change that can alter the
// bounds. A layer of another kind, an empty network or bounds that are not finite are left as they
// are, without an error.
EngineResult<void> rebase_vector_network(model::Document& doc, NodeId layer) {
    auto n = model::node_by_id(doc, layer);
    if (!n) return fail(NoSuchNode{layer});
    const auto* v = std::get_if<model::Vector>(&n->kind);
    if (!v) return {};
    auto bounds = model::vector_network_bounds(v->network);
    if (!bounds) return {};
    const double x0 = bounds->x0;
    const double y0 = bounds->y0;
    const double w = bounds->width();
    const double h = bounds->height();
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(w) || !std::isfinite(h)) return {};
    const bool shift = std::abs(x0) > 1e-9 || std::abs(y0) > 1e-9;
    // Returns before node_mut, so a network already in place causes no write.
    if (!shift && n->width == w && n->height == h) return {};
    model::Node* node = model::node_mut(doc, layer);
    if (shift) {
        // Only vertices are shifted: the handles are offsets from them and move along.
        for (model::Vertex& vx : std::get<model::Vector>(node->kind).network.vertices) {
            vx.x -= x0;
            vx.y -= y0;
        }
        // The shift goes on the right because it is in local units: it acts before the layer's own
        // rotation and scale, which exactly undoes the subtraction above.
        node->transform = node->transform * geom::Affine::translate(x0, y0);
    }
    node->width = w;
    node->height = h;
    return {};
}

// A delta has no position, so only the linear part is inverted: under a pure shift by (100, 50)
// the delta (3, 0) stays (3, 0), whereas page_point_to_local takes (100, 50) to (0, 0). The
// inverse is unchecked in both, so the transform must be invertible.
geom::Vec2 page_delta_to_local(const geom::Affine& page, geom::Vec2 d) {
    return model::inverse_unchecked(geom::linear_part(page)).apply(d);
}

geom::Point page_point_to_local(const geom::Affine& page, geom::Point p) {
    return model::inverse_unchecked(page).apply(p);
}

// Tells whether a transform squeezes the plane flat or nearly so, or holds values that are not
// finite; its inverse would be useless.
bool transform_degenerate(const geom::Affine& m) {
    const double det = m.determinant();
    return !std::isfinite(det) || std::abs(det) <= 1e-12;
}

// Replaces a shape by the network of its outline while keeping the node and its id. A layer that
// is a vector already succeeds unchanged. The checks that can refuse the layer all come before the
// first write.
EngineResult<void> convert_to_vector(model::Document& doc, NodeId layer) {
    auto n = model::node_by_id(doc, layer);
    if (!n) return fail(NoSuchNode{layer});
    if (model::is_kind<model::Vector>(n->kind)) return {};
    if (!convertible(n->kind)) {
        auto name = refused_kind_name(n->kind);
        return fail(Message{fmt::format("{} layers can't be edited as vectors", name.value_or("These"))});
    }
    auto outline = render::node_geometry(doc, *n);
    if (!outline) return fail(Message{"no outline"});
    model::VectorNetwork net = model::path_to_vector_network(outline->path);
    // Read now, because the kind is overwritten before the stroke is adjusted below.
    const bool line = model::is_kind<model::Line>(n->kind);
    // A line encloses no area, so it must not end up with anything to fill.
    if (line) net.regions.clear();
    // The regions have to carry the outline's fill rule, or holes it leaves open could be filled.
    if (outline->rule == render::FillRule::evenodd)
        for (model::Region& r : net.regions)
            r.winding = model::WindingRule::evenOdd;
    model::Node* w = model::node_mut(doc, layer);
    w->kind = model::Vector{std::move(net)};
    w->children.clear();
    if (line) w->stroke->align = model::StrokeAlign::center;
    w->corners = {};
    // The outline need not start at the layer's origin, so the new network gets its position and
    // size here.
    return rebase_vector_network(doc, layer);
}

// All or nothing: a single missing or refused layer gives nullopt, as does an empty list.
// Otherwise the ids come back in their order, duplicates included.
std::optional<std::vector<NodeId>> all_editable_as_vectors(const model::Document& doc,
                                                           std::span<const NodeId> ids) {
    if (ids.empty()) return std::nullopt;
    for (NodeId id : ids) {
        auto n = model::node_by_id(doc, id);
        if (!n || !(convertible(n->kind) || model::is_kind<model::Vector>(n->kind))) return std::nullopt;
    }
    return std::vector<NodeId>(ids.begin(), ids.end());
}

// Starts the mode on as many of the layers as possible. Refused layers are skipped, and the first
// error is reported only when no layer could be taken. The first layer taken becomes the main one
// and the rest go into `others` with empty selections.
EngineResult<void> begin_vector_edit(Session& s, std::span<const NodeId> ids) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    // Document, selection and page are kept from before the first conversion, so that one undo
    // step takes back all conversions together.
    const Snapshot before = t.document;
    const std::vector<NodeId> before_selection = t.selection;
    const NodeId before_page = t.page;
    std::vector<NodeId> taken;
    std::optional<EngineError> first_error;
    // The limit applies to positions in `ids`, so duplicates and refused layers use it up as well.
    for (std::size_t i = 0; i < ids.size() && i < kMaxVectorEditLayers; ++i) {
        const NodeId id = ids[i];
        if (std::find(taken.begin(), taken.end(), id) != taken.end()) continue;
        auto n = model::node_by_id(*t.document, id);
        if (n && model::is_kind<model::Vector>(n->kind)) {
            taken.push_back(id);
            continue;
        }
        if (!n) {
            if (!first_error) first_error = NoSuchNode{id};
            continue;
        }
        // Converted on a copy so that a refused layer leaves nothing half-changed.
        model::Document copy = *t.document;
        if (auto ok = convert_to_vector(copy, id); !ok) {
            if (!first_error) first_error = ok.error();
            continue;
        }
        // The next copy is made from this snapshot, so the conversions add up.
        t.document = make_snapshot(std::move(copy));
        taken.push_back(id);
    }
    if (taken.empty()) {
        t.document = before;
        if (first_error) return fail(*first_error);
        return invalid_params("vector.edit.begin", "select a shape");
    }
    VectorEditState st;
    st.layer = taken.front();
    for (std::size_t i = 1; i < taken.size(); ++i)
        st.others.push_back({{}, {}, taken[i]});
    t.vector_edit = std::move(st);
    // Refused layers and duplicates drop out of the selection here.
    t.selection = taken;
    t.text_edit.reset();
    ++t.revision;
    // Only a conversion replaces the snapshot, so entering the mode with layers that were vectors
    // already leaves no undo step.
    if (t.document != before) record_undo_step(s, t.id, "Edit vector", before, before_selection, before_page);
    return {};
}

// An empty optional means that the mode is not active, or no tab is open, and leaves the command
// to the caller; a failure inside the mode is returned as an error. The join covers the main layer
// only and clears its segment selection, while its vertex selection stays. No undo step is
// recorded here.
std::optional<CommandResult> join_in_vector_edit(Session& s, bool smooth) {
    auto st = current_vector_edit(s);
    if (!st) return std::nullopt;
    auto tab = current_tab(s);
    model::Document& doc = document_make_mut((*tab)->document);
    auto net = vector_network_mut(doc, st->layer);
    if (!net) return invalid_params("vector.join", "not a vector");
    const std::vector<std::uint64_t> points = state_points_with_segment_ends(**net, *st);
    const std::size_t joins = model::connect_vertices(**net, points, smooth);
    // Joining can change the bounds, so the layer's origin and size must be brought in line again.
    if (auto ok = rebase_vector_network(doc, st->layer); !ok) return fail(ok.error());
    (*tab)->vector_edit->selected_segments.clear();
    ++(*tab)->revision;
    return json::Json{{"joins", joins}};
}

// Empties the selections but keeps the layers being edited, the tool and the pen's anchor.
void clear_vector_selection(VectorEditState& st) {
    st.selected_vertices.clear();
    st.selected_segments.clear();
    st.selected_handles.clear();
    st.regions.clear();
    st.region_vertices.clear();
    for (LayerSelection& o : st.others) {
        o.selected_vertices.clear();
        o.selected_segments.clear();
    }
}

}  // namespace brendosta::engine
