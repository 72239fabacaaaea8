// The command modules against the command catalogue: every registered row in the catalogue's order with
// its exact texts and flag, and a report of what is still missing and which subsystem owes it.

#include <array>
#include <map>
#include <set>
#include <iostream>
#include <string>

#include <fmt/format.h>

#include <gtest/gtest.h>

#include "engine/catalogue.h"
#include "engine/registry.h"

namespace brendosta::engine {
namespace {

// The subsystem that owes the commands of each block of the catalogue (1-based).
constexpr std::array<std::string_view, 42> kOwners = {
    "",
    "17 editing and structure (layer creation)",
    "17 editing and structure (edit table)",
    "17 editing and structure (list moves)",
    "20 styles and variables (selection colours)",
    "17 editing and structure (arrange, align, transforms)",
    "17 editing and structure (structure and vector operations)",
    "17 editing and structure (sections and dev status)",
    "17 editing and structure (auto layout)",
    "19 file, view and tools (files)",
    "17 editing and structure (pages and guides)",
    "19 file, view and tools (view, preferences, tools)",
    "18 node properties and text (text)",
    "18 node properties and text (missing fonts)",
    "20 styles and variables",
    "18 node properties and text (images)",
    "20 styles and variables (variables)",
    "20 styles and variables (variables JSON)",
    "21 components and instances",
    "44 team libraries and branches (libraries)",
    "33 prototyping, comments and annotations (interactions)",
    "33 prototyping, comments and annotations (actions)",
    "33 prototyping, comments and annotations (comments)",
    "22 vector editing and shape builder (vector edit)",
    "22 vector editing and shape builder (shape builder)",
    "46 dev mode and code generation (code)",
    "46 dev mode and code generation (inspection)",
    "46 dev mode and code generation (component code)",
    "46 dev mode and code generation (playground)",
    "46 dev mode and code generation (code connect)",
    "33 prototyping, comments and annotations (annotations)",
    "46 dev mode and code generation (dev resources)",
    "46 dev mode and code generation (measurements)",
    "50 live sessions (change comparison)",
    "44 team libraries and branches (branches)",
    "49 plug-ins",
    "49 plug-ins (directory)",
    "24 plug-in widgets and background jobs (widgets)",
    "50 live sessions",
    "50 live sessions (online files)",
    "50 live sessions (link registration)",
    "47 templates",
};

// Walks both lists in step with one cursor that moves only forward. Catalogue rows without a
// registration are skipped, so gaps pass but a swap does not. With a catalogue of A B C D, a
// registry of A C passes; a registry of C A fails, because the search for A starts after C and
// runs to the end.
TEST(ModuleConformance, RegistryIsAnOrderedSubsequenceOfTheCatalogue) {
    auto cat = command_catalogue();
    std::size_t at = 0;
    std::set<std::string_view> seen;
    for (const CommandRecord& rec : all_commands()) {
        // A repeated id would also fail the order check below; this gives it a message of its own
        // first.
        EXPECT_TRUE(seen.insert(rec.id).second) << rec.id << " registered twice";
        while (at < cat.size() && cat[at].id != rec.id)
            ++at;
        // Has to stop the test, not just record a failure, since the next lines index the
        // catalogue at this position.
        ASSERT_LT(at, cat.size()) << rec.id << " is not in the catalogue, or out of its order";
        EXPECT_EQ(rec.title, cat[at].title) << rec.id;
        EXPECT_EQ(rec.params, cat[at].params) << rec.id << ": the parameter text differs";
        EXPECT_EQ(rec.mutates, cat[at].mutates) << rec.id;
        EXPECT_NE(rec.handler, nullptr) << rec.id;
        // Steps past the matched row, so the next search cannot find the same one again.
        ++at;
    }
}

// Missing commands are printed and do not fail the test. What fails it is a registered row that
// differs from its catalogue row, or a block number beyond the owner table.
TEST(ModuleConformance, CompletenessReport) {
    // Holds pointers to the rows and views of their ids, so the registry's storage must outlive
    // this loop.
    std::map<std::string_view, const CommandRecord*> registered;
    for (const CommandRecord& rec : all_commands())
        registered.emplace(rec.id, &rec);
    std::map<std::string_view, std::vector<std::string_view>> missing;
    std::size_t count = 0;
    for (const CatalogueEntry& e : command_catalogue()) {
        // Guards the index into the owner table: with 42 slots, block 41 is the last accepted and
        // 42 stops the test.
        ASSERT_LT(e.block, kOwners.size()) << e.id;
        auto it = registered.find(e.id);
        if (it == registered.end()) {
            // Owners come out sorted by their text, while the ids under each owner keep the
            // catalogue's order.
            missing[kOwners[e.block]].push_back(e.id);
            ++count;
            continue;
        }
        // Once registered, a row must be the catalogue's.
        EXPECT_EQ(it->second->title, e.title) << e.id;
        EXPECT_EQ(it->second->params, e.params) << e.id;
        EXPECT_EQ(it->second->mutates, e.mutates) << e.id;
    }
    std::string report = fmt::format("{} of {} catalogue commands are not registered yet:\n", count,
                                     command_catalogue().size());
    for (const auto& [owner, ids] : missing) {
        report += fmt::format("  {} ({}):", owner, ids.size());
        for (std::string_view id : ids)
            report += fmt::format(" {}", id);
        report += '\n';
    }
    if (count > 0) std::cout << report;
}

TEST(ModuleConformance, EditTableShape) {
    std::vector<const CatalogueEntry*> table;
    for (const CatalogueEntry& e : command_catalogue())
        if (e.block == 2) table.push_back(&e);
    // Stops here on a wrong size, because front() and back() need a table that is not empty.
    ASSERT_EQ(table.size(), 70u);
    EXPECT_EQ(table.front()->id, "edit.undo");
    EXPECT_EQ(table.back()->id, "edit.repeat");
    // Rows of this block that must be flagged as not mutating, together with those under the
    // `select.` prefix. A new read-only command in the block has to be added here.
    const std::set<std::string_view> unchanged = {"edit.undo",          "edit.redo",      "edit.copy",
                                                  "edit.copyProperties", "edit.setDefaultProperties",
                                                  "layers.collapseAll", "node.get",       "command.batch"};
    for (const CatalogueEntry* e : table) {
        // For example `select.set` matches the prefix and must not mutate, while `edit.duplicate`
        // matches neither test and must.
        const bool no = unchanged.count(e->id) || e->id.starts_with("select.");
        EXPECT_EQ(e->mutates, !no) << e->id;
        EXPECT_FALSE(e->params.empty()) << e->id;
    }
    // Checks a byte offset and not mere presence, so text added or lost earlier in the parameters
    // is caught too.
    EXPECT_EQ(catalogue_entry("edit.duplicate")->params.find("}  a main component's copy"), 189u);
    EXPECT_NE(catalogue_entry("select.set")->params.find("]}  (replace the selection)"), std::string_view::npos);
    // The search compares bytes, so the ellipsis must be the single character, not three dots.
    EXPECT_NE(catalogue_entry("object.batchRename")->params.find("$1…$9"), std::string_view::npos);
}

}  // namespace
}  // namespace brendosta::engine
