#include "engine/cmd/plugin/plugin_run.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

#include <fmt/format.h>

#include "base/number_text.h"
#include "engine/cmd/plugin/installed_plugins.h"
#include "engine/cmd/plugin/plugin_host.h"
#include "engine/cmd/plugin/session_frame.h"
#include "engine/file_access.h"
#include "engine/params/params.h"
#include "json/print.h"
#include "json/text_reader.h"
#include "plugin/param_values.h"
#include "plugin/validation.h"

namespace brendosta::engine {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kRun = "plugin.run";
constexpr std::string_view kEvent = "plugin.event";

// Empty containers are made by their kind: Json::object() and Json::array() go through the braced-list
// constructor, which costs as much as filling a small one.
constexpr auto kObject = json::Json::value_t::object;
constexpr auto kArray = json::Json::value_t::array;

json::Json values_json(const std::map<std::string, json::Json, std::less<>>& values) {
    json::Json out(kObject);
    // The map is in key order already.
    out.get_ref<json::Json::object_t&>().assign_sorted_unique_from(values.size(), [&](auto put) {
        for (const auto& [k, v] : values)
            put(k, v);
    });
    return out;
}

void append_key(std::string& out, std::string_view key) {
    json::append_json_string(out, key);
    out += ':';
}

// A value as compact text; texts and empty objects, nearly all a run's input holds, go past the printer.
void append_value(std::string& out, const json::Json& v) {
    if (v.is_string())
        json::append_json_string(out, *v.get_ptr<const std::string*>());
    else if (v.is_object() && v.empty())
        out.append("{}"sv);
    else
        json::append_json_compact(out, v);
}

// A text that JSON writes as it is, between quotes.
bool plain_text(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\') return false;
    return true;
}

bool plain_text_value(const json::Json& v) {
    return v.is_string() && plain_text(*v.get_ptr<const std::string*>());
}

// The input of nearly every event (no parameters, texts that need no escape, values that are such
// texts, a button's null), written into room made once: the string's own appends cost several times the
// copies. False, with `out` untouched, for any other input.
bool append_plain_run_input(std::string& out, const Session& s, std::uint32_t api, std::string_view command,
                            const RunEvent* event, const json::Json& params,
                            const std::map<std::string, json::Json, std::less<>>* values) {
    if (!params.is_object() || !params.empty() || !plain_text(command)) return false;
    // The fixed pieces take under 128 bytes, an id 20 digits and a comma, a value 6 besides its texts.
    std::size_t room = 128 + command.size();
    // A button's event has no value: null.
    const bool pressed = event && event->value.is_null();
    if (event) {
        if (!plain_text(event->control) || !(pressed || plain_text_value(event->value))) return false;
        room += event->control.size() + (pressed ? 0 : event->value.get_ptr<const std::string*>()->size());
    }
    const std::vector<NodeId>* selection = s.active < s.tabs.size() ? &s.tabs[s.active].selection : nullptr;
    if (selection) room += 21 * selection->size();
    if (values)
        for (const auto& [k, v] : *values) {
            if (!plain_text(k) || !plain_text_value(v)) return false;
            room += 6 + k.size() + v.get_ptr<const std::string*>()->size();
        }
    const std::size_t start = out.size();
    out.resize(start + room);
    char* p = out.data() + start;
    auto put = [&](std::string_view t) {
        std::memcpy(p, t.data(), t.size());
        p += t.size();
    };
    auto quoted = [&](std::string_view t) {
        *p++ = '"';
        put(t);
        *p++ = '"';
    };
    put("{\"api\":"sv);
    p = std::to_chars(p, p + 20, api).ptr;
    put(",\"command\":"sv);
    quoted(command);
    if (event) {
        put(",\"event\":{\"control\":"sv);
        quoted(event->control);
        put(",\"value\":"sv);
        if (pressed)
            put("null"sv);
        else
            quoted(*event->value.get_ptr<const std::string*>());
        *p++ = '}';
    }
    put(",\"params\":{},\"selection\":["sv);
    if (selection)
        for (std::size_t i = 0; i < selection->size(); ++i) {
            if (i > 0) *p++ = ',';
            p = std::to_chars(p, p + 20, (*selection)[i]).ptr;
        }
    *p++ = ']';
    if (values) {
        put(",\"values\":{"sv);
        bool first = true;
        for (const auto& [k, v] : *values) {
            if (!first) *p++ = ',';
            first = false;
            quoted(k);
            *p++ = ':';
            quoted(*v.get_ptr<const std::string*>());
        }
        *p++ = '}';
    }
    *p++ = '}';
    out.resize(static_cast<std::size_t>(p - out.data()));
    return true;
}

}  // namespace

