/*
 * Runs vector edit mode through two entry points: a table of commands, and a key handler that
 * turns key presses into tool changes or into commands run by id. Both work on one
 * VectorEditState, made of an active layer with its full selection and a list of other edited
 * layers that keep just their vertices and segments. Reporting reads the state through
 * current_vector_edit, while the selection commands write through vector_edit_mut and then raise
 * the tab's revision. Apart from begin and end, the commands first fetch this state and return its
 * error when there is none, so begin has to come before them.
 */
#include "engine/cmd/vector/mode_commands.h"

#include <algorithm>
#include <cmath>

#include "base/enum_names.h"
#include "engine/dispatcher.h"
#include "engine/params/params.h"
#include "engine/reports/report_json.h"
#include "engine/session.h"
#include "engine/vector/vector_edit.h"
#include "engine/vector/vector_hits.h"
#include "engine/vector/width_handles.h"
#include "engine/vector_edit_state.h"
#include "model/json/vector_network_codec.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using json::Json;

// An empty list gives an empty array, not null, so callers of the report can loop over the value
// without a check.
Json index_array(const std::vector<std::size_t>& list) {
    Json out = Json::array();
    for (std::size_t i : list)
        out.push_back(json::json_uint(i));
    return out;
}

// Null stands for "no index", which keeps it apart from index 0.
Json optional_index(const std::optional<std::size_t>& i) {
    return i ? json::json_uint(*i) : Json();
}

// Each handle becomes a pair such as [3, true], the handle at the start of segment 3. This is the
// shape the `handles` parameter of vector.edit.select is documented to take, so a reported list
// can be sent back.
Json handle_array(const std::vector<model::HandleRef>& handles) {
    Json out = Json::array();
    for (const model::HandleRef& h : handles)
        out.push_back(Json::array({json::json_uint(h.segment), h.start}));
    return out;
}

// The active layer comes first and the others follow in their stored order; the help text of
// vector.edit.begin promises the same order.
Json layers_of(const VectorEditState& st) {
    Json out = Json::array({json::json_uint(st.layer)});
    for (const LayerSelection& o : st.others)
        out.push_back(json::json_uint(o.layer));
    return out;
}

// Takes the layers from the parameters or else the selection, starts the mode, then reads the
// state back, because the active layer in the reply comes from that state and not from the ids
// passed in.
CommandResult begin(Session& s, const Json& params) {
    const std::vector<NodeId> ids = ids_or_selection(s, params);
    if (auto ok = begin_vector_edit(s, ids); !ok) return fail(ok.error());
    auto st = current_vector_edit(s);
    if (!st) return fail(st.error());
    return Json{{"id", json::json_uint(st->layer)}, {"layers", layers_of(*st)}};
}

CommandResult end(Session& s, const Json&) {
    if (auto ok = end_vector_edit(s); !ok) return fail(ok.error());
    return Json{{"ok", true}};
}

// Collects the whole edit state into one object. Handles, regions and width points belong to the
// active layer; the other layers report segments and vertices alone, since that is what their
// record stores.
CommandResult state_report(Session& s, const Json&) {
    auto st = current_vector_edit(s);
    if (!st) return fail(st.error());
    const model::Document& doc = *(*current_tab(s))->document;
    const model::VectorNetwork* net = vector_network_of(doc, st->layer);
    // One mirroring name per vertex, at the vertex's own index; the array stays empty when the
    // active layer has no network.
    Json mirroring = Json::array();
    if (net)
        for (std::size_t i = 0; i < net->vertices.size(); ++i)
            mirroring.push_back(std::string(base::name_of(model::vertex_mirroring(*net, i))));
    Json others = Json::array();
    for (const LayerSelection& o : st->others)
        others.push_back(Json{{"id", json::json_uint(o.layer)},
                              {"segments", index_array(o.selected_segments)},
                              {"vertices", index_array(o.selected_vertices)}});
    auto overlay = vector_edit_overlay(doc, *st);
    Json o = Json::object();
    o["handles"] = handle_array(st->selected_handles);
    o["id"] = json::json_uint(st->layer);
    o["layers"] = layers_of(*st);
    o["mirroring"] = std::move(mirroring);
    o["network"] = net ? model::json::vector_network_to_value(*net) : Json();
    o["others"] = std::move(others);
    o["overlay"] = overlay ? serialize_vector_edit_state(*overlay) : Json();
    o["regionHover"] = optional_index(st->region_hover);
    o["regionVertices"] = index_array(st->region_vertices);
    o["regions"] = index_array(st->regions);
    // The enum value is the index into the name table, so the table must list the names in the
    // order of the VectorTool values.
    o["tool"] = std::string(kVectorToolNames[static_cast<std::size_t>(st->tool)]);
    o["widthPoint"] = optional_index(st->width_point);
    o["widthPoints"] = width_point_handles_to_value(width_point_handles(doc, *st, 1));
    // JSON has no form for NaN or infinity, so the finished report goes through this filter last,
    // after the network and overlay numbers are in.
    return with_finite_numbers(o);
}

