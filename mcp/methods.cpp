// The MCP methods behind the envelope: initialise, ping, tools, resources, prompts, logging.

#include <array>

#include <fmt/format.h>

#include "json/print.h"
#include "mcp/catalogue.h"
#include "mcp/prompts.h"
#include "mcp/server.h"
#include "mcp/tools.h"

namespace brendosta::mcp {
namespace {

// Newest first. "2025-11-25" is what current clients ask for first; what it adds over "2025-06-18" is
// optional for a server and unused here.
constexpr std::array<std::string_view, 4> kProtocolVersions = {"2025-11-25", "2025-06-18", "2025-03-26",
                                                               "2024-11-05"};

constexpr std::string_view kFixedInstructions =
    "Pelto is an interface design tool: pages hold frames, groups, shapes, text, components and instances, "
    "with "
    "auto layout, styles, variables and prototyping. Coordinates are page units (1 unit = 1 px at 100% "
    "zoom), x "
    "right and y DOWN. create_node and set_properties take x/y RELATIVE TO THE PARENT (the page when there "
    "is no "
    "parent, so page coordinates); inspect_document reports both x/y relative to the parent frame (groups "
    "don't "
    "count) and absoluteBounds in page coordinates. Children of an auto-layout frame are positioned by the "
    "layout "
    "(set layout, gap, padding, mainAlign, crossAlign, sizingH/sizingV instead). Every menu item, panel "
    "action and "
    "shortcut is a command: find ids and params with list_commands (use a filter) and run them with "
    "run_command, "
    "or several as one undo step with batch. Commands act on `ids` when given, else on the selection; new "
    "layers "
    "become the selection. Colours are \"#RRGGBB\" or \"#RRGGBBAA\". Verify your work: inspect_document / "
    "get_node "
    "return the layer tree as JSON (check sizes, fills, layout, overrides), and screenshot returns a PNG of "
    "the "
    "page or of given layers to look at. undo/redo step through history. Resources: pelto://document, "
    "pelto://node/{id}, pelto://command/{id}. prompts/list has workflows.";

// Looks a key up without copying; the pointer is into `params` and lasts only while that is
// unchanged. Null means no params, params that are not an object, or no such key. A key present
// with a JSON null gives a pointer to that null, so callers still check the type.
const Json* member(const Json* params, std::string_view key) {
    if (!params || !params->is_object()) return nullptr;
    auto it = params->find(key);
    return it == params->end() ? nullptr : &*it;
}

// Returns the error half of an expected value, so handle_request can return it directly whatever
// its success type.
tl::unexpected<RpcError> rpc_error(std::int64_t code, std::string message) {
    return tl::unexpected(RpcError{code, std::move(message)});
}

}  // namespace

namespace {

Json display_paths(const std::vector<std::string>& paths) {
    Json out = Json::array();
    for (const auto& p : paths)
        out.push_back(engine::display_path(p));
    return out;
}

}  // namespace

Json automation_roots_json(const engine::AccessGuard& roots) {
    // Each root once, under what it was given as; a write root is readable without being listed twice.
    return Json{{"read", display_paths(roots.read_roots)}, {"write", display_paths(roots.write_roots)}};
}

// Builds the text sent at initialize. With no guard the sentence about folders is left out
// altogether; with one, the folders are printed as JSON arrays, which keeps paths holding commas
// or spaces apart.
std::string instructions_text(ControlBackend& backend, const engine::AccessGuard* roots) {
    std::string text = fmt::format("{} Backend: {}.", kFixedInstructions, backend.describe());
    if (roots) {
        // What may be read is every root: the write roots too.
        Json readable = display_paths(roots->read_roots);
        // The loop empties a temporary list by moving from it, which is why the write roots are
        // converted again for the second half of the sentence.
        for (auto& w : display_paths(roots->write_roots))
            readable.push_back(std::move(w));
        text += fmt::format(
            " Files: only these folders may be read: {}; written: {} (any other path is refused).",
            json::json_to_compact_text(readable),
            json::json_to_compact_text(display_paths(roots->write_roots)));
    }
    return text;
}

// Picks the answer by method name. Bad parameters and unknown names become an RpcError, while
// whatever call_tool gives back, a tool's own failure included, is turned into an ordinary result.
// `part` is passed on for tools/call alone, the one branch here that may carry an encoded file.
tl::expected<Json, RpcError> McpServer::handle_request(std::string_view method, const Json* params,
                                                       EncodedPart* part) {
    if (method == "initialize") {
        // The default stands unless the client names a version from the list. A request for
        // "2025-03-26" is answered with the same string; one for an unlisted version, or a value
        // that is not a string, is answered with the default.
        std::string version(kDefaultProtocolVersion);
        if (const Json* v = member(params, "protocolVersion"); v && v->is_string())
            for (auto supported : kProtocolVersions)
                if (v->get_ref<const std::string&>() == supported) version = supported;
        return Json{{"capabilities", Json{{"prompts", Json{{"listChanged", false}}},
                                          {"resources", Json{{"listChanged", false}, {"subscribe", false}}},
                                          {"tools", Json{{"listChanged", false}}}}},
                    {"instructions", instructions_text(*backend_, roots_.get())},
                    {"protocolVersion", version},
                    {"serverInfo",
                     Json{{"name", "pelto"}, {"title", "Pelto"}, {"version", std::string(kServerVersion)}}}};
    }
    // Both are acknowledged with an empty object; the level a client sends is not read.
    if (method == "ping" || method == "logging/setLevel") return Json::object();
    if (method == "tools/list") {
        Json tools = Json::array();
        // The table is a temporary made for this request, so its entries can be moved out.
        for (auto& t : build_tool_table())
            tools.push_back(std::move(t));
        return Json{{"tools", std::move(tools)}};
    }
    if (method == "tools/call") {
        const Json* name = member(params, "name");
        if (!name || !name->is_string()) return rpc_error(-32602, "missing tool `name` (a string)");
        const Json* args = member(params, "arguments");
        // An explicit null is accepted like an absent member: call_tool receives a JSON null in
        // both cases.
        if (args && !args->is_null() && !args->is_object())
            return rpc_error(-32602, "`arguments` must be an object");
        const std::string& tool = name->get_ref<const std::string&>();
        // Tested before the call so that a name outside the table is a protocol error and not a
        // tool result.
        if (!is_tool_name(tool)) return rpc_error(-32602, fmt::format("unknown tool `{}`", tool));
        return tool_result_to_json(call_tool(*backend_, tool, args ? *args : Json(nullptr)), part);
    }
    if (method == "resources/list") return list_resources();
    if (method == "resources/templates/list") return list_resource_templates();
    if (method == "resources/read") {
        const Json* uri = member(params, "uri");
        if (!uri || !uri->is_string()) return rpc_error(-32602, "missing `uri` (a string)");
        const std::string& u = uri->get_ref<const std::string&>();
        // The outcome is one of four: a JSON value, text that is already printed, not found, or
        // failed. The two good ones share a reply and differ only in who prints the text.
        ResourceOutcome read = read_resource(*backend_, u);
        const Json* value = std::get_if<Json>(&read);
        // A value is printed here with a two-space indent, while ready text is moved in unchanged.
        // The initialiser fetches the second pointer so that one condition covers both.
        if (ResourceText* written = std::get_if<ResourceText>(&read); value || written) {
            std::string text = value ? json::json_to_pretty_text(*value, "  ") : std::move(written->text);
            return Json{
                {"contents", Json::array({Json{
                                 {"mimeType", "application/json"}, {"text", std::move(text)}, {"uri", u}}})}};
        }
        // Not found has its own code, -32002, and carries the URI that was asked for. By
        // elimination the last line deals with a failure, so a fifth alternative in the outcome
        // would need its own branch before it.
        if (auto* nf = std::get_if<ResourceNotFound>(&read))
            return rpc_error(-32002, fmt::format("resource not found: {}", nf->uri));
        return rpc_error(-32603, std::get<ResourceFailed>(read).text);
    }
    if (method == "prompts/list") return list_prompts();
    if (method == "prompts/get") {
        const Json* name = member(params, "name");
        if (!name || !name->is_string()) return rpc_error(-32602, "missing prompt `name` (a string)");
        const Json* args = member(params, "arguments");
        // The shape of `arguments` is not checked here: build_prompt does that, and its error text
        // comes back under the invalid-params code.
        auto prompt = build_prompt(name->get_ref<const std::string&>(), args ? *args : Json(nullptr));
        if (!prompt) return rpc_error(-32602, std::move(prompt.error()));
        return std::move(*prompt);
    }
    // Reached when no branch above took the name; -32601 is JSON-RPC's code for an unknown method.
    return rpc_error(-32601, fmt::format("method not found: {}", method));
}

}  // namespace brendosta::mcp