// Written straight out, since a value tree built only to be printed costs more than the run it feeds. The
// fixed pieces go in with their lengths: a literal's length looked up each time costs as much as its copy.
std::string plugin_run_input(const Session& s, std::uint32_t api, std::string_view command,
                             const RunEvent* event, const json::Json& params,
                             const std::map<std::string, json::Json, std::less<>>* values) {
    std::string out;
    if (append_plain_run_input(out, s, api, command, event, params, values)) return out;
    out.reserve(128);
    out.append("{\"api\":"sv);
    base::append_uint(out, api);
    out.append(",\"command\":"sv);
    json::append_json_string(out, command);
    if (event) {
        out.append(",\"event\":{\"control\":"sv);
        json::append_json_string(out, event->control);
        out.append(",\"value\":"sv);
        append_value(out, event->value);
        out += '}';
    }
    out.append(",\"params\":"sv);
    append_value(out, params);
    out.append(",\"selection\":["sv);
    if (s.active < s.tabs.size()) {
        bool first = true;
        for (NodeId id : s.tabs[s.active].selection) {
            if (!first) out += ',';
            first = false;
            base::append_uint(out, id);
        }
    }
    out += ']';
    if (values) {
        out.append(",\"values\":{"sv);
        bool first = true;
        for (const auto& [k, v] : *values) {
            if (!first) out += ',';
            first = false;
            append_key(out, k);
            append_value(out, v);
        }
        out += '}';
    }
    out += '}';
    return out;
}

namespace {

// One guard without roots serves every run: it is never changed.
const SharedAccessGuard& deny_all_paths() {
    static const SharedAccessGuard kDenyAll = std::make_shared<const AccessGuard>();
    return kDenyAll;
}

// The shown panel replaces the plug-in's panels at the end of the list.
void open_shown_panel(Session& s, std::shared_ptr<plugin::PluginInstance> instance, const plugin::Manifest& m,
                      std::string command, std::string label, const json::Json& params,
                      const plugin::Panel& shown) {
    close_plugin_panels(s, m.id);
    OpenPanel panel{std::move(instance),
                    m,
                    std::move(command),
                    std::move(label),
                    shown.title,
                    shown.controls,
                    params,
                    plugin::panel_control_values(shown.controls, {})};
    s.plugin_panels.push_back(std::move(panel));
}

}  // namespace

std::uint64_t plugin_fuel(std::optional<double> fuel) {
    const std::uint64_t full = plugin::PluginLimits{}.fuel;
    if (!fuel || !std::isfinite(*fuel)) return full;
    const double v = std::max(*fuel, double(kMinPluginFuel));
    // Beyond the default it is the default, so no conversion can overflow.
    if (v >= double(full)) return full;
    return static_cast<std::uint64_t>(v);
}

std::string plugin_undo_label(const plugin::Manifest& manifest, const plugin::PluginCommand& command) {
    if (manifest.commands.size() <= 1) return manifest.name;
    std::string_view label = command.label;
    constexpr std::string_view kEllipsis = "\u2026";
    while (true) {
        if (label.ends_with('.'))
            label.remove_suffix(1);
        else if (label.ends_with(kEllipsis))
            label.remove_suffix(kEllipsis.size());
        else
            break;
    }
    return fmt::format("{}: {}", manifest.name, label);
}

