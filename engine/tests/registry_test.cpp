/*
 * Pins the listing of the command catalogue and checks that a lookup matches an id byte for byte.
 * The catalogue is held to fixed totals and positions, so adding, removing or moving a command
 * means updating these numbers. Lookups go through the shared table and through registries built
 * here from hand-written rows, for which the two small handlers only fill the handler column.
 */
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/catalogue.h"
#include "engine/registry.h"

namespace brendosta::engine {
namespace {

TEST(Catalogue, ShapeOfTheListing) {
    auto cat = command_catalogue();
    ASSERT_EQ(cat.size(), 569u);
    EXPECT_EQ(cat.front().id, "node.create");
    EXPECT_EQ(cat.back().id, "file.newFromTemplate");
    EXPECT_EQ(cat[81].id, "command.batch");
    EXPECT_EQ(cat[82].id, "edit.repeat");
    // A bool adds 0 or 1, so the sum counts the entries that mutate.
    std::size_t mutating = 0;
    std::set<std::string_view> ids;
    for (const auto& e : cat) {
        mutating += e.mutates;
        EXPECT_TRUE(ids.insert(e.id).second) << e.id;
        EXPECT_FALSE(e.title.empty()) << e.id;
    }
    EXPECT_EQ(mutating, 303u);
    EXPECT_EQ(cat.back().block, 41);
    EXPECT_EQ(catalogue_entry("node.set")->title, "Set properties");
    EXPECT_EQ(catalogue_entry("fill.move")->params,
              "{ids?, from, to} (indices in the fill list, bottom first)");
}

TEST(Registry, LookupIsExact) {
    ASSERT_NE(find_command("edit.undo"), nullptr);
    EXPECT_EQ(find_command("edit.undo")->title, "Undo");
    EXPECT_EQ(find_command("Edit.Undo"), nullptr);
    EXPECT_EQ(find_command("edit.undo "), nullptr);
    EXPECT_EQ(find_command(""), nullptr);
}

CommandResult one(Session&, const json::Json&) {
    return json::Json(1);
}
CommandResult two(Session&, const json::Json&) {
    return json::Json(2);
}

TEST(Registry, LaterDuplicateWinsAndBothStayListed) {
    CommandRegistry r({{"a.x", "First", "", one, false},
                       {"b.y", "Other", "", one, false},
                       {"a.x", "Second", "", two, true}});
    EXPECT_EQ(r.commands().size(), 3u);
    ASSERT_NE(r.find("a.x"), nullptr);
    EXPECT_EQ(r.find("a.x")->title, "Second");
    EXPECT_EQ(r.find("b.y")->title, "Other");
}

// Every id finds its own row, and an id that differs from it in its last or first byte, or by a byte
// more or less, finds nothing (or the row it names); ids of every length the hash reads apart.
TEST(Registry, EveryIdFindsItsRowAndNearIdsDoNot) {
    std::vector<CommandRecord> rows(all_commands().begin(), all_commands().end());
    // Among these are neighbours that differ in one byte: flipping the low bit of the last byte of
    // "abcd" gives "abce", which has a row of its own.
    static const std::string kShort[] = {"a",    "ab",      "abc",      "abcd",      "abce",    "abcde",
                                         "bbcd", "abcdefg", "abcdefgh", "abcdefghi", "bbcdefgh"};
    for (const std::string& id : kShort)
        rows.push_back({id, "Short", "", one, false});
    const CommandRegistry r(rows);
    // A later row overwrites an earlier one with the same id, which is the rule the registry
    // follows too.
    std::map<std::string_view, std::size_t> last_row;
    for (std::size_t i = 0; i < rows.size(); ++i)
        last_row[rows[i].id] = i;
    for (const auto& row : rows) {
        const std::string_view id = row.id;
        // Compares addresses, so the registry must also keep its rows in the order they were
        // given.
        ASSERT_EQ(r.find(id), &r.commands()[last_row[id]]) << id;
        // Ids must not be empty here, or size() - 1 would wrap around. For a one-byte id the
        // shorter form is the empty string, which must find nothing.
        std::string last(id), first(id), longer(id), shorter(id.substr(0, id.size() - 1));
        last.back() ^= 1;
        first.front() ^= 1;
        longer += '.';
        for (const std::string& near : {last, first, longer, shorter}) {
            const CommandRecord* found = r.find(near);
            if (last_row.contains(near))
                EXPECT_TRUE(found && found->id == near) << near;
            else
                EXPECT_EQ(found, nullptr) << near;
        }
    }
}

}  // namespace
}  // namespace brendosta::engine
