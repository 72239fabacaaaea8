/*
 * Checks how CONDITIONAL and SET_VARIABLE prototype actions in REST JSON turn into model actions,
 * expressions and import notes. One set of helpers builds the JSON and a matching set builds the
 * expected model values, so a case in the table reads as input beside result. The test puts a
 * case's action on the click of a single frame, follows it with a plain back action, imports the
 * page with two known variables, and compares the whole action list and the notes, order included.
 */
#include <gtest/gtest.h>

#include "format/rest/rest_file.h"
#include "format/rest/tests/rest_trees.h"
#include "model/expr.h"
#include "model/tree.h"

namespace brendosta::format::rest {
namespace {

using json = brendosta::json::Json;
using testing::layer;
using testing::page_of;

// A number variable N and a boolean B in a collection of two modes.
json two_variables() {
    // The mode ids M1 and M2 differ from the mode names One and Two, so the lookup cases can tell
    // which of the two the importer goes by.
    return {{"meta",
             {{"variableCollections",
               {{"C",
                 {{"name", "C"},
                  {"modes", {{{"modeId", "M1"}, {"name", "One"}}, {{"modeId", "M2"}, {"name", "Two"}}}}}}}},
              {"variables",
               {{"N",
                 {{"name", "n"},
                  {"resolvedType", "FLOAT"},
                  {"variableCollectionId", "C"},
                  {"valuesByMode", {{"M1", 1}, {"M2", 2}}}}},
                {"B",
                 {{"name", "b"},
                  {"resolvedType", "BOOLEAN"},
                  {"variableCollectionId", "C"},
                  {"valuesByMode", {{"M1", true}, {"M2", false}}}}}}}}}};
}

json alias_json(std::string id) {
    return {{"type", "FLOAT"}, {"value", {{"type", "VARIABLE_ALIAS"}, {"id", std::move(id)}}}};
}
// The type is the result type of the call: conditions keep the BOOLEAN default, while the addition
// and the mode lookups pass FLOAT.
json call(std::string function, json args, std::string type = "BOOLEAN") {
    return {
        {"type", type},
        {"value", {{"expressionFunction", std::move(function)}, {"expressionArguments", std::move(args)}}}};
}
json if_block(json condition, json actions) {
    return {{"condition", std::move(condition)}, {"actions", std::move(actions)}};
}
json conditional(json blocks) {
    return {{"type", "CONDITIONAL"}, {"conditionalBlocks", std::move(blocks)}};
}
// Braced lists as arrays whatever their count (see testing::array_of).
json call(std::string function, std::initializer_list<json> args, std::string type = "BOOLEAN") {
    // The list is made an array first, because a braced list of pairs that start with strings
    // would turn into an object.
    return call(std::move(function), testing::array_of(args), std::move(type));
}
json if_block(json condition, std::initializer_list<json> actions) {
    return if_block(std::move(condition), testing::array_of(actions));
}
json conditional(std::initializer_list<json> blocks) {
    return conditional(testing::array_of(blocks));
}
const json kBack = {{"type", "BACK"}};

model::Expr alias(std::string id) {
    return {model::ValueExpr{model::AliasValue{std::move(id)}}};
}
model::Expr number(double v) {
    return {model::ValueExpr{model::NumberValue{v}}};
}
model::Expr op(model::ExprOp o, std::vector<model::Expr> args) {
    return {model::OpExpr{o, std::move(args)}};
}
model::Action back() {
    return {model::Back{}};
}
// A block whose condition is nullopt stands for the else branch.
model::Action branches(std::vector<model::ConditionalBlock> blocks) {
    return {model::Conditional{std::move(blocks)}};
}

// Conditions 17 levels deep, each level's branch also going back.
json nested(int levels) {
    // Built from the inside out: the first pass makes the innermost conditional, and a later pass
    // wraps what exists and puts a back action after it. With two levels the outer branch holds
    // the inner conditional and a back, the inner one just a back.
    json action;
    for (int i = 0; i < levels; ++i) {
        json inner = i == 0 ? json{kBack} : json{action, kBack};
        action = conditional({if_block({{"type", "BOOLEAN"}, {"value", true}}, std::move(inner))});
    }
    return action;
}
model::Action nested_model(int levels) {
    model::Action action = back();
    for (int i = 0; i < levels; ++i) {
        std::vector<model::Action> inner{back()};
        // On the first pass the action is still the plain back it started as, so it must not go
        // in. Later the inner conditional has to come before the back, to match the order in
        // nested.
        if (i > 0) inner.insert(inner.begin(), action);
        action = branches({{model::Expr{model::ValueExpr{model::BooleanValue{true}}}, std::move(inner)}});
    }
    return action;
}

TEST(RestPrototypes, ConditionalActionsAndExpressions) {
    const json equals_three = call("EQUALS", {alias_json("N"), {{"type", "FLOAT"}, {"value", 3}}});
    const model::Expr is_three = op(model::ExprOp::equals, {alias("N"), number(3)});
    struct Case {
        std::string name;
        json action;
        std::vector<model::Action> want;  // before the trailing back action
        std::vector<std::string> notes;
    };
    // A null condition counts as an else, like a missing one. A condition that fails takes the
    // else block with it, since an else kept alone would run on any click; the notes then give the
    // cause first and the dropped action second. Mode lookups go by mode id, so M2 works and the
    // name Two does not. In the last case the seventeenth conditional goes but the back beside it
    // stays, so the sixteenth branch holds one back, as in nested_model(16).
    const std::vector<Case> cases = {
        {"one block without a condition is flattened", conditional({{{"actions", {kBack}}}}), {back()}, {}},
        {"blocks after the else are ignored",
         conditional({if_block(equals_three, {kBack}),
                      {{"actions", {kBack}}, {"condition", nullptr}},
                      if_block(equals_three, {kBack})}),
         {branches({{is_three, {back()}}, {std::nullopt, {back()}}})},
         {}},
        {"a condition that cannot be evaluated drops the action",
         conditional({if_block(call("MODULO", {alias_json("N")}), {kBack}), {{"actions", {kBack}}}}),
         {},
         {"prototype expressions with unsupported functions were skipped",
          "conditional prototype actions with conditions that can't be evaluated were skipped"}},
        {"an alias to an unknown variable",
         conditional({if_block(call("NOT", {alias_json("X")}), {kBack}), {{"actions", {kBack}}}}),
         {},
         {"prototype expressions on variables that aren't in the variables JSON were skipped",
          "conditional prototype actions with conditions that can't be evaluated were skipped"}},
        {"blocks without actions give nothing", conditional({if_block(equals_three, json::array())}), {}, {}},
        {"set variable to an expression",
         {{"type", "SET_VARIABLE"},
          {"variableId", "N"},
          {"variableValue", call("ADDITION", {alias_json("N"), {{"type", "FLOAT"}, {"value", 1}}}, "FLOAT")}},
         {{model::SetVariable{"N", {}, op(model::ExprOp::add, {alias("N"), number(1)})}}},
         {}},
        {"set variable to an alias",
         {{"type", "SET_VARIABLE"}, {"variableId", "N"}, {"variableValue", alias_json("N")}},
         {{model::SetVariable{"N", {}, alias("N")}}},
         {}},
        {"a variable in a mode",
         {{"type", "SET_VARIABLE"},
          {"variableId", "N"},
          {"variableValue",
           call("VAR_MODE_LOOKUP", {alias_json("N"), {{"type", "STRING"}, {"value", "M2"}}}, "FLOAT")}},
         {{model::SetVariable{"N", {}, model::Expr{model::InModeExpr{"N", "M2"}}}}},
         {}},
        {"a mode the collection does not have",
         {{"type", "SET_VARIABLE"},
          {"variableId", "N"},
          {"variableValue",
           call("VAR_MODE_LOOKUP", {alias_json("N"), {{"type", "STRING"}, {"value", "Two"}}}, "FLOAT")}},
         {},
         {"variable mode lookups in prototype expressions that aren't a variable and one of its modes were "
          "skipped",
          "set-variable actions with values that can't be evaluated were skipped"}},
        {"sixteen levels open, the seventeenth is dropped",
         nested(17),
         {nested_model(16)},
         {"conditional prototype actions nested too deeply were skipped"}},
    };
    const json vars = two_variables();
    for (const Case& c : cases) {
        json frame = layer("FRAME", "1:1");
        // The trailing back keeps the interaction alive when the case's own action is dropped, and
        // shows that the actions after a dropped or flattened one stay in place.
        frame["interactions"] = {{{"trigger", {{"type", "ON_CLICK"}}}, {"actions", {c.action, kBack}}}};
        auto r = import_rest_api_json(page_of({frame}), &vars, {});
        ASSERT_TRUE(r) << c.name;
        const auto page = model::node_by_id(r->document, r->document.pages[0]);
        const auto& list = model::node_by_id(r->document, page->children[0])->interactions;
        ASSERT_EQ(list.size(), 1u) << c.name;
        std::vector<model::Action> want = c.want;
        want.push_back(back());
        EXPECT_EQ(list[0].actions, want) << c.name;
        // An exact match, so a case with an empty list also checks that the import stayed silent.
        EXPECT_EQ(r->notes, c.notes) << c.name;
    }
}

}  // namespace
}  // namespace brendosta::format::rest
