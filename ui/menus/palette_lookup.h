#pragma once
// The palette's command entries, their labels and the matcher. Labels come from the entry itself, the
// menu model, the registry's title or the id, in that order.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/session.h"

namespace brendosta::ui {

// True for an empty query, or when the lower-cased first or second text contains the lower-cased query.
bool search_matches_either(std::string_view query, std::string_view first, std::string_view second);

// What the look-up reads of one palette row (the row drawn has its own record).
struct PaletteLookupEntry {
    std::string command;
    // Shown instead of the menu's or the registry's label.
    std::optional<std::string> label;
    // The untranslated text the matcher reads is the label, a space and the id, so typing the id finds
    // the command; without it only the labels count.
    bool match_id = false;
    bool operator==(const PaletteLookupEntry&) const = default;
};

// The English label of an entry: its own, else the label of the first menu row for the id, else the
// command's registered title, else the id.
std::string palette_entry_label(const engine::Session& session, const PaletteLookupEntry& entry);

// The interface commands the menus offer without an engine command behind them.
bool is_interface_only_command(std::string_view id);

// The palette's command list in walk order: the menu model's commands, then the registry's others. Each id
// once; ids the engine does not know only when the interface runs them itself; the Plugins menu's commands
// are left to the plug-in tab. `section` is the first part of the command's menu path, empty for "Other".
struct PaletteCommand {
    PaletteLookupEntry entry;
    std::string section;
    bool operator==(const PaletteCommand&) const = default;
};
std::vector<PaletteCommand> palette_command_entries(const engine::Session& session);

}  // namespace brendosta::ui
