/*
 * Warns about parameters that a command does not take, by reading the accepted names out of the
 * text that describes them. The parsed names are cached per description and compared with the keys
 * of a call. Plug-in runs are also checked against the plug-in's manifest, and batches step by
 * step. The warnings are gathered first and then written into the command's result by
 * add_warnings. The call's parameters are never changed here.
 */
#include "engine/param_names.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/number_text.h"
#include "base/unicode.h"
#include "engine/catalogue.h"
#include "engine/registry.h"
#include "engine/session.h"

namespace brendosta::engine {
namespace {

bool word_start(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool word_char(char c) {
    return word_start(c) || (c >= '0' && c <= '9');
}

// Both views point into the description, which must outlive them.
struct ObjectText {
    std::string_view body;  // between the braces
    std::string_view rest;  // after the closing brace
};

// The object that opens `d` (after spaces), if it does and its brace closes.
std::optional<ObjectText> leading_object(std::string_view d) {
    const std::size_t open = d.find_first_not_of(' ');
    if (open == std::string_view::npos || d[open] != '{') return std::nullopt;
    // One counter serves all three kinds of bracket, so the body ends where everything opened
    // since the first brace is closed. "{a: (b)} x" gives the body "a: (b)" and the rest " x". If
    // the text ends first, there is no object.
    int depth = 0;
    for (std::size_t i = open; i < d.size(); ++i) {
        if (d[i] == '{' || d[i] == '(' || d[i] == '[') ++depth;
        if (d[i] == '}' || d[i] == ')' || d[i] == ']') {
            if (--depth == 0) return ObjectText{d.substr(open + 1, i - open - 1), d.substr(i + 1)};
        }
    }
    return std::nullopt;
}

// The bodies of "{…}" or "{…} | {…} | …": a command that takes one of several forms takes each form's names.
std::vector<std::string_view> object_bodies(std::string_view d) {
    std::vector<std::string_view> bodies;
    // The loop also ends when no object follows the bar: "{a} | {b} | text" gives the bodies "a"
    // and "b".
    for (auto object = leading_object(d); object;) {
        bodies.push_back(object->body);
        const std::size_t bar = object->rest.find_first_not_of(' ');
        if (bar == std::string_view::npos || object->rest[bar] != '|') break;
        object = leading_object(object->rest.substr(bar + 1));
    }
    return bodies;
}

// The word that begins each comma-separated part of `body`, and each alternative joined by `|` or `+`
// before a `:`; words inside brackets are not names.
void add_names(std::string_view body, std::vector<std::string>& names) {
    // For example "id|ids: [n], mode?: a|b" gives id, ids and mode: the first bar stands before a
    // colon and joins names, the second stands in a value.
    int depth = 0;
    bool expect_name = true;  // at the start of a part, or after a `|` / `+` before any `:`
    bool in_value = false;    // after the part's `:`
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c == '{' || c == '(' || c == '[') {
            ++depth;
            expect_name = false;
            continue;
        }
        if (c == '}' || c == ')' || c == ']') {
            // A stray closing bracket is ignored. A negative depth would let the next opening
            // bracket return it to 0, and the words inside would be read as names.
            if (depth > 0) --depth;
            continue;
        }
        if (depth > 0) continue;
        if (c == ',') {
            expect_name = true;
            in_value = false;
            continue;
        }
        if (c == ':') {
            in_value = true;
            expect_name = false;
            continue;
        }
        if ((c == '|' || c == '+') && !in_value) {
            expect_name = true;
            continue;
        }
        // These characters leave expect_name as it is, so "...rest" still gives the name "rest".
        if (c == ' ' || c == '?' || c == '.') continue;
        if (expect_name && word_start(c)) {
            std::size_t end = i;
            while (end < body.size() && word_char(body[end]))
                ++end;
            std::string name(body.substr(i, end - i));
            // Several forms may share a name; it is kept once, at its first place, which is also
            // its place in the warning text.
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
            // Stops on the word's last character, since the loop's own step moves past it.
            i = end - 1;
        }
        // Once a part has begun, its later words are no names: "size in pixels" gives only "size".
        expect_name = false;
    }
}

// Descriptions are fixed texts: each is read once.
const std::vector<std::string>& cached_names(std::string_view description) {
    // Callers use the returned reference after the lock is released. That holds because map
    // entries stay in place when others are added and none is erased here.
    static std::mutex mutex;
    static std::map<std::string, std::vector<std::string>, std::less<>> cache;
    std::lock_guard lock(mutex);
    auto it = cache.find(description);
    if (it == cache.end())
        it = cache.emplace(std::string(description), described_parameter_names(description)).first;
    return it->second;
}

bool takes(const std::vector<std::string>& names, std::string_view key) {
    // This works one way only: a command that names `ids` accepts `id`, but one that names just
    // `id` gets a warning for `ids`.
    if (std::find(names.begin(), names.end(), key) != names.end()) return true;
    // Commands on layers take their targets from `ids`, else `id`, else the selection.
    return key == "id" && std::find(names.begin(), names.end(), "ids") != names.end();
}

// A number the manifest's `min` or `max` moves is told with the value and the bound, never refused.
void add_bound_warning(std::string_view plugin, std::string_view command, const plugin::Param& param,
                       const json::Json& value, std::vector<std::string>& out) {
    if (param.type != plugin::ParamKind::number) return;
    // Text counts as a number if it parses after trimming. Any other value, and one that is not
    // finite, passes without a warning.
    std::optional<double> v;
    if (value.is_number())
        v = value.get<double>();
    else if (value.is_string())
        v = base::parse_f64(base::trim_white_space(value.get_ref<const std::string&>()));
    if (!v || !std::isfinite(*v)) return;
    // With a max of 10, a value of 12 is told as "`size` 12 is above its max 10, which is used
    // instead".
    const auto told = [&](std::string_view side, double bound) {
        out.push_back(fmt::format("{} `{}`: `{}` {} is {} its {} {}, which is used instead", plugin, command,
                                  param.name, base::format_positional(*v), side == "max" ? "above" : "below",
                                  side, base::format_positional(bound)));
    };
    // A value equal to its bound is not told. The max is tested first, so at most one warning
    // comes from a value.
    if (param.max && *v > *param.max)
        told("max", *param.max);
    else if (param.min && *v < *param.min)
        told("min", *param.min);
}

// `plugin.run`'s `params` are the installed plug-in's command's own: checked against its manifest.
void add_plugin_param_warnings(const Session& s, const json::Json& params, std::vector<std::string>& out) {
    const auto id = params.find("id");
    const auto given = params.find("params");
    if (id == params.end() || !id->is_string() || given == params.end() || !given->is_object()) return;
    // If the command is absent, empty or not a string, the first command in the manifest is the
    // one checked.
    const auto wanted = params.find("command");
    const bool any =
        wanted == params.end() || !wanted->is_string() || wanted->get_ref<const std::string&>().empty();
    for (const plugin::InstalledPlugin& p : s.plugins) {
        if (p.manifest.id != id->get_ref<const std::string&>()) continue;
        for (const plugin::PluginCommand& c : p.manifest.commands) {
            if (!any && c.id != wanted->get_ref<const std::string&>()) continue;
            std::vector<std::string> names;
            for (const plugin::Param& param : c.params)
                names.push_back(param.name);
            for (const auto& [key, value] : given->items()) {
                const std::string& name = key;
                const auto param = std::find_if(c.params.begin(), c.params.end(),
                                                [&](const plugin::Param& q) { return q.name == name; });
                if (param != c.params.end()) {
                    // A known parameter can only break a bound, so the message about unknown names
                    // below is for the other keys.
                    add_bound_warning(p.manifest.id, c.id, *param, value, out);
                    continue;
                }
                out.push_back(names.empty() ? fmt::format("{} `{}` has no parameter `{}` (it takes none)",
                                                          p.manifest.id, c.id, key)
                                            : fmt::format("{} `{}` has no parameter `{}` (it takes {})",
                                                          p.manifest.id, c.id, key, fmt::join(names, ", ")));
            }
            // One command is checked per call; without this return, a call that names no command
            // would be compared with each command of the plug-in.
            return;
        }
        // The plug-in was found but has no such command, which gives no warning here.
        return;
    }
}

}  // namespace