tl::expected<plugin::RunOutput, RunFailure> plugin_run_path(Session& s, const plugin::Manifest& manifest,
                                                            std::string_view label,
                                                            plugin::PluginInstance& instance,
                                                            std::string_view input) {
    if (s.active >= s.tabs.size()) return tl::unexpected(RunFailure{EngineError(NoOpenDocument{}), false});
    SessionFrame frame(s);
    EnginePluginHost host(s, manifest);
    auto out = with_access_guard(deny_all_paths(), [&] { return plugin::run_plugin(instance, input, host); });
    frame.release_holds();
    if (!out) {
        frame.roll_back();
        return tl::unexpected(RunFailure{Message{fmt::format("{}: {}", manifest.name, out.error().message())},
                                         out.error().kind == plugin::PluginErrorKind::Failed});
    }
    frame.commit(label);
    return std::move(*out);
}

json::Json plugin_output_value(std::string_view output) {
    // Most runs hand over no output: no reading, and no error text to make and drop.
    if (output.empty()) return json::Json(std::string());
    if (auto v = json::json_value_from_text(output)) return std::move(*v);
    return json::Json(std::string(output));
}

// Members are written in key order straight into one block: a report goes out on every panel event,
// and a search per member or a braced list costs a sizeable share of it.
json::Json panel_json(const OpenPanel& panel) {
    json::Json controls(kArray);
    auto& list = controls.get_ref<json::Json::array_t&>();
    list.reserve(panel.controls.size());
    for (const auto& c : panel.controls)
        list.push_back(plugin::param_to_json(c));
    json::Json out(kObject);
    out.get_ref<json::Json::object_t&>().assign_sorted_unique_from(5, [&](auto put) {
        put(std::string_view("command"), panel.command);
        put(std::string_view("controls"), std::move(controls));
        put(std::string_view("plugin"), panel.manifest.id);
        put(std::string_view("title"), panel.title.empty() ? panel.manifest.name : panel.title);
        put(std::string_view("values"), values_json(panel.values));
    });
    return out;
}

// Members are made in place from their numbers, texts and kinds where they can be: a value made first and
// moved in leaves one more to destroy, and every panel event writes this report.
json::Json plugin_run_result_json(const Session& s, std::string_view plugin, std::string_view command,
                                  const plugin::RunOutput& out) {
    const OpenPanel* shown = nullptr;
    for (const auto& p : s.plugin_panels)
        if (p.manifest.id == plugin) {
            shown = &p;
            break;
        }
    json::Json result(kObject);
    result.get_ref<json::Json::object_t&>().assign_sorted_unique_from(7, [&](auto put) {
        put(std::string_view("calls"), std::uint64_t{out.calls});
        put(std::string_view("command"), std::string(command));
        put(std::string_view("fuel"), std::uint64_t{out.fuel_used});
        if (out.logs.empty()) {
            put(std::string_view("logs"), kArray);
        } else {
            json::Json logs(kArray);
            auto& lines = logs.get_ref<json::Json::array_t&>();
            lines.reserve(out.logs.size());
            for (const auto& l : out.logs)
                lines.emplace_back(l);
            put(std::string_view("logs"), std::move(logs));
        }
        // Most runs hand over no output.
        if (out.output.empty())
            put(std::string_view("output"), std::string());
        else
            put(std::string_view("output"), plugin_output_value(out.output));
        if (shown)
            put(std::string_view("panel"), panel_json(*shown));
        else
            put(std::string_view("panel"), nullptr);
        put(std::string_view("plugin"), std::string(plugin));
    });
    return result;
}

// What a run of an installed plug-in's command needs, checked and prepared; the frame and host come when
// it starts.
struct PluginRunInProgress {
    plugin::Manifest manifest;
    std::string command;
    std::string label;
    json::Json params;  // as resolved against the command's parameters
    std::string input;
    std::shared_ptr<plugin::PluginInstance> instance;
    std::unique_ptr<SessionFrame> frame;
    std::unique_ptr<EnginePluginHost> host;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();

    PluginRunInProgress() = default;
    PluginRunInProgress(const PluginRunInProgress&) = delete;
    PluginRunInProgress& operator=(const PluginRunInProgress&) = delete;
    // A run dropped before it finished leaves nothing behind.
    ~PluginRunInProgress() {
        if (!frame) return;
        plugin::abandon_plugin_run(*instance);
        host.reset();
        frame->release_holds();
        frame->roll_back();
    }
};

