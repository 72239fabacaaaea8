#include <set>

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

}  // namespace
}  // namespace brendosta::engine
