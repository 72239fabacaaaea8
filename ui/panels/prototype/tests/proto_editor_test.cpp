// The interaction editor's model: the trigger, animation and action fields, the action list's open
// rows and default actions, destination lists, conditions and set-variable values, with the commands
// checked, catalogued and replayed.
#include <gtest/gtest.h>

#include "engine/registry.h"
#include "model/node.h"
#include "ui/panels/document_values.h"
#include "ui/panels/prototype/interaction_editor.h"
#include "ui/panels/prototype/proto_actions.h"
#include "ui/panels/prototype/proto_conditions.h"
#include "ui/testing/panel_expectations.h"

namespace brendosta::ui {
namespace {

using testing::PanelInputBuilder;
using V = std::vector<std::uint64_t>;

// Dereferences the document without a null test, so the input must carry one. The result is a
// reference into that document, which is why callers keep the PanelInput in a named variable while
// they use it.
const model::Document& doc_of(const PanelInput& in) {
    return *in.document;
}

// Leaves the trigger at the model's default. Tests that need another trigger assign it on the
// returned value.
model::Interaction navigate_to(NodeId dest) {
    model::Interaction it;
    it.actions.push_back(model::Action{model::Navigate{dest}});
    it.transition = model::Dissolve{};
    return it;
}

// Mode ids are derived from the collection id and a zero-based position: "VariableCollectionId:1"
// with Light and Dark gets "VariableCollectionId:1/mode0" and "VariableCollectionId:1/mode1".
// Expected values further down spell these ids out, so a change of scheme here must be made there
// too. An empty list of names gives a collection without modes.
model::Collection collection(std::string id, std::string name, std::vector<std::string> modes) {
    // The id is moved into the collection here, so the loop below has to read c.id; the parameter
    // no longer holds the text.
    model::Collection c{std::move(id), std::move(name), {}, std::nullopt};
    for (std::size_t i = 0; i < modes.size(); ++i)
        c.modes.push_back({c.id + "/mode" + std::to_string(i), modes[i]});
    return c;
}

// Builds a variable that belongs to c and has a value in its first mode, with no entry for later
// modes. In the fixture, count holds 2 under Light and nothing under Dark.
model::Variable variable(std::string id, std::string name, model::VariableType type, model::VariableValue v,
                         const model::Collection& c) {
    model::Variable out;
    out.id = std::move(id);
    out.name = std::move(name);
    out.collection = c.id;
    out.resolved_type = type;
    // front() needs a non-empty list, so c must have at least one mode.
    out.values[c.modes.front().id] = std::move(v);
    return out;
}

// Frames A and B with a layer in each, a loose layer, and three layers in A sharing one interaction.
struct Fixture {
    // The builder hands out node ids as nodes are added. The constructor adds the same nodes in
    // the same order on each run, so two Fixture objects agree on their ids, and the tests depend
    // on that.
    PanelInputBuilder b{"Editor"};
    NodeId a = 0, bf = 0, in_a = 0, in_b = 0, loose = 0, x = 0, y = 0;
    Fixture() {
        a = b.add(model::Frame{}, "A", 0, 0, 200, 200);
        bf = b.add(model::Frame{}, "B", 400, 0, 200, 200);
        in_a = b.add(model::Rectangle{}, "InA", 10, 10, 20, 20, a);
        in_b = b.add(model::Rectangle{}, "InB", 410, 10, 20, 20, bf);
        loose = b.add(model::Rectangle{}, "Loose", 0, 500, 20, 20);
        // X is added after InA in the same frame. The default "Scroll to" test relies on this
        // order: from InA it expects X.
        x = b.add(model::Rectangle{}, "X", 40, 10, 20, 20, a);
        y = b.add(model::Rectangle{}, "Y", 70, 10, 20, 20, a);
        // The three lists must stay equal, because equality is what makes one edit address the
        // whole selection. Three entries per layer give indexes 0, 1 and 2 something to point at;
        // the delete test uses index 2, the last.
        for (NodeId id : {in_a, x, y})
            b.node(id).interactions = {navigate_to(bf), navigate_to(bf), navigate_to(bf)};
    }
    // Kept out of the constructor so that a fixture can also be built without variables. It adds
    // no nodes, so node ids are the same with and without it. Call it before build() and before
    // parsing any expression that names one of these variables.
    void with_variables() {
        const model::Collection c = collection("VariableCollectionId:1", "Theme", {"Light", "Dark"});
        b.document().variables.collections.push_back(c);
        // count has to stay first: the default "Set variable" action is expected to pick
        // VariableID:1 and its value 2. The four variables cover the four types that the literal
        // and type-check tests use.
        b.document().variables.variables.push_back(
            variable("VariableID:1", "count", model::VariableType::number, model::NumberValue{2}, c));
        b.document().variables.variables.push_back(
            variable("VariableID:2", "done", model::VariableType::boolean, model::BooleanValue{false}, c));
        b.document().variables.variables.push_back(
            variable("VariableID:3", "tint", model::VariableType::color, model::ColorValue{{1, 0, 0, 1}}, c));
        b.document().variables.variables.push_back(
            variable("VariableID:4", "label", model::VariableType::string, model::StringValue{"Hi"}, c));
    }
};
// A shared source of node ids for documents built from other Fixture objects, which works because
// construction is repeatable. It must be defined above kEditorChecks: globals in one source file
// are initialized in order of definition, and the expected commands there read these ids.
const Fixture kF;

// The baseline selection: three layers with equal interaction lists, so an edit made through one
// of them should name all three.
PanelInput three_selected() {
    Fixture f;
    return f.b.select({f.in_a, f.x, f.y}).build();
}
// Y's list shrinks to a single interaction that leads to A, while InA and X still match each
// other. One odd list is enough to end shared editing: the check that uses this input expects an
// edit made on X to name X alone, not InA and X.
PanelInput one_differs() {
    Fixture f;
    f.b.node(f.y).interactions = {navigate_to(f.a)};
    return f.b.select({f.in_a, f.x, f.y}).build();
}
// InA gets one interaction with two actions: at 0 a Navigate to B, at 1 a conditional whose block
// 0 holds Back and then Navigate to A. Paths alternate between action and block indexes, so {1, 0}
// names that block's list and {1, 0, 1} its second action.
PanelInput conditional_at_1() {
    Fixture f;
    f.with_variables();
    model::Interaction it = navigate_to(f.bf);
    model::Conditional c;
    // The text is resolved against the document's variables, so with_variables() has to run first;
    // value() then takes the parsed expression out of the result.
    c.blocks.push_back({model::parse_expr("count >= 3", f.b.document().variables).value(),
                        {model::Action{model::Back{}}, model::Action{model::Navigate{f.a}}}});
    it.actions.push_back(model::Action{c});
    f.b.node(f.in_a).interactions = {it};
    return f.b.select({f.in_a}).build();
}
PanelInput with_vars() {
    Fixture f;
    f.with_variables();
    return f.b.select({f.in_a}).build();
}

// Used both by the action under test and by the expected command, so the two sides cannot drift
// apart in how they write the easing.
json::Json easing_linear() {
    return easing_to_json(model::Linear{});
}

// Edits through X, the second layer of the selection, at interaction 1. Using a layer other than
// the first shows that, with unequal lists, the edit stays on the edited layer and does not fall
// to the first one selected.
std::vector<UiStep> act_easing(const PanelInput& in) {
    return {proto_interaction_field(doc_of(in), in.tab.selection, kF.x, 1, "easing", easing_linear())};
}
// Takes the ids as an argument because they are the one part that differs between the shared edit
// and the lone edit.
Command expected_easing(json::Json ids) {
    json::Json p = json::Json::object();
    p["ids"] = std::move(ids);
    p["index"] = json::json_uint(1);
    p["easing"] = easing_linear();
    return {"proto.interaction.set", std::move(p)};
}

// The fixture leaves the trigger at its default, which holds no delay to carry over, so picking
// "After delay" has to supply the starting value of 800.
std::vector<UiStep> act_after_delay(const PanelInput& in) {
    const model::Interaction& it = doc_of(in).nodes.find(kF.in_a)->interactions[0];
    return {pick_trigger(doc_of(in), in.tab.selection, kF.in_a, 0, it, "After delay").command};
}
// V{1, 0} names the list inside block 0 of the action at 1, and 2 is the position in it. That
// block already has two actions, so the new one goes to the end and the command's path becomes {1,
// 0, 2}.
std::vector<UiStep> act_add_in_block(const PanelInput& in) {
    return {add_action_step(doc_of(in), in.tab.page, in.tab.selection, kF.in_a, 0, V{1, 0}, 2, "Back")};
}
// The target's parts are the action's path, the layer and the interaction index. Here the action
// at 0 is sent to position 1, which swaps it with the conditional below it.
std::vector<UiStep> act_move(const PanelInput& in) {
    json::Json extra = json::Json::object();
    extra["to"] = json::json_uint(1);
    return {
        proto_action_command(doc_of(in), in.tab.selection, {{0}, kF.in_a, 0}, "proto.action.move", extra)};
}
// The final true asks for an else block, and the expected command carries it as "else". The path
// {1} names the conditional itself, not one of its blocks.
std::vector<UiStep> act_else(const PanelInput& in) {
    return {add_block_command(doc_of(in), in.tab.selection, {{1}, kF.in_a, 0}, true)};
}
// Runs the text through the same commit rule as the expression field and sends what comes out. The
// commit is dereferenced untested, so the typed text must parse, give true or false, and differ
// from "count >= 3"; otherwise there is nothing to take.
std::vector<UiStep> act_set_condition(const PanelInput& in) {
    const ExprCommit c = condition_text_commit(
        doc_of(in), model::parse_expr("count >= 3", doc_of(in).variables).value(), "count >= 4 and not done");
    return {set_condition_command(doc_of(in), in.tab.selection, {{1}, kF.in_a, 0}, 0, *c.commit)};
}
// An empty list path means the interaction's top-level list. InA has one action there, so position
// 1 appends.
std::vector<UiStep> act_set_variable_mode(const PanelInput& in) {
    return {
        add_action_step(doc_of(in), in.tab.page, in.tab.selection, kF.in_a, 0, {}, 1, "Set variable mode")};
}

// Builds the parameters shared by the action commands, then copies the entries of extra on top, so
// a key in extra with the same name replaces the one set here. Ids and index are fixed to InA and
// interaction 0, which suits the checks that select InA alone.
Command with_path(std::string id, std::initializer_list<std::uint64_t> path, json::Json extra) {
    json::Json p = json::Json::object();
    p["ids"] = ids_json(std::vector<NodeId>{kF.in_a});
    p["index"] = json::json_uint(0);
    p["path"] = ids_json(std::vector<std::uint64_t>(path));
    for (auto it = extra.begin(); it != extra.end(); ++it)
        p[it.key()] = it.value();
    return {std::move(id), std::move(p)};
}

// Wraps one value under one key, for the extra argument of with_path(). Callers that need a second
// key add it to the result.
json::Json obj(std::string key, json::Json v) {
    json::Json o = json::Json::object();
    o[std::move(key)] = std::move(v);
    return o;
}

// Parses against a different document from the one the check runs on. The results still match
// because both come from with_variables(), and an expression refers to a variable by its id, such
// as "VariableID:1".
Command expected_condition() {
    const PanelInput in = with_vars();
    json::Json extra = obj("block", json::json_uint(0));
    extra["condition"] =
        expr_to_json(model::parse_expr("count >= 4 and not done", doc_of(in).variables).value());
    return with_path("proto.conditional.setCondition", {1}, extra);
}

// Each entry gives a name, a function that makes the input, a function that acts on it, and the
// commands that should result. Inputs and actions are passed as functions, but the expected
// commands are computed while this object is initialized, so kF and the helpers they use must be
// ready by then.
const testing::PanelCheckRegistration kEditorChecks(
    "interaction-editor",
    {
        {"three equal lists edit together",
         three_selected,
         act_easing,
         {expected_easing(ids_json(std::vector<NodeId>{kF.in_a, kF.x, kF.y}))}},
        {"one differing list edits alone",
         one_differs,
         act_easing,
         {expected_easing(ids_json(std::vector<NodeId>{kF.x}))}},
        {"after delay from a click starts at 800", three_selected, act_after_delay, {[] {
             // The trigger is sent whole, with the delay inside it. All three ids appear because
             // the lists in this input are equal.
             json::Json p = json::Json::object();
             p["ids"] = ids_json(std::vector<NodeId>{kF.in_a, kF.x, kF.y});
             p["index"] = json::json_uint(0);
             p["trigger"] = trigger_to_json(model::AfterDelay{800});
             return Command{"proto.interaction.set", p};
         }()}},
        {"add to block 0 of the conditional at 1",
         conditional_at_1,
         act_add_in_block,
         {with_path("proto.action.add", {1, 0, 2},
                    obj("action", action_to_json(model::Action{model::Back{}})))}},
        {"move the first action down",
         conditional_at_1,
         act_move,
         {with_path("proto.action.move", {0}, obj("to", json::json_uint(1)))}},
        {"add an else block",
         conditional_at_1,
         act_else,
         {with_path("proto.conditional.addBlock", {1}, obj("else", true))}},
        {"a condition typed as text", conditional_at_1, act_set_condition, {expected_condition()}},
        {"set variable mode picks the second mode",
         with_vars,
         act_set_variable_mode,
         {with_path("proto.action.add", {1},
                    obj("action", action_to_json(model::Action{model::SetVariableMode{
                                      "VariableCollectionId:1", "VariableCollectionId:1/mode1"}})))}},
    });

// The three calls find the checks by the name given to kEditorChecks, so the string has to change
// in both places at once.
TEST(InteractionEditor, ChecksHoldAreCataloguedAndReplay) {
    testing::expect_checks_hold("interaction-editor");
    testing::expect_ids_in_catalogue("interaction-editor");
    testing::replay("interaction-editor");
}

// ---- Trigger

TEST(InteractionEditor, TriggerFromLabel) {
    // A trigger that is picked again keeps its own data: 1200 stays 1200 and "K" stays "K". Coming
    // from another kind, the delay starts at 800 and the key starts empty. An unknown label gives
    // OnClick, whatever the current trigger is; the "Nonsense" row starts from OnHover to show
    // that it is not kept.
    const struct {
        const char* label;
        model::Trigger current, expected;
    } cases[] = {
        {"After delay", model::AfterDelay{1200}, model::AfterDelay{1200}},
        {"After delay", model::MouseUp{}, model::AfterDelay{800}},
        {"Mouse up", model::AfterDelay{1200}, model::MouseUp{}},
        {"Key/Gamepad", model::KeyPress{"K"}, model::KeyPress{"K"}},
        {"Key/Gamepad", model::OnClick{}, model::KeyPress{""}},
        {"While pressing", model::OnClick{}, model::OnPress{}},
        {"Nonsense", model::OnHover{}, model::OnClick{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(trigger_from_label(c.label, c.current), c.expected);
    }
}

// Picking the key trigger sends a command at once, with an empty key if none is recorded, and asks
// for capture to begin. When "K" is already recorded there is nothing to ask for, so capture stays
// off.
TEST(InteractionEditor, KeyGamepadStartsCaptureOnlyWithoutAKey) {
    const PanelInput in = three_selected();
    model::Interaction it = navigate_to(kF.bf);
    const TriggerPick fresh = pick_trigger(doc_of(in), in.tab.selection, kF.in_a, 0, it, "Key/Gamepad");
    EXPECT_TRUE(fresh.start_capture);
    EXPECT_TRUE(json::json_value_eq(fresh.command.params["trigger"], trigger_to_json(model::KeyPress{""})));
    it.trigger = model::KeyPress{"K"};
    EXPECT_FALSE(pick_trigger(doc_of(in), in.tab.selection, kF.in_a, 0, it, "Key/Gamepad").start_capture);
}

TEST(InteractionEditor, DelaysClampRoundAndGoWhereTheTriggerKeepsThem) {
    const struct {
        // Typed values are rounded to whole milliseconds and held between 0 and 600000, so 12.6
        // becomes 13 and -5 becomes 0. Infinity is refused like NaN and not clamped to the upper
        // limit.
        double typed;
        std::optional<double> sent;
    } cases[] = {
        {1000000, 600000}, {-5, 0}, {12.6, 13}, {std::nan(""), std::nullopt}, {INFINITY, std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(delay_value(c.typed), c.sent) << c.typed;

    const PanelInput in = three_selected();
    // The delay has two homes. "After delay" keeps it inside the trigger, so the whole trigger is
    // sent again; MouseEnter keeps it beside the trigger as delayMs, and the command must then
    // leave the trigger out. OnClick has no delay, so no command results.
    model::Interaction it = navigate_to(kF.bf);
    it.trigger = model::AfterDelay{800};
    // The selection is passed empty here. A command still comes back for the layer that is being
    // edited.
    const std::optional<Command> after = delay_commit(doc_of(in), {}, kF.in_a, 0, it, 900);
    ASSERT_TRUE(after);
    EXPECT_TRUE(json::json_value_eq(after->params["trigger"], trigger_to_json(model::AfterDelay{900})));
    it.trigger = model::MouseEnter{};
    const std::optional<Command> mouse = delay_commit(doc_of(in), {}, kF.in_a, 0, it, 250);
    ASSERT_TRUE(mouse);
    EXPECT_TRUE(json::json_value_eq(mouse->params["delayMs"], json::json_f64(250)));
    EXPECT_FALSE(mouse->params.contains("trigger"));
    it.trigger = model::OnClick{};
    EXPECT_EQ(delay_commit(doc_of(in), {}, kF.in_a, 0, it, 250), std::nullopt);
}

TEST(InteractionEditor, KeyCaptureRecordsModifiersAndEscapeCancels) {
    const PanelInput in = three_selected();
    model::Interaction it = navigate_to(kF.bf);
    it.trigger = model::KeyPress{""};
    // The first and third modifier flags are set, and the recorded text puts their names before
    // the key: "Ctrl+Shift+K".
    const KeyCaptureOutcome k =
        key_captured(doc_of(in), {}, kF.in_a, 0, it, model::KeyModifiers{true, false, true, false}, "K");
    EXPECT_TRUE(k.stop_capture);
    ASSERT_TRUE(k.command);
    EXPECT_TRUE(
        json::json_value_eq(k.command->params["trigger"], trigger_to_json(model::KeyPress{"Ctrl+Shift+K"})));
    // Escape with nothing recorded is the key; over a recorded key it cancels.
    EXPECT_TRUE(key_captured(doc_of(in), {}, kF.in_a, 0, it, {}, "Escape").command);
    it.trigger = model::KeyPress{"K"};
    // The same key press now has a recorded "K" to fall back on, so capture ends without a command
    // and "K" stays in place.
    const KeyCaptureOutcome esc = key_captured(doc_of(in), {}, kF.in_a, 0, it, {}, "Escape");
    EXPECT_TRUE(esc.stop_capture);
    EXPECT_FALSE(esc.command);

    // The current key is matched without regard to case: "gamepad a" ticks the row "Gamepad A".
    // The tick is part of the row's text, so code that reads a row back has to allow for it.
    const std::vector<std::string> rows = controller_rows("gamepad a");
    ASSERT_EQ(rows.size(), 17u);
    EXPECT_EQ(rows[0], "\u2713 Gamepad A");
    EXPECT_EQ(rows[1], "Gamepad B");
    // While capture is on, the prompt wins over a key that is already recorded; the same "K" is
    // shown once capture is off.
    EXPECT_EQ(key_box_text(true, "K"), "Press a key\u2026");
    EXPECT_EQ(key_box_text(false, ""), "Click to record a key");
    EXPECT_EQ(key_box_text(false, "K"), "K");
}

// ---- Animation

TEST(InteractionEditor, TransitionsKeepADirectionOrStartLeft) {
    using model::Direction;
    // Going from one directed transition to another keeps the direction, here top. Dissolve has
    // none to give, so the next case starts at left.
    EXPECT_EQ(transition_from_label("Slide in", model::Push{Direction::top}),
              model::Transition{model::SlideIn{Direction::top}});
    EXPECT_EQ(transition_from_label("Slide in", model::Dissolve{}),
              model::Transition{model::SlideIn{Direction::left}});
    EXPECT_EQ(transition_from_label("Slide out", model::Push{Direction::right}),
              model::Transition{model::SlideOut{Direction::right}});
    EXPECT_EQ(transition_from_label("Smart animate", model::Push{Direction::right}),
              model::Transition{model::SmartAnimate{}});
    // An unknown label falls back to Instant and does not keep the current Push.
    EXPECT_EQ(transition_from_label("Whatever", model::Push{}), model::Transition{model::Instant{}});
    EXPECT_EQ(with_direction(model::MoveIn{}, Direction::bottom),
              model::Transition{model::MoveIn{Direction::bottom}});
    // Setting a direction on a transition that has none leaves it unchanged, so callers need not
    // test the kind first.
    EXPECT_EQ(with_direction(model::Dissolve{}, Direction::bottom), model::Transition{model::Dissolve{}});
}

// Which rows appear depends on two fields. The transition decides on the direction and easing
// rows: none for Instant, easing for Dissolve, both for Push. The easing then decides between the
// spring row and a number of parameter boxes.
TEST(InteractionEditor, AnimationRowsByTransitionAndEasing) {
    model::Interaction it;
    it.transition = model::Instant{};
    AnimationRows r = animation_rows(it);
    EXPECT_FALSE(r.direction || r.easing);
    it.transition = model::Dissolve{};
    r = animation_rows(it);
    EXPECT_TRUE(r.easing);
    EXPECT_FALSE(r.direction);
    it.transition = model::Push{};
    // Gentle is a spring preset: it shows the spring row but has no parameters to edit. The custom
    // easings that follow have as many boxes as they have values, three for the spring and four
    // for the curve.
    it.easing = model::Gentle{};
    r = animation_rows(it);
    EXPECT_TRUE(r.direction && r.spring);
    EXPECT_EQ(r.parameters, 0);
    it.easing = model::CustomSpring{};
    EXPECT_EQ(animation_rows(it).parameters, 3);
    it.easing = model::CustomBezier{};
    EXPECT_EQ(animation_rows(it).parameters, 4);
    EXPECT_FALSE(animation_rows(it).spring);
}

TEST(InteractionEditor, DurationsSpringsAndCustomParameters) {
    // Durations are whole numbers from 1 to 10000. Unlike a delay, a duration of 0 is raised to 1.
    const struct {
        double typed;
        std::optional<double> sent;
    } durations[] = {{0, 1}, {20000, 10000}, {250.4, 250}, {std::nan(""), std::nullopt}};
    for (const auto& c : durations)
        EXPECT_EQ(duration_value(c.typed), c.sent) << c.typed;

    // Spring presets have a length of their own, which is shown as text. EaseIn takes its length
    // from the duration field, so its text is empty.
    EXPECT_EQ(spring_duration_text(model::Gentle{}), "920 ms");
    EXPECT_EQ(spring_duration_text(model::Quick{}), "690 ms");
    EXPECT_EQ(spring_duration_text(model::Slow{}), "1664 ms");
    EXPECT_EQ(spring_duration_text(model::EaseIn{}), "");

    // Options 11 and 12 are the two custom easings. Picking the kind already in use keeps the
    // user's numbers, so mine survives option 11; picking the other kind takes that option's
    // starting numbers, 1, 100 and 15.
    const model::Easing mine = model::CustomBezier{0.2, 0.1, 0.3, 0.9};
    const std::vector<model::Easing> options = easing_options();
    ASSERT_EQ(options.size(), 13u);
    EXPECT_EQ(pick_easing(mine, options[11]), mine);
    EXPECT_EQ(pick_easing(mine, options[12]), (model::Easing{model::CustomSpring{1, 100, 15}}));
    EXPECT_EQ(options[11], (model::Easing{model::CustomBezier{0.42, 0, 0.58, 1}}));

    // Limits depend on which value is edited. On the curve, index 0 stops at 1 while index 3 may
    // go down to -5; on the spring, index 0 stops at 0.01 and index 1 at 10000. The other values
    // are untouched, and NaN gives no easing at all.
    EXPECT_EQ(with_easing_parameter(mine, 0, 1.5), (model::Easing{model::CustomBezier{1, 0.1, 0.3, 0.9}}));
    EXPECT_EQ(with_easing_parameter(mine, 3, -7), (model::Easing{model::CustomBezier{0.2, 0.1, 0.3, -5}}));
    EXPECT_EQ(with_easing_parameter(model::CustomSpring{}, 0, 0),
              (model::Easing{model::CustomSpring{0.01, 100, 15}}));
    EXPECT_EQ(with_easing_parameter(model::CustomSpring{}, 1, 1e9),
              (model::Easing{model::CustomSpring{1, 10000, 15}}));
    EXPECT_EQ(with_easing_parameter(mine, 0, std::nan("")), std::nullopt);
    // The boxes receive values rounded to two decimals, so 0.123 reads as 0.12 and 0.456 as 0.46.
    EXPECT_EQ(easing_parameters(model::CustomBezier{0.123, 0.456, 0.5, 1}),
              (std::vector<double>{0.12, 0.46, 0.5, 1}));
}

TEST(InteractionEditor, ADurationDragIsOneEditStep) {
    const PanelInput in = three_selected();
    engine::Session s = testing::session_for(in);
    // Taken before the drag, because the test is about how many undo entries the drag adds, not
    // how many exist.
    const std::size_t before = s.tabs[s.active].history.undo.size();
    // The last argument marks the end of the drag and is true just for 500. The 300 and 420 steps
    // belong to the same gesture, so one undo entry must cover all three. If the end were never
    // marked, the gesture would stay open and the check on it below would fail.
    for (double ms : {300.0, 420.0, 500.0})
        run_animation_drag(s,
                           proto_interaction_field(doc_of(in), in.tab.selection, kF.in_a, 0, "durationMs",
                                                   json::json_f64(ms)),
                           ms == 500.0);
    const auto& undo = s.tabs[s.active].history.undo;
    ASSERT_EQ(undo.size(), before + 1);
    EXPECT_EQ(undo.back().label, "Edit");
    EXPECT_FALSE(s.tabs[s.active].gesture.has_value());
    // The command was made from InA with three equal lists selected, so the last value has to
    // arrive on all three layers.
    for (NodeId id : {kF.in_a, kF.x, kF.y})
        EXPECT_EQ(s.tabs[s.active].document->nodes.find(id)->interactions[0].duration_ms, 500u);
}

TEST(InteractionEditor, PreviewPlaysTwiceThenRestsOrLoopsWhileHovered) {
    // 0.3 s plays, then rests 0.6 s: a period of 0.9 s.
    EXPECT_DOUBLE_EQ(preview_progress(0.3, 0.15, false).t, 0.5);
    // At 0.5 s the play is over and the first rest is running. The progress stays at 1, yet the
    // preview still counts as moving because a second play follows. At 1.05 s, which is 0.9 +
    // 0.15, that second play is halfway.
    EXPECT_DOUBLE_EQ(preview_progress(0.3, 0.5, false).t, 1);
    EXPECT_TRUE(preview_progress(0.3, 0.5, false).moving);
    EXPECT_DOUBLE_EQ(preview_progress(0.3, 1.05, false).t, 0.5);
    // Two periods end at 1.8 s, so at 1.85 s the preview has stopped for good and holds the end
    // state. With the hover flag set, as in the 100.05 case, it keeps repeating past that point.
    EXPECT_FALSE(preview_progress(0.3, 1.85, false).moving);
    EXPECT_DOUBLE_EQ(preview_progress(0.3, 1.85, false).t, 1);
    EXPECT_TRUE(preview_progress(0.3, 100.05, true).moving);
    // A zero play jumps to the end and rests.
    EXPECT_DOUBLE_EQ(preview_progress(0, 0.06, false).t, 1);
    // An ordinary easing plays for the given duration, even 0. A spring preset ignores the 300 ms
    // passed in and plays for its own 920 ms.
    EXPECT_DOUBLE_EQ(preview_play_seconds(model::EaseIn{}, 0), 0);
    EXPECT_NEAR(preview_play_seconds(model::Gentle{}, 300), 0.92, 1e-9);
}

// ---- Delete and the frame

TEST(InteractionEditor, DeleteRemovesOnlyOnThePrototypeTab) {
    const PanelInput in = three_selected();
    // Index 2 is the last of the three interactions. It is valid in this document and out of range
    // in the two-entry list built further down.
    const ProtoEditorTarget target{kF.in_a, 2};
    // The first argument says whether the prototype tab is showing. When it is not, the editor
    // stays open even though the target exists.
    EXPECT_FALSE(remove_proto_interaction(false, target, &doc_of(in), in.tab.selection).close);
    const RemoveOutcome ok = remove_proto_interaction(true, target, &doc_of(in), in.tab.selection);
    EXPECT_TRUE(ok.close && ok.consumed);
    ASSERT_TRUE(ok.command);
    // The lists are equal, so the removal names the whole selection and not just the layer in the
    // target.
    EXPECT_TRUE(json::json_value_eq(ok.command->params["ids"], ids_json(in.tab.selection)));
    // A layer that now holds two interactions: closes, no command, the key goes on.
    Fixture f;
    f.b.node(f.in_a).interactions = {navigate_to(f.bf), navigate_to(f.bf)};
    const PanelInput two = f.b.select({f.in_a}).build();
    const RemoveOutcome stale = remove_proto_interaction(true, target, &doc_of(two), two.tab.selection);
    EXPECT_TRUE(stale.close);
    EXPECT_FALSE(stale.command);
    EXPECT_FALSE(stale.consumed);
    // Without a target no editor is open, so there is nothing to close.
    EXPECT_FALSE(remove_proto_interaction(true, std::nullopt, &doc_of(two), two.tab.selection).close);

    // The second case shows a floor: 160 is more than the 100 left between its two arguments, so
    // the height stops shrinking there.
    EXPECT_EQ(interaction_editor_scroll_height(1000, 100), 836);
    EXPECT_EQ(interaction_editor_scroll_height(300, 200), 160);
}

// ---- Default actions

TEST(ProtoActions, DefaultDestinations) {
    const PanelInput in = three_selected();
    const model::Document& d = doc_of(in);
    const NodeId page = in.tab.page;
    // Reduces a default action to its destination, so that each rule fits on one line. An empty
    // result has two possible causes: no action was made, or the action's kind has no destination.
    auto dest = [&](std::string_view label, NodeId layer, const model::Action* replaced = nullptr) {
        const auto a = default_proto_action(label, d, page, layer, replaced);
        return a ? std::visit(
                       [](const auto& k) -> std::optional<NodeId> {
                           // The requires test is settled at compile time for each action kind,
                           // which lets one visitor serve kinds with and without a dest member.
                           if constexpr (requires { k.dest; }) return k.dest;
                           return std::nullopt;
                       },
                       a->kind)
                 : std::nullopt;
    };
    // The default is the first frame other than the one that holds the layer: from B it is A, and
    // from A it is B. A loose layer has no frame to skip, so it gets A.
    EXPECT_EQ(dest("Navigate to", kF.in_b), kF.a);
    EXPECT_EQ(dest("Navigate to", kF.in_a), kF.bf);
    EXPECT_EQ(dest("Navigate to", kF.loose), kF.a);
    // The layer is inside B, where the default would be A. The replaced action's destination comes
    // first, so B is kept although it is the layer's own frame.
    const model::Action to_b{model::Navigate{kF.bf, true}};
    EXPECT_EQ(dest("Open overlay", kF.in_b, &to_b), kF.bf);
    const auto again = default_proto_action("Navigate to", d, page, kF.in_b, &to_b);
    EXPECT_EQ(again, to_b);  // destination and preserve scroll carried over
    // A replaced destination that is no top-level frame does not carry over.
    const model::Action to_rect{model::Navigate{kF.in_b}};
    EXPECT_EQ(dest("Swap overlay", kF.in_b, &to_rect), kF.a);
    // Scroll to: the first layer in the frame that is not the layer itself.
    EXPECT_EQ(dest("Scroll to", kF.in_a), kF.x);
    EXPECT_EQ(dest("Scroll to", kF.in_b), std::nullopt);  // alone in its frame
    // A loose layer has no enclosing frame, so there is no list of layers to scroll to.
    EXPECT_EQ(dest("Scroll to", kF.loose), std::nullopt);
    EXPECT_EQ(default_proto_action("Back", d, page, kF.loose, nullptr), model::Action{model::Back{}});
    // Labels must match in full; a prefix of "Back" makes no action.
    EXPECT_EQ(default_proto_action("Bac", d, page, kF.loose, nullptr), std::nullopt);

    // Without frames nothing navigates; without variables nothing is set.
    PanelInputBuilder bare("Bare");
    const NodeId r = bare.add(model::Rectangle{}, "R", 0, 0, 5, 5);
    const PanelInput b = bare.build();
    for (const char* label :
         {"Navigate to", "Open overlay", "Swap overlay", "Set variable", "Set variable mode", "Change to"})
        EXPECT_EQ(default_proto_action(label, doc_of(b), b.tab.page, r, nullptr), std::nullopt) << label;
    // A conditional needs nothing from the document, so it works even here. It starts with one
    // block whose condition is the literal true, which gives the editor a valid expression to
    // show.
    const auto cond = default_proto_action("Conditional", doc_of(b), b.tab.page, r, nullptr);
    ASSERT_TRUE(cond);
    const auto& blocks = std::get<model::Conditional>(cond->kind).blocks;
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].condition, model::Expr{model::ValueExpr{model::BooleanValue{true}}});

    // When no default can be made, the step is a status message in place of a command, so the
    // document is not touched.
    EXPECT_EQ(add_action_step(doc_of(b), b.tab.page, {}, r, 0, {}, 0, "Set variable"),
              (UiStep{Status{"Create a variable first", false}}));
    EXPECT_EQ(add_action_step(doc_of(b), b.tab.page, {}, r, 0, {}, 0, "Change to"),
              (UiStep{Status{"Change to needs a layer inside a variant", false}}));
    EXPECT_EQ(proto_action_error_key("Navigate to"), "There's no destination for that action");
    EXPECT_EQ(proto_action_error_key("Set variable mode"), "Create a variable collection first");
}

TEST(ProtoActions, VariablesAndVariants) {
    PanelInput in = with_vars();
    const auto set = default_proto_action("Set variable", doc_of(in), in.tab.page, kF.in_a, nullptr);
    ASSERT_TRUE(set);
    // The default also fills in the value: the variable's own 2 from its first mode, so the new
    // action starts by setting what is already there.
    const auto& s = std::get<model::SetVariable>(set->kind);
    EXPECT_EQ(s.variable, "VariableID:1");
    EXPECT_TRUE(json::json_value_eq(s.value.get(), json::json_f64(2)));

    // Only Light: the only mode.
    Fixture f;
    // The second mode is preferred, as the check on Theme shows with mode1. Solo has a single
    // mode, so the choice falls back to mode0.
    f.b.document().variables.collections.push_back(collection("VariableCollectionId:9", "Solo", {"Light"}));
    in = f.b.build();
    EXPECT_EQ(
        default_proto_action("Set variable mode", doc_of(in), in.tab.page, kF.in_a, nullptr),
        (model::Action{model::SetVariableMode{"VariableCollectionId:9", "VariableCollectionId:9/mode0"}}));

    // A set of two variants: a layer in the first changes to the second.
    PanelInputBuilder vb("Variants");
    const NodeId set_id = vb.add(model::ComponentSet{}, "Button", 0, 0, 300, 100);
    const NodeId v1 = vb.add(model::Component{}, "State=Default", 0, 0, 100, 100, set_id);
    const NodeId v2 = vb.add(model::Component{}, "State=Hover", 150, 0, 100, 100, set_id);
    const NodeId label = vb.add(model::Rectangle{}, "Label", 10, 10, 10, 10, v1);
    const NodeId plain = vb.add(model::Rectangle{}, "Plain", 500, 0, 10, 10);
    const NodeId lone = vb.add(model::Component{}, "Lone", 700, 0, 10, 10);
    in = vb.build();
    // The list holds every variant of the set, including the one the layer sits in. A component
    // outside a set yields just itself, and a layer outside any component yields nothing.
    EXPECT_EQ(change_to_variants(doc_of(in), label), (std::vector<NodeId>{v1, v2}));
    EXPECT_EQ(change_to_variants(doc_of(in), lone), std::vector<NodeId>{lone});
    EXPECT_TRUE(change_to_variants(doc_of(in), plain).empty());
    // The default skips the layer's own variant v1, since changing to it would have no effect.
    EXPECT_EQ(default_proto_action("Change to", doc_of(in), in.tab.page, label, nullptr),
              model::Action{model::ChangeTo{v2}});
}

// ---- The action list

TEST(ProtoActions, OpenPathRules) {
    // The expanded row follows its own move; the others shift around it.
    const struct {
        // open is the expanded row's path, prefix the path of the list in which the move happens.
        // With {1} open, moving 3 to 0 inserts a row above it, giving {2}; with {2} open, moving 0
        // to 3 takes one away from above, giving {1}. With {3} open, moving 0 to 1 stays above it
        // and changes nothing. In the last case the open row is the conditional that holds the
        // list, so its path is shorter than the prefix and stays the same.
        V open;
        V prefix;
        std::uint64_t from, to;
        V expected;
    } cases[] = {
        {{0}, {}, 0, 2, {2}},
        {{1}, {}, 3, 0, {2}},
        {{2}, {}, 0, 3, {1}},
        {{3}, {}, 0, 1, {3}},
        {{1, 0, 2}, {1, 0}, 2, 0, {1, 0, 0}},
        {{0}, {1, 0}, 0, 1, {0}},  // another list's move leaves the path alone
        {{1}, {1, 0}, 0, 1, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << "->" << c.to);
        EXPECT_EQ(open_path_after_move(c.open, c.prefix, c.from, c.to), c.expected);
    }
    // A row is expanded when its path begins the open path, so the conditionals around an open
    // nested action stay open as well. The last argument forces a row open regardless of the path.
    EXPECT_TRUE(row_expanded(V{0, 1, 2}, V{0}, false));
    EXPECT_TRUE(row_expanded(V{0, 1, 2}, V{0, 1, 2}, false));
    EXPECT_FALSE(row_expanded(V{0}, V{1}, false));
    EXPECT_TRUE(row_expanded(V{5}, V{0}, true));
    // Closing a nested row removes two steps, the action and its block, which leaves the enclosing
    // conditional open. Closing a top-level row leaves an empty path, so nothing is open.
    EXPECT_EQ(collapsed_path(V{0, 1, 2}), V{0});
    EXPECT_EQ(collapsed_path(V{3}), V{});
    // A single action counts as alone just in the top-level list; a block with one action does
    // not.
    EXPECT_TRUE(lone_list({}, 1));
    EXPECT_FALSE(lone_list({}, 2));
    EXPECT_FALSE(lone_list(V{0, 0}, 1));
}

TEST(ProtoActions, BodyCaptionAndAnimationSection) {
    EXPECT_EQ(actions_caption_key(1), "Action");
    EXPECT_EQ(actions_caption_key(0), "Action");
    EXPECT_EQ(actions_caption_key(2), "Actions");
    // The Navigate sits inside a block, so the animation section must be found by looking into
    // conditionals. The id 7 belongs to no document; these functions read the actions alone.
    model::Conditional c;
    c.blocks.push_back({std::nullopt, {model::Action{model::Navigate{7}}}});
    EXPECT_TRUE(actions_animate({model::Action{c}}));
    EXPECT_FALSE(actions_animate({model::Action{model::OpenUrl{}}, model::Action{model::CloseOverlay{}}}));
    // Twenty conditionals deep is past the walk.
    model::Action deep{model::Navigate{7}};
    // Each pass copies the action built so far into the only block of a new conditional, so the
    // Navigate ends up under twenty of them. One level down, as tested above, it is found.
    for (int i = 0; i < 20; ++i) {
        model::Conditional wrap;
        wrap.blocks.push_back({std::nullopt, {deep}});
        deep = model::Action{wrap};
    }
    EXPECT_FALSE(actions_animate({deep}));
    EXPECT_EQ(proto_action_body(model::Action{c}), ActionBody::conditional);
    EXPECT_EQ(proto_action_body(model::Action{model::SetVariable{}}), ActionBody::set_variable);
    EXPECT_EQ(proto_action_body(model::Action{model::Back{}}), ActionBody::fields);

    const std::vector<model::Action> list = {model::Action{model::Back{}}, model::Action{c}};
    // The addresses are compared, so action_at must return a pointer into the caller's list and
    // not to a copy. The path reads as action 1, block 0, action 0.
    EXPECT_EQ(action_at(list, V{1, 0, 0}), &std::get<model::Conditional>(list[1].kind).blocks[0].actions[0]);
    // Each of these paths fails for a different reason: block 1 does not exist, Back has no blocks
    // to enter, and index 2 is past the end. The result is null, which callers must test.
    EXPECT_EQ(action_at(list, V{1, 1, 0}), nullptr);
    EXPECT_EQ(action_at(list, V{0, 0}), nullptr);
    EXPECT_EQ(action_at(list, V{2}), nullptr);
}

// ---- Destination lists and fields

TEST(ProtoActions, DestinationLists) {
    PanelInputBuilder b("Lists");
    // The frames are added out of order on purpose. The expected lists run from top to bottom and
    // then left to right: Origin at (0, 0), Right at (200, 0), Low at (0, 100), Big at (0, 1000).
    const NodeId low = b.add(model::Frame{}, "Low", 0, 100, 50, 50);
    const NodeId right = b.add(model::Frame{}, "Right", 200, 0, 50, 50);
    const NodeId origin = b.add(model::Frame{}, "Origin", 0, 0, 50, 50);
    const NodeId section = b.add(model::Section{}, "S", 1000, 0, 500, 500);
    const NodeId inner_section = b.add(model::Section{}, "S2", 1010, 10, 100, 100, section);
    const NodeId big = b.add(model::Frame{}, "Big", 0, 1000, 500, 500);
    NodeId first_child = 0;
    // Gives Big 1000 layers below it, 500 groups with a rectangle in each, which is well past the
    // 400 entries that the scroll list is expected to stop at.
    for (int i = 0; i < 500; ++i) {
        const NodeId g = b.add(model::Group{}, "G", 0, 1000, 10, 10, big);
        if (i == 0) first_child = g;
        b.add(model::Rectangle{}, "R", 0, 1000, 5, 5, g);
    }
    const PanelInput in = b.build();
    EXPECT_EQ(overlay_destinations(doc_of(in), in.tab.page), (std::vector<NodeId>{origin, right, low, big}));
    // Sections follow the frames even where they lie higher on the page, and a section inside
    // another is listed too. Overlays cannot open a section, so the list above leaves them out.
    EXPECT_EQ(navigate_destinations(doc_of(in), in.tab.page),
              (std::vector<NodeId>{origin, right, low, big, section, inner_section}));
    const std::vector<NodeId> scroll = scroll_to_destinations(doc_of(in), first_child);
    ASSERT_EQ(scroll.size(), 400u);
    // The list includes the layer itself, unlike the default "Scroll to" action, which passes over
    // it. The enclosing frame is not listed.
    EXPECT_EQ(scroll[0], first_child);
    EXPECT_EQ(scroll[1], first_child + 1);  // its rectangle before the next group: pre-order
    EXPECT_EQ(std::count(scroll.begin(), scroll.end(), big), 0);
    // A section is not inside a frame, so it has nothing to scroll to.
    EXPECT_TRUE(scroll_to_destinations(doc_of(in), section).empty());
}

TEST(ProtoActions, FieldCommits) {
    // Offsets are held within 100000 either way and rounded to whole numbers, with 12.5 going up
    // to 13.
    EXPECT_EQ(clamp_action_offset(250000), 100000);
    EXPECT_EQ(clamp_action_offset(-250000), -100000);
    EXPECT_EQ(clamp_action_offset(12.5), 13);
    // Spaces are trimmed before the comparison, so a link that differs only in the spaces around
    // it commits nothing and adds no edit.
    EXPECT_EQ(link_commit("", "  https://a  "), "https://a");
    EXPECT_EQ(link_commit("https://a", "https://a"), std::nullopt);
    EXPECT_EQ(link_commit("https://a", " https://a "), std::nullopt);

    // Every field that a rebuild could lose is given a distinct value, so the comparisons below
    // notice if one is reset.
    model::OpenOverlay manual;
    manual.dest = 3;
    manual.position = model::OverlayPosition::manual;
    manual.offset = geom::Vec2{20, 30};
    manual.background = model::Color{0, 0, 0, 0.25f};
    manual.close_on_outside = false;
    // The engine drops a centred overlay's offset; the editor hands back the one it kept.
    model::OpenOverlay centred = with_overlay_position(manual, model::OverlayPosition::center, std::nullopt);
    // Cleared by hand, so that the third argument of the next call is the sole source of the
    // offset 20, 30.
    centred.offset.reset();
    const model::OpenOverlay back =
        with_overlay_position(centred, model::OverlayPosition::manual, manual.offset);
    EXPECT_EQ(back.offset, manual.offset);
    const model::OpenOverlay moved = with_overlay_destination(manual, 9);
    EXPECT_EQ(moved.dest, 9u);
    EXPECT_EQ(moved.position, manual.position);
    EXPECT_EQ(moved.offset, manual.offset);
    EXPECT_EQ(moved.background, manual.background);
    EXPECT_EQ(moved.close_on_outside, manual.close_on_outside);

    // A collection without modes cannot be set to anything, so picking it gives no action. Picking
    // a collection starts at its first mode, whereas the default "Set variable mode" action
    // prefers the second.
    EXPECT_EQ(pick_mode_collection(collection("C", "Empty", {})), std::nullopt);
    EXPECT_EQ(pick_mode_collection(collection("C", "Theme", {"Light", "Dark"})),
              (model::SetVariableMode{"C", "C/mode0"}));
}

// ---- Conditions

TEST(ProtoConditions, BuilderForms) {
    const PanelInput in = with_vars();
    const model::Variables& vars = doc_of(in).variables;
    // A single comparison splits into a variable, an operator and a right-hand side. The name
    // count is stored as its id, and turning the form back into an expression must give exactly
    // the one it came from, or opening the builder could change a condition.
    const auto form = condition_builder_form(model::parse_expr("count >= 3", vars).value());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->left, "VariableID:1");
    EXPECT_EQ(form->op, model::ExprOp::greaterOrEqual);
    EXPECT_EQ(form->right, (decltype(form->right){model::VariableValue{model::NumberValue{3}}}));
    EXPECT_EQ(builder_form_to_expr(*form), model::parse_expr("count >= 3", vars).value());
    EXPECT_EQ(condition_operators(doc_of(in), form->left).size(), 6u);

    // "not done" has no right-hand side, which the form holds as monostate. Changing the operator
    // to equals needs something to compare with, so the boolean false is filled in.
    const auto not_done = condition_builder_form(model::parse_expr("not done", vars).value());
    ASSERT_TRUE(not_done);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(not_done->right));
    const ConditionBuilderForm eq = builder_form_with_operator(*not_done, model::ExprOp::equals, doc_of(in));
    EXPECT_EQ(eq.right, (decltype(eq.right){model::VariableValue{model::BooleanValue{false}}}));

    // Two tests joined by "and" do not fit one left, operator and right, so there is no form. The
    // toggle then shows the expression mode as selected and cannot be switched, even though the
    // mode passed in is false.
    const model::Expr complex = model::parse_expr("count >= 3 and not done", vars).value();
    EXPECT_FALSE(condition_builder_form(complex));
    const ModeToggle t = condition_mode_toggle(complex, false);
    EXPECT_TRUE(t.selected);
    EXPECT_FALSE(t.toggles);
    EXPECT_EQ(t.tooltip, "This condition is edited as an expression");
    EXPECT_EQ(condition_mode_toggle(*model::parse_expr("not done", vars), true).tooltip,
              "Edit with the builder");
}

TEST(ProtoConditions, TextCommitRule) {
    const PanelInput in = with_vars();
    const model::Document& d = doc_of(in);
    const model::Expr current = model::parse_expr("count >= 3", d.variables).value();
    // The text parses but gives a number. A refused entry becomes a draft that keeps the typed
    // text together with its error, and nothing is committed.
    const ExprCommit number = condition_text_commit(d, current, "count + 1");
    ASSERT_TRUE(number.draft);
    EXPECT_FALSE(number.commit);
    EXPECT_EQ(number.draft->error, "A condition must be true or false, not a number");
    EXPECT_EQ(number.draft->typed, "count + 1");
    // The draft is shown while the condition still reads as it did when the text was typed. Once
    // the stored text is something else, such as "done", the draft is out of date and the stored
    // text is shown.
    const ExprFieldShown shown = expr_field_shown(model::expr_to_text(current, d.variables), number.draft);
    EXPECT_EQ(shown.text, "count + 1");
    EXPECT_EQ(shown.error, number.draft->error);
    EXPECT_EQ(expr_field_shown("done", number.draft).text, "done");  // the condition changed meanwhile

    // The same condition spelled differently commits nothing.
    const ExprCommit same = condition_text_commit(d, current, "  count>=3 ");
    // Neither a commit nor a draft: the field simply goes back to the stored text. The comparison
    // is made on the parsed expression, so spacing does not matter.
    EXPECT_FALSE(same.commit);
    EXPECT_FALSE(same.draft);
    EXPECT_TRUE(condition_text_commit(d, current, "count > 3").commit);
    EXPECT_TRUE(condition_text_commit(d, current, "count >=").draft);

    const model::Variable& tint = *model::variable_by_id_or_name(d.variables, "tint");
    // The result type is checked against the variable. A colour variable refuses a number, while
    // the string variable below accepts the same "1 + 1".
    const ExprCommit colour = set_variable_text_commit(d, tint, std::nullopt, "1 + 1");
    ASSERT_TRUE(colour.draft);
    EXPECT_EQ(colour.draft->error, "This gives a number, but the variable holds a colour");
    const model::Variable& label = *model::variable_by_id_or_name(d.variables, "label");
    EXPECT_TRUE(set_variable_text_commit(d, label, std::nullopt, "1 + 1").commit);

    // A block without a condition is the else block. There can be one at most, so the button
    // disappears as soon as it exists.
    std::vector<model::ConditionalBlock> blocks = {{current, {}}};
    EXPECT_TRUE(else_button_shown(blocks));
    EXPECT_EQ(block_label_key(blocks, 0), "If");
    blocks.push_back({std::nullopt, {}});
    EXPECT_FALSE(else_button_shown(blocks));
    EXPECT_EQ(block_label_key(blocks, 1), "Else");
}

TEST(ProtoConditions, LiteralsAndStoredValues) {
    using model::VariableType;
    // Stored JSON may be of another type than the variable, so it is converted where that has a
    // clear meaning: "7" reads as 7, the number 2 as true, and 5.0 as the text "5" without a
    // decimal point. Where it has none, as with "yes" for a boolean or null for a number, no
    // literal is shown.
    const struct {
        json::Json stored;
        VariableType type;
        std::optional<model::VariableValue> shown;
    } cases[] = {
        {"7", VariableType::number, model::NumberValue{7}},
        {"yes", VariableType::boolean, std::nullopt},
        {"false", VariableType::boolean, model::BooleanValue{false}},
        {json::json_uint(2), VariableType::boolean, model::BooleanValue{true}},
        {"true", VariableType::boolean, model::BooleanValue{true}},
        {json::json_f64(5), VariableType::string, model::StringValue{"5"}},
        {json::json_f64(2.5), VariableType::string, model::StringValue{"2.5"}},
        {json::json_int(-3), VariableType::string, model::StringValue{"-3"}},
        {"#FF0000", VariableType::color, model::ColorValue{{1, 0, 0, 1}}},
        {nullptr, VariableType::number, std::nullopt},
        {"zz", VariableType::color, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(json::json_to_compact_text(c.stored));
        EXPECT_EQ(stored_value_as_literal(c.stored, c.type), c.shown);
    }
    // Colour names are not accepted, so "red" commits nothing even though the current colour is
    // red.
    EXPECT_EQ(colour_literal_commit({1, 0, 0, 1}, "red"), std::nullopt);
    EXPECT_EQ(colour_literal_commit({1, 0, 0, 1}, "#00FF00"), (model::Color{0, 1, 0, 1}));
    // Alpha is written as a fourth pair of digits: 0.5 × 255 = 127.5, which rounds to 128, or 80
    // in hexadecimal. JSON has no NaN, so that number is stored as null.
    EXPECT_TRUE(json::json_value_eq(literal_to_json(model::ColorValue{{1, 0, 0, 0.5f}}), "#FF000080"));
    EXPECT_TRUE(json::json_value_eq(literal_to_json(model::NumberValue{NAN}), nullptr));
}

TEST(ProtoConditions, PickedVariables) {
    Fixture f;
    f.with_variables();
    model::Interaction it;
    // Both a stored value and an expression are set, so that the first pick below can show the
    // expression being dropped and the value replaced.
    model::SetVariable set;
    set.variable = "VariableID:2";
    set.value = model::PropValue(json::Json(true));
    set.expr = model::parse_expr("not done", f.b.document().variables).value();
    it.actions.push_back(model::Action{set});
    model::Conditional c;
    c.blocks.push_back({model::parse_expr("count >= 3", f.b.document().variables).value(), {}});
    it.actions.push_back(model::Action{c});
    f.b.node(f.in_a).interactions = {it};
    const PanelInput in = f.b.select({f.in_a}).build();
    const model::Document& d = doc_of(in);

    // A number variable for a boolean set-variable: expression dropped, its default value stored.
    const auto picked = apply_picked_proto_variable(
        d, in.tab.selection, {PickedFor::set_variable, 0, {{0}, f.in_a, 0}}, "VariableID:1");
    ASSERT_TRUE(picked);
    // The pick sends the whole action again and not just the variable's id, because a value or
    // expression made for a boolean does not suit a number.
    const json::Json& action = picked->params["action"];
    EXPECT_EQ(action.value("variable", ""), "VariableID:1");
    EXPECT_TRUE(json::json_value_eq(action["value"], json::json_f64(2)));
    // A missing expr and a null one both count as dropped.
    EXPECT_FALSE(action.contains("expr") && !action["expr"].is_null());

    // A text variable on the left of "count >= 3": "==" with its own value.
    const auto left = apply_picked_proto_variable(d, in.tab.selection,
                                                  {PickedFor::condition_left, 0, {{1}, f.in_a, 0}}, "label");
    // Neither ">=" nor 3 suits a text variable, so the operator and the right-hand side are both
    // replaced. The variable is given by name here and by id in the pick above; both are accepted.
    ASSERT_TRUE(left);
    EXPECT_TRUE(json::json_value_eq(left->params["condition"],
                                    expr_to_json(model::parse_expr("label == \"Hi\"", d.variables).value())));
    // A variable on the right keeps the left side and the operator.
    const auto right = apply_picked_proto_variable(
        d, in.tab.selection, {PickedFor::condition_right, 0, {{1}, f.in_a, 0}}, "count");
    ASSERT_TRUE(right);
    EXPECT_TRUE(json::json_value_eq(right->params["condition"],
                                    expr_to_json(model::parse_expr("count >= count", d.variables).value())));
    // Gone targets and kinds that do not match drop the pick.
    EXPECT_FALSE(apply_picked_proto_variable(d, {}, {PickedFor::set_variable, 0, {{1}, f.in_a, 0}}, "count"));
    // The interaction has two actions, so path {5} leads nowhere. The case above points at the
    // conditional, which is not a set-variable action, and the one below names a variable that
    // does not exist.
    EXPECT_FALSE(apply_picked_proto_variable(d, {}, {PickedFor::set_variable, 0, {{5}, f.in_a, 0}}, "count"));
    EXPECT_FALSE(
        apply_picked_proto_variable(d, {}, {PickedFor::set_variable, 0, {{0}, f.in_a, 0}}, "nothing"));

    // set_condition_value with a variable keeps the rest.
    const ConditionBuilderForm form = *condition_builder_form(*c.blocks[0].condition);
    // The builder's value field and the variable picker must agree: the id given here and the name
    // "count" used for the right-hand pick refer to the same variable, so both commands carry the
    // same condition.
    const Command cmd =
        set_condition_value(d, in.tab.selection, form, {{1}, f.in_a, 0}, 0, VariableRef{"VariableID:1"});
    EXPECT_TRUE(json::json_value_eq(cmd.params["condition"], right->params["condition"]));
    // Runs the three commands one after another in a single session. They were all built from the
    // starting document, so this also shows that the later ones still apply after the earlier
    // ones.
    engine::Session s = testing::session_for(in);
    for (const auto& r : testing::replay_steps(s, std::vector<UiStep>{*picked, *left, *right}))
        EXPECT_FALSE(r.error) << r.id << ": " << r.error->text();
}

}  // namespace
}  // namespace brendosta::ui
