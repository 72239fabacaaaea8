/*
 * Drives the action, conditional-block and expression commands through a session on a small
 * document, then reads the interaction list back or compares the exact error text. Most tests
 * share one interaction whose middle action is a conditional, so a path such as [1, 0, 0] means
 * action 1, block 0, action 0. Tests often run several commands on one session, so an index in a
 * later check depends on the edits before it. Changes to the document are made on the builder
 * before the session exists, or later through a mutable copy of the tab's document. The tests of
 * default conditions and of name resolution call the helpers directly, without a session.
 */
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/cmd/proto/action_params.h"
#include "engine/cmd/proto/tests/proto_fixture.h"
#include "model/json/variable_codec.h"

namespace brendosta::engine::testing {
namespace {

// Rebuilds the whole message, prefix included, so a check pins the command name as well as the
// reason. The command passed here must be the one that was run.
std::string error_of(std::string_view command, std::string_view text) {
    return fmt::format("invalid parameters for `{}`: {}", command, text);
}

model::Expr bool_literal(bool b) {
    return model::Expr{model::ValueExpr{model::BooleanValue{b}}};
}

model::Action conditional(std::vector<model::ConditionalBlock> blocks) {
    return model::Action{model::Conditional{std::move(blocks)}};
}

// Frame A holds layer L whose one interaction runs [navigate B, if (true) [back] else [], closeOverlay].
struct ActionDoc : ProtoDoc {
    // Members initialise in declaration order, so frame A exists by the time the layer below names
    // it as its parent.
    NodeId a = frame("A", 0, 0, 100, 100);
    NodeId b = frame("B", 200, 0, 100, 100);
    NodeId layer = rect("L", 10, 10, 10, 10, a);
    std::string count = variable("count", model::VariableType::number, model::NumberValue{2});

