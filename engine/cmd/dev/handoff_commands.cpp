/*
 * Answers three questions for hand-off without changing the document: which frames and sections
 * carry a development status, which layers in a selection go over as files, and which properties a
 * layer has. Each handler turns its parameters into typed values, leaves the search to a query
 * function on the current tab's document and wraps the rows in an object with one member.
 */
#include "engine/cmd/dev/handoff_commands.h"

#include <algorithm>

#include "base/ascii.h"
#include "engine/dev/handoff_lists.h"
#include "engine/dev/layer_property_table.h"
#include "engine/params/params.h"
#include "engine/session.h"

namespace brendosta::engine {
namespace {

constexpr std::string_view kReady = "inspect.readyForDev";
constexpr std::string_view kProperties = "inspect.properties";

CommandResult inspect_ready_for_dev(Session& s, const json::Json& params) {
    DevStatusFilter filter = DevStatusFilter::readyForDev;
    // Case doesn't matter, as the text is lowered before it is compared. Without a status, or with
    // readyForDev spelled out, the filter keeps its starting value.
    if (auto text = text_param(params, "status")) {
        const std::string lowered = base::ascii_lowered(*text);
        if (lowered == "any")
            filter = DevStatusFilter::any;
        else if (lowered == "completed")
            filter = DevStatusFilter::completed;
        else if (lowered != "readyfordev")
            return invalid_params(kReady, "status: readyForDev|completed|any");
    }
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const model::Document& doc = *(*tab)->document;
    std::optional<NodeId> page;
    if (const json::Json* v = param_value(params, "page"); v && !v->is_null()) {
        // Filled from a string that parses as a node id or from a whole number of 0 or more. Other
        // input, such as -1, 2.5 or an array, leaves it empty and gets the error below.
        std::optional<NodeId> id;
        if (v->is_string()) {
            if (auto parsed = model::parse_node_id(v->get_ref<const std::string&>())) id = *parsed;
        } else if (v->is_number_unsigned()) {
            id = v->get<std::uint64_t>();
        } else if (v->is_number_integer() && v->get<std::int64_t>() >= 0) {
            id = static_cast<NodeId>(v->get<std::int64_t>());
        }
        // The id must be in the document's page list, so the id of an ordinary layer is refused
        // instead of giving an empty result.
        if (!id || std::find(doc.pages.begin(), doc.pages.end(), *id) == doc.pages.end())
            return invalid_params(kReady, "page: a page id");
        page = id;
    }
    json::Json items = json::Json::array();
    for (const ReadyForDevEntry& e : ready_for_dev_nodes(doc, filter, page))
        items.push_back(ready_for_dev_entry_to_value(e));
    return json::Json{{"items", std::move(items)}};
}

// An empty selection isn't an error here, unlike in inspect_properties: the empty list of ids is
// passed on to collect_layer_assets.
CommandResult inspect_assets(Session& s, const json::Json& params) {
    const std::vector<NodeId> ids = ids_or_selection(s, params);
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    json::Json assets = json::Json::array();
    for (const AssetEntry& e : collect_layer_assets(*(*tab)->document, ids))
        assets.push_back(asset_entry_to_value(e));
    return json::Json{{"assets", std::move(assets)}};
}

CommandResult inspect_properties(Session& s, const json::Json& params) {
    std::optional<NodeId> id = node_id_param(params, "id");
    // An explicit `id` wins. The selection is asked for only when a tab is open; without one, the
    // call ends with the message about selecting a layer.
    if (!id && !s.tabs.empty()) {
        // The empty object keeps `ids` from the caller's parameters out of this, so the selection
        // alone decides, and its first layer is used.
        const std::vector<NodeId> selected = ids_or_selection(s, json::Json::object());
        if (!selected.empty()) id = selected.front();
    }
    if (!id) return invalid_params(kProperties, "select a layer or pass `id`");
    ColorFormat format = ColorFormat::hex;
    if (auto text = text_param(params, "colorFormat")) {
        auto parsed = parse_color_format(*text);
        if (!parsed) return invalid_params(kProperties, "colorFormat: hex|rgb|css|hsl|hsb");
        format = *parsed;
    }
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const model::Document& doc = *(*tab)->document;
    // An id passed by the caller may belong to no layer, so it is checked before the rows are
    // built.
    if (doc.nodes.find(*id) == nullptr) return invalid_params(kProperties, "no such layer");
    json::Json sections = json::Json::array();
    for (const InspectSection& section : layer_property_rows(doc, *id, format))
        sections.push_back(inspect_section_to_value(section));
    return json::Json{{"sections", std::move(sections)}};
}

}  // namespace

// The last field is false in all three rows, as none of these handlers changes the document.
std::vector<CommandRecord> handoff_commands() {
    return {
        {"inspect.readyForDev", "Ready for dev",
         "{status?: readyForDev|completed|any (default readyForDev), page? (page id; default every page)} → "
         "{items: [{id, name, page, status}]}  frames and sections by handoff status (set it with `node.set "
         "{devStatus}`)",
         inspect_ready_for_dev, false},
        {"inspect.assets", "Inspect assets",
         "{ids? (default the selection)} → {assets: [{id, name, kind: export|icon|image, exports}]}  the "
         "layers "
         "in and under them to hand over as files: those with export settings, icons (small, vector shapes "
         "only; SVG) and images (PNG). Export them with `file.exportLayers {assets: true}`",
         inspect_assets, false},
        {"inspect.properties", "Inspect properties",
         "{id?, colorFormat?: hex|rgb|css|hsl|hsb (default hex)} → {sections: [{title, rows: [{label, value, "
         "color?, token?}]}]}  layout (positions from the frame around the layer), auto layout, typography, "
         "fills, strokes and effects, with style and variable names",
         inspect_properties, false},
    };
}

}  // namespace brendosta::engine
