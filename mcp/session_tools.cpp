// The dispatcher of `tools/call` and the selection, file, history and input tools.

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/params/params.h"
#include "json/print.h"
#include "mcp/catalogue.h"
#include "mcp/tools.h"
#include "model/document.h"

namespace brendosta::mcp {
namespace {

using Handler = ToolOutcome (*)(ControlBackend&, const Json&);

struct ToolRoute {
    std::string_view name;
    Handler handler;
};

constexpr ToolRoute kRoutes[] = {
    {"list_commands", list_commands_tool},
    {"run_command", run_command_tool},
    {"batch", batch_tool},
    {"create_node", create_node_tool},
    {"set_properties", set_properties_tool},
    {"inspect_document", inspect_document_tool},
    {"get_node", get_node_tool},
    {"select", select_tool},
    {"export", export_tool},
    {"screenshot", screenshot_tool},
    {"open_file", open_file_tool},
    {"save_file", save_file_tool},
    {"undo", undo_tool},
    {"redo", redo_tool},
    {"pointer", pointer_tool},
    {"key", key_tool},
    {"type_text", type_text_tool},
    {"inspect_ui", inspect_ui_tool},
};

ToolOutcome from_answer(Outcome<Json> answer) {
    if (!answer) return failure(std::move(answer.error()));
    return json_result(*answer);
}

// Clamped to 0..64 and truncated toward zero.
std::uint64_t clamp_depth(double d) {
    return static_cast<std::uint64_t>(std::trunc(std::clamp(d, 0.0, 64.0)));
}

}  // namespace

bool is_tool_name(std::string_view name) {
    return std::find(kToolNames.begin(), kToolNames.end(), name) != kToolNames.end();
}

ToolResult call_tool(ControlBackend& backend, std::string_view name, const Json& arguments) {
    static const Json no_arguments = Json::object();
    // Read where they are: a batch's arguments can be megabytes.
    const Json& args = arguments.is_object() ? arguments : no_arguments;
    for (const auto& route : kRoutes) {
        if (route.name != name) continue;
        auto outcome = route.handler(backend, args);
        ToolResult result = outcome ? std::move(*outcome) : error_result(std::move(outcome.error()));
        add_tool_warnings(result, unknown_argument_warnings(name, args));
        return result;
    }
    return error_result(fmt::format("unknown tool `{}`", name));
}

Outcome<std::uint64_t> layer_id_from_value(const Json& v) {
    if (v.is_number_unsigned()) return v.get<std::uint64_t>();
    if (v.is_number_integer() && v.get<std::int64_t>() >= 0)
        return static_cast<std::uint64_t>(v.get<std::int64_t>());
    if (v.is_string())
        if (auto id = model::parse_node_id(v.get_ref<const std::string&>())) return *id;
    return failure(fmt::format("{} is not a layer id", json::json_to_compact_text(v)));
}

Outcome<std::optional<std::vector<std::uint64_t>>> read_layer_ids(const Json& args) {
    const Json* v = present_arg(args, "ids");
    if (!v) return std::optional<std::vector<std::uint64_t>>();
    std::vector<std::uint64_t> ids;
    if (v->is_array()) {
        for (const auto& e : *v) {
            auto id = layer_id_from_value(e);
            if (!id) return failure(std::move(id.error()));
            ids.push_back(*id);
        }
    } else {
        auto id = layer_id_from_value(*v);
        if (!id) return failure(std::move(id.error()));
        ids.push_back(*id);
    }
    return std::optional<std::vector<std::uint64_t>>(std::move(ids));
}

Outcome<Json> fetch_layer(ControlBackend& backend, std::uint64_t id) {
    return backend.call("node.get", Json{{"id", json::json_uint(id)}, {"depth", json::json_uint(0)}});
}

Json id_array(const std::vector<std::uint64_t>& ids) {
    Json out = Json::array();
    for (auto id : ids)
        out.push_back(json::json_uint(id));
    return out;
}

ToolOutcome select_tool(ControlBackend& backend, const Json& args) {
    auto ids = read_layer_ids(args);
    if (!ids) return failure(std::move(ids.error()));
    if (!*ids) return failure("`ids` is required (an empty array deselects)");
    auto done = (*ids)->empty() ? engine_execute(backend, "select.none", Json::object())
                                : engine_execute(backend, "select.set", Json{{"ids", id_array(**ids)}});
    if (!done) return failure(std::move(done.error()));
    auto report = backend.call("document.inspect", Json{{"depth", json::json_uint(0)}});
    if (!report) return failure(std::move(report.error()));
    auto selection = report->is_object() ? report->find("selection") : report->end();
    const bool has = report->is_object() && selection != report->end();
    return json_result(Json{{"selection", has ? *selection : Json(nullptr)}});
}

ToolOutcome get_node_tool(ControlBackend& backend, const Json& args) {
    if (!args.contains("id")) return failure("`id` is required");
    auto id = layer_id_from_value(args["id"]);
    if (!id) return failure(std::move(id.error()));
    auto depth = optional_number_arg(args, "depth");
    if (!depth) return failure(std::move(depth.error()));
    const std::uint64_t d = *depth ? clamp_depth(**depth) : 1;
    // The report alone is the answer: taken as text, it never becomes a tree here.
    auto reply =
        backend.call_text("node.get", Json{{"depth", json::json_uint(d)}, {"id", json::json_uint(*id)}});
    if (!reply) return failure(std::move(reply.error()));
    if (*reply == "null") return failure(fmt::format("no such layer {}", *id));
    return text_result(pretty_json_text(*reply));
}

ToolOutcome open_file_tool(ControlBackend& backend, const Json& args) {
    auto path = required_string_arg(args, "path");
    if (!path) return failure(std::move(path.error()));
    Json params{{"path", *path}};
    if (const Json* v = present_arg(args, "variables")) {
        if (!v->is_string() && !v->is_object())
            return failure("`variables` must be a path or the local variables JSON object");
        params["variables"] = *v;
    }
    auto opened = engine_execute(backend, "file.open", params);
    if (!opened) return failure(std::move(opened.error()));
    auto report = backend.call("document.inspect", Json{{"depth", json::json_uint(1)}});
    if (!report) return failure(std::move(report.error()));
    return json_result(Json{{"document", std::move(*report)}, {"opened", std::move(*opened)}});
}

ToolOutcome save_file_tool(ControlBackend& backend, const Json& args) {
    auto path = optional_string_arg(args, "path");
    if (!path) return failure(std::move(path.error()));
    Json params = Json::object();
    if (*path) params["path"] = **path;
    return from_answer(engine_execute(backend, "file.save", params));
}

ToolOutcome undo_tool(ControlBackend& backend, const Json&) {
    return from_answer(engine_execute(backend, "edit.undo", Json::object()));
}

ToolOutcome redo_tool(ControlBackend& backend, const Json&) {
    return from_answer(engine_execute(backend, "edit.redo", Json::object()));
}

ToolOutcome pointer_tool(ControlBackend& backend, const Json& args) {
    auto coordinate = [&](std::string_view key) -> Outcome<double> {
        if (!present_arg(args, key)) return failure(fmt::format("`{}` is required", key));
        auto n = optional_number_arg(args, key);
        if (!n) return failure(std::move(n.error()));
        return **n;
    };
    auto x = coordinate("x");
    if (!x) return failure(std::move(x.error()));
    auto y = coordinate("y");
    if (!y) return failure(std::move(y.error()));
    auto kind = optional_string_arg(args, "kind");
    if (!kind) return failure(std::move(kind.error()));
    auto tool = optional_string_arg(args, "tool");
    if (!tool) return failure(std::move(tool.error()));
    if (*tool) {
        auto set = engine_execute(backend, "tool.set", Json{{"tool", **tool}});
        if (!set) return failure(std::move(set.error()));
    }
    Json params{{"kind", kind->value_or("click")}, {"x", json::json_f64(*x)}, {"y", json::json_f64(*y)}};
    if (const Json* to = present_arg(args, "to")) {
        const bool ok = to->is_array() && to->size() == 2 && engine::value_as_number((*to)[0]) &&
                        engine::value_as_number((*to)[1]);
        if (!ok) return failure("`to` must be [x, y]");
        params["to"] = *to;
    }
    auto steps = optional_number_arg(args, "steps");
    if (!steps) return failure(std::move(steps.error()));
    if (*steps)
        params["steps"] = json::json_uint(static_cast<std::uint64_t>(std::clamp(**steps, 1.0, 200.0)));
    for (std::string_view key : {"pressure", "pressureTo"}) {
        auto p = optional_number_arg(args, key);
        if (!p) return failure(std::move(p.error()));
        if (*p) params[std::string(key)] = json::json_f64(std::clamp(**p, 0.0, 1.0));
    }
    if (auto m = copy_modifiers(args, params); !m) return failure(std::move(m.error()));
    return from_answer(backend.call("ui.pointer", params));
}

ToolOutcome key_tool(ControlBackend& backend, const Json& args) {
    auto key = required_string_arg(args, "key");
    if (!key) return failure(std::move(key.error()));
    Json params{{"key", *key}};
    if (auto m = copy_modifiers(args, params); !m) return failure(std::move(m.error()));
    return from_answer(backend.call("ui.key", params));
}

ToolOutcome type_text_tool(ControlBackend& backend, const Json& args) {
    auto text = required_string_arg(args, "text");
    if (!text) return failure(std::move(text.error()));
    const Json* id_v = present_arg(args, "id");
    if (!id_v) return from_answer(backend.call("ui.type", Json{{"text", *text}}));
    auto id = layer_id_from_value(*id_v);
    if (!id) return failure(std::move(id.error()));
    auto begun = engine_execute(backend, "text.edit.begin", Json{{"id", json::json_uint(*id)}});
    if (!begun) return failure(std::move(begun.error()));
    auto typed = backend.call("ui.type", Json{{"text", *text}});
    auto ended = engine_execute(backend, "text.edit.end", Json::object());
    if (!typed) return failure(std::move(typed.error()));
    if (!ended) return failure(std::move(ended.error()));
    auto node = fetch_layer(backend, *id);
    if (!node) return failure(std::move(node.error()));
    return json_result(Json{{"node", std::move(*node)}, {"ok", true}});
}

ToolOutcome inspect_ui_tool(ControlBackend& backend, const Json&) {
    return from_answer(backend.call("ui.inspect", Json::object()));
}

}  // namespace brendosta::mcp
