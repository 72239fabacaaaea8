#pragma once
// Prototype actions in JSON: the eleven actions, tagged by "type" inside their object (or given as
// [name, fields...]), the overlay position (a name) and the blocks of a conditional action. Actions and
// blocks nest through conditional actions; the frame's nesting bound holds in every source, so a deep
// nesting from a peer or a file fails as an ordinary reading error.
//
// Read from a value tree, buffered content and document text. An action met in a tree or in the text
// takes only a name as its tag; one read from buffered content, as every action inside a conditional
// block is, also takes the variant's index. A set-variable value is kept as the JSON it was given.

#include <vector>

#include "json/json_fwd.h"

#include "json/buffered.h"
#include "json/errors.h"
#include "json/text_reader.h"
#include "model/json/frame.h"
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

BRENDOSTA_MODEL_JSON_CODEC(ActionCodec, Action);  // "internally tagged enum Action"
BRENDOSTA_MODEL_JSON_CODEC(ActionListCodec, std::vector<Action>);
BRENDOSTA_MODEL_JSON_CODEC(OverlayPositionCodec, OverlayPosition);    // a unit enumeration
BRENDOSTA_MODEL_JSON_CODEC(ConditionalBlockCodec, ConditionalBlock);  // "struct ConditionalBlock"
BRENDOSTA_MODEL_JSON_CODEC(ConditionalBlockListCodec, std::vector<ConditionalBlock>);

#undef BRENDOSTA_MODEL_JSON_CODEC

inline CodecResult<Action> action_from_value(const Json& v) {
    return ActionCodec::from_value(v);
}
inline CodecResult<Action> action_from_content(const BufferedValue& v) {
    return ActionCodec::from_buffered(v);
}
inline CodecResult<std::vector<Action>> action_list_from_value(const Json& v) {
    return ActionListCodec::from_value(v);
}
inline CodecResult<std::vector<Action>> action_list_from_content(const BufferedValue& v) {
    return ActionListCodec::from_buffered(v);
}
inline CodecResult<ConditionalBlock> conditional_block_from_content(const BufferedValue& v) {
    return ConditionalBlockCodec::from_buffered(v);
}
inline CodecResult<std::vector<ConditionalBlock>> conditional_block_list_from_content(
    const BufferedValue& v) {
    return ConditionalBlockListCodec::from_buffered(v);
}
inline CodecResult<Action> deserialize_action(TextReader& r) {
    return ActionCodec::from_text(r);
}
inline CodecResult<std::vector<Action>> deserialize_action_list(TextReader& r) {
    return ActionListCodec::from_text(r);
}
inline CodecResult<ConditionalBlock> deserialize_conditional_block(TextReader& r) {
    return ConditionalBlockCodec::from_text(r);
}

// Value trees (keys in byte order): "type" and the action's fields, leaving out a false
// "preserve_scroll", a scroll offset of (0, 0), an absent overlay offset and an absent expression; an
// absent overlay background is null. A block leaves out an absent condition.
Json action_to_value(const Action& a);
Json action_list_to_value(const std::vector<Action>& list);
Json overlay_position_to_value(OverlayPosition p);
Json conditional_block_to_value(const ConditionalBlock& b);

// Compact document text with the same keys and omissions, keys in declaration order ("type" first).
void serialize_action(JsonWriter& w, const Action& a);
void serialize_action_list(JsonWriter& w, const std::vector<Action>& list);
void serialize_overlay_position(JsonWriter& w, OverlayPosition p);
void serialize_conditional_block(JsonWriter& w, const ConditionalBlock& b);

}  // namespace brendosta::model::json
