/*
 * Declares, as compile-time tables, how triggers, transitions, easings, interactions and the two
 * scroll enumerations are read from JSON, and writes the same values out by hand in two forms:
 * value trees and compact text. The tables feed the public codecs through the binding lines in the
 * middle, so the reading logic itself lives in the shared codec templates. Each `_to_value`
 * function has a `serialize_` twin, and the two must keep the same keys and omissions. Variant
 * names are looked up by `index()`, so the alternatives of each variant, its name array and its
 * `kVariants` list have to stay in one order.
 */
#include "model/json/interaction_codec.h"

#include <cmath>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "json/name_table.h"
#include "json/plain_enum.h"
#include "json/record.h"
#include "json/scalars.h"
#include "json/tagged.h"
#include "json/value.h"
#include "json/writer.h"
#include "model/json/action_codec.h"
#include "model/json/enums.h"

namespace brendosta::model::json {

namespace {

// --- Triggers ------------------------------------------------------------------------------------------

struct AfterDelayBody : RecordCodec<AfterDelayBody, AfterDelay> {
    static constexpr FieldDesc kFields[] = {field<&AfterDelay::ms, U32Codec>("ms", Presence::Required)};
    static constexpr RecordDesc kRecord{"struct variant Trigger::AfterDelay", kFields};
};

struct KeyPressBody : RecordCodec<KeyPressBody, KeyPress> {
    static constexpr FieldDesc kFields[] = {field<&KeyPress::key, TextCodec>("key", Presence::Required)};
    static constexpr RecordDesc kRecord{"struct variant Trigger::KeyPress", kFields};
};

// An entry's position in `kVariants` is its variant index: eight unit triggers fill 0 to 7, so
// AfterDelay is given 8 and KeyPress 9. Inserting a trigger before them means renumbering both.
struct TriggerTagged : TaggedCodec<TriggerTagged, Trigger> {
    static constexpr std::string_view kTypeName = "Trigger";
    static constexpr TaggedDesc kTagged{"type", &kTriggerTable, "internally tagged enum Trigger"};
    static constexpr VariantBody<Trigger> kVariants[] = {
        unit_variant<Trigger>("OnClick"),
        unit_variant<Trigger>("OnHover"),
        unit_variant<Trigger>("OnPress"),
        unit_variant<Trigger>("OnDrag"),
        unit_variant<Trigger>("MouseEnter"),
        unit_variant<Trigger>("MouseLeave"),
        unit_variant<Trigger>("MouseDown"),
        unit_variant<Trigger>("MouseUp"),
        body_variant<Trigger, 8, AfterDelayBody>("AfterDelay"),
        body_variant<Trigger, 9, KeyPressBody>("KeyPress"),
    };
};
// Compares counts only. Two entries swapped within the list still pass here, so their order needs
// checking against the name array by eye.
static_assert(std::size(TriggerTagged::kVariants) == kTriggerNames.size());

// --- Transitions ---------------------------------------------------------------------------------------

using DirectionUnit = UnitEnumCodec<Direction, kDirectionTable>;

// Chosen per type at compile time. A type without a branch runs off the end, which is no constant
// expression, so `kRecord` of a new directional transition fails to compile until its text is
// added here.
template <class T>
constexpr std::string_view directional_expected() {
    if constexpr (std::is_same_v<T, MoveIn>) return "struct variant Transition::MoveIn";
    if constexpr (std::is_same_v<T, MoveOut>) return "struct variant Transition::MoveOut";
    if constexpr (std::is_same_v<T, Push>) return "struct variant Transition::Push";
    if constexpr (std::is_same_v<T, SlideIn>) return "struct variant Transition::SlideIn";
    if constexpr (std::is_same_v<T, SlideOut>) return "struct variant Transition::SlideOut";
}

// The five sliding transitions: a direction, `left` when absent.
template <class T>
struct DirectionalBody : RecordCodec<DirectionalBody<T>, T> {
    // No presence is passed, unlike the Required parameters of the other bodies; that is what
    // allows the key to be missing.
    static constexpr FieldDesc kFields[] = {field<&T::direction, DirectionUnit>("direction")};
    static constexpr RecordDesc kRecord{directional_expected<T>(), kFields};
};

// The three transitions without a direction hold indices 0 to 2, and the directional ones follow
// at 3 to 7, all sharing one body template that differs only in its value type and expected text.
struct TransitionTagged : TaggedCodec<TransitionTagged, Transition> {
    static constexpr std::string_view kTypeName = "Transition";
    static constexpr TaggedDesc kTagged{"type", &kTransitionTable, "internally tagged enum Transition"};
    static constexpr VariantBody<Transition> kVariants[] = {
        unit_variant<Transition>("Instant"),
        unit_variant<Transition>("Dissolve"),
        unit_variant<Transition>("SmartAnimate"),
        body_variant<Transition, 3, DirectionalBody<MoveIn>>("MoveIn"),
        body_variant<Transition, 4, DirectionalBody<MoveOut>>("MoveOut"),
        body_variant<Transition, 5, DirectionalBody<Push>>("Push"),
        body_variant<Transition, 6, DirectionalBody<SlideIn>>("SlideIn"),
        body_variant<Transition, 7, DirectionalBody<SlideOut>>("SlideOut"),
    };
};
static_assert(std::size(TransitionTagged::kVariants) == kTransitionNames.size());

// --- Easings -------------------------------------------------------------------------------------------

// Every parameter is required: a curve without one of them means nothing.
struct CustomBezierBody : RecordCodec<CustomBezierBody, CustomBezier> {
    static constexpr FieldDesc kFields[] = {
        field<&CustomBezier::x1, F64Codec>("x1", Presence::Required),
        field<&CustomBezier::y1, F64Codec>("y1", Presence::Required),
        field<&CustomBezier::x2, F64Codec>("x2", Presence::Required),
        field<&CustomBezier::y2, F64Codec>("y2", Presence::Required),
    };
    // EasingPlain reuses this text through `kRecord.expected`, so a change here also reaches the
    // variant entry.
    static constexpr RecordDesc kRecord{"struct variant Easing::CustomBezier", kFields};
};

struct CustomSpringBody : RecordCodec<CustomSpringBody, CustomSpring> {
    static constexpr FieldDesc kFields[] = {
        field<&CustomSpring::mass, F64Codec>("mass", Presence::Required),
        field<&CustomSpring::stiffness, F64Codec>("stiffness", Presence::Required),
        field<&CustomSpring::damping, F64Codec>("damping", Presence::Required),
    };
    static constexpr RecordDesc kRecord{"struct variant Easing::CustomSpring", kFields};
};

// Unit entries carry no name, so position alone ties them to the easing names: eleven units take 0
// to 10, then the bezier is 11 and the spring 12. A new unit easing placed before those two shifts
// both numbers.
struct EasingPlain : PlainEnumCodec<EasingPlain, Easing> {
    static constexpr const NameTable& kNames = kEasingTable;
    static constexpr PlainVariant<Easing> kVariants[] = {
        plain_unit<Easing>(),
        plain_unit<Easing>(),
        plain_unit<Easing>(),
        plain_unit<Easing>(),
        plain_unit<Easing>(),
        plain_unit<Easing>(),
        plain_unit<Easing>(),
        plain_unit<Easing>(),
        plain_unit<Easing>(),
        plain_unit<Easing>(),
        plain_unit<Easing>(),
        plain_struct<Easing, 11, CustomBezierBody>(CustomBezierBody::kRecord.expected),
        plain_struct<Easing, 12, CustomSpringBody>(CustomSpringBody::kRecord.expected),
    };
};
static_assert(std::size(EasingPlain::kVariants) == kEasingNames.size());

// --- Interactions --------------------------------------------------------------------------------------

// Only a missing key takes a default: a null trigger, transition, easing or duration is refused.
struct InteractionRecord : RecordCodec<InteractionRecord, Interaction> {
    // `actions` is the one key an interaction cannot omit. The camel-case spellings of the two
    // millisecond fields appear only in this table; both writers emit the snake-case ones.
    static constexpr FieldDesc kFields[] = {
        field<&Interaction::trigger, TriggerCodec>("trigger"),
        field<&Interaction::actions, ActionListCodec>("actions", Presence::Required),
        field<&Interaction::transition, TransitionCodec>("transition"),
        field<&Interaction::duration_ms, U32Codec>("duration_ms", Presence::Defaulted, "durationMs"),
        field<&Interaction::easing, EasingCodec>("easing"),
        field<&Interaction::delay_ms, U32Codec>("delay_ms", Presence::Defaulted, "delayMs"),
    };
    static constexpr RecordDesc kRecord{"struct Interaction", kFields};
};

using Interactions = ListCodec<InteractionCodec>;
using OverflowUnit = UnitEnumCodec<Overflow, kOverflowTable>;
using ScrollPositionUnit = UnitEnumCodec<ScrollPosition, kScrollPositionTable>;

}  // namespace

// InteractionRecord and the list codec already name these codecs above, which works because the
// header declares them. The bindings stand outside the unnamed namespace because members of the
// header's structs cannot be defined inside it.
BRENDOSTA_JSON_CODEC_BY(TriggerCodec, TriggerTagged)
BRENDOSTA_JSON_CODEC_BY(TransitionCodec, TransitionTagged)
BRENDOSTA_JSON_CODEC_BY(DirectionCodec, DirectionUnit)
BRENDOSTA_JSON_CODEC_BY(EasingCodec, EasingPlain)
BRENDOSTA_JSON_CODEC_BY(CustomBezierCodec, CustomBezierBody)
BRENDOSTA_JSON_CODEC_BY(CustomSpringCodec, CustomSpringBody)
BRENDOSTA_JSON_CODEC_BY(InteractionCodec, InteractionRecord)
BRENDOSTA_JSON_CODEC_BY(InteractionListCodec, Interactions)
BRENDOSTA_JSON_CODEC_BY(OverflowCodec, OverflowUnit)
BRENDOSTA_JSON_CODEC_BY(ScrollPositionCodec, ScrollPositionUnit)

// --- Value trees --------------------------------------------------------------------------------------

namespace {

// An easing parameter that is not finite would be written as null, which its reader refuses: the
// parameter's default stands in.
Json parameter(double v, double if_not_finite) {
    // NaN and both infinities are replaced; a finite number passes unchanged, with no range check.
    return json_f64(std::isfinite(v) ? v : if_not_finite);
}

}  // namespace

Json trigger_to_value(const Trigger& t) {
    Json o = Json::object();
    o["type"] = std::string(kTriggerNames[t.index()]);
    // At most one of these two tests matches, and a unit trigger matches neither. A delay of 300
    // gives {"ms": 300, "type": "AfterDelay"}, a click just its "type".
    if (const auto* d = std::get_if<AfterDelay>(&t)) o["ms"] = json_uint(d->ms);
    if (const auto* k = std::get_if<KeyPress>(&t)) o["key"] = k->key;
    return o;
}

Json direction_to_value(Direction d) {
    return Json(std::string(base::name_of(d)));
}

Json transition_to_value(const Transition& t) {
    Json o = Json::object();
    o["type"] = std::string(kTransitionNames[t.index()]);
    // The key is skipped only when the transition has no direction at all; there is no comparison
    // with the default direction.
    if (auto d = transition_direction(t)) o["direction"] = direction_to_value(*d);
    return o;
}

Json easing_to_value(const Easing& e) {
    if (const auto* b = std::get_if<CustomBezier>(&e)) {
        // Built only to supply the fallback for each parameter, so the fallbacks follow the
        // struct's own defaults.
        const CustomBezier d;
        Json body = Json::object();
        body["x1"] = parameter(b->x1, d.x1);
        body["y1"] = parameter(b->y1, d.y1);
        body["x2"] = parameter(b->x2, d.x2);
        body["y2"] = parameter(b->y2, d.y2);
        Json o = Json::object();
        // The key is spelled out here and again in `serialize_easing`, not taken from
        // `kEasingNames`, so the two places must change together.
        o["customBezier"] = std::move(body);
        return o;
    }
    if (const auto* s = std::get_if<CustomSpring>(&e)) {
        const CustomSpring d;
        Json body = Json::object();
        body["mass"] = parameter(s->mass, d.mass);
        body["stiffness"] = parameter(s->stiffness, d.stiffness);
        body["damping"] = parameter(s->damping, d.damping);
        Json o = Json::object();
        o["customSpring"] = std::move(body);
        return o;
    }
    // Reached for indices 0 to 10 only, as both custom easings have returned. A further easing
    // with parameters needs its own branch above, or just its name would be written and the
    // parameters lost.
    return Json(std::string(kEasingNames[e.index()]));
}

Json interaction_to_value(const Interaction& i) {
    Json o = Json::object();
    o["trigger"] = trigger_to_value(i.trigger);
    // Set for an empty list too, because the reader requires the key.
    o["actions"] = action_list_to_value(i.actions);
    o["transition"] = transition_to_value(i.transition);
    o["duration_ms"] = json_uint(i.duration_ms);
    o["easing"] = easing_to_value(i.easing);
    // A reader that misses this key takes the field's default, so dropping 0 round-trips only
    // while `Interaction::delay_ms` defaults to 0. The duration has no such test: a duration of 0
    // is written as 0.
    if (i.delay_ms != 0) o["delay_ms"] = json_uint(i.delay_ms);
    return o;
}

Json interaction_list_to_value(const std::vector<Interaction>& list) {
    // Starting from an array makes an empty list come out as [] and not null.
    Json out = Json::array();
    for (const auto& i : list)
        out.push_back(interaction_to_value(i));
    return out;
}

Json overflow_to_value(Overflow o) {
    return Json(std::string(base::name_of(o)));
}

Json scroll_position_to_value(ScrollPosition s) {
    return Json(std::string(base::name_of(s)));
}

// --- Compact text -------------------------------------------------------------------------------------

void serialize_trigger(JsonWriter& w, const Trigger& t) {
    JsonObject o = w.object();
    // Fields go out in the order of these calls, so moving this line would move "type" from the
    // front; in the tree writer the order of assignments has no such effect.
    o.field("type", kTriggerNames[t.index()]);
    if (const auto* d = std::get_if<AfterDelay>(&t)) o.field("ms", d->ms);
    if (const auto* k = std::get_if<KeyPress>(&t)) o.field("key", k->key);
    o.end();
}

void serialize_direction(JsonWriter& w, Direction d) {
    w.value(d);
}

void serialize_transition(JsonWriter& w, const Transition& t) {
    JsonObject o = w.object();
    o.field("type", kTransitionNames[t.index()]);
    // Same condition as in `transition_to_value`, so both forms carry or omit the direction alike.
    if (auto d = transition_direction(t)) o.field("direction", *d);
    o.end();
}

void serialize_easing(JsonWriter& w, const Easing& e) {
    if (const auto* b = std::get_if<CustomBezier>(&e)) {
        const CustomBezier d;
        JsonObject o = w.object();
        // The inner object is opened on the outer one's key and must be ended first; nothing may
        // be written to the outer object in between.
        JsonObject body = o.key("customBezier").object();
        // The third argument is the same default that `easing_to_value` hands to `parameter`.
        body.field("x1", b->x1, d.x1);
        body.field("y1", b->y1, d.y1);
        body.field("x2", b->x2, d.x2);
        body.field("y2", b->y2, d.y2);
        body.end();
        o.end();
        // Without this return the bare easing name would follow the object as a second value.
        return;
    }
    if (const auto* s = std::get_if<CustomSpring>(&e)) {
        const CustomSpring d;
        JsonObject o = w.object();
        JsonObject body = o.key("customSpring").object();
        body.field("mass", s->mass, d.mass);
        body.field("stiffness", s->stiffness, d.stiffness);
        body.field("damping", s->damping, d.damping);
        body.end();
        o.end();
        return;
    }
    w.value(kEasingNames[e.index()]);
}

void serialize_interaction(JsonWriter& w, const Interaction& i) {
    JsonObject o = w.object();
    // `key` hands its writer to a nested function, which writes exactly one value there. Each key
    // must therefore be followed by its value before the next one is requested.
    serialize_trigger(o.key("trigger"), i.trigger);
    serialize_action_list(o.key("actions"), i.actions);
    serialize_transition(o.key("transition"), i.transition);
    o.field("duration_ms", i.duration_ms);
    serialize_easing(o.key("easing"), i.easing);
    // Must stay the same test as in `interaction_to_value`, or the two forms would disagree on a
    // zero delay.
    if (i.delay_ms != 0) o.field("delay_ms", i.delay_ms);
    o.end();
}

void serialize_interaction_list(JsonWriter& w, const std::vector<Interaction>& list) {
    // An element is opened for each interaction in list order; an empty list goes straight to
    // `end`.
    JsonArray a = w.array();
    for (const auto& i : list)
        serialize_interaction(a.element(), i);
    a.end();
}

// The enumeration goes to the writer as it is, whereas `overflow_to_value` looks up the name
// first; the scroll position below is split the same way.
void serialize_overflow(JsonWriter& w, Overflow o) {
    w.value(o);
}

void serialize_scroll_position(JsonWriter& w, ScrollPosition s) {
    w.value(s);
}

}  // namespace brendosta::model::json
