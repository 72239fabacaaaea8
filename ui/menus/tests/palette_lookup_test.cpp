#include "ui/menus/palette_lookup.h"

#include <gtest/gtest.h>

#include "engine/registry.h"

namespace brendosta::ui {
namespace {

PaletteLookupEntry entry(std::string id, bool match_id = false,
                         std::optional<std::string> label = std::nullopt) {
    return PaletteLookupEntry{std::move(id), std::move(label), match_id};
}

// The English label the palette shows and matches a command under.
TEST(PaletteLookup, AnEntrysLabelComesFromItselfTheMenuTheRegistryOrItsId) {
    const engine::Session session;
    struct Case {
        PaletteLookupEntry entry;
        std::string_view label;
    };
    const Case cases[] = {
        // The menu's wording, not the registered title "Open".
        {entry("file.open"), "Open\u2026"},
        // The entry's own label wins over the menu's "Actions".
        {entry("app.actions", false, "Actions\u2026"), "Actions\u2026"},
        // No menu row: the registered title, then the id.
        {entry("node.get"), "Get layer"},
        {entry("no.such"), "no.such"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(palette_entry_label(session, c.entry), c.label) << c.entry.command;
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
