// create_node, set_properties and inspect_document: layers through the engine's own commands and
// reports, with a short report of the layers as they are after the change.

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/params/paint_params.h"
#include "engine/params/params.h"
#include "mcp/tools.h"

namespace brendosta::mcp {
namespace {

// Caps how many layers set_properties_tool reads back, since each costs a separate fetch. With 50
// targets the change goes to all 50 and the answer describes the first 20 of them.
constexpr std::size_t kMaxReportedLayers = 20;

// Rewrites the three paint lists in place, so both callers pass a copy and leave the tool's own
// arguments as they came. A list that is absent is skipped, not added.
void normalize_paint_members(Json& props) {
    for (const char* key : {"fills", "strokes", "effects"})
        if (auto it = props.find(key); it != props.end()) engine::normalize_paint_json(*it, 0);
}

}  // namespace

// Checks the arguments, runs node.create, then reads the new layer back with node.get, so the
// answer shows the layer as the engine made it and not as it was asked for.
ToolOutcome create_node_tool(ControlBackend& backend, const Json& args) {
    auto type = required_string_arg(args, "type");
    if (!type) return failure(std::move(type.error()));
    // Checked before anything is sent, so a bad number is refused by its argument name and no
    // layer is made.
    for (std::string_view key : {"x", "y", "width", "height"})
        if (const Json* v = present_arg(args, key); v && !engine::value_as_number(*v))
            return failure(fmt::format("`{}` must be a finite number", key));
    if (const Json* props = present_arg(args, "props"); props && !props->is_object())
        return failure("`props` must be an object");

    Json params = Json::object();
    // Works as an allow-list: an argument outside these names does not reach the engine. A new
    // node.create parameter has to be added here before a client can use it.
    for (std::string_view key : {"type", "x", "y", "width", "height", "parent", "index", "name", "text",
                                 "path", "points", "closed", "props", "select"})
        if (const Json* v = present_arg(args, key)) params[std::string(key)] = *v;
    if (auto props = params.find("props"); props != params.end() && props->is_object())
        normalize_paint_members(*props);

    auto created = engine_execute(backend, "node.create", params);
    if (!created) return failure(std::move(created.error()));
    // The lookup is made on an object only; for any other answer the iterator is the end, and the
    // next line turns both cases into one error.
    auto id = created->is_object() ? created->find("id") : created->end();
    if (!created->is_object() || id == created->end()) return failure("node.create returned no id");
    const Json id_value = *id;
    // The id is passed on as the JSON value the engine gave, with no conversion. Depth 0 asks for
    // the layer without its subtree.
    auto node = backend.call("node.get", Json{{"depth", json::json_uint(0)}, {"id", id_value}});
    if (!node) return failure(std::move(node.error()));
    return json_result(Json{{"id", id_value}, {"node", std::move(*node)}});
}

ToolOutcome set_properties_tool(ControlBackend& backend, const Json& args) {
    const Json* props = present_arg(args, "props");
    if (!props || !props->is_object() || props->empty()) return failure("`props` must be a non-empty object");
    Json normalized = *props;
    normalize_paint_members(normalized);
    Json params{{"props", std::move(normalized)}};
    auto ids = read_layer_ids(args);
    if (!ids) return failure(std::move(ids.error()));
    // An empty list is told apart from an absent one: absent leaves `ids` out of the command,
    // which then acts on the selection, so passing an empty list on could be taken for that.
    if (*ids && (*ids)->empty()) return failure("`ids` is empty");
    if (*ids) params["ids"] = id_array(**ids);

    auto answer = engine_execute(backend, "node.set", params);
    if (!answer) return failure(std::move(answer.error()));
    std::optional<Json> warnings;
    if (answer->is_object())
        if (auto w = answer->find("warnings"); w != answer->end()) warnings = *w;

    std::vector<std::uint64_t> targets;
    if (*ids) {
        targets = **ids;
    } else {
        // With no `ids` given, the layers to report are taken from the selection as it stands
        // after node.set has run.
        auto report = backend.call("document.inspect", Json{{"depth", json::json_uint(0)}});
        if (!report) return failure(std::move(report.error()));
        auto selection = report->is_object() ? report->find("selection") : report->end();
        // Entries that are not integers get an empty failure here, which just drops them from the
        // targets without ending the call.
        if (report->is_object() && selection != report->end() && selection->is_array())
            for (const auto& e : *selection)
                if (auto id = e.is_number_integer() ? layer_id_from_value(e) : failure(""); id)
                    targets.push_back(*id);
    }
    Json nodes = Json::array();
    // A layer that cannot be fetched is left out and the call still succeeds. It does use up one
    // of the reported places, because the counter runs over targets and not over results.
    for (std::size_t i = 0; i < targets.size() && i < kMaxReportedLayers; ++i)
        if (auto node = fetch_layer(backend, targets[i])) nodes.push_back(std::move(*node));
    Json out{{"nodes", std::move(nodes)}, {"ok", true}};
    if (warnings) out["warnings"] = std::move(*warnings);
    return json_result(out);
}

ToolOutcome inspect_document_tool(ControlBackend& backend, const Json& args) {
    auto depth = optional_number_arg(args, "depth");
    if (!depth) return failure(std::move(depth.error()));
    const double d = depth->value_or(4);
    // Clamped before the cast, because converting a negative or too large double to an unsigned
    // integer is undefined. So -1 gives 0, 2.9 gives 2, 100 gives 64, and no `depth` gives 4.
    const auto levels = static_cast<std::uint64_t>(std::trunc(std::clamp(d, 0.0, 64.0)));
    bool all_pages = false;
    if (const Json* a = present_arg(args, "allPages")) {
        if (!a->is_boolean()) return failure("`allPages` must be a boolean");
        all_pages = a->get<bool>();
    }
    auto report =
        backend.call("document.inspect", Json{{"allPages", all_pages}, {"depth", json::json_uint(levels)}});
    if (!report) return failure(std::move(report.error()));
    return json_result(*report);
}

}  // namespace brendosta::mcp
