/*
 * Builds the rows of the application's menus from the engine's menu model, with translated labels,
 * shortcuts and current states. model_menu_rows is the main entry: it takes the fixed part of a
 * menu from fixed_menu_rows, keeps it, and fills in the enabled and checked states on a copy at
 * each call. The list of recent files is built separately by open_recent_rows, since it depends on
 * paths and on the disk. The smaller functions answer for one command id and work without the
 * model.
 */
#include "ui/menus/model_menu.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <system_error>

#include <fmt/format.h>

#include "engine/cmd/view/toggles_panels.h"
#include "engine/keys/key_bindings.h"
#include "engine/keys/key_chords.h"
#include "engine/menu_model.h"
#include "engine/registry.h"
#include "ui/i18n/interface_language.h"
#include "ui/i18n/lookup.h"
#include "ui/menus/palette_lookup.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

namespace {

constexpr std::array<std::string_view, 11> kMainMenus = {"File",        "Edit",      "View",   "Object",
                                                         "Text",        "Arrange",   "Vector", "Plugins",
                                                         "Preferences", "Libraries", "Help"};

// Only these ids can show a check mark. A toggle missing here stays unchecked, whatever
// view_toggle_state would say about it.
constexpr std::array<std::string_view, 16> kRememberedToggles = {"view.pixelGrid",
                                                                 "view.layoutGrids",
                                                                 "view.rulers",
                                                                 "view.slices",
                                                                 "view.comments",
                                                                 "view.multiplayerCursors",
                                                                 "view.outlines",
                                                                 "view.outlinesSelection",
                                                                 "view.outlinesHiddenLayers",
                                                                 "view.outlinesObjectBounds",
                                                                 "view.maskOutlines",
                                                                 "view.frameOutlines",
                                                                 "view.proofSrgb",
                                                                 "view.snapGeometry",
                                                                 "view.snapObjects",
                                                                 "view.snapPixel"};

// The bindings of this platform: Linux is not macOS.
constexpr bool kNonMac = true;

// The bounds test comes first, since `active` may point past the tabs, as it does when there are
// none.
bool document_open(const engine::Session& s) {
    return s.active < s.tabs.size() && s.tabs[s.active].document;
}

}  // namespace

std::span<const std::string_view> main_menu_names() {
    return kMainMenus;
}

// An id the registry doesn't know can still be enabled, if the interface handles it by itself.
// "window.new" is the one known command with a further condition: it needs native windows.
bool menu_command_enabled(const MenuContext& context, std::string_view id) {
    if (id.empty()) return false;
    const bool found = context.session ? engine::find_command(*context.session, id) != nullptr
                                       : engine::find_command(id) != nullptr;
    if (found) return id != "window.new" || context.native_windows;
    return is_interface_only_command(id);
}

bool menu_command_checked(const engine::Session& session, std::string_view id) {
    if (!document_open(session)) return false;
    if (std::find(kRememberedToggles.begin(), kRememberedToggles.end(), id) == kRememberedToggles.end())
        return false;
    // A toggle without a state counts as off.
    return engine::view_toggle_state(session, id).value_or(false);
}

// A row without a command has no id to look up, so its English text is translated directly.
std::string menu_command_label(std::string_view id, std::string_view english) {
    return id.empty() ? std::string(tr(english)) : i18n::command_label_lookup(true, id, english);
}

std::string menu_shortcut_text(std::string_view id) {
    // The same platform flag goes to the lookup and to the formatting; they have to agree, or a
    // chord would be written in the other platform's style.
    const auto chord = engine::shortcut_for(id, kNonMac);
    return chord ? engine::format_shortcut(*chord, kNonMac) : std::string();
}

