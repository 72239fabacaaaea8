#pragma once
// Comment threads in JSON: Comment, Message and Reaction, read from a value tree, buffered content and
// text by the frame's engines and written to value trees and compact text.
//
// A thread is an object only. Its first message has no key of its own: `author`, `text`, `created`,
// `edited` and `reactions` sit among the thread's own keys (`id`, `page`, `x`, `y`, `anchor`, `resolved`,
// `replies`, `read_by`). The own keys are read as they come; every other entry is kept, and the first
// message is read from the kept entries once the object has ended. So a thread missing `id` reports `id`
// before a missing `author`, and a message key given twice is refused only after the closing brace (in
// text, at the place just after it), while an own key given twice is refused at its second occurrence.
//
// A message (a reply) and a reaction are an object or the array of their fields in declaration order:
// [author, text, created, edited, reactions] ("struct Message with 5 elements", author and text needed)
// and [emoji, users] ("struct Reaction with 2 elements"). Only form is checked: a page, anchor or user
// name need not exist.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json_fwd.h"

#include "json/buffered.h"
#include "json/errors.h"
#include "json/text_reader.h"
#include "model/comments.h"
#include "model/json/frame.h"

namespace brendosta::json {
class JsonWriter;
}

namespace brendosta::model::json {

struct ReactionCodec {  // "struct Reaction"
    using Value = Reaction;
    static CodecResult<Reaction> from_value(const Json& v);
    static CodecResult<Reaction> from_buffered(const BufferedValue& v);
    static CodecResult<Reaction> from_text(TextReader& r);
};

struct MessageCodec {  // "struct Message"
    using Value = Message;
    static CodecResult<Message> from_value(const Json& v);
    static CodecResult<Message> from_buffered(const BufferedValue& v);
    static CodecResult<Message> from_text(TextReader& r);
};

struct CommentCodec {  // "struct Comment"
    using Value = Comment;
    static CodecResult<Comment> from_value(const Json& v);
    static CodecResult<Comment> from_buffered(const BufferedValue& v);
    static CodecResult<Comment> from_text(TextReader& r);
};

// --- Value trees -------------------------------------------------------------------------------------

CodecResult<Reaction> reaction_from_value(const Json& v);
CodecResult<Message> message_from_value(const Json& v);
CodecResult<Comment> comment_from_value(const Json& v);

// A reaction always has both keys; a message leaves out `edited` when 0 and `reactions` when empty.
Json reaction_to_value(const Reaction& r);
Json message_to_value(const Message& m);
// The message's keys written into `object` (the thread's object under way).
void message_into_object(Json& object, const Message& m);
// `anchor` null when none; `x`, `y` null when not finite; `read_by` left out when none.
Json comment_to_value(const Comment& c);

// Which own key of a thread `key` is (0 `id` ... 7 `read_by`), none for a key kept for the first message;
// which message field (0 `author` ... 4 `reactions`), none for another key. Exact, case-sensitive.
std::optional<std::size_t> comment_field_from_str(std::string_view key);
std::optional<std::size_t> message_field_from_str(std::string_view key);

// --- Buffered content --------------------------------------------------------------------------------

// The message field a key of a thread's kept entries selects (0 `author` ... 4 `reactions`), none for a
// key of no message field; a key kind that cannot name a field is "field identifier".
CodecResult<std::optional<std::size_t>> message_key_from_content(const BufferedValue& key);
CodecResult<Reaction> reaction_from_content(const BufferedValue& v);
// The first message of a thread from the entries its reader kept, in the order met: a message key met
// twice is "duplicate field", then `author` before `text` when missing; other keys are ignored.
CodecResult<Message> message_from_flat_entries(BufferedValue::Map&& kept);
CodecResult<std::vector<Reaction>> reactions_from_buffered(const BufferedValue& v);
CodecResult<std::vector<std::string>> texts_from_buffered(const BufferedValue& v);

// --- Document text -----------------------------------------------------------------------------------

inline CodecResult<Comment> deserialize_comment(TextReader& r) {
    return CommentCodec::from_text(r);
}
inline CodecResult<Message> deserialize_message(TextReader& r) {
    return MessageCodec::from_text(r);
}
inline CodecResult<Reaction> deserialize_reaction(TextReader& r) {
    return ReactionCodec::from_text(r);
}
// Arrays only ("a sequence"), in file order.
CodecResult<std::vector<Comment>> deserialize_comment_list(TextReader& r);
CodecResult<std::vector<Message>> deserialize_message_list(TextReader& r);
CodecResult<std::vector<Reaction>> deserialize_reaction_list(TextReader& r);

// Compact text, keys in declaration order with the first message's keys after `anchor`, under the same
// omission tests as the value trees. A coordinate that is not finite is written as 0.
void serialize_comment(::brendosta::json::JsonWriter& w, const Comment& c);
void serialize_message(::brendosta::json::JsonWriter& w, const Message& m);
void serialize_reaction(::brendosta::json::JsonWriter& w, const Reaction& r);
// The document's threads as an array, in list order.
void serialize_comment_list(::brendosta::json::JsonWriter& w, const CommentList& comments);

}  // namespace brendosta::model::json