// A missing name and an unknown one end in the same error, before the tool changes. The reply
// takes its name from the table, not from the caller's text.
CommandResult tool(Session& s, const Json& params) {
    auto st = current_vector_edit(s);
    if (!st) return fail(st.error());
    auto name = text_param(params, "tool");
    auto t = name ? parse_vector_tool(*name) : std::nullopt;
    if (!t) return invalid_params("vector.edit.tool", "unknown tool");
    if (auto ok = set_vector_tool(s, *t); !ok) return fail(ok.error());
    return Json{{"tool", std::string(kVectorToolNames[static_cast<std::size_t>(*t)])}};
}

bool contains(const std::vector<std::size_t>& l, std::size_t v) {
    return std::find(l.begin(), l.end(), v) != l.end();
}

// Works in a fixed order: check the target layer, read the lists, clear unless adding, make the
// target active, merge the lists, then tidy the result. The layer check comes before the first
// change, so a wrong id leaves the selection as it was.
CommandResult select(Session& s, const Json& params) {
    constexpr std::string_view command = "vector.edit.select";
    auto stp = vector_edit_mut(s);
    if (!stp) return fail(stp.error());
    VectorEditState& st = **stp;
    DocumentTab& tab = **current_tab(s);
    NodeId target = st.layer;
    if (auto id = node_id_param(params, "id"); id && *id != st.layer) {
        if (std::none_of(st.others.begin(), st.others.end(),
                         [&](const LayerSelection& o) { return o.layer == *id; }))
            return invalid_params(command, "that layer isn't being edited");
        target = *id;
    }
    // A list that is absent counts as empty, so a call without lists and without `add` simply
    // clears the selection.
    const auto vertices = index_list_param(params, "vertices").value_or(std::vector<std::uint64_t>{});
    const auto segments = index_list_param(params, "segments").value_or(std::vector<std::uint64_t>{});
    const auto regions = index_list_param(params, "regions").value_or(std::vector<std::uint64_t>{});
    const auto handles = handle_list_param(params).value_or(std::vector<model::HandleRef>{});
    bool add = false;
    if (const Json* a = param_value(params, "add")) add = value_as_bool(*a).value_or(false);
    // Stands in for a layer without a network: every region index is then out of range, and the
    // hash below is that of an empty network.
    static const model::VectorNetwork kEmpty;
    const model::VectorNetwork* found = vector_network_of(*tab.document, target);
    const model::VectorNetwork& net = found ? *found : kEmpty;
    if (!add) clear_vector_selection(st);
    // Swaps the active layer with the target's record in `others`. With 5 active and 8 in the
    // list, 8 becomes active and its slot now holds 5 with its vertices and segments, so no edited
    // layer is lost and the list keeps its length.
    if (target != st.layer) {
        // The check at the top guarantees a match here, which is why the result is used without
        // comparing it to end().
        auto other = std::find_if(st.others.begin(), st.others.end(),
                                  [&](const LayerSelection& o) { return o.layer == target; });
        LayerSelection was{st.selected_vertices, st.selected_segments, st.layer};
        st.layer = target;
        st.selected_vertices = std::move(other->selected_vertices);
        st.selected_segments = std::move(other->selected_segments);
        *other = std::move(was);
        // These refer to the layer that was active and have no place in a LayerSelection, so they
        // are dropped; kept, their indices would point into the wrong network.
        st.selected_handles.clear();
        st.anchor.reset();
        st.anchor_handle.reset();
        st.width_point.reset();
        st.regions.clear();
        st.region_vertices.clear();
        st.region_hover.reset();
    }
    // region_vertices holds the points that are selected just because a region is. A point named
    // in `vertices` is now selected in its own right and leaves that list: {2, 3} with vertices
    // [3] becomes {2}.
    std::erase_if(st.region_vertices, [&](std::size_t v) {
        return std::find(vertices.begin(), vertices.end(), v) != vertices.end();
    });
    st.selected_vertices.insert(st.selected_vertices.end(), vertices.begin(), vertices.end());
    st.selected_segments.insert(st.selected_segments.end(), segments.begin(), segments.end());
    for (const model::HandleRef& h : handles)
        if (std::find(st.selected_handles.begin(), st.selected_handles.end(), h) == st.selected_handles.end())
            st.selected_handles.push_back(h);
    // Counts the in-range regions of this call, including ones already selected. Out-of-range
    // indices are skipped without counting, and the loop stops at the first region past the limit.
    std::size_t taken = 0;
    for (std::uint64_t r : regions) {
        if (r >= net.regions.size()) continue;
        if (++taken > kMaxHandleParams) break;
        if (contains(st.regions, r)) continue;
        st.regions.push_back(r);
        // Only points the region newly adds are noted as its own. If a region has points 0, 1 and
        // 2 and point 1 was already selected, region_vertices gains 0 and 2.
        for (std::uint64_t v : model::region_vertices(net, r))
            if (!contains(st.selected_vertices, v)) {
                st.selected_vertices.push_back(v);
                st.region_vertices.push_back(v);
            }
    }
    // Selected indices have meaning only for one particular network, so the hash of the network
    // they were checked against is stored with them.
    st.network_hash = model::vector_network_hash(net);
    ++tab.revision;
    if (found) {
        // std::unique removes just neighbouring duplicates, so the sort must come first: {5, 2}
        // with 2 added again becomes {2, 2, 5} and then {2, 5}.
        auto sort_unique = [](std::vector<std::size_t>& l) {
            std::sort(l.begin(), l.end());
            l.erase(std::unique(l.begin(), l.end()), l.end());
        };
        sort_unique(st.selected_vertices);
        sort_unique(st.selected_segments);
        clamp_vector_selection(st, net);
    }
    return Json{{"ok", true}};
}