namespace {

// The rows of a menu as the model and the language make them: everything but their enabled and checked
// states.
std::vector<ModelMenuRow> fixed_menu_rows(std::string_view path) {
    std::vector<ModelMenuRow> out;
    std::vector<std::string_view> submenus_drawn;
    // Starts as true so that a menu never begins with a separator. Several in a row shrink to one:
    // separator, A, separator, separator, B gives A, separator, B.
    bool after_separator = true;
    for (const engine::MenuModelRow& row : engine::MENU_MODEL) {
        if (row.menu == path) {
            if (row.is_separator()) {
                if (!after_separator)
                    out.push_back(
                        ModelMenuRow{ModelMenuRow::Kind::separator, "-", "-", {}, {}, true, false, {}});
                after_separator = true;
                continue;
            }
            after_separator = false;
            // This command becomes a row that opens a list, so it gets a submenu path in place of
            // a shortcut. Not being an item, it also keeps the enabled state set here.
            if (row.command == "file.openRecent") {
                out.push_back(ModelMenuRow{ModelMenuRow::Kind::recent_files,
                                           menu_command_label(row.command, row.label),
                                           std::string(row.label),
                                           std::string(row.command),
                                           {},
                                           true,
                                           false,
                                           std::string(path) + "/" + std::string(row.label)});
                continue;
            }
            ModelMenuRow r;
            r.kind = ModelMenuRow::Kind::item;
            r.label = menu_command_label(row.command, row.label);
            r.english = std::string(row.label);
            r.command = std::string(row.command);
            r.shortcut = menu_shortcut_text(row.command);
            out.push_back(std::move(r));
            continue;
        }
        // Rows from deeper menus only announce a submenu. The length test guards the index after
        // it and rules out an empty name; the slash keeps "View" from claiming a menu called
        // "Viewer/Tools".
        if (row.menu.size() > path.size() + 1 && row.menu.starts_with(path) && row.menu[path.size()] == '/') {
            std::string_view name = row.menu.substr(path.size() + 1);
            // Only the next level is named: for the path "File", a row in "File/Export/Images"
            // gives "Export".
            name = name.substr(0, name.find('/'));
            // The submenu stands where its first row comes in the model; its later rows add
            // nothing.
            if (std::find(submenus_drawn.begin(), submenus_drawn.end(), name) != submenus_drawn.end())
                continue;
            submenus_drawn.push_back(name);
            after_separator = false;
            out.push_back(ModelMenuRow{ModelMenuRow::Kind::submenu,
                                       std::string(tr(name)),
                                       std::string(name),
                                       {},
                                       {},
                                       true,
                                       false,
                                       std::string(path) + "/" + std::string(name)});
        }
    }
    return out;
}

}  // namespace

std::vector<ModelMenuRow> model_menu_rows(const MenuContext& context, std::string_view path) {
    // A menu open for a while is built every frame: the model walk, the labels and the shortcuts are
    // kept per menu and language; only the states are asked again.
    thread_local std::map<std::string, std::vector<ModelMenuRow>, std::less<>> kept;
    // The language is part of the key because the kept labels are already translated; after a
    // switch, the menu is built anew under another key.
    std::string key = fmt::format("{}|{}", current_language_code(), path);
    auto it = kept.find(key);
    if (it == kept.end()) it = kept.emplace(std::move(key), fixed_menu_rows(path)).first;
    // A copy, so the states set below don't reach the kept rows.
    std::vector<ModelMenuRow> out = it->second;
    for (ModelMenuRow& r : out) {
        if (r.kind != ModelMenuRow::Kind::item) continue;
        r.enabled = menu_command_enabled(context, r.command);
        // The session may be null, so it is tested before it is dereferenced; without one nothing
        // is checked.
        r.checked = context.session && menu_command_checked(*context.session, r.command);
    }
    return out;
}

// The paths keep their order, and duplicates are kept too. `exists` is asked once per path at each
// call; if it is empty, all files are shown disabled.
std::vector<OpenRecentRow> open_recent_rows(std::span<const std::string> paths, const FileExists& exists) {
    std::vector<OpenRecentRow> out;
    for (const std::string& p : paths) {
        const std::filesystem::path fs(p);
        std::string name = fs.filename().string();
        // A path that ends in a slash has no file name, so "/work/art/" is shown whole.
        if (name.empty()) name = p;
        OpenRecentRow r;
        r.label = std::move(name);
        r.enabled = exists && exists(p);
        // The label is only the file name, so the full path travels in the parameters; two files
        // of the same name stay distinct.
        r.params = json::Json{{"path", p}};
        out.push_back(std::move(r));
    }
    // Taken before the separator is added, so it tells whether there are files. With none, the
    // list is just a disabled "Clear recent".
    const bool any = !out.empty();
    if (any) out.push_back(OpenRecentRow{OpenRecentRow::Kind::separator, "-", true, json::Json::object()});
    out.push_back(OpenRecentRow{OpenRecentRow::Kind::clear, std::string(tr("Clear recent")), any,
                                json::Json{{"clear", true}}});
    return out;
}

bool file_exists_now(const std::string& path) {
    // Both calls report through the error code instead of throwing, so a path that can't be
    // examined counts as missing.
    std::error_code ec;
    (void)std::filesystem::status(path, ec);
    return !ec && std::filesystem::exists(path, ec);
}

}  // namespace brendosta::ui
