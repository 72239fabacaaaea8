/*
 * Lists the engine's commands as pretty JSON or plain text. The printing function lower-cases the
 * filter once, takes the records from the given registry or else the engine's own table, keeps the
 * matches in table order and renders that one list in either form. Menu paths and shortcuts arrive
 * through two callbacks, so the formatting code never asks the menu model or the key bindings
 * itself.
 */
#include "apps/brendosta-cli/catalogue_listing.h"

#include <vector>

#include <fmt/format.h>

#include "base/unicode.h"
#include "engine/keys/key_bindings.h"
#include "engine/menu_model.h"
#include "json/print.h"

namespace brendosta::cli {
namespace {

// Only the text is lowered here, so a filter with capitals, such as `Undo`, could never match.
bool contains_lowered(std::string_view text, std::string_view filter) {
    return base::to_lower(text).find(filter) != std::string::npos;
}

// An absent value becomes an explicit JSON null, so the key stays present in each entry.
json::Json text_or_null(const std::optional<std::string>& v) {
    return v ? json::Json(*v) : json::Json(nullptr);
}

}  // namespace

MenuLookup default_menu_lookup() {
    MenuLookup out;
    out.menu = [](std::string_view id) -> std::optional<std::string> {
        auto menu = engine::menu_of_command(id);
        return menu ? std::optional<std::string>(std::string(*menu)) : std::nullopt;
    };
    // The stored chord notation of the other platforms, as the catalogue shows it.
    out.shortcut = [](std::string_view id) -> std::optional<std::string> {
        auto chord = engine::shortcut_for(id, true);
        return chord ? std::optional<std::string>(std::string(*chord)) : std::nullopt;
    };
    return out;
}

bool command_matches_filter(std::string_view filter, const engine::CommandRecord& record) {
    if (filter.empty()) return true;
    return contains_lowered(record.id, filter) || contains_lowered(record.title, filter) ||
           contains_lowered(record.params, filter);
}

json::Json catalogue_entry_json(std::span<const engine::CommandRecord> records, const MenuLookup& menus) {
    json::Json out = json::Json::array();
    for (const auto& r : records) {
        json::Json e = json::Json::object();
        e["id"] = std::string(r.id);
        e["label"] = std::string(r.title);
        // Calling an empty std::function throws, so a lookup without this callback yields null
        // instead.
        e["menu"] = menus.menu ? text_or_null(menus.menu(r.id)) : json::Json(nullptr);
        e["params"] = std::string(r.params);
        e["shortcut"] = menus.shortcut ? text_or_null(menus.shortcut(r.id)) : json::Json(nullptr);
        e["undoable"] = r.mutates;
        out.push_back(std::move(e));
    }
    return out;
}

void print_command_catalogue(OutStream& out, bool json, const std::optional<std::string>& filter,
                             const engine::CommandRegistry* registry, const MenuLookup& menus) {
    // An absent filter becomes the empty string, which command_matches_filter accepts for each
    // record.
    const std::string lowered = filter ? base::to_lower(*filter) : std::string();
    std::span<const engine::CommandRecord> all = registry ? registry->commands() : engine::all_commands();
    std::vector<engine::CommandRecord> kept;
    for (const auto& r : all)
        if (command_matches_filter(lowered, r)) kept.push_back(r);
    if (json) {
        out.write(json::json_to_pretty_text(catalogue_entry_json(kept, menus), "  "));
        out.write("\n");
        return;
    }
    for (const auto& r : kept) {
        std::optional<std::string> shortcut = menus.shortcut ? menus.shortcut(r.id) : std::nullopt;
        // A mutating command `a.b` titled `T` with the chord `X` prints as `a.b*  T (X)`, with its
        // params indented on the next line.
        out.write(fmt::format("{}{}  {}{}\n    {}\n", r.id, r.mutates ? "*" : "", r.title,
                              shortcut ? fmt::format(" ({})", *shortcut) : std::string(), r.params));
    }
}

}  // namespace brendosta::cli
