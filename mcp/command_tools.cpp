// list_commands, run_command and batch: the engine's whole command set for an agent.

#include <fmt/format.h>

#include "base/unicode.h"
#include "mcp/tools.h"

namespace brendosta::mcp {
namespace {

// A missing key and a value that is not a string both give null, so callers need one test. The
// pointer looks into `entry` and lasts only while that JSON stays unchanged.
const std::string* text_member(const Json& entry, std::string_view key) {
    auto it = entry.find(key);
    return it != entry.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

// `filter` must already be lowercase, because only the entry's text is lowered here. An empty
// filter keeps even an entry that is not an object.
bool command_matches_filter(const Json& entry, std::string_view filter) {
    if (filter.empty()) return true;
    if (!entry.is_object()) return false;
    for (std::string_view key : {"id", "label", "menu", "params"})
        if (const std::string* t = text_member(entry, key);
            t && base::to_lower(*t).find(filter) != std::string::npos)
            return true;
    return false;
}

}  // namespace

ToolOutcome list_commands_tool(ControlBackend& backend, const Json& args) {
    auto filter = optional_string_arg(args, "filter");
    if (!filter) return failure(std::move(filter.error()));
    // The test above is for an error; this inner one is for an absent argument, which becomes the
    // empty filter that keeps everything.
    const std::string lowered = *filter ? base::to_lower(**filter) : std::string();
    auto answer = backend.call("engine.commands", Json::object());
    if (!answer) return failure(std::move(answer.error()));
    // These point into `*answer`, which must stay unchanged until the text is built. An answer
    // that is not an array leaves the list empty and ends in the "no command matches" reply.
    std::vector<const Json*> kept;
    if (answer->is_array())
        for (const auto& e : *answer)
            if (command_matches_filter(e, lowered)) kept.push_back(&e);
    if (kept.empty()) return text_result(fmt::format("no command matches `{}`", lowered));

    std::string text =
        fmt::format("{} commands (id \u2014 label [menu] (shortcut) params; * = undoable):\n", kept.size());
    for (const Json* e : kept) {
        const Json empty = Json::object();
        // An entry that is not an object is read as an empty one, so the lookups below find
        // nothing instead of failing.
        const Json& entry = e->is_object() ? *e : empty;
        auto part = [&](std::string_view key) {
            const std::string* t = text_member(entry, key);
            return t ? std::string_view(*t) : std::string_view();
        };
        // An undoable entry with id `a.b`, label `Bold`, menu `Text`, shortcut `Ctrl+B` and params
        // `on` gives `a.b* — Bold [Text] (Ctrl+B) on`.
        text += part("id");
        if (auto u = entry.find("undoable"); u != entry.end() && u->is_boolean() && u->get<bool>())
            text += '*';
        text += " \u2014 ";
        text += part("label");
        if (auto menu = part("menu"); !menu.empty()) text += fmt::format(" [{}]", menu);
        if (auto shortcut = part("shortcut"); !shortcut.empty()) text += fmt::format(" ({})", shortcut);
        text += ' ';
        text += part("params");
        text += '\n';
    }
    return text_result(std::move(text));
}

ToolOutcome run_command_tool(ControlBackend& backend, const Json& args) {
    auto command = required_string_arg(args, "command");
    if (!command) return failure(std::move(command.error()));
    Json params = Json::object();
    if (const Json* p = present_arg(args, "params")) {
        if (!p->is_object()) return failure("`params` must be an object");
        // Copied because `args` is const and the paint step below works on the object in place.
        params = *p;
    }
    normalize_paint_props(params);
    auto answer = engine_execute(backend, *command, params);
    if (!answer) return failure(std::move(answer.error()));
    return json_result(*answer);
}

// Every step is checked and collected before the engine is called once, so a bad step 2 means
// steps 0 and 1 have not run either.
ToolOutcome batch_tool(ControlBackend& backend, const Json& args) {
    const Json* commands = present_arg(args, "commands");
    if (!commands || !commands->is_array())
        return failure("`commands` must be an array of {command, params}");
    if (commands->empty()) return failure("`commands` is empty");
    Json steps = Json::array();
    std::size_t i = 0;
    for (const auto& element : *commands) {
        // The `end()` is only a placeholder for an element that is not an object; the next line
        // tests the type first, so it is never dereferenced.
        auto command = element.is_object() ? element.find("command") : element.end();
        if (!element.is_object() || command == element.end() || !command->is_string())
            return failure(fmt::format("step {}: `command` must be a string", i));
        Json params = Json::object();
        // A null `params` counts as absent, and the step is sent with an empty object.
        if (auto p = element.find("params"); p != element.end() && !p->is_null()) {
            if (!p->is_object())
                return failure(fmt::format("step {} ({}): `params` must be an object", i,
                                           command->get_ref<const std::string&>()));
            params = *p;
        }
        // The same treatment as in `run_command_tool`, so a command's params are prepared alike
        // alone or in a batch.
        normalize_paint_props(params);
        Json step = Json::object();
        step["command"] = *command;
        step["params"] = std::move(params);
        steps.push_back(std::move(step));
        ++i;
    }
    std::string label = "Batch";
    if (const Json* l = present_arg(args, "label")) {
        if (!l->is_string()) return failure("`label` must be a string");
        label = l->get<std::string>();
    }
    Json batch = Json::object();
    batch["label"] = std::move(label);
    batch["commands"] = std::move(steps);
    auto answer = engine_execute(backend, "command.batch", std::move(batch));
    if (!answer) return failure(std::move(answer.error()));
    return json_result(*answer);
}

}  // namespace brendosta::mcp