// True for "{}" as well. That separates a command known to take no parameters, where each key is
// warned about, from one whose text lists none and is not checked.
bool describes_parameter_object(std::string_view description) {
    return leading_object(description).has_value();
}

// cached_names calls this while it holds its mutex, so this function must not call back into
// cached_names.
std::vector<std::string> described_parameter_names(std::string_view description) {
    std::vector<std::string> names;
    for (std::string_view body : object_bodies(description))
        add_names(body, names);
    return names;
}

std::vector<std::string> unknown_parameter_warnings(const Session& s, std::string_view id,
                                                    const json::Json& params) {
    std::vector<std::string> warnings;
    if (!params.is_object() || params.empty()) return warnings;
    // The session's own command record comes first; the catalogue is used when there is no record
    // or its text is empty.
    std::string_view description;
    if (const CommandRecord* record = find_command(s, id)) description = record->params;
    if (description.empty())
        if (const CatalogueEntry* entry = catalogue_entry(id)) description = entry->params;
    // A command whose description names no object of parameters is not checked.
    if (!describes_parameter_object(description)) return warnings;
    const std::vector<std::string>& names = cached_names(description);
    for (const auto& [key, value] : params.items()) {
        (void)value;
        if (takes(names, key)) continue;
        warnings.push_back(names.empty() ? fmt::format("{} has no parameter `{}` (it takes none)", id, key)
                                         : fmt::format("{} has no parameter `{}` (it takes {})", id, key,
                                                       fmt::join(names, ", ")));
    }
    // The check above covers the outer keys of the call, such as `id` and `params`; this one looks
    // inside `params`.
    if (id == "plugin.run") add_plugin_param_warnings(s, params, warnings);
    return warnings;
}

