/*
 * Runs the commands a plug-in asks for and stores its settings. A call passes from host_call
 * through charged_call, which reads the parameters, to run_call, which checks them against the
 * rules for the command and executes it inside a SessionFrame, so that a failed or refused command
 * leaves nothing behind. A successful result stays in `held_reply_` as a value and is printed only
 * when text is wanted; a refusal is written straight to `reply` with status 1. The rules for the
 * last command id are kept in `rules_`, and each call's cost is left in `call_fuel_`.
 */
#include "engine/cmd/plugin/plugin_host.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/log.h"
#include "base/same_text.h"
#include "base/unicode.h"
#include "base/work_meter.h"
#include "engine/cmd/plugin/session_frame.h"
#include "engine/dispatcher.h"
#include "engine/history.h"
#include "engine/param_names.h"
#include "engine/registry.h"
#include "engine/tab_state.h"
#include "json/print.h"
#include "plugin/json_any.h"

namespace brendosta::engine {
namespace {

// What the plug-ins' list decides for every command the registry knows. These prefixes still refuse
// ids the registry does not know, so that such an id fails the same way whatever the build holds.
constexpr std::string_view kRefusedPrefixes[] = {
    "widget.",   "file.",       "doc.",          "version.",   "app.",        "pref.",
    "help.",     "plugin.",     "plugins.",      "libraries.", "library.add", "edit.undo",
    "edit.redo", "edit.repeat", "command.batch", "collab.",    "window.",     "view.theme"};
constexpr std::string_view kAllowedAnyway[] = {"version.list", "doc.list"};

struct FileRule {
    std::string_view command;
    std::string_view reason;
};
constexpr std::string_view kNoWrite = "plugins can't write files: leave out `path` to get the result back";
constexpr FileRule kPathRules[] = {
    {"image.place", "plugins can't read files: pass the image as `data`"},
    {"variable.export", kNoWrite},
    {"codeConnect.export", kNoWrite},
    {"component.playground", kNoWrite},
    {"codeConnect.import", "plugins can't read files: pass the connections as `json`"},
    {"text.loadFont", "plugins can't read files: pass the font as `data`"},
};

constexpr std::string_view kWidgetKeyPrefix = "brendosta.widget";
constexpr std::string_view kLogTarget = "brendosta_engine::plugins";

bool refused_prefix(std::string_view id) {
    if (id.empty()) return false;
    // The first character rules out nearly every prefix without a comparison of the text.
    const bool prefixed =
        std::any_of(std::begin(kRefusedPrefixes), std::end(kRefusedPrefixes),
                    [&](std::string_view p) { return p.front() == id.front() && id.starts_with(p); });
    // The exceptions match the whole id, so "doc.list" gets through while any longer id beginning
    // with it is still refused by "doc.".
    return prefixed &&
           std::find(std::begin(kAllowedAnyway), std::end(kAllowedAnyway), id) == std::end(kAllowedAnyway);
}

bool widget_keys(const json::Json& data) {
    if (!data.is_object()) return false;
    for (const auto& [key, v] : data.items())
        if (key.size() >= kWidgetKeyPrefix.size() && key.starts_with(kWidgetKeyPrefix)) return true;
    return false;
}

bool permitted_command(const plugin::Permissions& p, std::string_view id) {
    // An empty list means the manifest sets no limit on commands, not that it allows none.
    if (p.commands.empty()) return true;
    return std::any_of(p.commands.begin(), p.commands.end(), [&](const std::string& entry) {
        // A trailing "*" matches by prefix: "variable.*" permits "variable.import", and a lone "*"
        // leaves an empty prefix that every id starts with. Without the star the id must match
        // exactly.
        if (entry.ends_with('*')) return id.starts_with(std::string_view(entry).substr(0, entry.size() - 1));
        return entry == id;
    });
}

bool is_control(char32_t c) {
    // The ranges are the control characters below the space, then DEL and the block that follows
    // it up to 0x9f.
    return c <= 0x1f || (c >= 0x7f && c <= 0x9f);
}

bool valid_setting_key(std::string_view key) {
    if (key.empty()) return false;
    std::size_t count = 0;
    std::size_t pos = 0;
    while (pos < key.size()) {
        auto c = base::next_char(key, pos);
        // The limit counts decoded characters, not bytes, so a key of accented letters may be
        // longer in bytes than the limit. Text that can't be decoded makes the key invalid.
        if (!c || is_control(*c) || ++count > kMaxSettingKeyChars) return false;
    }
    return true;
}

// About the length of the value written compactly, without writing it: what a result costs to build
// and hand over, whether or not the module reads it.
std::uint64_t written_size(const json::Json& value) {
    // Worked through for {"a":[1,true]}: 2 for the object, 1 + 4 for the key, 2 + 2 for the array,
    // 8 for the number and 4 for the boolean make 23, against 14 characters really written.
    // Strings count their bytes plus quotes, without the extra length of escapes. The list of
    // pending values replaces recursion, so deep nesting does not use up the call stack.
    std::uint64_t size = 0;
    std::vector<const json::Json*> todo{&value};
    while (!todo.empty()) {
        const json::Json* v = todo.back();
        todo.pop_back();
        if (v->is_string()) {
            size += v->get_ref<const std::string&>().size() + 2;
        } else if (v->is_array()) {
            size += 2 + v->size();
            for (const json::Json& item : *v)
                todo.push_back(&item);
        } else if (v->is_object()) {
            size += 2;
            for (const auto& [key, member] : v->get_ref<const json::Json::object_t&>()) {
                size += key.size() + 4;
                todo.push_back(&member);
            }
        } else {
            size += v->is_number() ? 8 : 4;
        }
    }
    return size;
}

}  // namespace

bool touches_widget_data(const json::Json& value) {
    // Most parameters are one level of plain values: they are answered without the stack, walking the
    // containers themselves (the value tree's iterators cost more than the look).
    if (!value.is_structured() || value.empty()) return false;
    bool nested = false;
    if (value.is_object()) {
        for (const auto& [key, member] : value.get_ref<const json::Json::object_t&>()) {
            // Only the pair counts: a member named `pluginData` whose own object has a key with
            // the widget prefix. {"pluginData":{"brendosta.widget":1}} is caught here, before any
            // stack is set up.
            if (key == "pluginData" && widget_keys(member)) return true;
            nested = nested || member.is_structured();
        }
    } else {
        const auto& elements = value.get_ref<const json::Json::array_t&>();
        nested = std::any_of(elements.begin(), elements.end(),
                             [](const json::Json& e) { return e.is_structured(); });
    }
    // With no container among the members, the level just looked at was all there is.
    if (!nested) return false;
    // Depth-first over an explicit stack; deeper than the bound is not looked at.
    std::vector<std::pair<const json::Json*, std::size_t>> stack{{&value, 0}};
    while (!stack.empty()) {
        auto [v, depth] = stack.back();
        stack.pop_back();
        // The value passed in has depth 0, so containers at depths 0 to kWidgetDataDepth - 1 are
        // opened.
        if (depth >= kWidgetDataDepth) continue;
        if (v->is_array()) {
            for (const auto& e : *v)
                stack.emplace_back(&e, depth + 1);
        } else if (v->is_object()) {
            for (const auto& [key, member] : v->items()) {
                if (key == "pluginData" && widget_keys(member)) return true;
                stack.emplace_back(&member, depth + 1);
            }
        }
    }
    return false;
}

CallRules call_rules(const Session& s, const plugin::Manifest& manifest, std::string_view id) {
    CallRules r;
    r.id = std::string(id);
    const CommandRecord* record = find_command(s, id);
    // A registered command is judged by its own record alone; the prefixes speak only for ids
    // without one.
    r.refused = record ? record->plugin == PluginUse::refused : refused_prefix(id);
    for (const auto& rule : kPathRules)
        if (rule.command == id) r.path_reason = rule.reason;
    r.variable_import = id == "variable.import";
    r.permitted = permitted_command(manifest.permissions, id);
    // Either mark is enough to bar a plug-in with read access: a command that mutates, or one the
    // list places under write. An id without a record isn't stopped here.
    if (manifest.permissions.access == plugin::Access::read)
        r.edits_read_only = record && (record->mutates || record->plugin == PluginUse::write);
    // The path and variable rules are left out on purpose: they can only apply when parameters are
    // given, and this flag is used for calls without them.
    r.clear_without_params = !r.refused && r.permitted && !r.edits_read_only;
    return r;
}

std::optional<std::string> plugin_call_refusal(const Session& s, const plugin::Manifest& manifest,
                                               const CallRules& rules, const json::Json& params) {
    const std::string_view id = rules.id;
    // The first rule that applies gives the reason, so the order decides which message a plug-in
    // sees when several would fit. A command that isn't available at all is reported before
    // anything about its parameters or permissions.
    if (rules.refused) return fmt::format("`{}` isn't available to plugins", id);
    if (touches_widget_data(params))
        return fmt::format("plugins can't write `{}…` layer data", kWidgetKeyPrefix);
    const bool object = params.is_object();
    if (!rules.path_reason.empty() && object && params.contains("path"))
        return std::string(rules.path_reason);
    if (rules.variable_import && object) {
        auto v = params.find("variables");
        if (v != params.end() && v->is_string()) {
            // Leading white space is allowed, but the first character after it must open a JSON
            // object: "  {}" passes, while "vars.json" and blank text are refused. Variables given
            // as something other than a string skip this test.
            std::string_view text = base::trim_white_space(v->get_ref<const std::string&>());
            if (text.empty() || text.front() != '{')
                return std::string("plugins can't read files: pass the variables JSON itself");
        }
    }
    if (!rules.permitted)
        return fmt::format("`{}` isn't in the commands {} asked permission for", id, manifest.name);
    if (rules.edits_read_only)
        return fmt::format("`{}` edits the document, and {} may only read it", id, manifest.name);
    if (s.active >= s.tabs.size()) return EngineError(NoOpenDocument{}).text();
    return std::nullopt;
}

std::optional<std::string> plugin_call_refusal(const Session& s, const plugin::Manifest& manifest,
                                               std::string_view id, const json::Json& params) {
    // For callers that hold no kept rules: they are worked out afresh for this one question.
    return plugin_call_refusal(s, manifest, call_rules(s, manifest, id), params);
}

plugin::PluginHost::CallReply EnginePluginHost::host_call(std::string_view id, std::string_view params_text) {
    CallReply r;
    r.status = host_call_into(id, params_text, r.reply);
    return r;
}

int EnginePluginHost::host_call_into(std::string_view id, std::string_view params_text, std::string& reply) {
    bool held = false;
    const int status = host_call_held(id, params_text, reply, held);
    // After a refusal `held` is false and `reply` already has the reason, so it must not be
    // cleared.
    if (held) {
        reply.clear();
        print_held_reply(reply);
    }
    return status;
}

int EnginePluginHost::host_call_held(std::string_view id, std::string_view params_text, std::string& reply,
                                     bool& held) {
    // The counter keeps running across calls, so the difference is what this call touched.
    const std::uint64_t touched_before = base::records_touched();
    const int status = charged_call(id, params_text, reply, held);
    const std::uint64_t touched = base::records_touched() - touched_before;
    // A held result hasn't been printed yet, so its length is estimated; a refusal is charged for
    // the length of its text.
    const std::uint64_t result_bytes = held ? written_size(held_reply_) : reply.size();
    call_fuel_ = touched * kFuelPerRecordTouched + result_bytes * kFuelPerResultByte;
    return status;
}

int EnginePluginHost::charged_call(std::string_view id, std::string_view params_text, std::string& reply,
                                   bool& held) {
    held = false;
    // A command off the plug-ins' list is refused whatever its parameters hold.
    if (!rules_ || !base::same_text(rules_->id, id)) rules_ = call_rules(s_, manifest_, id);
    if (rules_->refused) {
        reply = fmt::format("`{}` isn't available to plugins", id);
        return 1;
    }
    // No parameters (the sandbox gives "{}" for blank ones) need no reading.
    static const json::Json kNoParams = json::Json::object();
    // The shared empty object must stay as it is, so no owned value is passed and run_call
    // executes with a const reference.
    if (params_text == "{}") return run_call(id, kNoParams, nullptr, reply, held);
    auto read = plugin::read_whole_text<plugin::JsonAnyCodec>(params_text);
    if (!read) {
        reply = fmt::format("params for `{}` aren't JSON: {}", id, read.error().to_string());
        return 1;
    }
    // Both arguments are the same value: run_call reads it through `params` for its checks, then
    // moves from it through the pointer.
    return run_call(id, *read, &*read, reply, held);
}

void EnginePluginHost::print_held_reply(std::string& reply) {
    // The text is appended, so a caller wanting only this reply clears the string first. The held
    // value lasts until a later successful call swaps in its own.
    json::append_json_compact(reply, held_reply_);
}

int EnginePluginHost::run_call(std::string_view id, const json::Json& params, json::Json* owned,
                               std::string& reply, bool& held) {
    auto refuse = [&](std::string text) {
        reply = std::move(text);
        return 1;
    };
    // A plug-in mostly calls a few commands over and over: what depends on the command alone is kept.
    if (!rules_ || !base::same_text(rules_->id, id)) rules_ = call_rules(s_, manifest_, id);
    // Without parameters nothing in them can break a rule, so the kept flag and an open active tab
    // settle the matter and the full check is skipped.
    const bool clear = !owned && rules_->clear_without_params && s_.active < s_.tabs.size();
    if (!clear)
        if (auto refusal = plugin_call_refusal(s_, manifest_, *rules_, params))
            return refuse(std::move(*refusal));

    // Keys the command does not take are told in its reply, as to every other caller.
    std::vector<std::string> unknown;
    // This has to come before execution, which moves the parameters away. Calls without parameters
    // have no keys to warn about.
    if (owned) unknown = unknown_parameter_warnings(s_, id, *owned);
    // The frame must exist before the command runs, as it is what the roll-back below returns to.
    SessionFrame frame(s_, &frame_room_);
    // Read parameters are handed over whole: the journal keeps them instead of a copy.
    auto result = owned ? execute_command(s_, id, std::move(*owned)) : execute_command(s_, id, params);
    frame.release_holds();
    if (result) {
        // The command has already run by now, so its success is turned into an error, which sends
        // it through the same roll-back as a failure.
        if (frame.ui_requests_grew()) {
            frame.drop_ui_requests();
            result = tl::unexpected(
                EngineError(Unavailable{std::string(id), "it opens a dialog or panel, which plugins can't"}));
        } else if (manifest_.permissions.access == plugin::Access::read) {
            if (s_.active >= s_.tabs.size()) {
                result = tl::unexpected(EngineError(NoOpenDocument{}));
            } else {
                // A second line behind the access marks: the active tab's document is compared
                // with the one captured before the command. A tab with no captured document counts
                // as changed.
                const Snapshot* before = frame.captured_document(s_.tabs[s_.active].id);
                if (!before || *before != s_.tabs[s_.active].document)
                    result = tl::unexpected(EngineError(Unavailable{
                        std::string(id), "it changed the document, and this plugin may only read it"}));
            }
        }
    }
    // Failures of the command and refusals decided after it meet here, so neither leaves changes
    // in the session.
    if (!result) {
        frame.roll_back();
        return refuse(result.error().text());
    }
    // Past this point the changes stand; what follows alters only the reply.
    frame.commit(id);
    if (!unknown.empty()) add_warnings(*result, CallWarnings{std::move(unknown), {}});
    // A plug-in sees nothing of the machine: the tabs' names and kinds, not the folders their files are in.
    if (id == "doc.list" && result->is_array())
        for (json::Json& tab : *result)
            if (tab.is_object()) tab.erase("path");
    // Swapped in: the result lets go of the last call's value as it goes.
    held_reply_.swap(*result);
    held = true;
    return 0;
}

std::string EnginePluginHost::host_selection() {
    return selection_json_for_plugin(s_);
}

void EnginePluginHost::host_notify(std::string_view message) {
    // There is one notice, so a later message replaces an earlier one.
    s_.notice = std::string(message);
}

void EnginePluginHost::host_log(std::string_view line) {
    // Asking for the level first saves formatting a line that nobody would get.
    if (base::log_enabled(kLogTarget, base::LogLevel::Info))
        base::log(kLogTarget, base::LogLevel::Info, fmt::format("plugin {}: {}", manifest_.id, line));
}

std::optional<std::string> EnginePluginHost::host_get_setting(std::string_view key) {
    return get_plugin_setting(s_, manifest_.id, key);
}

tl::expected<void, std::string> EnginePluginHost::host_put_setting(std::string_view key,
                                                                   std::optional<std::string_view> value) {
    return put_plugin_setting(s_, manifest_.id, key, value);
}

std::optional<std::string> get_plugin_setting(const Session& s, std::string_view plugin,
                                              std::string_view key) {
    auto p = s.plugin_settings.find(plugin);
    if (p == s.plugin_settings.end()) return std::nullopt;
    auto v = p->second.find(key);
    if (v == p->second.end()) return std::nullopt;
    // The stored value is printed anew, so spacing in the text the plug-in once put is not given
    // back.
    return json::json_to_compact_text(v->second);
}

tl::expected<void, std::string> put_plugin_setting(Session& s, std::string_view plugin, std::string_view key,
                                                   std::optional<std::string_view> value) {
    // No value means removal. A missing key is no error and leaves `plugins_changed` alone, and a
    // plug-in's store goes when its last key does.
    if (!value) {
        auto p = s.plugin_settings.find(plugin);
        if (p == s.plugin_settings.end()) return {};
        auto v = p->second.find(key);
        if (v == p->second.end()) return {};
        p->second.erase(v);
        if (p->second.empty()) s.plugin_settings.erase(p);
        s.plugins_changed = true;
        return {};
    }
    if (!valid_setting_key(key))
        return tl::unexpected(fmt::format(
            "a setting's key must be 1–{} characters without control characters", kMaxSettingKeyChars));
    const std::string too_large =
        fmt::format("a plugin's settings are limited to {} KB", kMaxPluginSettingsBytes / 1024);
    // A cheap bound before parsing. It measures the text as given, so a value padded with white
    // space can be refused although its compact form would fit.
    if (key.size() + value->size() > kMaxPluginSettingsBytes) return tl::unexpected(too_large);
    auto parsed = plugin::read_whole_text<plugin::JsonAnyCodec>(*value);
    if (!parsed) return tl::unexpected(fmt::format("a setting must be JSON: {}", parsed.error().to_string()));
    // The total is what the store would hold afterwards, in compact form, so the old value under
    // the same key is left out. Putting "a" with the text "x" in quotes costs 1 + 3, and another
    // key "bb" holding 10 adds 2 + 2, which gives 8.
    std::size_t total = key.size() + json::json_to_compact_text(*parsed).size();
    auto p = s.plugin_settings.find(plugin);
    if (p != s.plugin_settings.end())
        for (const auto& [k, v] : p->second)
            if (k != key) total += k.size() + json::json_to_compact_text(v).size();
    if (total > kMaxPluginSettingsBytes) return tl::unexpected(too_large);
    // Reached only after every check has passed, because the lookup creates the plug-in's store if
    // there is none; a refused put leaves no empty one.
    auto& store = s.plugin_settings[std::string(plugin)];
    auto it = store.find(key);
    if (it == store.end()) {
        store.emplace(std::string(key), std::move(*parsed));
        s.plugins_changed = true;
    } else if (!json::json_value_eq(it->second, *parsed)) {
        // Putting a value equal to the stored one never gets here, so `plugins_changed` stays as
        // it was.
        it->second = std::move(*parsed);
        s.plugins_changed = true;
    }
    return {};
}

}  // namespace brendosta::engine
