#pragma once
// Prototype interactions (trigger, actions, transition, easing, delay), a page's flows and prototype
// settings, the device presets behind the settings, and the key names and matching of key triggers.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/enum_names.h"
#include "geom/geom.h"
#include "model/colour.h"
#include "model/easing.h"
#include "model/expr.h"
#include "model/prop_value.h"
#include "model/variables.h"

namespace brendosta::model {

using NodeId = std::uint64_t;

// Triggers.
struct OnClick {
    bool operator==(const OnClick&) const = default;
};
struct OnHover {
    bool operator==(const OnHover&) const = default;
};
struct OnPress {
    bool operator==(const OnPress&) const = default;
};
struct OnDrag {
    bool operator==(const OnDrag&) const = default;
};
struct MouseEnter {
    bool operator==(const MouseEnter&) const = default;
};
struct MouseLeave {
    bool operator==(const MouseLeave&) const = default;
};
struct MouseDown {
    bool operator==(const MouseDown&) const = default;
};
struct MouseUp {
    bool operator==(const MouseUp&) const = default;
};
struct AfterDelay {
    std::uint32_t ms = 0;
    bool operator==(const AfterDelay&) const = default;
};
// Modifier names and a key joined by '+', e.g. "Ctrl+Shift+K".
struct KeyPress {
    std::string key;
    bool operator==(const KeyPress&) const = default;
};

using Trigger = std::variant<OnClick, OnHover, OnPress, OnDrag, MouseEnter, MouseLeave, MouseDown, MouseUp,
                             AfterDelay, KeyPress>;
inline constexpr std::array<std::string_view, 10> kTriggerNames = {
    "onClick",    "onHover",   "onPress", "onDrag",     "mouseEnter",
    "mouseLeave", "mouseDown", "mouseUp", "afterDelay", "keyPress",
};

// Transitions.
enum class Direction { left, right, top, bottom };
inline constexpr std::array<std::string_view, 4> kDirectionNames = {"left", "right", "top", "bottom"};
base::EnumNames<kDirectionNames> enum_names(Direction);

struct Instant {
    bool operator==(const Instant&) const = default;
};
struct Dissolve {
    bool operator==(const Dissolve&) const = default;
};
struct SmartAnimate {
    bool operator==(const SmartAnimate&) const = default;
};
struct MoveIn {
    Direction direction = Direction::left;
    bool operator==(const MoveIn&) const = default;
};
struct MoveOut {
    Direction direction = Direction::left;
    bool operator==(const MoveOut&) const = default;
};
struct Push {
    Direction direction = Direction::left;
    bool operator==(const Push&) const = default;
};
struct SlideIn {
    Direction direction = Direction::left;
    bool operator==(const SlideIn&) const = default;
};
struct SlideOut {
    Direction direction = Direction::left;
    bool operator==(const SlideOut&) const = default;
};

using Transition = std::variant<Instant, Dissolve, SmartAnimate, MoveIn, MoveOut, Push, SlideIn, SlideOut>;
inline constexpr std::array<std::string_view, 8> kTransitionNames = {
    "instant", "dissolve", "smartAnimate", "moveIn", "moveOut", "push", "slideIn", "slideOut",
};
// The direction of the five directional transitions; none for the others.
std::optional<Direction> transition_direction(const Transition& transition);

// Actions.
enum class OverlayPosition {
    center,
    topLeft,
    topCenter,
    topRight,
    bottomLeft,
    bottomCenter,
    bottomRight,
    manual
};
inline constexpr std::array<std::string_view, 8> kOverlayPositionNames = {
    "center", "topLeft", "topCenter", "topRight", "bottomLeft", "bottomCenter", "bottomRight", "manual",
};
base::EnumNames<kOverlayPositionNames> enum_names(OverlayPosition);

struct Navigate {
    NodeId dest = 0;
    bool preserve_scroll = false;
    bool operator==(const Navigate&) const = default;
};
struct Back {
    bool operator==(const Back&) const = default;
};
struct ScrollTo {
    NodeId dest = 0;
    geom::Vec2 offset;
    bool operator==(const ScrollTo&) const = default;
};
struct OpenOverlay {
    NodeId dest = 0;
    OverlayPosition position = OverlayPosition::center;
    bool close_on_outside = true;
    std::optional<Color> background{};
    std::optional<geom::Vec2> offset{};
    bool operator==(const OpenOverlay&) const = default;
};
struct SwapOverlay {
    NodeId dest = 0;
    bool operator==(const SwapOverlay&) const = default;
};
struct CloseOverlay {
    bool operator==(const CloseOverlay&) const = default;
};
struct OpenUrl {
    std::string url;
    bool operator==(const OpenUrl&) const = default;
};
// Switches an instance to another variant of its component set.
struct ChangeTo {
    NodeId dest = 0;
    bool operator==(const ChangeTo&) const = default;
};
// Sets a variable to `value`, or to the result of `expr` when there is one. The value is kept as the JSON
// it was given (any kind, number kinds included) and checked against the variable only when it runs.
struct SetVariable {
    std::string variable;  // a variable id
    PropValue value;
    std::optional<Expr> expr;
    bool operator==(const SetVariable&) const = default;
};
struct SetVariableMode {
    std::string collection;  // a collection id
    std::string mode;        // a mode id
    bool operator==(const SetVariableMode&) const = default;
};

struct Action;

// A block without a condition is the else branch: it always matches.
struct ConditionalBlock {
    std::optional<Expr> condition;
    std::vector<Action> actions;
    bool operator==(const ConditionalBlock&) const;
};
struct Conditional {
    std::vector<ConditionalBlock> blocks;
    bool operator==(const Conditional&) const = default;
};

using ActionKind = std::variant<Navigate, Back, ScrollTo, OpenOverlay, SwapOverlay, CloseOverlay, OpenUrl,
                                ChangeTo, SetVariable, SetVariableMode, Conditional>;
inline constexpr std::array<std::string_view, 11> kActionNames = {
    "navigate", "back",     "scrollTo",    "openOverlay",     "swapOverlay", "closeOverlay",
    "openUrl",  "changeTo", "setVariable", "setVariableMode", "conditional",
};

struct Action {
    ActionKind kind;
    bool operator==(const Action&) const = default;
};

struct Interaction {
    Trigger trigger = OnClick{};
    std::vector<Action> actions;
    Transition transition = Instant{};
    std::uint32_t duration_ms = 300;
    Easing easing = EaseOut{};
    std::uint32_t delay_ms = 0;  // applies to the mouse enter/leave/down/up triggers only
    bool operator==(const Interaction&) const = default;
};

// The delay before the actions run, in seconds (at most 600).
double interaction_delay_s(const Interaction& interaction);

// Depth of conditional nesting the walks open: actions down to this depth are visited.
inline constexpr int kActionWalkDepth = 16;
// Conditionals at depths 0..15 are opened when listing variable references.
inline constexpr int kActionRefsDepth = 15;

namespace detail {
template <class Actions, class Visitor>
void for_each_action_at(Actions& actions, Visitor& visit, int depth) {
    for (auto& action : actions) {
        visit(action);
        if (depth >= kActionWalkDepth) continue;
        if (auto* conditional = std::get_if<Conditional>(&action.kind))
            for (auto& block : conditional->blocks)
                for_each_action_at(block.actions, visit, depth + 1);
    }
}
}  // namespace detail

// Calls `visit` with every action in order, each conditional followed by the actions of its blocks; the
// top level is depth 0, and conditionals at depth 16 are not opened. Works on const and mutable lists.
template <class Actions, class Visitor>
void for_each_action(Actions& actions, Visitor&& visit) {
    detail::for_each_action_at(actions, visit, 0);
}

// The actions of the first block whose condition is absent or evaluates to true; none when no block does.
const std::vector<Action>* choose_conditional_branch(const std::vector<ConditionalBlock>& blocks,
                                                     const Variables& vars, const ChosenModes& modes);

// Variable ids an action refers to, in encounter order (duplicates kept).
std::vector<std::string> action_variable_refs(const Action& action);

// Flows and prototype settings of a page.
struct Flow {
    std::string name;
    NodeId start = 0;  // the starting frame
    std::string description;
    bool operator==(const Flow&) const = default;
};

enum class Orientation { portrait, landscape };
inline constexpr std::array<std::string_view, 2> kOrientationNames = {"portrait", "landscape"};
base::EnumNames<kOrientationNames> enum_names(Orientation);

struct PrototypeSettings {
    std::string device = "None";  // a preset name; "Custom size" uses custom_size
    Color background{30.0f / 255.0f, 30.0f / 255.0f, 30.0f / 255.0f, 1};
    Orientation rotation = Orientation::portrait;
    std::string color;                  // name of the device's finish
    geom::Vec2 custom_size{1280, 720};  // width, height
    bool responsive = false;
    bool operator==(const PrototypeSettings&) const = default;
};

struct DeviceColor {
    std::string name;
    std::array<std::uint8_t, 3> rgb{};
    bool operator==(const DeviceColor&) const = default;
};

struct FramePreset {
    std::string name;
    std::vector<DeviceColor> colors;  // the first is the default finish
    double width = 0;
    double height = 0;
    bool rotates = false;  // whether the orientation applies
    bool operator==(const FramePreset&) const = default;
};

// "0", "none", "portrait" / "90", "ccw_90", "landscape", trimmed and ASCII case-insensitive.
std::optional<Orientation> parse_rotation(std::string_view text);
// The preset named exactly as the settings' device, or the custom size; none for any other name.
std::optional<FramePreset> frame_preset_by_name(const PrototypeSettings& settings);
std::optional<DeviceColor> device_color(const PrototypeSettings& settings);
// Width and height exchanged in landscape when the preset rotates.
std::optional<FramePreset> oriented_frame_preset(const PrototypeSettings& settings);
bool is_landscape(const PrototypeSettings& settings);

// Keys.
struct KeyModifiers {
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    bool meta = false;
    bool operator==(const KeyModifiers&) const = default;
};
struct KeyCombo {
    KeyModifiers modifiers;
    std::string key;
    bool operator==(const KeyCombo&) const = default;
};

// "Space", "Enter", "Escape", "Tab", "Backspace", "Delete" and the four arrows, from their spellings.
std::optional<std::string_view> special_key_name(std::string_view text);
KeyCombo parse_key_combo(std::string_view text);
// "Ctrl+", "Alt+", "Shift+", "Cmd+" as set, then the key.
std::string key_combo_text(const KeyCombo& combo);
bool key_trigger_matches(const Trigger& trigger, std::string_view key, const KeyModifiers& modifiers);
bool is_gamepad_key(std::string_view text);
// A key trigger on one of the gamepad buttons.
bool interaction_uses_gamepad(const Interaction& interaction);

}  // namespace brendosta::model
