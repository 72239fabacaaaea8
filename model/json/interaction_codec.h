#pragma once
// Prototype interactions in JSON: the interaction record with its trigger, transition (and its direction)
// and easing, and a layer's two scroll settings. Triggers and transitions are tagged by "type" inside
// their object (or given as [name, fields...]); easings and directions are names, the two custom easings
// a one-key object holding their parameters.
//
// Read from a value tree (command parameters, change batches), buffered content and document text; the
// sources differ only as the frame's engines do: a tag read from buffered content may be the variant's
// index, a surplus array element reads "fewer elements in array" from a tree, "{n} elements in sequence"
// from buffered content and "trailing characters" from text, and text errors carry their position.

#include <string>
#include <vector>

#include "json/json_fwd.h"

#include "json/buffered.h"
#include "json/errors.h"
#include "json/text_reader.h"
#include "model/easing.h"
#include "model/json/frame.h"
#include "model/node.h"
#include "model/prototype.h"

namespace brendosta::json {
class JsonWriter;
}

namespace brendosta::model::json {

#define BRENDOSTA_MODEL_JSON_CODEC(Name, Type)                          \
    struct Name {                                                       \
        using Value = Type;                                             \
        static CodecResult<Type> from_value(const Json& v);             \
        static CodecResult<Type> from_buffered(const BufferedValue& v); \
        static CodecResult<Type> from_text(TextReader& r);              \
    }

BRENDOSTA_MODEL_JSON_CODEC(TriggerCodec, Trigger);        // "internally tagged enum Trigger"
BRENDOSTA_MODEL_JSON_CODEC(TransitionCodec, Transition);  // "internally tagged enum Transition"
BRENDOSTA_MODEL_JSON_CODEC(DirectionCodec, Direction);    // a unit enumeration
BRENDOSTA_MODEL_JSON_CODEC(EasingCodec, Easing);          // a name, or a one-key object
BRENDOSTA_MODEL_JSON_CODEC(CustomBezierCodec, CustomBezier);
BRENDOSTA_MODEL_JSON_CODEC(CustomSpringCodec, CustomSpring);
BRENDOSTA_MODEL_JSON_CODEC(InteractionCodec, Interaction);  // "struct Interaction"
BRENDOSTA_MODEL_JSON_CODEC(InteractionListCodec, std::vector<Interaction>);
BRENDOSTA_MODEL_JSON_CODEC(OverflowCodec, Overflow);
BRENDOSTA_MODEL_JSON_CODEC(ScrollPositionCodec, ScrollPosition);

#undef BRENDOSTA_MODEL_JSON_CODEC

// Value-tree readers by their command-side names.
inline CodecResult<Trigger> trigger_from_value(const Json& v) {
    return TriggerCodec::from_value(v);
}
inline CodecResult<Transition> transition_from_value(const Json& v) {
    return TransitionCodec::from_value(v);
}
inline CodecResult<Easing> easing_from_value(const Json& v) {
    return EasingCodec::from_value(v);
}
inline CodecResult<Interaction> interaction_from_value(const Json& v) {
    return InteractionCodec::from_value(v);
}
inline CodecResult<std::vector<Interaction>> interaction_list_from_value(const Json& v) {
    return InteractionListCodec::from_value(v);
}
inline CodecResult<Overflow> overflow_from_value(const Json& v) {
    return OverflowCodec::from_value(v);
}
inline CodecResult<ScrollPosition> scroll_position_from_value(const Json& v) {
    return ScrollPositionCodec::from_value(v);
}
// Document text: one value each, the reader left after it.
inline CodecResult<Interaction> deserialize_interaction(TextReader& r) {
    return InteractionCodec::from_text(r);
}
inline CodecResult<std::vector<Interaction>> deserialize_interaction_list(TextReader& r) {
    return InteractionListCodec::from_text(r);
}

// Value trees (keys in byte order). A trigger or transition is an object holding "type" and its fields
// (a direction always, also `left`); an easing is its name, or {"customBezier": {x1, y1, x2, y2}} and
// {"customSpring": {mass, stiffness, damping}}; an interaction leaves out "delay_ms" when it is 0.
Json trigger_to_value(const Trigger& t);
Json transition_to_value(const Transition& t);
Json direction_to_value(Direction d);
Json easing_to_value(const Easing& e);
Json interaction_to_value(const Interaction& i);
Json interaction_list_to_value(const std::vector<Interaction>& list);
Json overflow_to_value(Overflow o);
Json scroll_position_to_value(ScrollPosition s);

// Compact document text with the same keys and omissions, keys in declaration order ("type" first).
void serialize_trigger(JsonWriter& w, const Trigger& t);
void serialize_transition(JsonWriter& w, const Transition& t);
void serialize_direction(JsonWriter& w, Direction d);
void serialize_easing(JsonWriter& w, const Easing& e);
void serialize_interaction(JsonWriter& w, const Interaction& i);
void serialize_interaction_list(JsonWriter& w, const std::vector<Interaction>& list);
void serialize_overflow(JsonWriter& w, Overflow o);
void serialize_scroll_position(JsonWriter& w, ScrollPosition s);

}  // namespace brendosta::model::json
