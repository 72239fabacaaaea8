/*
 * Checks which alias targets are reported as lying outside a given id set or outside the imported
 * variables, and in what order.
 */
#include <gtest/gtest.h>

#include "engine/library/variable_aliases.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

TEST(VariableAliases, AliasesOutside) {
    model::Variable a;
    a.id = "VariableID:1";
    a.values = {{"m1", model::AliasValue{"VariableID:10"}}, {"m2", model::AliasValue{"VariableID:20"}}};
    model::Variable b;
    b.id = "VariableID:2";
    b.values = {{"m1", model::AliasValue{"VariableID:30"}}, {"m2", model::NumberValue{1}}};
    const model::Variable vars[] = {a, b};
    // From the last mode backwards: a gives its m2 alias, b its m1 alias.
    EXPECT_EQ(variable_alias_outside_map(vars, {}),
              (std::vector<std::string>{"VariableID:20", "VariableID:30"}));
    // With VariableID:1 in the set, none of a's aliases is reported, though neither target is
    // listed.
    EXPECT_EQ(variable_alias_outside_map(vars, {"VariableID:1"}),
              (std::vector<std::string>{"VariableID:30"}));
    model::Libraries libs;
    // The record's local id is b's, so b is passed over and a's m2 alias is left.
    libs.variables = {{"lib", "k", "VariableID:2", 1}};
    EXPECT_EQ(variable_alias_outside_imports(vars, libs), (std::vector<std::string>{"VariableID:20"}));
}

}  // namespace
}  // namespace brendosta::engine