namespace {

EngineResult<std::shared_ptr<PluginRunInProgress>> prepare_installed_run(
    Session& s, std::string_view id, std::optional<std::string> command_id, const json::Json& params,
    std::optional<double> fuel) {
    auto entry = find_installed_plugin(s, kRun, id);
    if (!entry) return tl::unexpected(std::move(entry.error()));
    auto manifest = plugin::validate_manifest_value(plugin::manifest_to_json((*entry)->manifest));
    if (!manifest) return tl::unexpected(EngineError(InvalidParams{std::string(kRun), manifest.error()}));
    const plugin::PluginCommand* command = nullptr;
    for (const auto& c : manifest->commands)
        if (!command_id || c.id == *command_id) {
            command = &c;
            break;
        }
    if (!command)
        return tl::unexpected(
            EngineError(InvalidParams{std::string(kRun), fmt::format("{} has no command `{}`", manifest->name,
                                                                     command_id.value_or(""))}));
    auto resolved = plugin::resolve_command_params(*command, params);
    if (!resolved) return tl::unexpected(EngineError(InvalidParams{std::string(kRun), resolved.error()}));
    auto bytes = load_plugin_bytes(s, **entry);
    if (!bytes) return tl::unexpected(std::move(bytes.error()));

    plugin::PluginLimits limits;
    limits.fuel = plugin_fuel(fuel);
    auto run = std::make_shared<PluginRunInProgress>();
    run->input = plugin_run_input(s, manifest->api, command->id, nullptr, *resolved, nullptr);
    // Less than `reply_len` and `reply_read` of the input take could only end in running out.
    const std::uint64_t needed = 2 * limits.fuel_per_host_call + run->input.size();
    if (fuel && limits.fuel < needed)
        return tl::unexpected(EngineError(InvalidParams{
            std::string(kRun), fmt::format("`fuel` {} is too low: a run needs at least {} to read its input",
                                           base::format_positional(*fuel), needed)}));
    s.last_plugin_run = LastPluginRun{std::string(id), command->id, *resolved};
    run->label = plugin_undo_label(*manifest, *command);
    run->command = command->id;
    auto instance = plugin::link_host_calls(**bytes, limits);
    if (!instance)
        return tl::unexpected(
            EngineError(Message{fmt::format("{}: {}", manifest->name, instance.error().message())}));
    run->instance = std::shared_ptr<plugin::PluginInstance>(std::move(*instance));
    run->params = std::move(*resolved);
    run->manifest = std::move(*manifest);
    return run;
}

// The report of a finished run, with the panels it showed or closed.
CommandResult installed_run_result(Session& s, PluginRunInProgress& run, plugin::RunOutput& out) {
    switch (out.panel.kind) {
        case plugin::PanelState::Kind::Untouched:
            break;
        case plugin::PanelState::Kind::Closed:
            close_plugin_panels(s, run.manifest.id);
            break;
        case plugin::PanelState::Kind::Shown:
            open_shown_panel(s, run.instance, run.manifest, run.command, run.label, run.params,
                             out.panel.panel);
            break;
    }
    return plugin_run_result_json(s, run.manifest.id, run.command, out);
}

using Step = tl::expected<std::optional<plugin::RunOutput>, plugin::PluginError>;

// About a millisecond and a half of the slowest instruction mix in a release build: the time a frame
// gives a run is overrun by at most that much. (A slow command a module calls ends its slice on time.)
constexpr std::uint64_t kSliceFuel = 1000000;

// Slices until the module ends or `deadline` passes; the result once it ended, the frame then closed.
std::optional<CommandResult> go_on(Session& s, PluginRunInProgress& run, Step step,
                                   std::chrono::steady_clock::time_point deadline) {
    while (step && !*step && std::chrono::steady_clock::now() < deadline)
        step = with_access_guard(deny_all_paths(), [&] {
            return plugin::continue_plugin_run(*run.instance, *run.host, kSliceFuel);
        });
    if (step && !*step) return std::nullopt;
    run.host.reset();
    std::unique_ptr<SessionFrame> frame = std::move(run.frame);
    frame->release_holds();
    if (!step) {
        frame->roll_back();
        return CommandResult(fail(Message{fmt::format("{}: {}", run.manifest.name, step.error().message())}));
    }
    frame->commit(run.label);
    frame.reset();
    return installed_run_result(s, run, **step);
}

}  // namespace

