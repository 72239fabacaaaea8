/*
 * Prints the command catalogue and compares it with expected text and JSON. Two tests feed
 * `print_command_catalogue` a three-entry registry and, where needed, hand-made menu lookups, so
 * whole outputs can be compared character by character. The last test goes through the program's
 * `commands` subcommand and the engine's own registry, where it checks the number of entries and a
 * few known ones.
 */
#include <gtest/gtest.h>

#include "apps/brendosta-cli/catalogue_listing.h"
#include "apps/brendosta-cli/tests/cli_fixture.h"

namespace brendosta::cli {
namespace {

using testing::run;

// Nothing here executes a listed command, so one handler that ignores its arguments serves all
// three entries.
engine::CommandResult nothing(engine::Session&, const json::Json&) {
    return json::Json::object();
}

const engine::CommandRegistry& listing_registry() {
    // Static, so the address handed to the printer stays good after this returns. The closing flag
    // of an entry comes out as the `*` in the text form and as `undoable` in JSON.
    static const engine::CommandRegistry r(
        {{"node.rename", "Rename layer", "{id, name}", nothing, true},
         {"view.zoomIn", "Zoom in", "{}", nothing, false},
         {"text.set", "Set text", "{id, characters: Straße}", nothing, true}});
    return r;
}

std::string listing(bool json, std::optional<std::string> filter, const MenuLookup& menus = {}) {
    StringOutStream out;
    print_command_catalogue(out, json, filter, &listing_registry(), menus);
    return out.text();
}

TEST(CliCatalogue, TextFormMarksChangingCommandsAndShowsShortcuts) {
    MenuLookup menus{[](std::string_view id) -> std::optional<std::string> {
                         if (id == "view.zoomIn") return "View";
                         return std::nullopt;
                     },
                     [](std::string_view id) -> std::optional<std::string> {
                         if (id == "view.zoomIn") return "Ctrl++";
                         return std::nullopt;
                     }};
    // Entries keep the registry's order: `text.set` follows `view.zoomIn`. A command without a
    // shortcut gets no parentheses.
    EXPECT_EQ(listing(false, std::nullopt, menus),
              "node.rename*  Rename layer\n    {id, name}\n"
              "view.zoomIn  Zoom in (Ctrl++)\n    {}\n"
              "text.set*  Set text\n    {id, characters: Straße}\n");
    EXPECT_EQ(listing(true, std::string("zoom"), menus),
              "[\n  {\n    \"id\": \"view.zoomIn\",\n    \"label\": \"Zoom in\",\n    \"menu\": \"View\",\n"
              "    \"params\": \"{}\",\n    \"shortcut\": \"Ctrl++\",\n    \"undoable\": false\n  }\n]\n");
}

TEST(CliCatalogue, FilterIgnoresCaseAndLooksAtIdTitleAndParameters) {
    EXPECT_EQ(listing(false, std::string("RENAME")), listing(false, std::string("rename")));
    EXPECT_EQ(listing(false, std::string("STRASSE")), "");  // full lower-casing, not folding
    // The capital ẞ lower-cases to ß, so this becomes `straße` and meets the parameter text, while
    // `strasse` above does not. Nine characters are exactly `text.set*`.
    EXPECT_EQ(listing(false, std::string("STRAẞE")).substr(0, 9), "text.set*");
    EXPECT_EQ(listing(false, std::string("characters")).substr(0, 9), "text.set*");
    EXPECT_EQ(listing(false, std::string("nothing here")), "");
    // With no match the JSON form still prints an array, so its output stays parseable where the
    // text form is empty.
    EXPECT_EQ(listing(true, std::string("nothing here")), "[]\n");
    json::Json all = json::Json::parse(listing(true, std::nullopt));
    // An assertion that stops the test, since the lines below index the first entry.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]["menu"], nullptr);
    EXPECT_EQ(all[0]["shortcut"], nullptr);
    EXPECT_EQ(all[0]["undoable"], true);
}

TEST(CliCatalogue, TheProgramListsTheEngineRegistry) {
    auto r = run({"commands", "--json"});
    EXPECT_EQ(r.code, 0u);
    json::Json all = json::Json::parse(r.out);
    EXPECT_EQ(all.size(), engine::all_commands().size());
    for (const json::Json& e : all) {
        if (e["id"] == "view.assets") {
            EXPECT_EQ(e["shortcut"], "Alt+2");
            EXPECT_EQ(e["menu"], "View/Panels");
        } else if (e["id"] == "view.get") {
            EXPECT_EQ(e["shortcut"], nullptr);
            EXPECT_EQ(e["menu"], nullptr);
        } else if (e["id"] == "file.new") {
            EXPECT_EQ(e["menu"], "File");
        }
    }
    // Only the start is compared, which leaves the parameter line free to change.
    auto zoom = run({"commands", "--filter", "view.zoomIn"});
    EXPECT_TRUE(zoom.out.starts_with("view.zoomIn  Zoom in (Cmd+=)\n")) << zoom.out;
    auto batch = run({"commands", "--filter", "COMMAND.BATCH"});
    EXPECT_TRUE(batch.out.starts_with("command.batch  Run several commands\n")) << batch.out;
}

}  // namespace
}  // namespace brendosta::cli
