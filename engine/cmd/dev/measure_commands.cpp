/*
 * Works out measuring lines for layers in the current tab and returns them as JSON, reading the
 * document through a const reference. Both handlers take layers from the parameters or the
 * selection, refuse what can't be measured, let the canvas helpers compute the segments and pass
 * them through one converter, so both commands give lines of the same shape. The table at the end
 * ties the handlers to their command names.
 */
#include "engine/cmd/dev/measure_commands.h"

#include "engine/canvas/distance_lines.h"
#include "engine/params/params.h"
#include "engine/session.h"

namespace brendosta::engine {
namespace {

// Put into parameter errors; the command table spells the same name again, so a rename has to
// change both.
constexpr std::string_view kDistances = "measure.distances";
constexpr std::string_view kPadding = "measure.padding";

json::Json lines_json(const std::vector<MeasureLine>& lines) {
    json::Json out = json::Json::array();
    for (const MeasureLine& line : lines)
        out.push_back(measure_line_to_value(line));
    return out;
}

CommandResult measure_distances(Session& s, const json::Json& params) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const model::Document& doc = *(*tab)->document;
    const std::vector<NodeId> ids = ids_or_selection(s, params);
    // One missing layer refuses the whole request. An empty list passes this loop untouched and
    // gets its own message next.
    for (NodeId id : ids)
        if (doc.nodes.find(id) == nullptr) return fail(NoSuchNode{id});
    if (ids.empty()) return invalid_params(kDistances, "nothing is selected (pass `ids`)");
    std::optional<NodeId> to = node_id_param(params, "to");
    if (to) {
        if (doc.nodes.find(*to) == nullptr) return fail(NoSuchNode{*to});
    } else {
        // Without an explicit target one is derived from the measured layers; when that yields
        // nothing the caller has to name a layer.
        to = default_measure_target(doc, (*tab)->page, ids);
        if (!to) return invalid_params(kDistances, "pass `to` (the selection is at the top level)");
    }
    const MeasuredDistances measured = measure_distance_lines(doc, (*tab)->page, ids, MeasureToLayer{*to});
    return json::Json{{"lines", lines_json(measured.lines)}};
}

CommandResult measure_padding(Session& s, const json::Json& params) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const model::Document& doc = *(*tab)->document;
    const std::vector<NodeId> ids = ids_or_selection(s, params);
    if (ids.empty())
        return invalid_params(kPadding, "pass `id` (an auto layout frame or one of its children)");
    // With several layers the first one decides the frame, and the rest are ignored.
    const auto frame = layout_frame_of(doc, ids.front());
    if (!frame) return invalid_params(kPadding, "not in an auto layout frame");
    return json::Json{{"frame", json::json_uint(*frame)}, {"lines", lines_json(padding_lines(doc, *frame))}};
}

}  // namespace

std::vector<CommandRecord> measure_commands() {
    return {
        {"measure.distances", "Measure distances",
         "{ids? (default selection), to? (layer id; default the parent)} → {lines: [{x0, y0, x1, y1, label, "
         "dashed}]} (page space; what Alt-hover shows)",
         measure_distances, false},
        {"measure.padding", "Measure auto layout padding",
         "{id? (an auto layout frame or a child; default the selection), ids? (in place of id)} → {frame, "
         "lines} (padding and gaps; "
         "what Shift+Alt-hover shows)",
         measure_padding, false},
    };
}

}  // namespace brendosta::engine