CommandResult run_installed_plugin(Session& s, std::string_view id, std::optional<std::string> command_id,
                                   const json::Json& params, std::optional<double> fuel) {
    if (s.plugin_run)
        return unavailable(kRun, fmt::format("{} is still running", s.plugin_run->manifest.name));
    if (s.plugin_run_handover) {
        StartedPluginRun started =
            start_installed_plugin(s, id, std::move(command_id), params, fuel, *s.plugin_run_handover);
        if (auto* done = std::get_if<CommandResult>(&started)) return std::move(*done);
        s.plugin_run = std::move(std::get<std::shared_ptr<PluginRunInProgress>>(started));
        return json::Json{
            {"command", s.plugin_run->command}, {"plugin", s.plugin_run->manifest.id}, {"running", true}};
    }
    auto run = prepare_installed_run(s, id, std::move(command_id), params, fuel);
    if (!run) return fail(std::move(run.error()));
    auto out = plugin_run_path(s, (*run)->manifest, (*run)->label, *(*run)->instance, (*run)->input);
    if (!out) return fail(std::move(out.error().error));
    return installed_run_result(s, **run, *out);
}

StartedPluginRun start_installed_plugin(Session& s, std::string_view id,
                                        std::optional<std::string> command_id, const json::Json& params,
                                        std::optional<double> fuel,
                                        std::chrono::steady_clock::duration first) {
    const auto deadline = std::chrono::steady_clock::now() + first;
    auto run = prepare_installed_run(s, id, std::move(command_id), params, fuel);
    if (!run) return fail(std::move(run.error()));
    if (s.active >= s.tabs.size()) return fail(NoOpenDocument{});
    PluginRunInProgress& r = **run;
    r.frame = std::make_unique<SessionFrame>(s);
    r.host = std::make_unique<EnginePluginHost>(s, r.manifest);
    r.host->set_slice_end(deadline);
    Step step = with_access_guard(deny_all_paths(), [&] {
        return plugin::start_plugin_run(*r.instance, r.input, *r.host, kSliceFuel);
    });
    if (auto done = go_on(s, r, std::move(step), deadline)) return std::move(*done);
    return std::move(*run);
}

std::optional<CommandResult> continue_plugin_run(Session& s, PluginRunInProgress& run,
                                                 std::chrono::steady_clock::duration budget) {
    if (!run.frame) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + budget;
    run.host->set_slice_end(deadline);
    // At least one slice, however short the budget.
    Step step = with_access_guard(
        deny_all_paths(), [&] { return plugin::continue_plugin_run(*run.instance, *run.host, kSliceFuel); });
    return go_on(s, run, std::move(step), deadline);
}

const std::string& plugin_run_name(const PluginRunInProgress& run) {
    return run.manifest.name;
}

std::chrono::steady_clock::time_point plugin_run_started(const PluginRunInProgress& run) {
    return run.started;
}

bool step_plugin_run(Session& s, std::chrono::steady_clock::duration budget) {
    if (!s.plugin_run) return false;
    // Held here: what the run calls may look at the session's run.
    const std::shared_ptr<PluginRunInProgress> run = s.plugin_run;
    std::optional<CommandResult> done = continue_plugin_run(s, *run, budget);
    if (!done) return true;
    s.plugin_run.reset();
    s.replay.finished.push_back({std::string(kRun), std::move(*done)});
    return false;
}

void cancel_plugin_run(Session& s) {
    s.plugin_run.reset();
}

namespace {

// A text parameter read in place when it is a string (`v`, the member found under `key`); a number or a
// boolean is converted into `held`.
std::optional<std::string_view> text_in_place(const json::Json& params, const json::Json* v,
                                              std::string_view key, std::string& held) {
    if (v && v->is_string()) return std::string_view(*v->get_ptr<const std::string*>());
    auto text = text_param(params, key);
    if (!text) return std::nullopt;
    held = std::move(*text);
    return std::string_view(held);
}

}  // namespace

