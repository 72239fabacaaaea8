/*
 * Runs the add, set, remove and clear commands for interactions against a small document and
 * compares what is stored, or the error text, with what is expected. A test first prepares nodes
 * in the fixture, then opens a session, because commands act on the session's document and the
 * lists are read back from there. Target layers come from `id`, `ids` or, when neither is passed,
 * the selection. Several tests also check that a refused or pointless call leaves the stored lists
 * as they were.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/cmd/proto/tests/proto_fixture.h"

namespace brendosta::engine::testing {
namespace {

// Refused parameters are reported as this prefix plus a reason, so the tests append just the
// reason. An empty selection is a different kind of error, with its own wording and without this
// prefix.
constexpr std::string_view kAddError = "invalid parameters for `proto.interaction.add`: ";

// Members initialise in declaration order, so `a` must stay above `layer`, which takes it as its
// parent. `b` is a second frame outside that branch and serves as a destination.
struct TwoFrames : ProtoDoc {
    NodeId a = frame("A", 0, 0, 100, 100);
    NodeId b = frame("B", 200, 0, 100, 100);
    NodeId layer = rect("L", 10, 10, 10, 10, a);
};

TEST(InteractionAdd, ClickNavigateShortcutTakesTheDefaults) {
    TwoFrames d;
    Session s = d.session();
    // The first call passes no `id`, so the layer it changes has to come from this selection.
    set_selection(s, {d.layer});
    EXPECT_EQ(run(s, "proto.interaction.add", Json{{"dest", d.b}}), (Json{{"index", 0}}));
    // Just the actions are filled in. Comparing whole interactions therefore checks that the
    // command left the trigger, transition, duration, easing and delay at the model's defaults.
    model::Interaction expected;
    expected.actions = {model::Action{model::Navigate{d.b, false}}};
    ASSERT_EQ(interactions(s, d.layer).size(), 1u);
    EXPECT_EQ(interactions(s, d.layer)[0], expected);
    // Both sides of the comparison above would move together if the model's defaults changed, so
    // the duration and easing are also pinned as plain values.
    EXPECT_EQ(expected.duration_ms, 300u);
    EXPECT_TRUE(std::holds_alternative<model::EaseOut>(expected.easing));

    // `dest` wins over a list in `actions` and over a null `action`; the answer is the new position.
    EXPECT_EQ(run(s, "proto.interaction.add",
                  Json{{"id", d.layer}, {"dest", d.b}, {"actions", Json::array({{{"type", "back"}}})}}),
              (Json{{"index", 1}}));
    EXPECT_EQ(run(s, "proto.interaction.add", Json{{"id", d.layer}, {"dest", d.a}, {"action", nullptr}}),
              (Json{{"index", 2}}));
    EXPECT_EQ(interactions(s, d.layer)[1].actions, expected.actions);
    EXPECT_EQ(interactions(s, d.layer)[2].actions, (std::vector{model::Action{model::Navigate{d.a, false}}}));
}

TEST(InteractionAdd, OverlayOffsetKeptOnlyWhenPlacedByHand) {
    TwoFrames d;
    Session s = d.session();
    // Adds one more interaction per call and reads the last one back, so earlier calls do not
    // disturb the result. The `std::get` throws if the stored action is of another kind.
    auto overlay = [&](std::string position, Json offset) {
        run(s, "proto.interaction.add",
            Json{{"id", d.layer},
                 {"action",
                  {{"type", "openOverlay"}, {"dest", d.b}, {"position", position}, {"offset", offset}}}});
        return std::get<model::OpenOverlay>(interactions(s, d.layer).back().actions[0].kind).offset;
    };
    EXPECT_EQ(overlay("center", Json::array({5, 6})), std::nullopt);
    // Each axis is limited on its own to the range -100000 to 100000: 250000 becomes 100000 while
    // -3 passes unchanged. A named position such as `center` drops the offset altogether instead
    // of storing it.
    EXPECT_EQ(overlay("manual", Json::array({250000, -3})), (geom::Vec2{100000, -3}));
    EXPECT_EQ(overlay("manual", Json::array({-250000.5, 7})), (geom::Vec2{-100000, 7}));
}

TEST(InteractionAdd, MissingDestinationAndBadReadsStoreNothing) {
    TwoFrames d;
    Session s = d.session();
    set_selection(s, {d.layer});
    // Puts the bad destination inside a block of a conditional, so the check has to descend into
    // nested actions to find it. Using 998 here and 999 for the direct case shows in the message
    // which one was found.
    Json block = {{"actions", Json::array({Json{{"type", "navigate"}, {"dest", 998}}})}};
    Json deep_navigate = {{"type", "conditional"}, {"blocks", Json::array({block})}};
    // An empty text means that just the start of the message is compared. The two `delayMs` cases
    // have a valid destination, so the delay alone is what gets them refused.
    const std::pair<Json, std::string> cases[] = {
        {Json{{"dest", 999}}, "destination 999 doesn't exist"},
        {Json{{"action", deep_navigate}}, "destination 998 doesn't exist"},
        {Json::object(), "`action` required"},
        {Json{{"action", {{"type", "fly"}}}}, ""},
        {Json{{"dest", d.b}, {"delayMs", -1}}, "delayMs: milliseconds, 0 or more"},
        {Json{{"dest", d.b}, {"delayMs", "soon"}}, "delayMs: milliseconds, 0 or more"},
    };
    for (const auto& [params, text] : cases) {
        if (text.empty()) {
            auto r = execute_command(s, "proto.interaction.add", params);
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().text().rfind(std::string(kAddError) + "`action`: ", 0), 0u)
                << r.error().text();
            continue;
        }
        expect_error(s, "proto.interaction.add", params, std::string(kAddError) + text);
    }
    // Looked at after all the failures: a call with one bad value stores nothing, even when its
    // other values are good.
    EXPECT_TRUE(interactions(s, d.layer).empty());
    // The selection reader refuses an empty target list.
    set_selection(s, {});
    expect_error(
        s, "proto.interaction.add", Json{{"dest", d.b}},
        "command `proto.interaction.add` is not available right now: nothing is selected (pass `ids`)");
}

TEST(InteractionAdd, DurationAndDelayReaders) {
    // Durations are forgiving: 90000 is cut to 60000, -5 rises to 0, 12.9 loses its fraction, and
    // an unreadable value falls through to `duration_ms` and then to the default 300. Delays are
    // capped at 600000 and rounded, so 12.5 gives 13. Unlike a duration, a negative or unreadable
    // delay is refused, as the test above shows.
    struct Case {
        Json params;
        std::uint32_t duration;
        std::uint32_t delay;
    };
    TwoFrames d;
    const Case cases[] = {
        {Json{{"durationMs", 90000}}, 60000, 0},
        {Json{{"durationMs", -5}}, 0, 0},
        {Json{{"durationMs", 12.9}}, 12, 0},
        {Json{{"durationMs", "fast"}, {"duration_ms", 700}}, 700, 0},
        {Json{{"durationMs", "fast"}}, 300, 0},
        {Json{{"delayMs", 700000}, {"trigger", {{"type", "mouseEnter"}}}}, 300, 600000},
        {Json{{"delay_ms", 12.5}, {"trigger", {{"type", "mouseUp"}}}}, 300, 13},
        {Json{{"delayMs", 500}}, 300, 0},  // a click runs at once
    };
    for (const Case& c : cases) {
        // Each case gets a session of its own, so index 0 below is the interaction this case added
        // and not one left by an earlier case.
        Session s = d.session();
        Json params = c.params;
        params["id"] = d.layer;
        params["dest"] = d.b;
        run(s, "proto.interaction.add", params);
        EXPECT_EQ(interactions(s, d.layer)[0].duration_ms, c.duration) << c.params.dump();
        EXPECT_EQ(interactions(s, d.layer)[0].delay_ms, c.delay) << c.params.dump();
    }
}

TEST(InteractionAdd, VariableReferencesAndExpressions) {
    TwoFrames d;
    const std::string count = d.variable("count", model::VariableType::number, model::NumberValue{2});
    const std::string label = d.variable("label", model::VariableType::string, model::StringValue{"x"});
    Session s = d.session();
    // Returns a copy of the newest action, so call it again after each command; a result kept from
    // before would describe the older interaction.
    auto last_set = [&] {
        return std::get<model::SetVariable>(interactions(s, d.layer).back().actions[0].kind);
    };
    run(s, "proto.interaction.add",
        Json{{"id", d.layer}, {"action", {{"type", "setVariable"}, {"variable", "count"}, {"value", 4}}}});
    // The request names the variable, but its id is what gets stored.
    EXPECT_EQ(last_set().variable, count);
    run(s, "proto.interaction.add",
        Json{{"id", d.layer}, {"action", {{"type", "setVariable"}, {"variable", "nobody"}, {"value", 4}}}});
    EXPECT_EQ(last_set().variable, "nobody") << "an unknown name is stored as written";

    run(s, "proto.interaction.add",
        Json{{"id", d.layer},
             {"action",
              {{"type", "setVariable"}, {"variable", "count"}, {"value", 9}, {"expression", "count + 1"}}}});
    ASSERT_TRUE(last_set().expr);
    EXPECT_TRUE(last_set().value.get().is_null()) << "an expression drops the literal";
    // The expression is stored in parsed form and needs the document's variables to be turned back
    // into text.
    EXPECT_EQ(model::expr_to_text(*last_set().expr, doc_of(s).variables), "count + 1");
    // What was stored reads back from its own JSON (the reader needs the literal's key).
    const Json stored = model::json::interaction_list_to_value(interactions(s, d.layer));
    auto read_back = model::json::interaction_list_from_value(stored);
    ASSERT_TRUE(read_back) << read_back.error().message;
    EXPECT_EQ(*read_back, interactions(s, d.layer));
    // Number results are accepted for a text variable; a boolean condition must be a boolean.
    run(s, "proto.interaction.add",
        Json{{"id", d.layer},
             {"action", {{"type", "setVariable"}, {"variable", label}, {"expression", "count + 1"}}}});

    // An unknown variable was stored as written when it came with a literal, but with an
    // expression it is refused. `count` holds a number, so it cannot serve as a condition by
    // itself. The empty text marks the parse failure, where just the quoted expression at the
    // start of the message is compared.
    const std::pair<Json, std::string> cases[] = {
        {{{"type", "setVariable"}, {"variable", "ghost"}, {"expression", "1"}},
         "setVariable: no such `variable`"},
        {{{"type", "conditional"},
          {"blocks", Json::array({{{"expression", "count"}, {"actions", Json::array()}}})}},
         "A condition must be true or false, not a number"},
        {{{"type", "setVariable"}, {"variable", "count"}, {"expression", "count +"}}, ""},
    };
    for (const auto& [action, text] : cases) {
        auto r = execute_command(s, "proto.interaction.add", Json{{"id", d.layer}, {"action", action}});
        ASSERT_FALSE(r) << action.dump();
        if (text.empty())
            EXPECT_EQ(r.error().text().rfind(std::string(kAddError) + "`count +`: ", 0), 0u)
                << r.error().text();
        else
            EXPECT_EQ(r.error().text(), std::string(kAddError) + text);
    }
}

TEST(InteractionAdd, TooDeeplyNestedParametersAreRefused) {
    TwoFrames d;
    Session s = d.session();
    // Each pass wraps the previous action in a conditional with one block, so the harmless `back`
    // ends up 16 conditionals deep. Nothing but the depth is wrong with the request.
    Json action = {{"type", "back"}};
    for (int i = 0; i < 16; ++i)
        action = {{"type", "conditional"}, {"blocks", Json::array({{{"actions", Json::array({action})}}})}};
    expect_error(s, "proto.interaction.add", Json{{"id", d.layer}, {"action", action}},
                 std::string(kAddError) + "actions are nested too deeply");
}

TEST(InteractionSet, PatchesOnlyLayersThatHaveTheIndex) {
    TwoFrames d;
    NodeId other = d.rect("M", 0, 0, 5, 5, d.b);
    // `other` gets three interactions and the first layer gets one, so index 2 exists on just one
    // of the two targets.
    for (int i = 0; i < 3; ++i)
        d.node(other).interactions.push_back(model::Interaction{{}, {model::Action{model::Back{}}}});
    d.node(d.layer).interactions.push_back(model::Interaction{{}, {model::Action{model::Back{}}}});
    Session s = d.session();
    run(s, "proto.interaction.set",
        Json{{"ids", ids({d.layer, other})},
             {"index", 2},
             {"trigger", {{"type", "onHover"}}},
             {"durationMs", 50},
             {"action", {{"type", "navigate"}, {"dest", d.a}}}});
    const model::Interaction& edited = interactions(s, other)[2];
    EXPECT_TRUE(std::holds_alternative<model::OnHover>(edited.trigger));
    EXPECT_EQ(edited.duration_ms, 50u);
    EXPECT_EQ(edited.actions, (std::vector{model::Action{model::Navigate{d.a, false}}}));
    // The layer without index 2 is passed over: it is neither extended nor treated as an error.
    EXPECT_EQ(interactions(s, d.layer).size(), 1u);

    const std::string prefix = "invalid parameters for `proto.interaction.set`: ";
    // Index 9 exists on neither target. Skipping layers is fine while at least one has the index;
    // when none has it, the call fails.
    expect_error(s, "proto.interaction.set", Json{{"ids", ids({d.layer, other})}, {"index", 9}},
                 prefix + "no interaction 9");
    // A patch may not leave an interaction without actions, so an empty list is refused unless the
    // same call also supplies an action, as further down.
    expect_error(s, "proto.interaction.set", Json{{"id", other}, {"index", 0}, {"actions", Json::array()}},
                 prefix + "an interaction needs an action");
    expect_error(s, "proto.interaction.set", Json{{"id", other}, {"index", -1}},
                 prefix + "`index` must be ≥ 0");
    expect_error(s, "proto.interaction.set",
                 Json{{"id", other}, {"index", 0}, {"action", {{"type", "navigate"}, {"dest", 999}}}},
                 prefix + "destination 999 doesn't exist");

    // Emptied and given an action by the same call: the action becomes the only one.
    run(s, "proto.interaction.set",
        Json{
            {"id", other}, {"index", 1}, {"actions", Json::array()}, {"action", {{"type", "closeOverlay"}}}});
    EXPECT_EQ(interactions(s, other)[1].actions, (std::vector{model::Action{model::CloseOverlay{}}}));
    // A whole interaction replaces the old one and is normalised like a new one.
    run(s, "proto.interaction.set",
        Json{{"id", other},
             {"index", 0},
             {"interaction",
              {{"trigger", {{"type", "onClick"}}},
               {"actions", Json::array({{{"type", "back"}}})},
               {"transition", {{"type", "dissolve"}}},
               {"duration_ms", 10},
               {"easing", "linear"},
               {"delay_ms", 400}}}});
    // The trigger is a click, so the 400 ms delay is dropped to 0, the same rule that `add`
    // applies. The transition is kept as sent.
    EXPECT_EQ(interactions(s, other)[0].delay_ms, 0u);
    EXPECT_TRUE(std::holds_alternative<model::Dissolve>(interactions(s, other)[0].transition));
}

TEST(InteractionRemoveAndClear, Basics) {
    TwoFrames d;
    // The two interactions differ in destination, `a` first and `b` second, so the survivor shows
    // which one was removed.
    for (int i = 0; i < 2; ++i)
        d.node(d.layer).interactions.push_back(
            model::Interaction{{}, {model::Action{model::Navigate{i == 0 ? d.a : d.b, false}}}});
    Session s = d.session();
    const std::string prefix = "invalid parameters for `proto.interaction.remove`: ";
    expect_error(s, "proto.interaction.remove", Json{{"id", d.layer}, {"index", -1}},
                 prefix + "`index` must be ≥ 0");
    // With two interactions the valid indexes are 0 and 1, so 2 tests the first position past the
    // end.
    expect_error(s, "proto.interaction.remove", Json{{"id", d.layer}, {"index", 2}},
                 prefix + "no interaction 2");
    run(s, "proto.interaction.remove", Json{{"id", d.layer}, {"index", 0}});
    ASSERT_EQ(interactions(s, d.layer).size(), 1u);
    EXPECT_EQ(interactions(s, d.layer)[0].actions[0], (model::Action{model::Navigate{d.b, false}}));

    // Clearing layers without interactions changes nothing and leaves no undo step.
    const Snapshot before = s.tabs[0].document;
    const std::size_t undo = s.tabs[0].history.undo.size();
    run(s, "proto.interaction.clear", Json{{"ids", ids({d.a, d.b})}});
    EXPECT_EQ(s.tabs[0].document.get(), before.get());
    EXPECT_EQ(s.tabs[0].history.undo.size(), undo);
    // One target with interactions is enough for the command to act, even though `a` has nothing
    // to clear.
    run(s, "proto.interaction.clear", Json{{"ids", ids({d.a, d.layer})}});
    EXPECT_TRUE(interactions(s, d.layer).empty());
}

}  // namespace
}  // namespace brendosta::engine::testing
