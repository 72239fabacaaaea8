#pragma once
// Plug-in runs in tests: the test plug-ins of the plug-in module, imported as manifest and module, and a
// command table of the plug-in commands with test handlers that reach past the usual commands (a dialog,
// a file read, a new tab, a quiet change).

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/base64.h"
#include "engine/cmd/plugin/plugin_commands.h"
#include "engine/cmd/plugin/plugin_module.h"
#include "engine/cmd/widget/widget_module.h"
#include "engine/dispatcher.h"
#include "engine/file_access.h"
#include "engine/tests/engine_fixture.h"
#include "engine/ui_requests.h"

namespace brendosta::engine::testing {

inline std::string wasm_fixture(std::string_view name) {
    std::ifstream in(std::string(PELTO_WASM_FIXTURES) + "/" + std::string(name) + ".wasm", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline CommandResult open_dialog(Session& s, const json::Json&) {
    emit_ui_event(s, "dialog.test");
    return json::Json{{"ok", true}};
}
// {path}: the file's bytes.
inline CommandResult read_path(Session&, const json::Json& p) {
    auto bytes = read_file_checked(p["path"].get<std::string>());
    if (!bytes) return fail(bytes.error());
    return json::Json(*bytes);
}
inline CommandResult new_tab(Session& s, const json::Json&) {
    append_active_tab(s, new_tab_from_document(doc_with_rects(1)));
    return json::Json{{"ok", true}};
}
// {index}
inline CommandResult activate(Session& s, const json::Json& p) {
    s.active = p["index"].get<std::size_t>();
    return json::Json{{"ok", true}};
}

// Deletes every widget frame of the current page.
inline CommandResult delete_widgets(Session& s, const json::Json&) {
    auto doc = document_mut(s);
    if (!doc) return fail(doc.error());
    std::vector<NodeId> widgets;
    for (const auto& [id, n] : (*doc)->nodes)
        if (n.plugin_data->contains("brendosta.widget")) widgets.push_back(id);
    for (NodeId id : widgets)
        (void)model::delete_node(**doc, id);
    return json::Json{{"ok", true}};
}

// The calls of test.count so far.
inline std::uint64_t counted_calls = 0;
inline CommandResult count_call(Session&, const json::Json&) {
    ++counted_calls;
    return json::Json{{"ok", true}};
}

inline const CommandRegistry& plugin_test_registry() {
    static const CommandRegistry registry = [] {
        std::vector<CommandRecord> rows = test_commands();
        for (const auto& r : plugin_commands())
            rows.push_back(r);
        rows.push_back({"test.dialog", "Dialog", "{}", open_dialog, false});
        rows.push_back({"test.read", "Read", "{path}", read_path, false});
        rows.push_back({"test.newTab", "New tab", "{}", new_tab, false});
        rows.push_back({"test.activate", "Activate", "{index}", activate, false});
        rows.push_back({"doc.list", "List documents", "{}", query, false});
        rows.push_back({"test.deleteWidgets", "Delete widgets", "{}", delete_widgets, true});
        rows.push_back({"test.count", "Count", "{}", count_call, false});
        for (const auto& r : widget_commands())
            rows.push_back(r);
        // The test commands are open to plug-ins as their flag says; the others as the plug-ins' list does.
        place_plugin_commands(rows);
        for (auto& r : rows)
            if (r.id.starts_with("test.")) r.plugin = r.mutates ? PluginUse::write : PluginUse::read;
        return CommandRegistry(std::move(rows));
    }();
    return registry;
}

inline Session plugin_session(std::size_t tabs = 1) {
    Session s = session_with_document(doc_with_rects(2));
    for (std::size_t i = 1; i < tabs; ++i)
        append_active_tab(s, new_tab_from_document(doc_with_rects(2)));
    s.active = 0;
    s.registry = &plugin_test_registry();
    return s;
}

// The script plug-in with one command `go` (or the given commands), imported as manifest and module.
inline json::Json script_manifest(std::string_view id = "t.script", std::string_view access = "write",
                                  json::Json commands = json::Json::array(),
                                  json::Json permitted = json::Json::array()) {
    if (commands.empty()) commands.push_back(json::Json{{"id", "go"}, {"label", "Go"}});
    return json::Json{
        {"api", 3u},
        {"commands", std::move(commands)},
        {"id", std::string(id)},
        {"main", "script.wasm"},
        {"name", "Script"},
        {"permissions", json::Json{{"access", std::string(access)}, {"commands", std::move(permitted)}}},
        {"version", "1.0"}};
}

inline CommandResult import_script(Session& s, json::Json manifest = script_manifest()) {
    return execute_command(
        s, "plugin.import",
        json::Json{{"manifest", std::move(manifest)}, {"wasm", base::base64_encode(wasm_fixture("script"))}});
}

inline CommandResult run_script(Session& s, std::string_view script, std::string_view id = "t.script") {
    return execute_command(
        s, "plugin.run",
        json::Json{{"id", std::string(id)}, {"params", json::Json{{"script", std::string(script)}}}});
}

// The run's output lines (the script plug-in writes one per step).
inline std::vector<std::string> output_lines(const json::Json& report) {
    std::vector<std::string> out;
    const json::Json& o = report["output"];
    std::string text = o.is_string() ? o.get<std::string>() : o.dump();
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

}  // namespace brendosta::engine::testing
