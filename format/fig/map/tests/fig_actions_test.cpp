/*
 * Checks how variable values and prototype actions held in Kiwi messages become JSON, and how that
 * JSON is then read into model expressions and actions. Small helpers build the values, and
 * with_actions wraps a list of actions in a minimal document whose frame carries them. One test
 * calls the value mapper directly, the next maps whole documents and inspects the tree and its
 * notes, and the last hands the mapped tree on to the import core.
 */
#include <gtest/gtest.h>

#include "format/fig/map/fig_map.h"
#include "format/fig/map/fig_map_context.h"
#include "format/fig/map/tests/fig_builder.h"
#include "format/rest/import_core.h"
#include "model/expr.h"
#include "model/tree.h"

namespace brendosta::format::fig {
namespace {

using namespace testing;
using json = brendosta::json::Json;

KiwiValue float_data(float f) {
    return obj({{"dataType", en("FLOAT")}, {"value", obj({{"floatValue", num(f)}})}});
}
// The reference sits at value.alias.guid and maps to the text session:local, so alias_data(1, 7)
// gets the id "1:7".
KiwiValue alias_data(std::uint64_t session, std::uint64_t local) {
    return obj(
        {{"dataType", en("ALIAS")}, {"value", obj({{"alias", obj({{"guid", guid(session, local)}})}})}});
}
// Arguments are complete data values with a dataType of their own, which is what lets expressions
// nest.
KiwiValue expression(std::string function, KiwiArray args) {
    return obj({{"dataType", en("EXPRESSION")},
                {"value", obj({{"expressionValue", obj({{"expressionFunction", en(std::move(function))},
                                                        {"expressionArguments", arr(std::move(args))}})}})}});
}
// `levels` expressions inside each other around a number.
KiwiValue negations(int levels) {
    // Wrapping goes from the inside out: negations(2) is NEGATE(NEGATE(1)), and the last wrapper
    // added is the one at depth 0.
    KiwiValue v = float_data(1);
    for (int i = 0; i < levels; ++i)
        v = expression("NEGATE", {v});
    return v;
}

TEST(FigVariableValue, ValuesAliasesAndExpressions) {
    const json two = {{"type", "FLOAT"}, {"value", 2.0}};
    struct Case {
        std::string name;
        KiwiValue data;
        // Empty where the mapper must refuse the data as a whole instead of returning part of it.
        std::optional<json> want;
    };
    // The value false must survive, while a boolean whose slot is missing gives nothing. The text
    // case writes its dataType as a string instead of an enum, and both kinds are read. One
    // argument that cannot be read drops the whole expression; its argument list is not just
    // shortened.
    const std::vector<Case> cases = {
        {"number with its resolved type",
         obj({{"dataType", en("FLOAT")},
              {"value", obj({{"floatValue", num(4)}})},
              {"resolvedDataType", en("FLOAT")}}),
         json{{"type", "FLOAT"}, {"value", 4.0}, {"resolvedType", "FLOAT"}}},
        {"alias", alias_data(1, 7),
         json{{"type", "ALIAS"}, {"value", {{"type", "VARIABLE_ALIAS"}, {"id", "1:7"}}}}},
        {"alias to the empty reference", alias_data(4294967295, 4294967295), std::nullopt},
        {"boolean", obj({{"dataType", en("BOOLEAN")}, {"value", obj({{"boolValue", flag(false)}})}}),
         json{{"type", "BOOLEAN"}, {"value", false}}},
        {"boolean without its slot", obj({{"dataType", en("BOOLEAN")}, {"value", obj({})}}), std::nullopt},
        {"text", obj({{"dataType", str("STRING")}, {"value", obj({{"textValue", str("hi")}})}}),
         json{{"type", "STRING"}, {"value", "hi"}}},
        {"multiply renamed", expression("MULTIPLY", {float_data(2), float_data(3)}),
         json{{"type", "EXPRESSION"},
              {"value",
               {{"expressionFunction", "MULTIPLICATION"},
                {"expressionArguments", {two, {{"type", "FLOAT"}, {"value", 3.0}}}}}}}},
        {"other names pass", expression("ADDITION", {float_data(2)}),
         json{{"type", "EXPRESSION"},
              {"value", {{"expressionFunction", "ADDITION"}, {"expressionArguments", {two}}}}}},
        {"an argument that does not read",
         expression("MULTIPLY", {float_data(2), obj({{"dataType", en("BOOLEAN")}, {"value", obj({})}})}),
         std::nullopt},
        {"unknown data type", obj({{"dataType", en("MAP")}, {"value", obj({})}}), std::nullopt},
        {"no value", obj({{"dataType", en("FLOAT")}}), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(map_fig_variable_value(c.data, 0), c.want) << c.name;
    // Expressions at depths 0 to 31 convert; one at depth 32 does not.
    EXPECT_TRUE(map_fig_variable_value(negations(32), 0));
    // The innermost of 33 expressions is at depth 32. Its refusal makes it an unreadable argument
    // of the one above, and this carries up until the outermost call returns nothing.
    EXPECT_FALSE(map_fig_variable_value(negations(33), 0));
}

KiwiValue action(std::vector<Entry> fields) {
    return obj(std::move(fields));
}
KiwiValue conditional(KiwiArray blocks) {
    return action({{"connectionType", en("CONDITIONAL")}, {"conditionalActions", arr(std::move(blocks))}});
}
const KiwiValue kBack = action({{"connectionType", en("BACK")}});

// Frame 1:5 is the first child of canvas 1:1, hence the path children[0], children[0],
// interactions[0] in the tests. The builder is returned instead of the message so that a test can
// add more nodes before it calls message().
FigBuilder with_actions(KiwiArray actions) {
    FigBuilder b;
    b.add(0, "DOCUMENT", std::nullopt);
    b.add(1, "CANVAS", 0, "a");
    b.add(5, "FRAME", 1, "a",
          {{"prototypeInteractions", arr({obj({{"actions", arr(std::move(actions))}})})}});
    return b;
}

TEST(FigMapActions, ConditionalBranchesAndTheirDepth) {
    const KiwiValue is_two = expression("EQUALS", {alias_data(1, 9), float_data(2)});
    // The stray number 3 is no action and is dropped without a note. An empty condition object
    // stays as an empty condition, a missing one leaves the key out, and a block without actions
    // gets an empty list.
    auto r = map_fig_document(
        with_actions({conditional({obj({{"condition", is_two}, {"actions", arr({kBack, uint(3)})}}),
                                   obj({{"condition", obj({})}}), obj({{"actions", arr({kBack})}})})})
            .message(),
        "Design", 100);
    const json& actions = r.tree["document"]["children"][0]["children"][0]["interactions"][0]["actions"];
    EXPECT_EQ(actions, json::parse(R"([{"type": "CONDITIONAL", "conditionalBlocks": [
        {"condition": {"type": "EXPRESSION", "value": {"expressionFunction": "EQUALS", "expressionArguments": [
            {"type": "ALIAS", "value": {"type": "VARIABLE_ALIAS", "id": "1:9"}}, {"type": "FLOAT", "value": 2.0}]}},
         "actions": [{"type": "BACK"}]},
        {"condition": {}, "actions": []},
        {"actions": [{"type": "BACK"}]}]}])"));
    EXPECT_TRUE(r.notes.empty());

    // Sixteen levels open; the seventeenth is noted and left out of its branch.
    KiwiValue nested = kBack;
    // Each branch also holds a Back after the nested conditional, so a branch that lost its
    // conditional has one entry where a full one has two.
    for (int i = 0; i < 17; ++i)
        nested = conditional({obj({{"actions", arr({nested, kBack})}})});
    r = map_fig_document(with_actions({nested}).message(), "Design", 100);
    const json* level = &r.tree["document"]["children"][0]["children"][0]["interactions"][0]["actions"][0];
    int depth = 0;
    // Follows the first action of each branch downwards. At level 16 the branch holds just the
    // Back, so the loop breaks with depth 16. Had level 17 been kept, its branch would hold two
    // Backs and the loop would end on the type test with depth 17.
    while ((*level)["type"] == "CONDITIONAL") {
        const json& branch = (*level)["conditionalBlocks"][0]["actions"];
        ++depth;
        if (branch.size() == 1) break;
        level = &branch[0];
    }
    EXPECT_EQ(depth, 16);
    EXPECT_EQ(r.notes,
              std::vector<std::string>{"conditional prototype actions are not imported from .fig files yet"});
}

// Through the import core: the branch sets a number variable of the file to itself plus one.
TEST(FigMapActions, ConditionalSetVariableImports) {
    FigBuilder b = with_actions({conditional(
        {obj({{"condition", expression("GREATER_THAN", {alias_data(1, 71), float_data(2)})},
              {"actions", arr({action({{"connectionType", en("SET_VARIABLE")},
                                       {"targetVariable", obj({{"id", guid(1, 71)}})},
                                       {"targetVariableData",
                                        expression("ADDITION", {alias_data(1, 71), float_data(1)})}})})}}),
         obj({{"actions", arr({kBack})}})})});
    // Set 1:70 declares mode 1:72, variable 1:71 names the set, and its one value is filed under
    // that mode, so these ids must agree with each other and with the 1:71 in the actions.
    // Position b keeps the set behind the frame at a.
    b.add(70, "VARIABLE_SET", 1, "b",
          {{"name", str("Numbers")},
           {"variableSetModes", arr({obj({{"id", guid(1, 72)}, {"name", str("Mode")}})})}});
    b.add(71, "VARIABLE", 70, "a",
          {{"name", str("Count")},
           {"variableSetID", obj({{"guid", guid(1, 70)}})},
           {"variableResolvedType", en("FLOAT")},
           {"variableDataValues",
            obj({{"entries", arr({obj({{"modeID", guid(1, 72)}, {"variableData", float_data(0)}})})}})}});
    auto mapped = map_fig_document(b.message(), "Design", 100);
    // Only the networks are moved out of mapped; its notes are still needed at the end.
    auto r = rest::import_rest_file(mapped.tree, nullptr, {}, std::move(mapped.networks), 100, true);
    ASSERT_TRUE(r);
    const model::Document& doc = r->document;
    const model::Node& page = *model::node_by_id(doc, doc.pages[0]);
    const auto& interactions = model::node_by_id(doc, page.children.at(0))->interactions;
    ASSERT_EQ(interactions.size(), 1u);
    const model::Expr count{model::ValueExpr{model::AliasValue{"1:71"}}};
    const model::Expr number1{model::ValueExpr{model::NumberValue{1}}};
    const model::Expr number2{model::ValueExpr{model::NumberValue{2}}};
    const model::Action set{
        model::SetVariable{"1:71", {}, model::Expr{model::OpExpr{model::ExprOp::add, {count, number1}}}}};
    // GREATER_THAN and ADDITION must arrive as the operators greater and add, and the missing
    // condition of the second block as nullopt, not as an empty expression.
    const model::Action want{
        model::Conditional{{{model::Expr{model::OpExpr{model::ExprOp::greater, {count, number2}}}, {set}},
                            {std::nullopt, {model::Action{model::Back{}}}}}}};
    EXPECT_EQ(interactions[0].actions, std::vector<model::Action>{want});
    // Notes of both stages are checked, because a stage can leave something out and still return a
    // result.
    EXPECT_EQ(mapped.notes, std::vector<std::string>{});
    EXPECT_EQ(r->notes, std::vector<std::string>{});
}

}  // namespace
}  // namespace brendosta::format::fig