CallWarnings call_parameter_warnings(const Session& s, std::string_view id, const json::Json& params) {
    CallWarnings out{unknown_parameter_warnings(s, id, params), {}};
    // A batch's own keys are already checked at this point. Steps go through
    // unknown_parameter_warnings, so a batch nested in a step is checked by its outer keys only.
    if (id != "command.batch" || !params.is_object()) return out;
    const auto steps = params.find("commands");
    if (steps == params.end() || !steps->is_array()) return out;
    for (std::size_t i = 0; i < steps->size(); ++i) {
        const json::Json& step = (*steps)[i];
        // Skipped steps still use up an index, so the stored number is the step's position in
        // `commands`.
        if (!step.is_object()) continue;
        const auto command = step.find("command");
        const auto step_params = step.find("params");
        if (command == step.end() || !command->is_string() || step_params == step.end()) continue;
        std::vector<std::string> told =
            unknown_parameter_warnings(s, command->get_ref<const std::string&>(), *step_params);
        if (!told.empty()) out.steps.emplace_back(i, std::move(told));
    }
    return out;
}

namespace {

void append(json::Json& result, std::vector<std::string> warnings) {
    if (warnings.empty() || !result.is_object()) return;
    // Indexing creates a null when the key is missing, which the next line turns into a list.
    // Warnings already in a list are kept and the new ones follow them.
    json::Json& list = result["warnings"];
    if (!list.is_array()) list = json::Json::array();
    for (std::string& w : warnings)
        list.push_back(std::move(w));
}

}  // namespace

// Where a step's warnings go depends on the result's shape. In an array, those of step 1 go into
// the object at index 1. In a single object they join the common list, as "step 1: ...". A target
// that is not an object takes none.
void add_warnings(json::Json& result, CallWarnings warnings) {
    append(result, std::move(warnings.own));
    for (auto& [step, told] : warnings.steps) {
        if (result.is_array() && step < result.size()) {
            append(result[step], std::move(told));
            continue;
        }
        for (std::string& w : told)
            w = fmt::format("step {}: {}", step, w);
        append(result, std::move(told));
    }
}

}  // namespace brendosta::engine
