/*
 * Turns the manifests of installed plug-ins into menu rows for one menu path, and runs the ids
 * those rows carry. One pass over the plug-ins serves both the top "Plugins" level and a single
 * plug-in's submenu; the widget list is filled after it. run_plugin_menu_action takes apart the
 * same id strings that plugins_menu_entries builds, so the two must change together.
 */
#include "ui/menus/plugins_menu.h"

#include "ui/panels/plugins/plugins_model.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

std::vector<ModelMenuRow> plugins_menu_entries(std::span<const plugin::InstalledPlugin> installed,
                                               std::string_view path) {
    using K = ModelMenuRow::Kind;
    auto item = [](std::string label, std::string command) {
        ModelMenuRow r;
        r.kind = K::item;
        // english is copied before the next line moves label away; in the other order it would
        // read a moved-from string.
        r.english = label;
        r.label = std::move(label);
        r.command = std::move(command);
        return r;
    };
    auto submenu = [](std::string label, std::string sub) {
        ModelMenuRow r;
        r.kind = K::submenu;
        r.english = label;
        r.label = std::move(label);
        r.path = std::move(sub);
        return r;
    };
    std::vector<ModelMenuRow> rows;
    bool widgets = false;
    for (const plugin::InstalledPlugin& p : installed) {
        const plugin::Manifest& m = p.manifest;
        // Recorded ahead of the path checks, so a plug-in with a widget but no commands still
        // brings up the Widgets row.
        widgets = widgets || m.widget;
        const std::string run = "plugin:" + m.id + "/";
        if (path == "Plugins/plugin:" + m.id) {
            for (const plugin::PluginCommand& c : m.commands)
                rows.push_back(item((c.label.empty() ? c.id : c.label), run + c.id));
            return rows;
        }
        if (path != "Plugins") continue;
        // One command becomes a direct item, with an ellipsis when it takes parameters; several
        // become a submenu, and none adds no row.
        if (m.commands.size() == 1)
            rows.push_back(item(m.name + (m.commands.front().params.empty() ? "" : "\u2026"),
                                run + m.commands.front().id));
        else if (m.commands.size() > 1)
            rows.push_back(submenu(m.name, "Plugins/plugin:" + m.id));
    }
    if (path == "Plugins/widgets") {
        for (const plugin::InstalledPlugin& p : installed)
            if (p.manifest.widget) rows.push_back(item(p.manifest.name, "widget:" + p.manifest.id));
        return rows;
    }
    if (path != "Plugins") return rows;
    if (widgets) rows.push_back(submenu(std::string(tr("Widgets")), "Plugins/widgets"));
    if (!rows.empty()) rows.push_back(ModelMenuRow{K::separator, {}, {}, {}, {}, true, false, {}});
    return rows;
}

bool run_plugin_menu_action(AppState& app, std::string_view id) {
    // Both prefixes are seven characters long, which is what the substr(7) calls cut off.
    if (id.starts_with("widget:")) {
        (void)run_ui_command(app, "widget.insert", json::Json{{"plugin", std::string(id.substr(7))}});
        return true;
    }
    if (!id.starts_with("plugin:")) return false;
    const std::string_view rest = id.substr(7);
    // The first slash ends the plug-in id, so "plugin:a/b/c" runs command "b/c" of plug-in "a".
    const std::size_t slash = rest.find('/');
    if (slash != std::string_view::npos)
        run_plugin_command(app, rest.substr(0, slash), rest.substr(slash + 1));
    return true;
}

}  // namespace brendosta::ui