// Selects every vertex of the active layer and of the other layers, and returns the sum. With 4
// points in the active layer and 3 in another, the count is 7; a layer without a network adds 0.
CommandResult select_all(Session& s, const Json&) {
    auto stp = vector_edit_mut(s);
    if (!stp) return fail(stp.error());
    VectorEditState& st = **stp;
    DocumentTab& tab = **current_tab(s);
    auto count_of = [&](NodeId id) {
        const model::VectorNetwork* n = vector_network_of(*tab.document, id);
        return n ? n->vertices.size() : std::size_t{0};
    };
    clear_vector_selection(st);
    // Builds the full index list, so 3 gives {0, 1, 2}, already sorted and free of duplicates.
    auto all = [](std::size_t n) {
        std::vector<std::size_t> out(n);
        for (std::size_t i = 0; i < n; ++i)
            out[i] = i;
        return out;
    };
    std::size_t total = count_of(st.layer);
    st.selected_vertices = all(total);
    for (LayerSelection& o : st.others) {
        const std::size_t n = count_of(o.layer);
        o.selected_vertices = all(n);
        total += n;
    }
    ++tab.revision;
    return Json{{"count", json::json_uint(total)}};
}

// A command run by a key: handled when it succeeds, its error otherwise.
EngineResult<bool> run_key_command(Session& s, std::string_view id, const Json& params) {
    // Goes through the dispatcher by id, so a key press takes the same path as a command call; the
    // command's result value is dropped.
    auto r = execute_command(s, id, params);
    if (!r) return fail(r.error());
    return true;
}

EngineResult<bool> key_tool(Session& s, VectorTool t) {
    if (auto ok = set_vector_tool(s, t); !ok) return fail(ok.error());
    return true;
}

}  // namespace

