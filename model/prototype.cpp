/*
 * Interprets the stored settings of interactive prototypes: which device frame to show, how long
 * an interaction waits, which conditional branch runs, which variables an action uses and whether
 * a key press fires a trigger. Device queries start from one lookup by name, and orientation and
 * colour are applied to the copy it returns. Key matching parses the trigger's text into modifiers
 * and a key on each call, then falls back to a table of alternative spellings. The tables are
 * constant and no function keeps state, so calls can come in any order.
 */
#include "model/prototype.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/ascii.h"
#include "base/unicode.h"

namespace brendosta::model {
namespace {

using base::ascii_iequal;
using base::ascii_lowered;

struct PresetColour {
    std::string_view name;
    std::uint32_t rgb;
};
struct PresetRow {
    std::string_view name;
    double width;
    double height;
    bool rotates;
    std::array<PresetColour, 5> colours;  // unused slots have no name
};

constexpr PresetColour kBlack17{"Black", 0x38393D};
constexpr PresetColour kSilver{"Silver", 0xD7D7D5};
constexpr PresetColour kBlack16{"Black", 0x3A3B3F};
constexpr PresetColour kWhite16{"White", 0xEEEDE8};
constexpr PresetColour kBlackPro{"Black", 0x3B3A38};
constexpr PresetColour kWhitePro{"White", 0xECEBE6};
constexpr PresetColour kBlackAndroid{"Black", 0x2E2F33};
constexpr PresetColour kSilverAndroid{"Silver", 0xD6D8DB};

// Device names are compared exactly, including case. The first colour in a row is the default for
// an unknown colour name, so the order of colours within a row matters.
constexpr PresetRow kPresets[] = {
    {"iPhone 17", 402, 874, true, {kBlack17, {"White", 0xE9E9E5}}},
    {"iPhone 17 Pro", 402, 874, true, {kBlack17, kSilver}},
    {"iPhone 17 Pro Max", 440, 956, true, {kBlack17, kSilver}},
    {"iPhone Air", 420, 912, true, {kBlack17, kSilver}},
    {"iPhone 16",
     393,
     852,
     true,
     {kBlack16, kWhite16, {"Pink", 0xECBFCB}, {"Teal", 0xA3CFC6}, {"Blue", 0x7284D4}}},
    {"iPhone 16 Pro", 402, 874, true, {kBlackPro, kWhitePro}},
    {"iPhone 16 Pro Max", 440, 956, true, {kBlackPro, kWhitePro, {"Natural", 0xBFB9AF}, {"Sand", 0xC6AC8F}}},
    {"iPhone 16 Plus", 430, 932, true, {kBlack16, kWhite16}},
    {"iPhone 15 Pro", 393, 852, true, {kBlackPro, kSilver}},
    {"iPhone 15 Pro Max", 430, 932, true, {kBlackPro, kSilver}},
    {"iPhone 15 Plus", 430, 932, true, {kBlack16, kWhite16}},
    {"iPhone 14 Pro", 393, 852, true, {kBlackPro, kSilver}},
    {"iPhone 14 Pro Max", 430, 932, true, {kBlackPro, kSilver}},
    {"iPhone 14", 390, 844, true, {kBlack16, kWhite16}},
    {"Android Compact", 412, 917, true, {kBlackAndroid, kSilverAndroid, {"Green", 0xA6C0A3}}},
    {"Android Medium", 700, 840, true, {kBlackAndroid, kSilverAndroid}},
    {"iPad mini",
     744,
     1133,
     true,
     {{{"Grey", 0x6A6B6F}, {"Silver", 0xE0E1E3}, {"Blue", 0x9CB1C9}, {"Purple", 0xC6BCD7}}}},
    {"MacBook Air",
     1280,
     832,
     false,
     {{{"Silver", 0xC9CACE}, {"Grey", 0x7B7C80}, {"Dark blue", 0x2E333D}, {"Cream", 0xE0D9CB}}}},
    {"Desktop", 1440, 1024, false, {{{"Silver", 0xB8B9BD}, {"Black", 0x2C2C2E}}}},
};

// Capped at 10000 and rounded half away from zero; below 1 or not finite gives the fallback.
double custom_dimension(double v, double fallback) {
    // NaN is not below 1, so it needs its own test. 0.4 gives the fallback, 2.5 gives 3 and 20000
    // gives 10000.
    if (!std::isfinite(v) || v < 1) return fallback;
    return std::round(std::min(v, 10000.0));
}

struct Modifier {
    std::string_view spelling;
    bool KeyModifiers::*flag;
};
// Spellings are written in lower case because parse_key_combo lower-cases the typed piece before
// it searches here; an entry with capitals would not match.
constexpr Modifier kModifiers[] = {
    {"ctrl", &KeyModifiers::ctrl},    {"control", &KeyModifiers::ctrl}, {"\u2303", &KeyModifiers::ctrl},
    {"alt", &KeyModifiers::alt},      {"opt", &KeyModifiers::alt},      {"option", &KeyModifiers::alt},
    {"\u2325", &KeyModifiers::alt},   {"shift", &KeyModifiers::shift},  {"\u21E7", &KeyModifiers::shift},
    {"meta", &KeyModifiers::meta},    {"super", &KeyModifiers::meta},   {"cmd", &KeyModifiers::meta},
    {"command", &KeyModifiers::meta}, {"win", &KeyModifiers::meta},     {"\u2318", &KeyModifiers::meta},
};

// The left side is lower case for the same reason in special_key_name. The right side is compared
// with the pressed key exactly, so its capitals matter.
constexpr std::pair<std::string_view, std::string_view> kSpecialKeys[] = {
    {" ", "Space"},
    {"space", "Space"},
    {"enter", "Enter"},
    {"return", "Enter"},
    {"esc", "Escape"},
    {"escape", "Escape"},
    {"tab", "Tab"},
    {"backspace", "Backspace"},
    {"delete", "Delete"},
    {"left", "ArrowLeft"},
    {"arrowleft", "ArrowLeft"},
    {"\u2190", "ArrowLeft"},
    {"right", "ArrowRight"},
    {"arrowright", "ArrowRight"},
    {"\u2192", "ArrowRight"},
    {"up", "ArrowUp"},
    {"arrowup", "ArrowUp"},
    {"\u2191", "ArrowUp"},
    {"down", "ArrowDown"},
    {"arrowdown", "ArrowDown"},
    {"\u2193", "ArrowDown"},
};

constexpr std::string_view kGamepadKeys[] = {
    "Gamepad A",  "Gamepad B",    "Gamepad X",    "Gamepad Y",     "Gamepad LB",   "Gamepad RB",
    "Gamepad LT", "Gamepad RT",   "Gamepad View", "Gamepad Menu",  "Gamepad LS",   "Gamepad RS",
    "Gamepad Up", "Gamepad Down", "Gamepad Left", "Gamepad Right", "Gamepad Home",
};

}  // namespace

// Written out: a defaulted comparison over the recursive action variants crashes clang 14.
bool ConditionalBlock::operator==(const ConditionalBlock& other) const {
    if (condition != other.condition || actions.size() != other.actions.size()) return false;
    for (std::size_t i = 0; i < actions.size(); ++i)
        if (!(actions[i] == other.actions[i])) return false;
    return true;
}

std::optional<Direction> transition_direction(const Transition& transition) {
    return std::visit(
        [](const auto& t) -> std::optional<Direction> {
            if constexpr (requires { t.direction; })
                return t.direction;
            else
                return std::nullopt;
        },
        transition);
}

double interaction_delay_s(const Interaction& interaction) {
    const bool delayed = std::holds_alternative<MouseEnter>(interaction.trigger) ||
                         std::holds_alternative<MouseLeave>(interaction.trigger) ||
                         std::holds_alternative<MouseDown>(interaction.trigger) ||
                         std::holds_alternative<MouseUp>(interaction.trigger);
    if (!delayed) return 0;
    // The cap is 600 s, and the division by a floating-point value keeps fractions: 1500 ms gives
    // 1.5.
    return std::min<std::uint32_t>(interaction.delay_ms, 600000) / 1000.0;
}

const std::vector<Action>* choose_conditional_branch(const std::vector<ConditionalBlock>& blocks,
                                                     const Variables& vars, const ChosenModes& modes) {
    for (const ConditionalBlock& block : blocks) {
        // A block with no condition is taken at once, so a block after it is never reached.
        if (!block.condition) return &block.actions;
        const std::optional<VariableValue> value = eval_expr(*block.condition, vars, modes);
        // A condition that cannot be evaluated skips its block, as does one that yields something
        // other than a boolean; neither stops the search.
        if (!value) continue;
        if (const auto* boolean = std::get_if<BooleanValue>(&*value); boolean && boolean->value)
            return &block.actions;
    }
    // Null means that no block applied, which differs from a chosen block whose action list is
    // empty. A non-null result points into the caller's blocks and is valid only while they stay
    // unchanged.
    return nullptr;
}

std::vector<std::string> action_variable_refs(const Action& action) {
    struct Item {
        const Action* action = nullptr;  // else `condition`
        const Expr* condition = nullptr;
        int depth = 0;
    };
    std::vector<std::string> refs;
    // An explicit stack replaces recursion, and depth limits how far nested conditionals are
    // opened; beyond kActionRefsDepth a conditional adds no names.
    std::vector<Item> stack{{&action, nullptr, 0}};
    const auto append_refs = [&refs](const Expr& expr) {
        std::vector<std::string> found = expr_variable_refs(expr);
        refs.insert(refs.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    };
    while (!stack.empty()) {
        // Copied out, because the pop ends the life of the stored item and later pushes may move
        // the storage.
        const Item item = stack.back();
        stack.pop_back();
        if (item.condition) {
            append_refs(*item.condition);
            continue;
        }
        if (const auto* set = std::get_if<SetVariable>(&item.action->kind)) {
            // The target comes before the names its expression reads. Repeats are not removed
            // here, so a variable set from itself is listed as target and again as operand.
            refs.push_back(set->variable);
            if (set->expr) append_refs(*set->expr);
        } else if (const auto* conditional = std::get_if<Conditional>(&item.action->kind);
                   conditional && item.depth <= kActionRefsDepth) {
            // Pushed in reverse so that blocks, and the actions within them, come off in order.
            for (auto block = conditional->blocks.rbegin(); block != conditional->blocks.rend(); ++block) {
                for (auto inner = block->actions.rbegin(); inner != block->actions.rend(); ++inner)
                    stack.push_back({&*inner, nullptr, item.depth + 1});
                // Pushed last so that it comes off before the block's actions: if a then set b,
                // else set c gives a, b, c.
                if (block->condition) stack.push_back({nullptr, &*block->condition, item.depth});
            }
        }
    }
    return refs;
}

std::optional<Orientation> parse_rotation(std::string_view text) {
    const std::string t = ascii_lowered(base::trim_white_space(text));
    if (t == "0" || t == "none" || t == "portrait") return Orientation::portrait;
    if (t == "90" || t == "ccw_90" || t == "landscape") return Orientation::landscape;
    return std::nullopt;
}

std::optional<FramePreset> frame_preset_by_name(const PrototypeSettings& settings) {
    // The two sides fall back separately: 0 by 500 becomes 1280 by 500. There are no colours and
    // no rotation, so device_color finds nothing and landscape does not swap the sides.
    if (settings.device == "Custom size")
        return FramePreset{"Custom size",
                           {},
                           custom_dimension(settings.custom_size.x, 1280),
                           custom_dimension(settings.custom_size.y, 720),
                           false};
    for (const PresetRow& row : kPresets) {
        if (row.name != settings.device) continue;
        FramePreset preset{std::string(row.name), {}, row.width, row.height, row.rotates};
        for (const PresetColour& c : row.colours)
            if (!c.name.empty())
                preset.colors.push_back(
                    {std::string(c.name),
                     {static_cast<std::uint8_t>(c.rgb >> 16), static_cast<std::uint8_t>(c.rgb >> 8),
                      static_cast<std::uint8_t>(c.rgb)}});
        return preset;
    }
    return std::nullopt;
}

std::optional<DeviceColor> device_color(const PrototypeSettings& settings) {
    std::optional<FramePreset> preset = frame_preset_by_name(settings);
    if (!preset || preset->colors.empty()) return std::nullopt;
    for (DeviceColor& c : preset->colors)
        if (c.name == settings.color) return std::move(c);
    // An unknown or empty colour name gives the first one listed: "Pink" on an iPhone 17 gives
    // Black.
    return std::move(preset->colors.front());
}

std::optional<FramePreset> oriented_frame_preset(const PrototypeSettings& settings) {
    std::optional<FramePreset> preset = frame_preset_by_name(settings);
    // Only the copy is changed. An iPhone 17 in landscape becomes 874 by 402, while a MacBook Air
    // stays 1280 by 832.
    if (preset && preset->rotates && settings.rotation == Orientation::landscape)
        std::swap(preset->width, preset->height);
    return preset;
}

bool is_landscape(const PrototypeSettings& settings) {
    if (settings.rotation != Orientation::landscape) return false;
    const std::optional<FramePreset> preset = frame_preset_by_name(settings);
    // Uses the same conditions as the swap in oriented_frame_preset, so that the two agree; an
    // unknown device is not landscape.
    return preset && preset->rotates;
}

std::optional<std::string_view> special_key_name(std::string_view text) {
    const std::string t = ascii_lowered(text);
    // Text is not trimmed here, which lets a single space match its own entry. The returned view
    // refers to the constant table, so it outlives the argument.
    for (const auto& [spelling, name] : kSpecialKeys)
        if (t == spelling) return name;
    return std::nullopt;
}

KeyCombo parse_key_combo(std::string_view text) {
    text = base::trim_white_space(text);
    KeyCombo combo;
    std::size_t start = 0;
    while (true) {
        const std::size_t plus = text.find('+', start);
        if (plus == std::string_view::npos) break;  // the last piece
        const std::string piece = ascii_lowered(base::trim_white_space(text.substr(start, plus - start)));
        const auto modifier = std::find_if(std::begin(kModifiers), std::end(kModifiers),
                                           [&](const Modifier& m) { return m.spelling == piece; });
        // Stopping before start moves on leaves the rest, plus signs included, as the key.
        // "Ctrl++" has an empty second piece and yields the key "+", and "A+Ctrl" becomes one key
        // with no modifiers.
        if (piece.empty() || modifier == std::end(kModifiers)) break;
        combo.modifiers.*(modifier->flag) = true;
        start = plus + 1;
    }
    combo.key = std::string(base::trim_white_space(text.substr(start)));
    return combo;
}

std::string key_combo_text(const KeyCombo& combo) {
    std::string out;
    // The order is fixed, so "shift+ctrl+a" comes back as "Ctrl+Shift+a". These spellings are all
    // in kModifiers, so parse_key_combo can read them again.
    if (combo.modifiers.ctrl) out += "Ctrl+";
    if (combo.modifiers.alt) out += "Alt+";
    if (combo.modifiers.shift) out += "Shift+";
    if (combo.modifiers.meta) out += "Cmd+";
    out += combo.key;
    return out;
}

bool key_trigger_matches(const Trigger& trigger, std::string_view key, const KeyModifiers& modifiers) {
    const auto* press = std::get_if<KeyPress>(&trigger);
    if (!press) return false;
    const KeyCombo combo = parse_key_combo(press->key);
    // Modifiers have to match exactly: a Ctrl+S trigger does not fire while Shift is held too.
    if (combo.modifiers != modifiers) return false;
    if (ascii_iequal(key, combo.key)) return true;
    // Resolves alternative spellings: a trigger stored as "esc" matches the key "Escape".
    const std::optional<std::string_view> special = special_key_name(combo.key);
    return special && *special == key;
}

bool is_gamepad_key(std::string_view text) {
    text = base::trim_white_space(text);
    // The whole text is compared, so "gamepad a" matches but "Ctrl+Gamepad A" does not.
    return std::any_of(std::begin(kGamepadKeys), std::end(kGamepadKeys),
                       [&](std::string_view name) { return ascii_iequal(text, name); });
}

bool interaction_uses_gamepad(const Interaction& interaction) {
    const auto* press = std::get_if<KeyPress>(&interaction.trigger);
    return press && is_gamepad_key(press->key);
}

}  // namespace brendosta::model
