/*
 * Moves the points and handles of layers in vector edit mode. Each command reads its parameters,
 * works out an offset or position, and edits the network inside change_layers, which rebases the
 * layer afterwards; position does the same steps by hand for the active layer. Moving vertices and
 * nudging can reach several edited layers, while the handle and bend commands act on the active
 * one. The main thing to keep straight is the coordinate space: networks are stored in layer
 * units, but some parameters arrive in page units or in the parent's coordinates.
 */
#include "engine/cmd/vector/point_commands.h"

#include <cmath>

#include "engine/params/params.h"
#include "engine/session.h"
#include "engine/vector/vector_edit.h"
#include "model/node_geometry.h"
#include "model/tree.h"
#include "model/vector_network_edit.h"

namespace brendosta::engine {
namespace {

using geom::Point;
using geom::Vec2;
using json::Json;

const Json kOk = Json{{"ok", true}};

// A missing key and a value that isn't a number both give the fallback without an error, so {"dy":
// 4} moves points straight down.
double number_or(const Json& params, std::string_view key, double fallback) {
    const Json* v = param_value(params, key);
    if (!v) return fallback;
    return value_as_number(*v).value_or(fallback);
}

bool bool_or(const Json& params, std::string_view key, bool fallback) {
    const Json* v = param_value(params, key);
    if (!v) return fallback;
    return value_as_bool(*v).value_or(fallback);
}

// Each listed vertex in range, once.
void move_each(model::VectorNetwork& net, const std::vector<std::uint64_t>& vertices, Vec2 d) {
    // Marks the vertices already moved. Without it the list [2, 2] with an offset of 5 would move
    // vertex 2 by 10.
    std::vector<char> done(net.vertices.size(), 0);
    for (std::uint64_t v : vertices) {
        // The range test must stand first, because it guards the read of done[v].
        if (v >= done.size() || done[v]) continue;
        done[v] = 1;
        net.vertices[v].x += d.x;
        net.vertices[v].y += d.y;
    }
}

// Changes every target layer in order and rebases it; the first error ends the command.
template <class Change>
CommandResult change_layers(Session& s, const std::vector<EditedPoints>& targets, Change change) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    // The network is fetched anew for each layer and isn't used after the rebase. Every change
    // made to a network here has to be followed by that rebase.
    for (const EditedPoints& t : targets) {
        auto net = vector_network_mut(doc, t.layer);
        if (!net) return fail(net.error());
        change(doc, t, **net);
        if (auto ok = rebase_vector_network(doc, t.layer); !ok) return fail(ok.error());
    }
    return kOk;
}

// The offset is in local units and goes to each layer unconverted. In a layer scaled by 2, a dx of
// 10 therefore shows as 20 on the page; nudge is the command that works in page units.
CommandResult move_vertices(Session& s, const Json& params) {
    auto targets = edited_points(s, params, true);
    if (!targets) return fail(targets.error());
    const Vec2 d{number_or(params, "dx", 0), number_or(params, "dy", 0)};
    return change_layers(s, *targets,
                         [&](model::Document&, const EditedPoints& t, model::VectorNetwork& net) {
                             move_each(net, t.vertices, d);
                         });
}

// Passes an empty object instead of its parameters, so it acts on the selected points even if the
// caller sends a vertex list.
CommandResult nudge(Session& s, const Json& params) {
    auto targets = edited_points(s, Json::object(), true);
    if (!targets) return fail(targets.error());
    const Vec2 d{number_or(params, "dx", 0), number_or(params, "dy", 0)};
    return change_layers(
        s, *targets, [&](model::Document& doc, const EditedPoints& t, model::VectorNetwork& net) {
            // Converted per layer, because each may have its own transform: a page offset of 10 is
            // 5 in a layer scaled by 2 and 10 in an unscaled one, so the points move together on
            // screen.
            const Vec2 local = page_delta_to_local(model::node_transform_to_page(doc, t.layer), d);
            // A transform that can't be inverted, such as a scale of 0, may give no finite offset;
            // the points then stay put rather than take on NaN or infinity.
            if (std::isfinite(local.x) && std::isfinite(local.y)) move_each(net, t.vertices, local);
        });
}

// Moves the selected points of the active layer so that their top-left lands on the target. The
// current top-left is measured before anything changes, and an empty selection is an error.
CommandResult position(Session& s, const Json& params) {
    auto st = current_vector_edit(s);
    if (!st) return fail(st.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    auto top_left = selected_points_top_left(*(*tab)->document, *st);
    if (!top_left) return invalid_params("vector.edit.position", "select points");
    // A coordinate left out keeps its current value: from a top-left of (10, 20), {"x": 30} gives
    // the target (30, 20).
    const Point target{number_or(params, "x", top_left->x), number_or(params, "y", top_left->y)};
    model::Document& doc = document_make_mut((*tab)->document);
    auto net = vector_network_mut(doc, st->layer);
    if (!net) return fail(net.error());
    const geom::Affine inv = model::inverse_unchecked(model::node_by_id(doc, st->layer)->transform);
    // Both points are in the parent's coordinates, and subtracting them after the inverse cancels
    // the layer's translation. A move from (10, 20) to (30, 20) in a layer scaled by 2 gives the
    // local offset (10, 0).
    const Vec2 d = inv.apply(target) - inv.apply(*top_left);
    if (std::isfinite(d.x) && std::isfinite(d.y))
        move_each(**net, state_points_with_segment_ends(**net, *st), d);
    if (auto ok = rebase_vector_network(doc, st->layer); !ok) return fail(ok.error());
    return kOk;
}

// Required numbers are read before the document is touched, so a bad parameter changes nothing. An
// index that names no segment passes this stage and leaves the network as it is, with an ok reply.
CommandResult set_handle(Session& s, const Json& params) {
    constexpr std::string_view command = "vector.edit.setHandle";
    auto st = current_vector_edit(s);
    if (!st) return fail(st.error());
    auto segment = required_index_param(command, params, "segment");
    if (!segment) return fail(segment.error());
    const bool start = bool_or(params, "start", true);
    auto x = required_number_param(command, params, "x");
    if (!x) return fail(x.error());
    auto y = required_number_param(command, params, "y");
    if (!y) return fail(y.error());
    const bool independent = bool_or(params, "independent", false);
    return change_layers(
        s, {{st->layer, {}}}, [&](model::Document&, const EditedPoints&, model::VectorNetwork& net) {
            if (!net.valid_segment(*segment)) return;
            // The handle belongs to the vertex at its own end of the segment: a at the start, b at
            // the end.
            const std::uint64_t v = start ? net.segments[*segment].a : net.segments[*segment].b;
            if (!net.valid_vertex(v)) return;
            // Tangents are stored relative to their vertex, whereas x and y give a local position.
            // For a vertex at (10, 10) and a handle at (14, 7) the tangent is (4, -3).
            model::set_segment_tangent(net, {*segment, start}, *x - net.vertices[v].x, *y - net.vertices[v].y,
                                       independent);
        });
}

CommandResult move_handles(Session& s, const Json& params) {
    auto st = current_vector_edit(s);
    if (!st) return fail(st.error());
    auto listed = handle_list_param(params);
    // Listed handles replace the selected ones for this call; the selection itself isn't changed.
    const std::vector<model::HandleRef> handles = listed ? *listed : st->selected_handles;
    if (handles.empty()) return invalid_params("vector.edit.moveHandles", "select handles");
    const Vec2 d{number_or(params, "dx", 0), number_or(params, "dy", 0)};
    const bool independent = bool_or(params, "independent", false);
    return change_layers(
        s, {{st->layer, {}}}, [&](model::Document& doc, const EditedPoints& t, model::VectorNetwork& net) {
            // The offset comes in page units, so it is converted as in nudge.
            const Vec2 local = page_delta_to_local(model::node_transform_to_page(doc, t.layer), d);
            model::move_handles(net, handles, local.x, local.y, independent);
        });
}

// Bends the segment so that it passes through the given page point at parameter t, which is the
// middle, 0.5, unless given.
CommandResult bend(Session& s, const Json& params) {
    constexpr std::string_view command = "vector.edit.bend";
    auto st = current_vector_edit(s);
    if (!st) return fail(st.error());
    auto segment = required_index_param(command, params, "segment");
    if (!segment) return fail(segment.error());
    const double t = number_or(params, "t", 0.5);
    auto x = required_number_param(command, params, "x");
    if (!x) return fail(x.error());
    auto y = required_number_param(command, params, "y");
    if (!y) return fail(y.error());
    return change_layers(
        s, {{st->layer, {}}}, [&](model::Document& doc, const EditedPoints& l, model::VectorNetwork& net) {
            // This is a position and not an offset, so the translation counts: in an unscaled
            // layer at page (100, 50), the page point (130, 60) is (30, 10) locally.
            const Point p = page_point_to_local(model::node_transform_to_page(doc, l.layer), {*x, *y});
            model::bend_segment(net, *segment, t, p.x, p.y);
        });
}

}  // namespace

// The arrow keys run vector.edit.nudge by this id, so the two must stay equal.
std::vector<CommandRecord> point_commands() {
    return {
        {"vector.edit.moveVertices", "Move points",
         "{vertices?, dx, dy} (local units; default the selected points of every edited layer)",
         move_vertices, true},
        {"vector.edit.nudge", "Nudge points",
         "{dx, dy} (page units; the selected points of every edited layer)", nudge, true},
        {"vector.edit.position", "Point position",
         "{x?, y?} (the selected points' top-left, in the parent's coordinates)", position, true},
        {"vector.edit.setHandle", "Set handle", "{segment, start (bool), x, y (local), independent?}",
         set_handle, true},
        {"vector.edit.moveHandles", "Move handles",
         "{dx, dy (page units), handles?: [[segment, start], ...] (default the selected handles), "
         "independent?}",
         move_handles, true},
        {"vector.edit.bend", "Bend segment",
         "{segment, t (0..1), x, y (page point the curve passes through)}", bend, true},
    };
}

}  // namespace brendosta::engine
