/*
 * Turns a command id from the interface into work. ui_command_reachable first decides whether
 * anything can answer the id; dispatch_ui_command then tries plugin actions, the commands handled
 * here (clipboard, delete, preferences, recent files), the hooks the host installed in
 * `request_hooks`, and last the engine command of that name. The clipboard helpers read the active
 * tab's document and selection and write through the functions in `app.platform`, each of which
 * may be unset.
 */
#include "ui/menus/interface_dispatch.h"

#include <algorithm>
#include <array>
#include <vector>

#include <fmt/format.h>

#include "engine/cmd/plugin/installed_plugins.h"
#include "engine/registry.h"
#include "ui/menus/clipboard_copy.h"
#include "ui/menus/clipboard_paste.h"
#include "ui/menus/plugins_menu.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

namespace {

// Opened by their own subsystems through the hook named by the id.
constexpr std::array<std::string_view, 18> kHookedIds = {
    "file.open",     "file.save",      "file.saveAs",          "file.import",    "file.placeImage",
    "file.export",   "file.exportSvg", "file.exportFramesPdf", "file.rename",    "file.saveVersion",
    "branch.create", "page.select",    "collab.join",          "collab.publish", "plugin.import",
    "text.link",     "vector.offset",  "object.moveToPage"};

// Null when no tab is active or the active one has no document, so a caller with a tab may use its
// document unchecked. The pointer goes into the session's own list: do not keep it across a
// command that may open or close tabs.
const engine::DocumentTab* open_tab(const AppState& app) {
    const engine::Session& s = app.session;
    return s.active < s.tabs.size() && s.tabs[s.active].document ? &s.tabs[s.active] : nullptr;
}

std::vector<model::NodeId> selection(const AppState& app) {
    const engine::DocumentTab* tab = open_tab(app);
    return tab ? tab->selection : std::vector<model::NodeId>{};
}

// Handled here whatever hooks the host installed.
constexpr std::array<std::string_view, 13> kOwnIds = {
    "edit.copy",      "edit.cut",       "edit.paste",        "edit.delete",   "edit.copyAsText",
    "edit.copyAsCss", "edit.copyAsSvg", "edit.copyAsPng",    "edit.copyLink", "pref.nudge",
    "pref.language",  "pref.userName",  "pref.publishServer"};

// An entry that holds no function counts as missing, so call_hook does not call an empty one.
bool hook_installed(const AppState& app, std::string_view name) {
    auto it = app.request_hooks.find(name);
    return it != app.request_hooks.end() && it->second;
}

bool call_hook(AppState& app, std::string_view name, const json::Json& params) {
    if (!hook_installed(app, name)) return false;
    // A copy: the hook may install hooks itself.
    RequestHook hook = app.request_hooks.find(name)->second;
    hook(app, params);
    return true;
}

// The three ids spelled out here are not in the table, as dispatch_ui_command handles each before
// its loop over kHookedIds. An id missing from both is looked up as an engine command by
// ui_command_reachable.
bool hooked(std::string_view id) {
    return id == "tool.set" || id == "object.batchRename" || id == "edit.findReplace" ||
           std::find(kHookedIds.begin(), kHookedIds.end(), id) != kHookedIds.end();
}

void put_text(AppState& app, const std::string& text) {
    if (app.platform.clipboard_set_text) app.platform.clipboard_set_text(text);
}

void copy_or_cut(AppState& app, std::string_view id) {
    const engine::DocumentTab* tab = open_tab(app);
    const std::vector<model::NodeId> ids = selection(app);
    // Worked out before the command: a cut removes the layers.
    std::string text = copy_clipboard_text(tab ? tab->document.get() : nullptr, ids);
    // Stays empty without a document or without a platform function for layers; then only the text
    // is written.
    std::optional<std::string> layers;
    if (tab && tab->document && app.platform.clipboard_set_layers)
        layers = pelto_layers_of_selection(*tab->document, ids, tab->path);
    (void)run_ui_command(app, id, json::Json::object());
    if (layers)
        app.platform.clipboard_set_layers(text, *layers);
    else
        put_text(app, text);
    // Comes last because it moves `text` away. The text is remembered even when the platform has
    // no clipboard function.
    app.menus.last_clipboard_text = std::move(text);
}

void copy_as(AppState& app, std::string_view id) {
    const engine::DocumentTab* tab = open_tab(app);
    const std::vector<model::NodeId> ids = selection(app);
    // Comes before the tab check because the link is made from the ids alone.
    if (id == "edit.copyLink") {
        put_text(app, node_link(ids));
        return;
    }
    if (!tab) return;
    const model::Document& doc = *tab->document;
    if (id == "edit.copyAsText") {
        put_text(app, text_layers_text(doc, ids));
        set_status(app, tr("Copied as text"));
    } else if (id == "edit.copyAsCss") {
        if (ids.empty()) return;
        // Only the first selected layer counts: with 7 and 9 selected in that order, the CSS is
        // that of 7. Without a result the clipboard and the status stay as they were.
        if (auto css = css_of_layer(doc, ids.front())) {
            put_text(app, *css);
            set_status(app, tr("Copied as CSS"));
        }
    } else if (id == "edit.copyAsSvg") {
        if (auto svg = svg_of_selection(doc, ids)) {
            put_text(app, *svg);
            set_status(app, tr("Copied as SVG"));
        }
    } else if (id == "edit.copyAsPng") {
        PngCopy png = png_copy_of_selection(doc, ids);
        if (auto* image = std::get_if<ClipboardImage>(&png)) {
            if (app.platform.clipboard_set_image)
                app.platform.clipboard_set_image(image->width, image->height, image->rgba);
            set_status(app, tr("Copied as PNG"));
        } else if (std::holds_alternative<PngTooLarge>(png)) {
            set_status(app, tr("Too large to copy as PNG"));
        }
    }
}

void delete_command(AppState& app) {
    if (delete_takes_page(app)) {
        const engine::DocumentTab& tab = *open_tab(app);
        if (run_ui_command(app, "page.delete", json::Json{{"id", json::json_uint(tab.page)}}))
            set_status(app, tr("Page deleted"));
        return;
    }
    // Deleting layers ends the focus on the pages list. Otherwise a second Delete, with nothing
    // left selected, could go on to remove the page.
    app.left_panel.pages_focus_tab.reset();
    (void)run_ui_command(app, "edit.delete", json::Json::object());
}

}  // namespace

