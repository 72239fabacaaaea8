/*
 * Writes a layer's prototype data: its interactions, scrolling, flow starting point and settings
 * as an overlay. An interaction is built from its trigger and its actions, and is dropped if the
 * trigger has no key code or no action survives. The model keeps overlay settings on the action
 * that opens the overlay, while the format keeps them on the frame that is opened. They are
 * therefore gathered into the exporter's overlay map first, and that pass must have covered the
 * nodes that open a frame before the frame's own fields are written.
 */
#include <cmath>

#include "base/ascii.h"
#include "base/unicode.h"
#include "format/fig/export/fig_exporter.h"
#include "format/rest/rest_layers.h"

namespace brendosta::format::fig {

namespace {

using model::Node;

// A button's place in this table is the key code that gets written, from 0 for "Gamepad A" to 16
// for "Gamepad Home", so the order must not change.
constexpr std::array<std::string_view, 17> kGamepadButtons = {
    "Gamepad A",  "Gamepad B",    "Gamepad X",    "Gamepad Y",     "Gamepad LB",  "Gamepad RB",
    "Gamepad LT", "Gamepad RT",   "Gamepad View", "Gamepad Menu",  "Gamepad LS",  "Gamepad RS",
    "Gamepad Up", "Gamepad Down", "Gamepad Left", "Gamepad Right", "Gamepad Home"};

// Strips Unicode white space from both ends, not just ASCII blanks. The result is a view into s,
// so it lives no longer than the text behind s. Text made up of white space alone gives an empty
// view.
std::string_view trimmed(std::string_view s) {
    const std::u32string chars = base::decode_utf8(s);
    std::size_t begin = 0, end = chars.size();
    auto space = [](char32_t c) {
        return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
               (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
               c == 0x3000;
    };
    while (begin < end && space(chars[begin]))
        ++begin;
    while (end > begin && space(chars[end - 1]))
        --end;
    // Back to byte offsets of the same text.
    std::size_t byte_begin = 0, byte_end = 0;
    // The code points are encoded again to learn their length in bytes. For a no-break space
    // followed by "A", begin is 1 but byte_begin is 2, because that space takes two bytes;
    // byte_end is then 3.
    std::string prefix;
    for (std::size_t i = 0; i < begin; ++i)
        base::append_utf8(prefix, chars[i]);
    byte_begin = prefix.size();
    for (std::size_t i = begin; i < end; ++i)
        base::append_utf8(prefix, chars[i]);
    byte_end = prefix.size();
    return s.substr(byte_begin, byte_end - byte_begin);
}

// Tries the gamepad names first, then reads the text as a keyboard combination. Returns nothing
// when no code has the key's name, which makes the caller drop the whole interaction.
std::optional<KiwiValue> key_trigger(std::string_view key) {
    const std::string_view t = trimmed(key);
    for (std::size_t k = 0; k < kGamepadButtons.size(); ++k)
        if (base::ascii_iequal(t, kGamepadButtons[k]))
            return fig_object({{"keyCodes", KiwiValue{KiwiArray{fig_int(static_cast<std::int64_t>(k))}}},
                               {"triggerDevice", fig_enum("UNKNOWN_CONTROLLER")}});
    const model::KeyCombo combo = model::parse_key_combo(key);
    std::optional<int> code;
    // There is a lookup from code to name but none used here for the way back, so the codes are
    // tried in turn. The loop stops at the first match, so the lowest code wins if two share a
    // name.
    for (int c = 0; c < 256 && !code; ++c)
        if (auto name = rest::key_name_from_code(c); name && base::ascii_iequal(*name, combo.key)) code = c;
    if (!code) return std::nullopt;
    KiwiArray codes;
    // Modifiers come before the key itself, in this fixed order. Shift and Ctrl held together give
    // 16, 17 and then the key's own code.
    if (combo.modifiers.shift) codes.push_back(fig_int(16));
    if (combo.modifiers.ctrl) codes.push_back(fig_int(17));
    if (combo.modifiers.alt) codes.push_back(fig_int(18));
    if (combo.modifiers.meta) codes.push_back(fig_int(91));
    codes.push_back(fig_int(*code));
    return fig_object({{"keyCodes", KiwiValue{std::move(codes)}}, {"triggerDevice", fig_enum("KEYBOARD")}});
}

// Picks the format's name for a transition. The three kinds without a direction are answered
// first; the other five are looked up by kind and direction.
std::string_view transition_name(const model::Transition& t) {
    // A row is a kind and a column is a direction of travel. The first column moves left, which is
    // why it holds both "from right" and "out to left"; the others move right, up and down.
    static constexpr std::array<std::array<std::string_view, 4>, 5> kDirectional = {{
        {"MOVE_FROM_RIGHT", "MOVE_FROM_LEFT", "MOVE_FROM_BOTTOM", "MOVE_FROM_TOP"},
        {"MOVE_OUT_TO_LEFT", "MOVE_OUT_TO_RIGHT", "MOVE_OUT_TO_TOP", "MOVE_OUT_TO_BOTTOM"},
        {"PUSH_FROM_RIGHT", "PUSH_FROM_LEFT", "PUSH_FROM_BOTTOM", "PUSH_FROM_TOP"},
        {"SLIDE_FROM_RIGHT", "SLIDE_FROM_LEFT", "SLIDE_FROM_BOTTOM", "SLIDE_FROM_TOP"},
        {"SLIDE_OUT_TO_LEFT", "SLIDE_OUT_TO_RIGHT", "SLIDE_OUT_TO_TOP", "SLIDE_OUT_TO_BOTTOM"},
    }};
    if (std::holds_alternative<model::Instant>(t)) return "INSTANT_TRANSITION";
    if (std::holds_alternative<model::Dissolve>(t)) return "DISSOLVE";
    if (std::holds_alternative<model::SmartAnimate>(t)) return "SMART_ANIMATE";
    const auto dir = model::transition_direction(t).value_or(model::Direction::left);
    // The variant must list the three kinds above first and then the directional ones in row
    // order. Index 5 gives row 2, so direction value 1 there is PUSH_FROM_LEFT.
    return kDirectional[(t.index() - 3) % 5][static_cast<std::size_t>(dir) % 4];
}

// Builds the part shared by actions that lead to another node; navigation tells them apart.
// Returns nothing if the destination has no GUID in this export, since the link would have no
// target.
std::optional<KiwiValue> write_fig_navigation(FigExporter& ex, const model::Interaction& interaction,
                                              model::NodeId dest, std::string_view navigation) {
    auto local = ex.guid_of(dest);
    if (!local) {
        add_export_note(ex, "prototype actions whose destination isn't written were left out");
        return std::nullopt;
    }
    static constexpr std::array<std::string_view, 13> kEasings = {
        "LINEAR",         "IN_CUBIC",         "OUT_CUBIC",     "INOUT_CUBIC", "IN_BACK_CUBIC",
        "OUT_BACK_CUBIC", "INOUT_BACK_CUBIC", "GENTLE_SPRING", "OUT_CUBIC",   "OUT_CUBIC",
        "OUT_CUBIC",      "CUSTOM_CUBIC",     "OUT_CUBIC"};
    const std::size_t easing = interaction.easing.index();
    if (easing == 8 || easing == 9 || easing == 10 || easing == 12)
        add_export_note(ex, "spring animations other than Gentle were written as ease out");
    KiwiObject o = fig_fields({{"transitionNodeID", fig_guid(1, *local)},
                               {"connectionType", fig_enum("INTERNAL_NODE")},
                               {"navigationType", fig_enum(navigation)},
                               {"transitionType", fig_enum(transition_name(interaction.transition))},
                               {"transitionDuration", fig_float(interaction.duration_ms / 1000.0)},
                               {"easingType", fig_enum(kEasings[easing % 13])}});
    // The four numbers are the two control points in the order x1, y1, x2, y2.
    if (const auto* b = std::get_if<model::CustomBezier>(&interaction.easing))
        add_fig_field(
            o, "easingFunction",
            KiwiValue{KiwiArray{fig_float(b->x1), fig_float(b->y1), fig_float(b->x2), fig_float(b->y2)}});
    return fig_object(std::move(o));
}

// Turns one action into an object, or nothing if it can't be written. Kinds that lead to a node
// share write_fig_navigation and add their own fields to its result.
std::optional<KiwiValue> write_action(FigExporter& ex, const model::Interaction& interaction,
                                      const model::Action& a) {
    return std::visit(
        [&](const auto& k) -> std::optional<KiwiValue> {
            using K = std::decay_t<decltype(k)>;
            // Adds a field to an action that was written and passes an empty result through, so a
            // missing destination needs no check at the call.
            auto extend = [](std::optional<KiwiValue> v, Entry e) {
                if (v) std::get<KiwiObject>(v->v).push_back(std::move(e));
                return v;
            };
            if constexpr (std::is_same_v<K, model::Navigate>) {
                return extend(write_fig_navigation(ex, interaction, k.dest, "NAVIGATE"),
                              {"transitionPreserveScroll", fig_bool(k.preserve_scroll)});
            } else if constexpr (std::is_same_v<K, model::Back>) {
                return fig_object({{"connectionType", fig_enum("BACK")}});
            } else if constexpr (std::is_same_v<K, model::ScrollTo>) {
                if (!(k.offset.x == 0) || !(k.offset.y == 0))
                    add_export_note(ex, "scroll-to offsets were left out");
                return write_fig_navigation(ex, interaction, k.dest, "SCROLL_TO");
            } else if constexpr (std::is_same_v<K, model::OpenOverlay>) {
                auto v = write_fig_navigation(ex, interaction, k.dest, "OVERLAY");
                // The offset has a meaning just for manual placement, so it is left out for the
                // other positions even if the model holds one.
                if (v && k.position == model::OverlayPosition::manual && k.offset)
                    std::get<KiwiObject>(v->v).push_back(
                        {"overlayRelativePosition", fig_vector_value(k.offset->x, k.offset->y)});
                return v;
            } else if constexpr (std::is_same_v<K, model::SwapOverlay>) {
                return write_fig_navigation(ex, interaction, k.dest, "SWAP");
            } else if constexpr (std::is_same_v<K, model::CloseOverlay>) {
                return fig_object({{"connectionType", fig_enum("CLOSE")}});
            } else if constexpr (std::is_same_v<K, model::OpenUrl>) {
                return fig_object(
                    {{"connectionType", fig_enum("URL")}, {"connectionURL", fig_str_value(k.url)}});
            } else if constexpr (std::is_same_v<K, model::ChangeTo>) {
                return write_fig_navigation(ex, interaction, k.dest, "SWAP_STATE");
            } else {
                // Conditionals end here with the actions inside them, though collect_fig_overlays
                // still looks into their blocks.
                add_export_note(ex, "variable and conditional prototype actions were left out");
                return std::nullopt;
            }
        },
        a.kind);
}

// Writes the trigger as an event and then the actions. An interaction left without actions is not
// written at all, but the notes raised on the way stay.
std::optional<KiwiValue> write_interaction(FigExporter& ex, const model::Interaction& interaction) {
    static constexpr std::array<std::string_view, 10> kTriggers = {
        "ON_CLICK",  "ON_HOVER",   "ON_PRESS", "DRAG",          "MOUSE_IN",
        "MOUSE_OUT", "MOUSE_DOWN", "MOUSE_UP", "AFTER_TIMEOUT", "ON_KEY_DOWN"};
    KiwiObject event =
        fig_fields({{"interactionType", fig_enum(kTriggers[interaction.trigger.index() % 10])}});
    const std::size_t t = interaction.trigger.index();
    if (const auto* delay = std::get_if<model::AfterDelay>(&interaction.trigger)) {
        // The model counts milliseconds and the format seconds, so 800 becomes 0.8.
        add_fig_field(event, "transitionTimeout", fig_float(delay->ms / 1000.0));
    } else if (t >= 4 && t <= 7) {
        // Places 4 to 7 are the four mouse triggers, which take their delay from the interaction
        // itself. It is capped at ten minutes: 1500 gives 1.5 and 900000 gives 600. A delay of
        // zero writes no field.
        const double d = std::min<std::uint32_t>(interaction.delay_ms, 600000) / 1000.0;
        if (d > 0) add_fig_field(event, "transitionTimeout", fig_float(d));
    } else if (const auto* key = std::get_if<model::KeyPress>(&interaction.trigger)) {
        auto trigger = key_trigger(key->key);
        if (!trigger) {
            add_export_note(ex, "key triggers on keys the format has no code for were left out");
            return std::nullopt;
        }
        add_fig_field(event, "keyTrigger", std::move(*trigger));
    }
    KiwiArray actions;
    for (const auto& a : interaction.actions)
        if (auto v = write_action(ex, interaction, a)) actions.push_back(std::move(*v));
    if (actions.empty()) return std::nullopt;
    return fig_object({{"event", fig_object(std::move(event))}, {"actions", KiwiValue{std::move(actions)}}});
}

}  // namespace

// Appends to f and leaves out what is at its default, such as no overflow or a layer that simply
// scrolls along. The flows and overlays of the exporter are read by layer id, so both must be
// filled beforehand.
void write_fig_prototype_fields(FigExporter& ex, const Node& layer, KiwiObject& f) {
    KiwiArray interactions;
    for (const auto& interaction : layer.interactions)
        if (auto v = write_interaction(ex, interaction)) interactions.push_back(std::move(*v));
    if (!interactions.empty()) add_fig_field(f, "prototypeInteractions", KiwiValue{std::move(interactions)});
    switch (layer.overflow) {
        case model::Overflow::horizontal:
            add_fig_field(f, "scrollDirection", fig_enum("HORIZONTAL"));
            break;
        case model::Overflow::vertical:
            add_fig_field(f, "scrollDirection", fig_enum("VERTICAL"));
            break;
        case model::Overflow::both:
            add_fig_field(f, "scrollDirection", fig_enum("BOTH"));
            break;
        case model::Overflow::none:
            break;
    }
    if (layer.scroll_position == model::ScrollPosition::fixed)
        add_fig_field(f, "scrollBehavior", fig_enum("FIXED_WHEN_CHILD_OF_SCROLLING_FRAME"));
    else if (layer.scroll_position == model::ScrollPosition::sticky)
        add_fig_field(f, "scrollBehavior", fig_enum("STICKY_SCROLLS"));
    // The flow's entry is a pair with the position first and the name second.
    if (auto it = ex.flows.find(layer.id); it != ex.flows.end())
        add_fig_field(f, "prototypeStartingPoint",
                      fig_object({{"name", fig_str_value(it->second.second)},
                                  {"position", fig_str_value(fig_position(it->second.first))}}));
    if (auto it = ex.overlays.find(layer.id); it != ex.overlays.end()) {
        static constexpr std::array<std::string_view, 8> kPositions = {
            "CENTER",      "TOP_LEFT",      "TOP_CENTER",   "TOP_RIGHT",
            "BOTTOM_LEFT", "BOTTOM_CENTER", "BOTTOM_RIGHT", "MANUAL"};
        const FigOverlay& o = it->second;
        add_fig_field(f, "overlayPositionType",
                      fig_enum(kPositions[static_cast<std::size_t>(o.position) % 8]));
        add_fig_field(f, "overlayBackgroundInteraction",
                      fig_enum(o.close_on_outside ? "CLOSE_ON_CLICK_OUTSIDE" : "NONE"));
        // Both cases write the appearance; an overlay without a background says so with type NONE.
        if (o.background)
            add_fig_field(f, "overlayBackgroundAppearance",
                          fig_object({{"backgroundType", fig_enum("SOLID_COLOR")},
                                      {"backgroundColor", fig_color_value(*o.background)}}));
        else
            add_fig_field(f, "overlayBackgroundAppearance",
                          fig_object({{"backgroundType", fig_enum("NONE")}}));
    }
}

// Records, for each frame this node opens as an overlay, the settings it is opened with. Nested
// conditionals are walked with an explicit stack instead of recursion. The stack holds pointers
// into the node's action lists, so the node must not change during the walk.
void collect_fig_overlays(FigExporter& ex, const Node& node) {
    struct Item {
        const std::vector<model::Action>* actions;
        int level;
    };
    for (const auto& interaction : node.interactions) {
        std::vector<Item> stack{{&interaction.actions, 0}};
        while (!stack.empty()) {
            // The item is copied before the pop, because the pushes below may move the stack's
            // storage.
            const Item item = stack.back();
            stack.pop_back();
            for (const auto& a : *item.actions) {
                if (const auto* open = std::get_if<model::OpenOverlay>(&a.kind)) {
                    const FigOverlay settings{open->position, open->close_on_outside, open->background};
                    // The first settings seen for a frame stay. Actions standing directly in a
                    // list are seen before those inside its conditionals, so a plain open wins
                    // over a nested one even when it comes later.
                    auto [it, fresh] = ex.overlays.try_emplace(open->dest, settings);
                    if (!fresh && !(it->second == settings))
                        add_export_note(ex, "overlays opened with different settings keep the first one's");
                } else if (const auto* c = std::get_if<model::Conditional>(&a.kind);
                           c != nullptr && item.level < 16) {
                    // Pushing in reverse lets the blocks of a conditional come off the stack in
                    // their own order. Conditionals at levels 0 to 15 are opened, so lists are
                    // read down to level 16 and no deeper.
                    for (auto b = c->blocks.rbegin(); b != c->blocks.rend(); ++b)
                        stack.push_back({&b->actions, item.level + 1});
                }
            }
        }
    }
}

}  // namespace brendosta::format::fig