// Tests run from general to specific, and their order matters: leaving the mode, arrows, then the
// letter and delete keys by modifier. False means the key was not handled, and each later test
// relies on the modifiers ruled out before it.
EngineResult<bool> vector_edit_key(Session& s, std::string_view key, bool shift, bool alt, bool command) {
    auto st = current_vector_edit(s);
    if (!st) return false;
    // Modifiers are not looked at here, so Shift+Enter acts like Enter.
    if (key == "Enter" || key == "Escape") {
        if (auto ok = escape_vector_edit(s); !ok) return fail(ok.error());
        return true;
    }
    // Both spellings of the arrow names are accepted. Up is negative because y grows downwards.
    static constexpr std::array<std::pair<std::string_view, std::pair<int, int>>, 8> kArrows = {{
        {"ArrowUp", {0, -1}},
        {"ArrowDown", {0, 1}},
        {"ArrowLeft", {-1, 0}},
        {"ArrowRight", {1, 0}},
        {"Up", {0, -1}},
        {"Down", {0, 1}},
        {"Left", {-1, 0}},
        {"Right", {1, 0}},
    }};
    for (const auto& [name, dir] : kArrows) {
        if (key != name) continue;
        if (alt || command) return false;
        // With a big nudge of 10, Shift+ArrowUp sends dx 0 and dy -10. The axis that stays still
        // gets a plain 0 instead of a product, which could come out as -0.
        const double amount = shift ? s.prefs.nudge_big : s.prefs.nudge_small;
        auto axis = [&](int d) { return d == 0 ? Json(0) : json::json_f64(amount * d); };
        Json p = Json{{"dx", axis(dir.first)}, {"dy", axis(dir.second)}};
        return run_key_command(s, "vector.edit.nudge", with_finite_numbers(p));
    }
    // From here on Alt is known to be up, so the tests below look at Shift and Command alone.
    if (alt) return false;
    const bool del = key == "Delete" || key == "Backspace";
    if (!shift && !command) {
        if (key == "P") return key_tool(s, VectorTool::pen);
        if (key == "V") return key_tool(s, VectorTool::move);
        // With the width tool, Delete is for width points. When none is selected the key still
        // counts as handled, so it doesn't fall through and delete the selected points.
        if (del && st->tool == VectorTool::width) {
            if (!st->width_point) return true;
            return run_key_command(s, "vector.edit.widthPoint",
                                   Json{{"action", "remove"}, {"index", json::json_uint(*st->width_point)}});
        }
        if (del) return run_key_command(s, "vector.edit.delete", Json::object());
    }
    // Delete with Command held matches neither this line nor the block above, and ends as not
    // handled.
    if (shift && !command && del) return run_key_command(s, "vector.deleteHeal", Json::object());
    // B works with or without Shift, while the other letters each need one exact Shift state;
    // plain E, for instance, is not handled.
    if (!command) {
        if (key == "B") return key_tool(s, VectorTool::paint);
        if (key == "E" && shift) return key_tool(s, VectorTool::eraser);
        if (key == "Q" && !shift) return key_tool(s, VectorTool::lasso);
        if (key == "X" && !shift) return key_tool(s, VectorTool::cut);
        if (key == "W" && shift) return key_tool(s, VectorTool::width);
        return false;
    }
    if (key == "J") return run_key_command(s, shift ? "vector.smoothJoin" : "vector.join", Json::object());
    if (key == "A" && !shift) return run_key_command(s, "vector.edit.selectAll", Json::object());
    return false;
}

// The key handler spells out vector.edit.selectAll as a string, so changing that id here means
// changing it there too.
std::vector<CommandRecord> vector_mode_commands() {
    return {
        {"vector.edit.begin", "Edit vector",
         "{id? | ids?} (default the selection; several layers are edited at once, the first active; converts "
         "shapes to vectors)",
         begin, false},
        {"vector.edit.end", "Done editing", "{}", end, false},
        {"vector.edit.state", "Vector edit state", "{} → page-space overlay plus the local network",
         state_report, false},
        {"vector.edit.tool", "Vector edit tool", "{tool: move|pen|bend|paint|lasso|cut|eraser|width}", tool,
         false},
        {"vector.edit.select", "Select points",
         "{vertices?: [i, ...], segments?: [i, ...], handles?: [[segment, start], ...], regions?: [i, ...] "
         "(filled "
         "regions, with their points), id? (an edited layer, made active), add?}",
         select, false},
        {"vector.edit.selectAll", "Select all points", "{} (in every edited layer)", select_all, false},
    };
}

}  // namespace brendosta::engine
