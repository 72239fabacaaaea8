/*
 * Carries out layer commands from the panels: renaming, clearing or swapping paints, reordering,
 * collapsing and reading a layer. The paint commands and a rename with a name hand a small
 * function to edit_each_target, which applies it to the targets. Collapsing and a rename without a
 * name change no layer and only queue a request in the session's `ui_requests`. Reordering edits
 * the current tab's document directly, and get_layer only reads it.
 */
#include "engine/cmd/edit/layer_properties.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "engine/dispatcher.h"
#include "engine/params/doc_errors.h"
#include "engine/params/params.h"
#include "engine/reports/layer_report.h"
#include "engine/session.h"
#include "engine/tabs/target_edits.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

// The targets are resolved before the name is looked at, so a bad target fails in both forms of
// the command.
CommandResult rename(Session& s, const json::Json& params) {
    constexpr std::string_view command = "object.rename";
    auto targets = target_ids_param(command, s, params);
    if (!targets) return fail(targets.error());
    // Only an absent `name` key asks for inline renaming; one that is present but cannot be read
    // as text is an error.
    if (!params.is_object() || !params.contains("name")) {
        // Without a name the layers panel renames inline; nothing changes here.
        json::Json listed = json::Json::array();
        // The request carries the resolved ids, so the panel need not work out the targets itself.
        for (NodeId id : *targets)
            listed.push_back(json::json_uint(id));
        s.ui_requests.push_back(UiRequest{"layers.rename", json::Json{{"ids", std::move(listed)}}});
        return ok_result();
    }
    auto name = text_param(params, "name");
    if (!name) return invalid_params(command, "`name` must be a string");
    return edit_each_target(s, command, params, [&](model::Node& node) { node.name = *name; });
}

CommandResult remove_fill(Session& s, const json::Json& params) {
    // Clears the whole list of fills, not just the top one.
    return edit_each_target(s, "object.removeFill", params, [](model::Node& node) { node.fills.clear(); });
}

CommandResult remove_stroke(Session& s, const json::Json& params) {
    return edit_each_target(s, "object.removeStroke", params,
                            [](model::Node& node) { node.strokes.clear(); });
}

// The paint lists change places; the stroke settings stay, so the former fills take the current weight.
CommandResult swap_fill_stroke(Session& s, const json::Json& params) {
    return edit_each_target(s, "object.swapFillStroke", params,
                            [](model::Node& node) { std::swap(node.fills, node.strokes); });
}

CommandResult collapse_layers(Session& s, const json::Json&) {
    s.ui_requests.push_back(UiRequest{"layers.collapseAll", json::Json::object()});
    return ok_result();
}

// Negative positions are the back, fractions are dropped and huge values saturate.
std::size_t sibling_position(double value) {
    // Written as a negation so that NaN also lands here; `value <= 0` would let it through to the
    // cast, which is undefined for NaN.
    if (!(value > 0)) return 0;
    // As a double this literal rounds up to 2 to the power 64, the first value that no longer fits
    // a 64-bit size, so the cast below only sees values that fit.
    if (value >= 18446744073709551615.0) return std::numeric_limits<std::size_t>::max();
    // 2.9 gives 2, and 0.5 gives 0.
    return static_cast<std::size_t>(std::floor(value));
}

CommandResult reorder(Session& s, const json::Json& params) {
    constexpr std::string_view command = "node.reorder";
    auto id = required_node_id_param(command, params, "id");
    if (!id) return fail(id.error());
    std::optional<double> index;
    // An explicit null counts as missing, and both end in the error below.
    if (const json::Json* v = param_value(params, "index"); v != nullptr && !v->is_null())
        index = value_as_number(*v);
    if (!index) return invalid_params(command, "`index` must be a number");
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    // An unknown id is refused before document_make_mut is called, so the failure does not touch
    // the document.
    if ((*tab)->document->nodes.find(*id) == nullptr) return fail(NoSuchNode{*id});
    // from_doc turns the model's outcome into the engine's own result, whose error can be passed
    // to fail.
    auto moved = from_doc(
        model::reorder_in_parent(document_make_mut((*tab)->document), *id, sibling_position(*index)));
    if (!moved) return fail(moved.error());
    return ok_result();
}

// The full description of the layer and its direct children; null for an id no layer has.
CommandResult get_layer(Session& s, const json::Json& params) {
    auto id = required_node_id_param("node.get", params, "id");
    if (!id) return fail(id.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    // The last argument is the depth: 1 takes in the direct children but not theirs.
    return node_report(*(*tab)->document, *id, 1);
}

}  // namespace

std::vector<CommandRecord> layer_property_commands() {
    return {
        {"object.rename", "Rename",
         "{ids?, name?} (without a name: rename the layer inline in the layers panel)", rename, true},
        {"object.removeFill", "Remove fill", "{ids?}", remove_fill, true},
        {"object.removeStroke", "Remove stroke", "{ids?}", remove_stroke, true},
        {"object.swapFillStroke", "Swap fill and stroke", "{ids?}", swap_fill_stroke, true},
        {"layers.collapseAll", "Collapse layers", "{}", collapse_layers, false},
        {"node.get", "Get layer", "{id}", get_layer, false},
        {"node.reorder", "Reorder layer", "{id, index}", reorder, true},
    };
}

}  // namespace brendosta::engine