    // Runs after the members above are set, since the first action needs the id of B and the last
    // line needs the layer to exist. Paths [0], [1] and [2] reach the three actions, [1, 0, 0]
    // reaches the Back in the if block, and [1, 1, 0] is the first slot of the empty else.
    ActionDoc() {
        model::Interaction i;
        i.actions = {model::Action{model::Navigate{b, false}},
                     conditional({{bool_literal(true), {model::Action{model::Back{}}}}, {std::nullopt, {}}}),
                     model::Action{model::CloseOverlay{}}};
        node(layer).interactions.push_back(i);
    }
};

// The layer must have an interaction. Both the index and the kind of action are checked by
// throwing, so a wrong position fails the test instead of reading something else.
const model::Conditional& conditional_at(const Session& s, NodeId id, std::size_t at = 1) {
    return std::get<model::Conditional>(interactions(s, id)[0].actions.at(at).kind);
}

TEST(ActionPath, FormsAndErrors) {
    ActionDoc d;
    Session s = d.session();
    const std::string bad_form = "`path` must be [action] or [action, block, action, …]";
    const std::string bad_numbers = "`path` holds whole numbers ≥ 0";
    // Action and block indexes alternate and the last one names an action, so a path has an odd
    // length: [] names nothing and [0, 1] stops at a block. [5, 0, 0] fails at its first step
    // because the list has three actions, and [1, 2, 0] at its second because the conditional has
    // only blocks 0 and 1.
    const std::pair<Json, std::string> cases[] = {
        {Json::array(), bad_form},
        {Json::array({0, 1}), bad_form},
        {Json(std::vector<int>(34, 0)), bad_form},
        {Json(2), "`path` must be a list of indexes"},
        {Json::array({1.5}), bad_numbers},
        {Json::array({-1}), bad_numbers},
        {Json::array({1000000}), bad_numbers},
        {Json::array({5, 0, 0}),
         "no action there: `path` must lead through conditional actions and their blocks"},
        {Json::array({1, 2, 0}),
         "no action there: `path` must lead through conditional actions and their blocks"},
    };
    // A refused path must remove nothing: the count after the successful removal below relies on
    // all three actions still being there.
    for (const auto& [path, text] : cases)
        expect_error(s, "proto.action.remove", Json{{"id", d.layer}, {"index", 0}, {"path", path}},
                     error_of("proto.action.remove", text));
    // Numeric text reads as a number.
    run(s, "proto.action.remove", Json{{"id", d.layer}, {"index", 0}, {"path", Json::array({"2"})}});
    // The text "2" reached closeOverlay, the last of the three actions, which leaves two.
    EXPECT_EQ(interactions(s, d.layer)[0].actions.size(), 2u);
}

TEST(ActionAdd, DefaultPathEndsTheListAndLimitsHold) {
    ActionDoc d;
    Session s = d.session();
    const Json back = {{"type", "back"}};
    // With no path the action is appended: the list holds indexes 0 to 2, so the new one is
    // reported at 3.
    EXPECT_EQ(run(s, "proto.action.add", Json{{"id", d.layer}, {"index", 0}, {"action", back}}),
              (Json{{"path", Json::array({3})}}));
    // For an add, the path is an insertion point and not an existing action. The else block is
    // empty, yet slot 0 is valid, because an index equal to the list's length means the end.
    EXPECT_EQ(run(s, "proto.action.add",
                  Json{{"id", d.layer}, {"index", 0}, {"path", Json::array({1, 1, 0})}, {"action", back}}),
              (Json{{"path", Json::array({1, 1, 0})}}));
    EXPECT_EQ(conditional_at(s, d.layer).blocks[1].actions, (std::vector{model::Action{model::Back{}}}));
    // The list has four actions here: the fixture's three and the one appended above. The one put
    // into the else block belongs to that block's own list and isn't counted.
    expect_error(s, "proto.action.add", Json{{"id", d.layer}, {"index", 0}, {"path", {9}}, {"action", back}},
                 error_of("proto.action.add", "index 9 is past the end (4 actions)"));
    // Here it is the interaction index that is out of range, as the layer has just one
    // interaction.
    expect_error(s, "proto.action.add", Json{{"id", d.layer}, {"index", 3}, {"action", back}},
                 error_of("proto.action.add", "no interaction 3"));

    // 200 actions in a list: no more can be added, the list can still be edited.
    {
        // Fills the list directly instead of running 196 more add commands. The inner scope keeps
        // the mutable reference from outliving this one edit.
        model::Document& doc = document_make_mut(s.tabs[0].document);
        model::node_mut(doc, d.layer)->interactions.edit([](std::vector<model::Interaction>& list) {
            list[0].actions.resize(200, model::Action{model::Back{}});
        });
    }
    expect_error(s, "proto.action.add", Json{{"id", d.layer}, {"index", 0}, {"action", back}},
                 error_of("proto.action.add", "at most 200 actions in a list"));
    // Replacing an action leaves the length as it is, so the last index, 199, can still be set in
    // a full list.
    run(s, "proto.action.set",
        Json{{"id", d.layer}, {"index", 0}, {"path", {199}}, {"action", {{"type", "closeOverlay"}}}});
    EXPECT_EQ(interactions(s, d.layer)[0].actions[199], (model::Action{model::CloseOverlay{}}));
}

TEST(ActionAdd, ChecksTheActionAgainstTheDocument) {
    ActionDoc d;
    Session s = d.session();
    // One block more than the limit of 50.
    std::vector<Json> blocks(51, Json{{"actions", Json::array()}});
    // The same unknown variable gives two different messages, one when a literal `value` is
    // assigned and one when an `expression` is, so each form needs its own case.
    const std::pair<Json, std::string> cases[] = {
        {{{"type", "conditional"}, {"blocks", blocks}}, "at most 50 blocks"},
        {{{"type", "setVariable"}, {"variable", "ghost"}, {"value", 1}}, "no variable `ghost`"},
        {{{"type", "setVariable"}, {"variable", "ghost"}, {"expression", "1"}},
         "setVariable: no such `variable`"},
        {{{"type", "navigate"}, {"dest", 999}}, "destination 999 doesn't exist"},
    };
    // None of the refused actions may be stored: the successful adds below expect to land at index
    // 3 and then 4, on a list that began with three.
    for (const auto& [action, text] : cases)
        expect_error(s, "proto.action.add", Json{{"id", d.layer}, {"index", 0}, {"action", action}},
                     error_of("proto.action.add", text));
    expect_error(s, "proto.action.add", Json{{"id", d.layer}, {"index", 0}},
                 error_of("proto.action.add", "`action` required"));

    // A named variable is stored by id; a manual overlay keeps its offset only in range.
    run(s, "proto.action.add",
        Json{{"id", d.layer},
             {"index", 0},
             {"action", {{"type", "setVariable"}, {"variable", "count"}, {"value", 3}}}});
    // The request said `count`, but what is stored is the id that the fixture got when it made the
    // variable.
    EXPECT_EQ(std::get<model::SetVariable>(interactions(s, d.layer)[0].actions[3].kind).variable, d.count);
    run(s, "proto.action.add",
        Json{{"id", d.layer},
             {"index", 0},
             {"action",
              {{"type", "openOverlay"}, {"dest", d.b}, {"position", "topLeft"}, {"offset", {4, 4}}}}});
    // The position is topLeft and not manual, so the {4, 4} that was sent is dropped.
    EXPECT_EQ(std::get<model::OpenOverlay>(interactions(s, d.layer)[0].actions[4].kind).offset, std::nullopt);
}

// A chain of `levels` conditionals, each with one block holding the next; the innermost holds `inner`.
Json nested(int levels, Json inner) {
    // Wraps from the inside out: each turn makes the value so far the sole action of a new
    // conditional. nested(2, x) is a conditional holding a conditional holding x, and nested(0, x)
    // is x itself.
    for (int i = 0; i < levels; ++i)
        inner = {{"type", "conditional"}, {"blocks", Json::array({{{"actions", Json::array({inner})}}})}};
    return inner;
}

TEST(ActionAdd, DeepPathsCannotCarryDeeperTrees) {
    ActionDoc d;
    // Fifteen conditionals down from the interaction's list, each one block deep.
    {
        model::Action innermost{model::Back{}};
        // Wraps the Back fifteen times. The result is then pushed as action 3, after the fixture's
        // three, which is why the path below starts with 3.
        for (int i = 0; i < 15; ++i)
            innermost = conditional({{std::nullopt, {innermost}}});
        d.node(d.layer).interactions.edit(
            [&](std::vector<model::Interaction>& list) { list[0].actions.push_back(innermost); });
    }
    Session s = d.session();
    // [3, 0, 0, 0, …, 0]: through the fifteen conditionals into the innermost list.
    Json path = Json::array({3, 0});
    // Each pair enters one more conditional and its only block, so [3, 0] plus fourteen pairs
    // stands in the block of the fifteenth. The final index brings the length to 31, which is odd
    // and within the accepted range, so the path itself is not what gets refused.
    for (int i = 0; i < 14; ++i) {
        path.push_back(0);
        path.push_back(0);
    }
    path.push_back(0);
    // Ten conditionals around a navigation. Neither the path nor the tree is too deep alone; it is
    // fifteen levels of path plus ten of tree that is refused. The add at the top appends, so
    // action 3 keeps its index and the path stays valid.
    const Json deep = nested(10, Json{{"type", "navigate"}, {"dest", d.b}});
    // Given at the top the tree is read and checked whole.
    run(s, "proto.action.add", Json{{"id", d.layer}, {"index", 0}, {"action", deep}});
    // Placed fifteen levels down it would reach past what any reader checks.
    expect_error(s, "proto.action.add", Json{{"id", d.layer}, {"index", 0}, {"path", path}, {"action", deep}},
                 error_of("proto.action.add", "actions are nested too deeply"));
    // Replacing an action can bring in a deep tree just as adding one can, so both commands have
    // to make the check.
    expect_error(s, "proto.action.set", Json{{"id", d.layer}, {"index", 0}, {"path", path}, {"action", deep}},
                 error_of("proto.action.set", "actions are nested too deeply"));
    // A plain action still goes there.
    run(s, "proto.action.add",
        Json{{"id", d.layer}, {"index", 0}, {"path", path}, {"action", {{"type", "back"}}}});
}

TEST(ActionRemoveAndMove, KeepsOneActionAndReorders) {
    ActionDoc d;
    Session s = d.session();
    // Takes the Back out of the if block. The interaction's own list still has three actions,
    // which the moves below count on.
    run(s, "proto.action.remove", Json{{"id", d.layer}, {"index", 0}, {"path", {1, 0, 0}}});
    EXPECT_TRUE(conditional_at(s, d.layer).blocks[0].actions.empty()) << "a block may be left empty";
    // `to` is the position in the finished list. Moving 0 to 2 turns [navigate, conditional,
    // closeOverlay] into [conditional, closeOverlay, navigate], and the returned path is where the
    // action now stands.
    EXPECT_EQ(run(s, "proto.action.move", Json{{"id", d.layer}, {"index", 0}, {"path", {0}}, {"to", 2}}),
              (Json{{"path", Json::array({2})}}));
    EXPECT_EQ(interactions(s, d.layer)[0].actions[2], (model::Action{model::Navigate{d.b, false}}));
    // In a list of three the largest `to` is 2. Unlike an add, a move has no extra slot at the
    // end, because the list doesn't grow.
    expect_error(s, "proto.action.move", Json{{"id", d.layer}, {"index", 0}, {"path", {0}}, {"to", 3}},
                 error_of("proto.action.move", "the list has 3 actions"));
    // The same path twice takes the conditional and then closeOverlay, since the rest shift down.
    // Only the navigation is left, and the third removal would empty the interaction's list.
    run(s, "proto.action.remove", Json{{"id", d.layer}, {"index", 0}, {"path", {0}}});
    run(s, "proto.action.remove", Json{{"id", d.layer}, {"index", 0}, {"path", {0}}});
    expect_error(
        s, "proto.action.remove", Json{{"id", d.layer}, {"index", 0}, {"path", {0}}},
        error_of("proto.action.remove", "an interaction needs an action: remove the interaction instead"));
}

TEST(ActionEdits, SkipLayersWithoutTheInteraction) {
    ActionDoc d;
    NodeId plain = d.rect("P", 0, 0, 5, 5, d.b);
    Session s = d.session();
    // With several layers, one that lacks the interaction is passed over and the command still
    // succeeds for the other. When the only layer given lacks it, as in the last check, the
    // command fails.
    run(s, "proto.action.add",
        Json{{"ids", ids({plain, d.layer})}, {"index", 0}, {"action", {{"type", "back"}}}});
    EXPECT_TRUE(interactions(s, plain).empty());
    EXPECT_EQ(interactions(s, d.layer)[0].actions.size(), 4u);
    expect_error(s, "proto.action.add", Json{{"id", plain}, {"index", 0}, {"action", {{"type", "back"}}}},
                 error_of("proto.action.add", "no interaction 0"));
}

TEST(ConditionalBlocks, AddSetAndRemove) {
    ActionDoc d;
    Session s = d.session();
    const Json at = {{"id", d.layer}, {"index", 0}, {"path", {1}}};
    // Works on a copy of the shared target, so one call's extras don't leak into the next. An
    // extra with the same key, such as `path`, would replace the common one.
    auto with = [&](Json extra) {
        Json p = at;
        p.update(extra);
        return p;
    };
    // An else-if goes before the else; a second else is refused.
    EXPECT_EQ(run(s, "proto.conditional.addBlock", with({{"expression", "count >= 3"}})),
              (Json{{"block", 1}}));
    // A null `else` counts as not given, so this adds a conditioned block. The order is now the
    // if, count >= 3, the default condition and the else, which puts the new block at 2.
    EXPECT_EQ(run(s, "proto.conditional.addBlock", with({{"else", nullptr}})), (Json{{"block", 2}}));
    const std::string prefix = "proto.conditional.addBlock";
    expect_error(s, prefix, with({{"else", true}}), error_of(prefix, "it already has an else"));
    expect_error(s, prefix, with({{"else", true}, {"expression", "true"}}),
                 error_of(prefix, "an else block has no condition"));
    expect_error(s, prefix, with({{"else", "maybe"}}), error_of(prefix, "`else` must be true or false"));
    // The text parses, but count is a number, so the type check refuses it as a condition.
    expect_error(s, prefix, with({{"expression", "count"}}),
                 error_of(prefix, "A condition must be true or false, not a number"));
    expect_error(s, prefix, Json{{"id", d.layer}, {"index", 0}, {"path", {0}}},
                 error_of(prefix, "that action isn't a conditional"));
    const model::Conditional& c = conditional_at(s, d.layer);
    // The fixture's two blocks and the two successful adds make four; the refused calls in between
    // must not have added one.
    ASSERT_EQ(c.blocks.size(), 4u);
    // Without a condition given, the default one: the only variable equal to its current value.
    model::OpExpr equals{model::ExprOp::equals,
                         {model::Expr{model::ValueExpr{model::AliasValue{d.count}}},
                          model::Expr{model::ValueExpr{model::NumberValue{2}}}}};
    EXPECT_EQ(c.blocks[2].condition, (model::Expr{equals}));
    // The else is still last: the two inserted blocks pushed it from index 1 to 3.
    EXPECT_FALSE(c.blocks[3].condition);

    // An else given a condition becomes an else-if.
    run(s, "proto.conditional.setCondition",
        with({{"block", 3}, {"condition", {{"value", {{"type", "boolean"}, {"value", false}}}}}}));
    // The conditional is fetched anew, since the reference taken earlier may point into the
    // document as it was before the command.
    EXPECT_EQ(conditional_at(s, d.layer).blocks[3].condition, bool_literal(false));
    expect_error(s, "proto.conditional.setCondition", with({{"block", 3}}),
                 error_of("proto.conditional.setCondition", "`expression` or `condition` required"));
    expect_error(s, "proto.conditional.setCondition", with({{"block", 9}, {"expression", "true"}}),
                 error_of("proto.conditional.setCondition", "no block 9"));

    // Removing blocks: the conditional goes once no "if" leads it.
    EXPECT_EQ(run(s, "proto.conditional.removeBlock", with({{"block", 1}})),
              (Json{{"removedAction", false}}));
    EXPECT_EQ(conditional_at(s, d.layer).blocks.size(), 3u);
    {
        // Cuts the conditional down to one if and an else, the smallest case that tells the two
        // outcomes apart. Removing block 1 drops the else and leaves a conditional that still has
        // its if.
        model::Document& doc = document_make_mut(s.tabs[0].document);
        model::node_mut(doc, d.layer)->interactions.edit([](std::vector<model::Interaction>& list) {
            std::get<model::Conditional>(list[0].actions[1].kind).blocks = {{bool_literal(true), {}},
                                                                            {std::nullopt, {}}};
        });
    }
    EXPECT_EQ(run(s, "proto.conditional.removeBlock", with({{"block", 1}})),
              (Json{{"removedAction", false}}));
    // Puts the else back, so that removing block 0 would leave an else with no if before it. The
    // whole action is removed then, and the result says so.
    run(s, "proto.conditional.addBlock", with({{"else", true}}));
    EXPECT_EQ(run(s, "proto.conditional.removeBlock", with({{"block", 0}})), (Json{{"removedAction", true}}));
    // Navigate and closeOverlay remain; the other block went together with the conditional.
    EXPECT_EQ(interactions(s, d.layer)[0].actions.size(), 2u);
}

TEST(ConditionParams, DefaultConditionAndVariableDefaults) {
    ProtoDoc none;
    // With no variable to compare, the default is the constant true.
    EXPECT_EQ(default_condition(none.doc), bool_literal(true));

    ProtoDoc d;
    // The number variable is added first, yet the expected default compares flag with its own
    // value, false. Being first in the list therefore isn't what decides the choice.
    d.variable("n", model::VariableType::number, model::NumberValue{2});
    const std::string flag = d.variable("flag", model::VariableType::boolean, model::BooleanValue{false});
    model::OpExpr expected{model::ExprOp::equals,
                           {model::Expr{model::ValueExpr{model::AliasValue{flag}}}, bool_literal(false)}};
    EXPECT_EQ(default_condition(d.doc), (model::Expr{expected}));

    // A broken alias falls back to its type's value.
    model::Variable broken;
    // Its only value is an alias to an id that the document doesn't hold, so following it leads
    // nowhere and the colour fallback, opaque black, is expected. The variable is handed straight
    // to the helper and never added to the document.
    broken.id = "VariableID:broken";
    broken.collection = kTheme;
    broken.resolved_type = model::VariableType::color;
    broken.values = {{kLightMode, model::AliasValue{"VariableID:nowhere"}}};
    EXPECT_EQ(variable_default_value(d.doc, broken),
              (model::VariableValue{model::ColorValue{model::Color{0, 0, 0, 1}}}));
}

TEST(Evaluate, ValuesTypesAndErrors) {
    ActionDoc d;
    // count is 2 in Light and 5 in Dark; frame B chooses Dark.
    {
        // Position 0 is count, the fixture's only variable. With a second value for Dark, the
        // place where an expression is evaluated decides its result: count + 1 is 3 with no layer
        // and 6 inside B.
        model::Variable* v = d.doc.variables.variables.mutate_nth(0);
        v->values[kDarkMode] = model::NumberValue{5};
        d.node(d.b).var_modes = std::map<std::string, std::string>{{kTheme, kDarkMode}};
    }
    // Sets no mode of its own, so it can get Dark only from its parent B.
    NodeId inside = d.rect("in B", 0, 0, 5, 5, d.b);
    Session s = d.session();
    const std::string count_plus_one = "count + 1";
    Json r = run(s, "proto.evaluate", Json{{"expression", count_plus_one}});
    EXPECT_EQ(r["value"], (Json{{"type", "number"}, {"value", 3.0}}));
    EXPECT_EQ(r["type"], "number");
    EXPECT_EQ(r["text"], "count + 1");
    EXPECT_EQ(
        run(s, "proto.evaluate", Json{{"expression", count_plus_one}, {"id", inside}})["value"]["value"],
        6.0);
    // An `id` that can't be read as a node id is treated as if it were absent, which gives the
    // default mode and 3. A numeric id with no layer behind it is an error instead, as 4242 shows
    // below.
    EXPECT_EQ(
        run(s, "proto.evaluate", Json{{"expression", count_plus_one}, {"id", "not an id"}})["value"]["value"],
        3.0);
    // `expr` by name is resolved; the text wins when both are given.
    Json by_name = {{"op",
                     {{"op", "add"},
                      {"args", Json::array({{{"value", {{"type", "alias"}, {"value", "count"}}}},
                                            {{"value", {{"type", "number"}, {"value", 10}}}}})}}}};
    // The alias names count, which is 2 when no layer is given, and 2 + 10 is 12.
    EXPECT_EQ(run(s, "proto.evaluate", Json{{"expr", by_name}})["value"]["value"], 12.0);
    EXPECT_EQ(run(s, "proto.evaluate", Json{{"expr", by_name}, {"expression", "count"}})["value"]["value"],
              2.0);

    // Collections and modes by name, too.
    Json mode_is_dark = {{"op",
                          {{"op", "equals"},
                           {"args", Json::array({{{"mode", {{"collection", "Theme"}}}},
                                                 {{"value", {{"type", "string"}, {"value", "Dark"}}}}})}}}};
    // Compares the name of Theme's current mode with the text Dark, so the layer inside B gives
    // true and the next call, with no layer, gives false.
    EXPECT_EQ(run(s, "proto.evaluate", Json{{"expr", mode_is_dark}, {"id", inside}})["value"]["value"], true);
    EXPECT_EQ(run(s, "proto.evaluate", Json{{"expr", mode_is_dark}})["value"]["value"], false);
    // The expression itself fixes the mode, so Dark's 5 comes back even though no layer is given.
    Json count_in_dark = {{"inMode", {{"variable", "count"}, {"mode", "Dark"}}}};
    EXPECT_EQ(run(s, "proto.evaluate", Json{{"expr", count_in_dark}})["value"]["value"], 5.0);

    const std::string e = "proto.evaluate";
    expect_error(s, e, Json{{"expression", "count / 0"}},
                 error_of(e, "it gives no value here (a division by zero, or a number too large)"));
    expect_error(s, e, Json::object(),
                 error_of(e, "`expression` (text) or `expr` (expression JSON) required"));
    expect_error(s, e, Json{{"expression", "count"}, {"id", 4242}}, error_of(e, "no layer 4242"));
    // A readable `expression` is given too, and would win, but an `expr` that can't be read still
    // makes the command fail.
    auto unreadable = execute_command(s, e, Json{{"expression", "count"}, {"expr", 5}});
    ASSERT_FALSE(unreadable);
    // Compares only the start of the message and leaves the tail open: a reverse search from
    // position 0 can match at the very start or not at all.
    EXPECT_EQ(unreadable.error().text().rfind(error_of(e, "`expr`: "), 0), 0u) << unreadable.error().text();
    auto refused = execute_command(s, e, Json{{"expression", "not count"}});
    ASSERT_FALSE(refused);
    // Takes the expected text from the model's own type check, so the test follows its wording.
    // The text must parse here, because the parse result is dereferenced unchecked; the failure
    // comes from applying `not` to a number.
    auto direct = model::expr_type(*model::parse_expr("not count", doc_of(s).variables), doc_of(s).variables);
    ASSERT_FALSE(direct);
    EXPECT_EQ(refused.error().text(), error_of(e, std::string(direct.error())));
}

TEST(ActionRefs, NamesBecomeIdsInOneAction) {
    model::Variables vars;
    model::Collection theme{"VariableCollectionId:1",
                            "Theme",
                            {{"VariableCollectionId:1/1", "Light"}, {"VariableCollectionId:1/2", "Dark"}},
                            {}};
    vars.collections.push_back(theme);
    model::Variable count;
    count.id = "VariableID:1";
    count.name = "count";
    vars.variables.push_back(count);
    model::Variable named_like_id;  // a later variable whose name is the first one's id
    named_like_id.id = "VariableID:2";
    named_like_id.name = "VariableID:1";
    vars.variables.push_back(named_like_id);
    auto alias = [](std::string text) {
        return model::Expr{model::ValueExpr{model::AliasValue{std::move(text)}}};
    };

    // The variable being set and the alias inside the expression are both written by name, and
    // both must become the id.
    model::Action set{model::SetVariable{"count", {}, alias("count")}};
    resolve_action_variable_refs(vars, set);
    EXPECT_EQ(set, (model::Action{model::SetVariable{"VariableID:1", {}, alias("VariableID:1")}}));
    // This text is the first variable's id and also the second one's name. The id match wins, so
    // an action that is already resolved stays as it is.
    model::Action by_id{model::SetVariable{"VariableID:1", {}, std::nullopt}};
    resolve_action_variable_refs(vars, by_id);
    EXPECT_EQ(std::get<model::SetVariable>(by_id.kind).variable, "VariableID:1");

    // The mode's name is looked up within the collection that was found: Theme gives the
    // collection id, and Dark is its second mode.
    model::Action mode{model::SetVariableMode{"Theme", "Dark"}};
    resolve_action_variable_refs(vars, mode);
    EXPECT_EQ(mode,
              (model::Action{model::SetVariableMode{"VariableCollectionId:1", "VariableCollectionId:1/2"}}));
    // What can't be found stays as written, each part by itself: Theme becomes an id while Sepia
    // is kept. In the next case the collection is unknown, so Dark is kept too, although Theme has
    // a mode of that name.
    model::Action unknown_mode{model::SetVariableMode{"Theme", "Sepia"}};
    resolve_action_variable_refs(vars, unknown_mode);
    EXPECT_EQ(unknown_mode, (model::Action{model::SetVariableMode{"VariableCollectionId:1", "Sepia"}}));
    model::Action unknown{model::SetVariableMode{"Nope", "Dark"}};
    resolve_action_variable_refs(vars, unknown);
    EXPECT_EQ(unknown, (model::Action{model::SetVariableMode{"Nope", "Dark"}}));

    model::Action branch =
        conditional({{alias("count"), {model::Action{model::SetVariable{"count", {}, {}}}}}});
    resolve_action_variable_refs(vars, branch);
    const auto& block = std::get<model::Conditional>(branch.kind).blocks.front();
    // A block's condition belongs to the conditional itself, so it is resolved along with it.
    EXPECT_EQ(block.condition, alias("VariableID:1"));
    // One action only: the actions inside its blocks are the walk's to visit.
    EXPECT_EQ(std::get<model::SetVariable>(block.actions.front().kind).variable, "count");
}

}  // namespace
}  // namespace brendosta::engine::testing
