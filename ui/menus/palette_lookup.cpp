/*
 * Gathers the commands the palette can offer and resolves the label each is shown under.
 * palette_command_entries walks the menu model first and a command registry second, passing every
 * id through one filter that drops empty, repeated, unknown and Plugins ids. The entries it
 * returns carry no label of their own, so palette_entry_label has to work one out for them from
 * the session they came from.
 */
#include "ui/menus/palette_lookup.h"

#include <array>
#include <unordered_set>

#include "base/unicode.h"
#include "engine/menu_model.h"
#include "engine/registry.h"
#include "ui/widgets/panel_editors.h"

namespace brendosta::ui {
namespace {

constexpr std::array<std::string_view, 13> kInterfaceOnlyCommands = {
    "file.open",      "file.save",       "file.import",    "file.saveAs",    "file.export",
    "plugin.import",  "edit.copyLink",   "file.exportSvg", "edit.copyAsCss", "edit.copyAsSvg",
    "edit.copyAsPng", "file.placeImage", "edit.copyAsText"};

std::string_view top_menu(std::string_view path) {
    // Without a slash, find gives npos and substr keeps the whole path, so "Plugins" and
    // "Plugins/x" both yield "Plugins".
    return path.substr(0, path.find('/'));
}

}  // namespace

bool search_matches_either(std::string_view query, std::string_view first, std::string_view second) {
    // The palette takes the query as typed: lowered here, where the shared predicate compares as given.
    return search_matches("all", base::to_lower(query), {}, first, second);
}

std::string palette_entry_label(const engine::Session& session, const PaletteLookupEntry& entry) {
    if (entry.label) return *entry.label;
    // Separators have no command, so a menu row found here is a real item.
    if (auto label = engine::menu_label_of_command(entry.command)) return std::string(*label);
    if (const engine::CommandRecord* rec = engine::find_command(session, entry.command))
        return std::string(rec->title);
    return entry.command;
}

bool is_interface_only_command(std::string_view id) {
    for (std::string_view c : kInterfaceOnlyCommands)
        if (c == id) return true;
    return false;
}

std::vector<PaletteCommand> palette_command_entries(const engine::Session& session) {
    std::vector<PaletteCommand> out;
    // The set holds views, so the id text in the menu rows and command records must stay in place
    // during the walk.
    std::unordered_set<std::string_view> listed;
    auto consider = [&](std::string_view id) {
        if (id.empty() || listed.count(id)) return;
        if (!engine::find_command(session, id) && !is_interface_only_command(id)) return;
        const engine::MenuModelRow* row = engine::first_menu_row(id);
        std::string_view section = row ? top_menu(row->menu) : std::string_view();
        // Leaving before the insert is enough: if the registry walk meets the id again, it finds
        // the same first menu row and drops it again.
        if (section == "Plugins") return;
        listed.insert(id);
        out.push_back(
            PaletteCommand{PaletteLookupEntry{std::string(id), std::nullopt, true}, std::string(section)});
    };
    for (const engine::MenuModelRow& row : engine::MENU_MODEL)
        if (!row.is_separator()) consider(row.command);
    // A session without a registry of its own falls back to engine::all_commands().
    const engine::CommandRegistry* registry = session.registry;
    for (const engine::CommandRecord& rec : registry ? registry->commands() : engine::all_commands())
        consider(rec.id);
    return out;
}

}  // namespace brendosta::ui
