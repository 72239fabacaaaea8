/*
 * Checks conversions between command data and layer data: mode remapping through a swap table,
 * merge resolutions read from JSON, property names taken from a layer's references, and number
 * variables built from name and value pairs. Each test builds its own input in memory, so their
 * order does not matter. Only the resolution test chains two helpers, passing the list parsed from
 * JSON on to resolver_of.
 */
#include "engine/support/command_mappings.h"

#include <cmath>

#include <gtest/gtest.h>

#include "json/value.h"

namespace brendosta::engine {
namespace {

TEST(CommandMappings, VarModesFollowTheSwapTable) {
    model::Node n = model::new_node(1, model::Rectangle{}, "", 1, 1);
    // c1 has both a table entry and a mapped mode, so its key and mode change together. c2 has an
    // entry without its mode and c3 has no entry, and both pairs must stay untouched.
    n.var_modes = std::map<std::string, std::string>{{"c1", "m1"}, {"c2", "m9"}, {"c3", "m3"}};
    SwapTable table;
    table["c1"] = SwapTableEntry{"n1", {{"m1", "nm1"}}};
    table["c2"] = SwapTableEntry{"n2", {{"m1", "nm1"}}};  // m9 is not in the mode map
    remap_var_modes(n, table);
    EXPECT_EQ(*n.var_modes, (std::map<std::string, std::string>{{"n1", "nm1"}, {"c2", "m9"}, {"c3", "m3"}}));
}

TEST(CommandMappings, BranchResolutions) {
    auto r =
        read_branch_resolutions(brendosta::json::Json::parse(R"({"2/layer":"main","4/fills":"branch"})"));
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (std::vector<BranchResolution>{{"2/layer", collab::MergeSide::Main},
                                                 {"4/fills", collab::MergeSide::Branch}}));
    EXPECT_TRUE(read_branch_resolutions(brendosta::json::Json::object())->empty());
    // The words are case-sensitive, and one bad value fails the whole object even after a valid
    // pair. The message names the key that failed.
    for (const char* bad : {R"({"k":"Main"})", R"({"a":"main","k":null})", R"({"k":1})", R"({"k":{}})"}) {
        auto e = read_branch_resolutions(brendosta::json::Json::parse(bad));
        ASSERT_FALSE(e) << bad;
        EXPECT_EQ(e.error(), "the resolution of `k` is \"branch\" or \"main\"") << bad;
    }
    collab::Conflict c;
    c.key = model::json::NodeTarget{2};
    EXPECT_EQ(resolver_of(*r)(c), collab::MergeSide::Main);
    c.key = model::json::NodeTarget{3};
    EXPECT_EQ(resolver_of(*r)(c), std::nullopt);
}

TEST(CommandMappings, DrivenPropertyNames) {
    model::Node n = model::new_node(1, model::Rectangle{}, "", 1, 1);
    n.prop_refs = std::map<std::string, std::string>{
        {"characters", "a"}, {"mainComponent", "b"}, {"slot", "c"}, {"visible", "d"}};
    // The result follows the map's key order. A slot reference yields an empty string but keeps
    // its place.
    EXPECT_EQ(driven_property_names(n), (std::vector<std::string>{"characters", "component", "", "visible"}));
}

TEST(CommandMappings, TemplateNumberVariables) {
    const std::pair<std::string_view, double> table[] = {{"sm", 4}, {"bad", NAN}};
    auto vars = template_number_variables(table);
    ASSERT_EQ(vars.size(), 2u);
    EXPECT_EQ(vars[0].name, "sm");
    EXPECT_EQ(vars[0].resolved_type, "number");
    ASSERT_EQ(vars[0].values.size(), 1u);
    EXPECT_TRUE(json::json_value_eq(vars[0].values[0], json::json_f64(4)));
    // JSON has no NaN, so the value becomes null and the variable stays in the list.
    EXPECT_TRUE(vars[1].values[0].is_null());
}

}  // namespace
}  // namespace brendosta::engine
