/*
 * Covers the behaviour attached to prototype links: trigger delays, transitions, device presets,
 * key combinations and the actions a trigger runs. Most tests are tables of input text or numbers
 * with the expected result, where an empty optional marks input that must be rejected. The action
 * tests build conditionals that contain further actions, then check the visiting order, the choice
 * of branch and the collecting of variable ids. A helper nests conditionals deeper than the walk
 * goes, so that the depth limit can be observed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/number_text.h"
#include "model/prototype.h"

namespace brendosta::model {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The delay is given in milliseconds and returned in seconds, capped at 600: 250 gives 0.25, and
// 900000 gives 600 instead of 900. The click, hover, after-delay and key triggers return 0
// whatever delay_ms says, and the 800 inside AfterDelay is not reported here either.
TEST(ProtoInteraction, DefaultsAndDelay) {
    Interaction i;
    EXPECT_EQ(i.trigger.index(), 0u);
    EXPECT_EQ(i.transition.index(), 0u);
    EXPECT_EQ(i.easing, Easing{EaseOut{}});
    EXPECT_EQ(i.duration_ms, 300u);

    const struct {
        Trigger trigger;
        std::uint32_t delay_ms;
        double seconds;
    } cases[] = {
        {MouseLeave{}, 900000, 600}, {MouseEnter{}, 250, 0.25}, {MouseDown{}, 600000, 600},
        {MouseUp{}, 1, 0.001},       {OnClick{}, 5000, 0},      {OnHover{}, 5000, 0},
        {AfterDelay{800}, 5000, 0},  {KeyPress{"a"}, 5000, 0},
    };
    for (const auto& c : cases) {
        i.trigger = c.trigger;
        i.delay_ms = c.delay_ms;
        // The name array is indexed by the trigger's position in the variant, so the two orders
        // have to agree.
        EXPECT_EQ(interaction_delay_s(i), c.seconds) << kTriggerNames[c.trigger.index()];
    }
}

TEST(ProtoTransition, DirectionCountsOnlyForDirectionalKinds) {
    // Two transitions are equal only when both the kind and its direction match, as the first two
    // lines show one difference at a time.
    EXPECT_NE(Transition{MoveIn{Direction::left}}, Transition{MoveIn{Direction::right}});
    EXPECT_NE(Transition{MoveIn{Direction::left}}, Transition{Push{Direction::left}});
    EXPECT_EQ(Transition{SlideOut{Direction::top}}, Transition{SlideOut{Direction::top}});
    EXPECT_EQ(transition_direction(Push{Direction::bottom}), Direction::bottom);
    // A kind without a direction gives an empty result instead of a default side.
    EXPECT_EQ(transition_direction(Dissolve{}), std::nullopt);
    EXPECT_EQ(MoveOut{}.direction, Direction::left);
}

// Outer whitespace and letter case are ignored, but a space inside the word is not. Both 90 and
// ccw_90 mean landscape; 180 has no meaning here.
TEST(ProtoSettings, RotationFromText) {
    const struct {
        const char* text;
        std::optional<Orientation> want;
    } cases[] = {
        {"0", Orientation::portrait},
        {" None ", Orientation::portrait},
        {"PORTRAIT", Orientation::portrait},
        {"90", Orientation::landscape},
        {"ccw_90", Orientation::landscape},
        {"\tLandscape\n", Orientation::landscape},
        {"", std::nullopt},
        {"180", std::nullopt},
        {"land scape", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_rotation(c.text), c.want) << c.text;
}

TEST(ProtoSettings, DevicePresetsAndColours) {
    PrototypeSettings s;
    // The default device is the word "None", which is not the name of a preset, so the lookups
    // below come back empty.
    EXPECT_EQ(s.device, "None");
    EXPECT_EQ(s.background, (Color{30.0f / 255, 30.0f / 255, 30.0f / 255, 1}));
    EXPECT_EQ(frame_preset_by_name(s), std::nullopt);
    EXPECT_EQ(device_color(s), std::nullopt);

    s.device = "iPhone 16";
    const std::optional<FramePreset> preset = frame_preset_by_name(s);
    ASSERT_TRUE(preset);
    EXPECT_EQ(preset->width, 393);
    EXPECT_EQ(preset->height, 852);
    EXPECT_TRUE(preset->rotates);
    // Stops the test before element 4 is read from a shorter list.
    ASSERT_EQ(preset->colors.size(), 5u);
    EXPECT_EQ(preset->colors[4], (DeviceColor{"Blue", {0x72, 0x84, 0xD4}}));

    s.color = "Teal";
    EXPECT_EQ(device_color(s), (DeviceColor{"Teal", {0xA3, 0xCF, 0xC6}}));
    // Colour names are matched exactly, including case. A name the device does not have gives
    // Black instead of an empty result.
    for (const char* other : {"teal", ""}) {
        s.color = other;
        EXPECT_EQ(device_color(s), (DeviceColor{"Black", {0x3A, 0x3B, 0x3F}})) << other;
    }
    // Device names are case-sensitive as well, but a miss here gives no preset at all.
    s.device = "iphone 16";
    EXPECT_EQ(frame_preset_by_name(s), std::nullopt);
    s.device = "";
    EXPECT_EQ(frame_preset_by_name(s), std::nullopt);

    s.device = "MacBook Air";
    s.color = "Dark blue";
    EXPECT_EQ(device_color(s), (DeviceColor{"Dark blue", {0x2E, 0x33, 0x3D}}));
}

// Width and height are handled separately, with 1280 by 720 as the fallback. Sizes of 0, -5 and
// NaN use the fallback, and so does 0.5, which is not rounded up to 1. Other values are rounded,
// 2.4 to 2, and cut at 10000.
TEST(ProtoSettings, CustomSize) {
    PrototypeSettings s;
    s.device = "Custom size";
    const struct {
        double w, h;
        double want_w, want_h;
    } cases[] = {
        {1279.5, 0, 1280, 720}, {20000, 800, 10000, 800}, {kNaN, 0.5, 1280, 720},
        {1, 2.4, 1, 2},         {-5, 1e300, 1280, 10000},
    };
    for (const auto& c : cases) {
        s.custom_size = {c.w, c.h};
        const std::optional<FramePreset> p = frame_preset_by_name(s);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->name, "Custom size");
        EXPECT_EQ(p->width, c.want_w) << c.w;
        EXPECT_EQ(p->height, c.want_h) << c.h;
        EXPECT_TRUE(p->colors.empty());
        EXPECT_FALSE(p->rotates);
    }
    // A custom size has no colour list, so the Black fallback of the named devices does not apply.
    EXPECT_EQ(device_color(s), std::nullopt);
}

// Landscape swaps the sides of a preset that rotates: 744 by 1133 becomes 1133 by 744. Desktop
// does not rotate, so it keeps 1440 by 1024 and does not count as landscape, although it is wider
// than tall.
TEST(ProtoSettings, Orientation) {
    PrototypeSettings s;
    s.rotation = Orientation::landscape;
    s.device = "iPad mini";
    const std::optional<FramePreset> ipad = oriented_frame_preset(s);
    ASSERT_TRUE(ipad);
    EXPECT_EQ(ipad->width, 1133);
    EXPECT_EQ(ipad->height, 744);
    EXPECT_TRUE(is_landscape(s));

    s.device = "Desktop";
    const std::optional<FramePreset> desktop = oriented_frame_preset(s);
    ASSERT_TRUE(desktop);
    EXPECT_EQ(desktop->width, 1440);
    EXPECT_EQ(desktop->height, 1024);
    EXPECT_FALSE(is_landscape(s));

    s.device = "None";
    // Without a preset there is nothing to turn, so the landscape setting alone is not enough.
    EXPECT_FALSE(is_landscape(s));
    s.device = "iPad mini";
    s.rotation = Orientation::portrait;
    EXPECT_EQ(oriented_frame_preset(s)->width, 744);
    EXPECT_FALSE(is_landscape(s));
}

// Maps aliases, arrow characters and any letter case to one canonical name. The text is not
// trimmed: a single space is itself the Space key, while two spaces or " esc" name nothing.
TEST(ProtoKeys, SpecialKeyNames) {
    const struct {
        const char* text;
        std::optional<std::string_view> want;
    } cases[] = {
        {" ", "Space"},       {"SPACE", "Space"},      {"Return", "Enter"},
        {"esc", "Escape"},    {"tab", "Tab"},          {"BackSpace", "Backspace"},
        {"delete", "Delete"}, {"\u2190", "ArrowLeft"}, {"ArrowRight", "ArrowRight"},
        {"up", "ArrowUp"},    {"\u2193", "ArrowDown"}, {" esc", std::nullopt},
        {"", std::nullopt},   {"a", std::nullopt},     {"  ", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(special_key_name(c.text), c.want) << '"' << c.text << '"';
}

TEST(ProtoKeys, ParseAndWriteCombos) {
    const KeyModifiers none;
    KeyModifiers ctrl_shift;
    ctrl_shift.ctrl = ctrl_shift.shift = true;
    KeyModifiers meta;
    meta.meta = true;
    KeyModifiers ctrl;
    ctrl.ctrl = true;
    KeyModifiers shift;
    shift.shift = true;
    // The positional order is Ctrl, Alt, Shift, Cmd, which is also the order in which combinations
    // are written out.
    KeyModifiers all{true, true, true, true};
    // Leading parts are taken as modifiers as long as they name one, and whatever remains is the
    // key. So "ctrl+a+b" leaves "a+b", "shift++" leaves "+", and "cmd+" leaves an empty key.
    // Repeated or synonymous modifiers, such as Win and Super, set the same flag again.
    const struct {
        const char* text;
        KeyCombo want;
    } cases[] = {
        {" Ctrl + Shift + k ", {ctrl_shift, "k"}},
        {"a+b", {none, "a+b"}},
        {"cmd+", {meta, ""}},
        {"Ctrl+", {ctrl, ""}},
        {"+", {none, "+"}},
        {"shift++", {shift, "+"}},
        {"ctrl+a+b", {ctrl, "a+b"}},
        {"\u2303+\u2325+\u21E7+\u2318+x", {all, "x"}},
        {"control+OPTION+Win+Super+opt+ Enter ", {{true, true, false, true}, "Enter"}},
        {"ctrl+ +k", {ctrl, "+k"}},
        {"", {none, ""}},
        {"Escape", {none, "Escape"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_key_combo(c.text), c.want) << '"' << c.text << '"';

    EXPECT_EQ(key_combo_text({ctrl_shift, "K"}), "Ctrl+Shift+K");
    // Modifiers come out in a fixed order under one name each, whichever alias was typed, and the
    // key keeps its letter case.
    EXPECT_EQ(key_combo_text({all, "x"}), "Ctrl+Alt+Shift+Cmd+x");
    EXPECT_EQ(key_combo_text({none, ""}), "");
    // Text written from a combination must parse back to the same combination.
    EXPECT_EQ(parse_key_combo(key_combo_text({all, "F5"})), (KeyCombo{all, "F5"}));
}

TEST(ProtoKeys, TriggerMatching) {
    KeyModifiers shift;
    shift.shift = true;
    KeyModifiers shift_ctrl = shift;
    shift_ctrl.ctrl = true;
    // The pressed key may match in two ways: as the spelling in the trigger, ignoring case, or as
    // the canonical name, exactly. "ESC" passes by the first and "Escape" by the second.
    const Trigger shift_esc = KeyPress{"shift+esc"};
    EXPECT_TRUE(key_trigger_matches(shift_esc, "Escape", shift));
    EXPECT_TRUE(key_trigger_matches(shift_esc, "ESC", shift));
    EXPECT_FALSE(key_trigger_matches(shift_esc, "Escape", {}));
    // Modifiers must match exactly; an extra Ctrl is enough to refuse the trigger.
    EXPECT_FALSE(key_trigger_matches(shift_esc, "Escape", shift_ctrl));
    EXPECT_FALSE(key_trigger_matches(shift_esc, "escape", shift));  // neither the spelling nor the name

    EXPECT_TRUE(key_trigger_matches(KeyPress{"up"}, "ArrowUp", {}));
    EXPECT_TRUE(key_trigger_matches(KeyPress{"Ctrl+K"}, "k", {true, false, false, false}));
    EXPECT_FALSE(key_trigger_matches(KeyPress{"k"}, "kk", {}));
    // Triggers that are not key presses never match a key, even when the key text is empty as in
    // the next line.
    EXPECT_FALSE(key_trigger_matches(OnClick{}, "k", {}));
    EXPECT_FALSE(key_trigger_matches(AfterDelay{10}, "", {}));
}

// Outer spaces and letter case are ignored, but there must be exactly one space after "gamepad",
// and the button has to be a known one.
TEST(ProtoKeys, GamepadButtons) {
    EXPECT_TRUE(is_gamepad_key(" gamepad a "));
    EXPECT_TRUE(is_gamepad_key("GAMEPAD HOME"));
    EXPECT_TRUE(is_gamepad_key("Gamepad Right"));
    EXPECT_FALSE(is_gamepad_key("Gamepad Z"));
    EXPECT_FALSE(is_gamepad_key("Gamepad  A"));
    Interaction i;
    i.trigger = KeyPress{"Gamepad LT"};
    EXPECT_TRUE(interaction_uses_gamepad(i));
    i.trigger = OnClick{};
    EXPECT_FALSE(interaction_uses_gamepad(i));
}

Action navigate(NodeId dest) {
    return {Navigate{dest, false}};
}

// Conditionals nested `levels` deep; each level holds navigate(depth) and the next conditional.
std::vector<Action> nested(int levels) {
    std::vector<Action> actions;
    for (int depth = levels - 1; depth >= 0; --depth) {
        ConditionalBlock block;
        std::string name = "L";
        base::append_int(name, depth);
        Expr condition{ValueExpr{AliasValue{std::move(name)}}};
        block.condition = condition;
        block.actions.push_back(navigate(static_cast<NodeId>(depth)));
        // Moves the inner levels into the new block. The moved-from list is not read again, since
        // the next statement replaces it.
        for (Action& a : actions)
            block.actions.push_back(std::move(a));
        actions = {Action{Conditional{{block}}}};
    }
    return actions;
}

// An action is reported before the actions inside it, and both blocks are entered whatever their
// conditions, because the walk does not evaluate anything.
TEST(ProtoActions, WalkVisitsInOrder) {
    ConditionalBlock first;
    first.actions = {navigate(2), Action{Back{}}};
    ConditionalBlock second;
    second.actions = {navigate(3)};
    std::vector<Action> actions = {navigate(1), Action{Conditional{{first, second}}}, navigate(4)};
    std::vector<std::string> seen;
    // std::as_const makes this pass use the read-only walk; the later one gets the actions as
    // writable.
    for_each_action(std::as_const(actions), [&](const Action& a) {
        const auto* nav = std::get_if<Navigate>(&a.kind);
        seen.push_back(nav ? base::format_uint(nav->dest) : std::string(kActionNames[a.kind.index()]));
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "conditional", "2", "back", "3", "4"}));

    // The walk changes actions in place too, as copying layers needs.
    for_each_action(actions, [](Action& a) {
        if (auto* nav = std::get_if<Navigate>(&a.kind)) nav->dest += 100;
    });
    const auto& inner = std::get<Conditional>(actions[1].kind).blocks[1].actions[0];
    // The second block's target was 3, so 103 shows that the change reached an action inside a
    // conditional.
    EXPECT_EQ(std::get<Navigate>(inner.kind).dest, 103u);
}

TEST(ProtoActions, WalkStopsBelowSixteenLevels) {
    // Twenty levels go past the limit, so the innermost navigations must be missing from the
    // result.
    const std::vector<Action> actions = nested(20);
    std::vector<NodeId> depths;
    for_each_action(actions, [&](const Action& a) {
        if (const auto* nav = std::get_if<Navigate>(&a.kind)) depths.push_back(nav->dest);
    });
    // Navigations sit one level below their conditional: depths 1 to 16 are visited.
    ASSERT_EQ(depths.size(), 16u);
    // navigate(15) sits at level 16, inside the conditional at level 15. The next one,
    // navigate(16), would be at level 17 and is not reached.
    EXPECT_EQ(depths.back(), 15u);
}

TEST(ProtoActions, ChooseBranch) {
    const Variables vars;
    const ChosenModes modes;
    // Without a condition the block is left as an else branch.
    const auto block = [](std::optional<VariableValue> condition, NodeId dest) {
        ConditionalBlock b;
        if (condition) b.condition = Expr{ValueExpr{*condition}};
        b.actions = {navigate(dest)};
        return b;
    };
    // Blocks are tried in order: false is skipped, the block without a condition is taken, and the
    // true one after it is not reached.
    const std::vector<ConditionalBlock> else_wins = {block(BooleanValue{false}, 1), block(std::nullopt, 2),
                                                     block(BooleanValue{true}, 3)};
    const std::vector<Action>* chosen = choose_conditional_branch(else_wins, vars, modes);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, else_wins[1].actions);

    // A number is not true, and a reference to a missing variable fails to evaluate.
    const std::vector<ConditionalBlock> typed = {
        block(NumberValue{1}, 1), block(AliasValue{"VariableID:9"}, 2), block(BooleanValue{true}, 3)};
    chosen = choose_conditional_branch(typed, vars, modes);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, typed[2].actions);

    // Null means that no branch applies, which differs from a chosen branch whose action list is
    // empty, so callers must check before using the result.
    EXPECT_EQ(choose_conditional_branch({}, vars, modes), nullptr);
    EXPECT_EQ(choose_conditional_branch({block(BooleanValue{false}, 1)}, vars, modes), nullptr);
}

// The variable being set comes first, followed by the variables its expression reads, from left to
// right.
TEST(ProtoActions, VariableReferences) {
    const auto ref = [](const char* id) { return Expr{ValueExpr{AliasValue{id}}}; };
    SetVariable set{
        "VariableID:1", {}, Expr{OpExpr{ExprOp::add, {ref("VariableID:2"), ref("VariableID:3")}}}};
    EXPECT_EQ(action_variable_refs(Action{set}),
              (std::vector<std::string>{"VariableID:1", "VariableID:2", "VariableID:3"}));

    ConditionalBlock a;
    // For each block the condition's variable is listed before those of its actions, giving A, B,
    // then D, then E from the block without a condition. SetVariableMode adds nothing, so neither
    // C nor M appears.
    a.condition = ref("A");
    a.actions = {Action{SetVariable{"B", {}, std::nullopt}}, Action{SetVariableMode{"C", "M"}}, navigate(1)};
    ConditionalBlock b;
    b.condition = ref("D");
    ConditionalBlock otherwise;
    otherwise.actions = {Action{SetVariable{"E", {}, std::nullopt}}};
    EXPECT_EQ(action_variable_refs(Action{Conditional{{a, b, otherwise}}}),
              (std::vector<std::string>{"A", "B", "D", "E"}));
    EXPECT_TRUE(action_variable_refs(Action{SetVariableMode{"C", "M"}}).empty());

    // Conditionals at depths 0 to 15 are opened, so the conditions L0..L15 are listed.
    const std::vector<std::string> deep = action_variable_refs(nested(20)[0]);
    ASSERT_EQ(deep.size(), 16u);
    EXPECT_EQ(deep.front(), "L0");
    EXPECT_EQ(deep.back(), "L15");
}

}  // namespace
}  // namespace brendosta::model
