#pragma once
// `commands [--json] [--filter TEXT]`: the engine's command table, straight from the registry.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "apps/brendosta-cli/console.h"
#include "engine/registry.h"
#include "json/value.h"

namespace brendosta::cli {

// Where a command sits in the application menus and its default shortcut; none when it has none.
struct MenuLookup {
    std::function<std::optional<std::string>(std::string_view id)> menu;
    std::function<std::optional<std::string>(std::string_view id)> shortcut;
};
// The lookup of this build: the menu model gives the menu path of the command's first row, the default
// key bindings the shortcut (in chord notation, as on Windows and Linux).
MenuLookup default_menu_lookup();

// `filter` already lower-cased; the empty filter keeps everything.
bool command_matches_filter(std::string_view filter, const engine::CommandRecord& record);
json::Json catalogue_entry_json(std::span<const engine::CommandRecord> records, const MenuLookup& menus);

// Writes the listing; errors of the stream are left to the caller (the listing always ends with 0).
void print_command_catalogue(OutStream& out, bool json, const std::optional<std::string>& filter,
                             const engine::CommandRegistry* registry,
                             const MenuLookup& menus = default_menu_lookup());

}  // namespace brendosta::cli
