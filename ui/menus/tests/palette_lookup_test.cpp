#include "ui/menus/palette_lookup.h"

#include <gtest/gtest.h>

#include "engine/registry.h"

namespace brendosta::ui {
namespace {

PaletteLookupEntry entry(std::string id, bool match_id = false,
                         std::optional<std::string> label = std::nullopt) {
    return PaletteLookupEntry{std::move(id), std::move(label), match_id};
}

TEST(PaletteLookup, TheFirstMatchingEntryAndItsLabel) {
    const engine::Session session;
    struct Case {
        std::vector<PaletteLookupEntry> entries;
        std::string_view query;
        std::optional<PaletteMatch> expected;
    };
    const Case cases[] = {
        // The menu's wording, not the registered title "Open".
        {{entry("file.open")}, "open\u2026", PaletteMatch{0, "Open\u2026"}},
        // The entry's own label wins over the menu's "Actions".
        {{entry("app.actions", false, "Actions\u2026")}, "ACTIONS\u2026", PaletteMatch{0, "Actions\u2026"}},
        // No menu row: the registered title, then the id.
        {{entry("node.get")}, "get lay", PaletteMatch{0, "Get layer"}},
        {{entry("no.such")}, "such", PaletteMatch{0, "no.such"}},
        // Only the id matches: found with the flag, not without it.
        {{entry("view.zoomIn", true)}, "zoomin", PaletteMatch{0, "Zoom in"}},
        {{entry("view.zoomIn", false)}, "zoomin", std::nullopt},
        // The first in order wins; the empty query takes the first entry.
        {{entry("view.zoomOut"), entry("view.zoomIn")}, "zoom", PaletteMatch{0, "Zoom out"}},
        {{entry("view.zoomOut"), entry("view.zoomIn")}, "zoom in", PaletteMatch{1, "Zoom in"}},
        {{entry("file.new"), entry("file.open")}, "", PaletteMatch{0, "New design file"}},
        {{entry("file.new"), entry("file.open")}, "nothing like it", std::nullopt},
        {{}, "", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(find_palette_entry(session, c.entries, c.query), c.expected) << c.query;
}

TEST(PaletteLookup, TranslatedAndEnglishLabelsBothMatch) {
    const engine::Session session;
    std::vector<std::tuple<bool, std::string, std::string>> asked;
    const CommandLabelLookup german = [&](bool menu, std::string_view id, std::string_view english) {
        asked.emplace_back(menu, std::string(id), std::string(english));
        return id == "file.open" ? std::string("\u00d6ffnen\u2026") : std::string(english);
    };
    const std::vector<PaletteLookupEntry> entries = {entry("file.open"), entry("node.get")};
    EXPECT_EQ(find_palette_entry(session, entries, "\u00d6FF", german),
              (PaletteMatch{0, "\u00d6ffnen\u2026"}));
    // The English label still finds it; the label given back is the one shown.
    EXPECT_EQ(find_palette_entry(session, entries, "open", german), (PaletteMatch{0, "\u00d6ffnen\u2026"}));
    asked.clear();
    EXPECT_EQ(find_palette_entry(session, entries, "layer", german), (PaletteMatch{1, "Get layer"}));
    // Menu labels ask for the menu wording; a registry title does not.
    const std::vector<std::tuple<bool, std::string, std::string>> expected = {
        {true, "file.open", "Open\u2026"}, {false, "node.get", "Get layer"}};
    EXPECT_EQ(asked, expected);
}

TEST(PaletteLookup, MatcherLowerCasesBothSides) {
    const std::tuple<std::string_view, std::string_view, std::string_view, bool> cases[] = {
        {"", "", "", true},
        {"ZOOM", "Zoom in", "", true},
        {"in zoom", "Zoom in", "Zoom in view.zoomIn", false},
        {"view.zoomin", "Zoom in", "Zoom in view.zoomIn", true},
        {"STRASSE", "Straße", "", false},
        {"STRAẞE", "Straße", "", true},
    };
    for (const auto& [query, first, second, matches] : cases)
        EXPECT_EQ(search_matches_either(query, first, second), matches) << query;
}

engine::CommandResult nothing(engine::Session&, const json::Json&) {
    return json::Json::object();
}

TEST(PaletteLookup, CommandWalkListsMenuCommandsThenTheRegistrysOthers) {
    const engine::CommandRegistry registry({
        {"node.get", "Get layer", "{id}", nothing, false},
        {"view.zoomIn", "Zoom in", "{}", nothing, false},
        {"plugins.runLast", "Run last plugin", "{}", nothing, false},
        {"window.list", "List windows", "{}", nothing, false},
        {"node.get", "Get layer again", "{id}", nothing, false},
    });
    engine::Session session;
    session.registry = &registry;
    std::vector<std::pair<std::string, std::string>> walked;
    for (const PaletteCommand& c : palette_command_entries(session)) {
        EXPECT_TRUE(c.entry.match_id) << c.entry.command;
        EXPECT_FALSE(c.entry.label) << c.entry.command;
        walked.emplace_back(c.entry.command, c.section);
    }
    // Menu rows the engine cannot run are left out unless the interface runs them itself; the Plugins
    // menu's commands never show, not even from the registry; each id once.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"file.open", "File"},       {"file.import", "File"},
        {"file.placeImage", "File"}, {"file.save", "File"},
        {"file.saveAs", "File"},     {"file.export", "File"},
        {"file.exportSvg", "File"},  {"edit.copyAsText", "Edit"},
        {"edit.copyAsCss", "Edit"},  {"edit.copyAsSvg", "Edit"},
        {"edit.copyAsPng", "Edit"},  {"edit.copyLink", "Edit"},
        {"view.zoomIn", "View"},     {"node.get", ""},
        {"window.list", ""},
    };
    EXPECT_EQ(walked, expected);
}

}  // namespace
}  // namespace brendosta::ui