bool delete_takes_page(const AppState& app) {
    const engine::DocumentTab* tab = open_tab(app);
    // An empty `pages_focus_tab` equals no tab id. Focus on the pages list counts only while the
    // interface and the left panel are showing, and a selected layer always goes before the page.
    return tab && app.left_panel.pages_focus_tab == tab->id && !tab->view.ui_hidden && !app.left_collapsed &&
           tab->selection.empty();
}

bool ui_command_reachable(const AppState& app, std::string_view id) {
    // These pass on the prefix alone. "plugin.import" has a dot instead of the colon, so it is
    // checked as a hooked id below.
    if (id.starts_with("plugin:") || id.starts_with("widget:") || id == "file.openRecent") return true;
    if (std::find(kOwnIds.begin(), kOwnIds.end(), id) != kOwnIds.end()) return true;
    // For a hooked id the hook alone decides; an engine command of the same name is not looked
    // for.
    if (hooked(id)) return hook_installed(app, id);
    return engine::find_command(app.session, id) != nullptr;
}

// True means that the id was taken on, not that the command succeeded: the results of
// run_ui_command are dropped here.
bool dispatch_ui_command(AppState& app, std::string_view id) {
    if (!ui_command_reachable(app, id)) return false;
    if (run_plugin_menu_action(app, id)) return true;
    if (id == "edit.copy" || id == "edit.cut") {
        copy_or_cut(app, id);
        return true;
    }
    if (id == "edit.paste") {
        paste_from_clipboard(app, std::nullopt, std::nullopt);
        return true;
    }
    if (id == "edit.delete") {
        delete_command(app);
        return true;
    }
    if (id == "edit.copyAsText" || id == "edit.copyAsCss" || id == "edit.copyAsSvg" ||
        id == "edit.copyAsPng" || id == "edit.copyLink") {
        copy_as(app, id);
        return true;
    }
    if (id == "pref.nudge" || id == "pref.language" || id == "pref.userName" || id == "pref.publishServer") {
        (void)run_ui_command(app, "app.preferences", json::Json::object());
        return true;
    }
    if (id == "file.openRecent") {
        app.home_shown = true;
        app.home_section = HomeSection::recents;
        return true;
    }
    if (id == "tool.set") return call_hook(app, id, json::Json{{"group", "move"}});
    if (id == "object.batchRename") {
        // With nothing selected the hook is not called, yet the command still counts as handled.
        if (!selection(app).empty()) call_hook(app, id, json::Json::object());
        return true;
    }
    if (id == "edit.findReplace") return call_hook(app, id, json::Json{{"find", ""}, {"replace", ""}});
    for (std::string_view hooked : kHookedIds) {
        if (id != hooked) continue;
        json::Json params = json::Json::object();
        // Both ids carry the flag: "place" is false for file.import and true for file.placeImage.
        if (id == "file.import" || id == "file.placeImage") params["place"] = id == "file.placeImage";
        if (id == "file.exportFramesPdf") {
            const engine::DocumentTab* tab = open_tab(app);
            // A document named Poster is offered as Poster.pdf; without an open tab or a name it
            // is Untitled.pdf.
            const std::string name = tab && !tab->document->name.empty() ? tab->document->name : "Untitled";
            params = json::Json{{"title", std::string(tr("Export"))},
                                {"name", fmt::format("{}.pdf", name)},
                                {"extensions", json::Json::array({"pdf"})}};
        }
        if (id == "plugin.import")
            params = json::Json{
                {"title", std::string(tr("Import plugin from manifest"))},
                {"extensions", json::Json::array({"json", std::string(engine::kManifestFileName)})}};
        return call_hook(app, id, params);
    }
    (void)run_ui_command(app, id, json::Json::object());
    return true;
}

}  // namespace brendosta::ui