CommandResult plugin_event(Session& s, const json::Json& params) {
    if (s.plugin_run)
        return unavailable(kEvent, fmt::format("{} is still running", s.plugin_run->manifest.name));
    // The three members in one walk: a search for each costs more than the walk of a short object.
    const json::Json* id_given = nullptr;
    const json::Json* control_given = nullptr;
    const json::Json* given = nullptr;
    if (params.is_object())
        for (const auto& [k, v] : params.get_ref<const json::Json::object_t&>()) {
            if (k == "id"sv)
                id_given = &v;
            else if (k == "control"sv)
                control_given = &v;
            else if (k == "value"sv && !v.is_null())
                given = &v;
        }
    std::string id_held;
    std::string control_held;
    auto id = text_in_place(params, id_given, "id", id_held);
    if (!id) return invalid_params(kEvent, "`id` required (the plugin whose panel is open)");
    auto control_name = text_in_place(params, control_given, "control", control_held);
    if (!control_name) return invalid_params(kEvent, "`control` required (a control's name)");
    static const json::Json kNoValue;
    const json::Json& value_given = given ? *given : kNoValue;

    auto at = std::find_if(s.plugin_panels.begin(), s.plugin_panels.end(),
                           [&](const OpenPanel& p) { return p.manifest.id == *id; });
    if (at == s.plugin_panels.end())
        return invalid_params(kEvent, fmt::format("`{}` has no panel open", *id));
    const plugin::Param* control = nullptr;
    for (const auto& c : at->controls)
        if (!c.name.empty() && c.name == *control_name) {
            control = &c;
            break;
        }
    if (!control || control->type == plugin::ParamKind::note)
        return invalid_params(kEvent, fmt::format("the panel has no control `{}`", *control_name));
    const bool button = control->type == plugin::ParamKind::button;
    std::optional<json::Json> coerced;
    if (!button) {
        auto v = plugin::coerce_param_value(*control, value_given);
        if (!v) return invalid_params(kEvent, v.error());
        coerced = std::move(*v);
    }
    const std::size_t position = static_cast<std::size_t>(at - s.plugin_panels.begin());
    // The panel stays where it is while its plug-in runs: nothing a plug-in may call opens or closes
    // panels, and moving it out and back costs more than the run. The instance is held all the same.
    OpenPanel& panel = *at;
    const std::shared_ptr<plugin::PluginInstance> instance = panel.instance;
    const std::string command = panel.command;
    // The value goes into the panel's values and the event reads it there; a button's event has none.
    const json::Json* value = &kNoValue;
    if (coerced) {
        auto v = panel.values.find(*control_name);
        if (v != panel.values.end())
            v->second = std::move(*coerced);
        else
            v = panel.values.emplace(std::string(*control_name), std::move(*coerced)).first;
        value = &v->second;
    }

    const RunEvent event{*control_name, *value};
    const std::string input =
        plugin_run_input(s, panel.manifest.api, panel.command, &event, panel.params, &panel.values);
    auto out = plugin_run_path(s, panel.manifest, panel.label, *instance, input);
    // Found again by its instance, should the list have moved after all.
    auto here = [&]() -> std::vector<OpenPanel>::iterator {
        if (position < s.plugin_panels.size() && s.plugin_panels[position].instance == instance)
            return s.plugin_panels.begin() + static_cast<std::ptrdiff_t>(position);
        return std::find_if(s.plugin_panels.begin(), s.plugin_panels.end(),
                            [&](const OpenPanel& p) { return p.instance == instance; });
    };
    auto now = here();
    if (!out) {
        if (!out.error().keep_panel && now != s.plugin_panels.end()) s.plugin_panels.erase(now);
        return fail(std::move(out.error().error));
    }
    switch (now == s.plugin_panels.end() ? plugin::PanelState::Kind::Untouched : out->panel.kind) {
        case plugin::PanelState::Kind::Untouched:
            break;
        case plugin::PanelState::Kind::Closed:
            s.plugin_panels.erase(now);
            break;
        case plugin::PanelState::Kind::Shown:
            now->title = std::move(out->panel.panel.title);
            now->controls = std::move(out->panel.panel.controls);
            plugin::refresh_control_values(now->controls, now->values);
            break;
    }
    return plugin_run_result_json(s, *id, command, *out);
}

}  // namespace brendosta::engine
