/*
 * Reads comment threads, messages and reactions through three field tables, and writes them back
 * either as value trees or through a JsonWriter. Reading a thread takes two steps: its own keys
 * are matched against the thread's table, then the entries left over are filtered by name and read
 * as the first message. Both writers put that message's keys straight into the thread's object,
 * which is what lets the reader find them again. The tree writer and the text writer are separate
 * code, so a new field or omission test has to go into both as well as into the table.
 */
#include "model/json/comment_codec.h"

#include <utility>

#include "json/record.h"
#include "json/scalars.h"
#include "json/value.h"
#include "json/writer.h"

namespace brendosta::model::json {

namespace {

struct ReactionRecord : RecordCodec<ReactionRecord, Reaction> {
    // Row order is part of the format, because a reaction may also be an array: in ["+1",["ann"]]
    // position 0 is the emoji and position 1 the users.
    static constexpr FieldDesc kFields[] = {
        field<&Reaction::emoji, TextCodec>("emoji", Presence::Required),
        field<&Reaction::users, ListCodec<TextCodec>>("users", Presence::Required),
    };
    static constexpr RecordDesc kRecord{"struct Reaction", kFields};
};

struct MessageRecord : RecordCodec<MessageRecord, Message> {
    // Row numbers are what message_field_from_str returns and what an index key selects, so moving
    // a row changes both as well as the array form. New optional fields go at the end.
    static constexpr FieldDesc kFields[] = {
        field<&Message::author, TextCodec>("author", Presence::Required),
        field<&Message::text, TextCodec>("text", Presence::Required),
        field<&Message::created, U64Codec>("created"),
        field<&Message::edited, U64Codec>("edited"),
        field<&Message::reactions, ListCodec<ReactionCodec>>("reactions"),
    };
    static constexpr RecordDesc kRecord{"struct Message", kFields};
};

// The thread's own keys; every other entry is kept for the first message.
struct CommentRecord : RecordCodec<CommentRecord, Comment> {
    // Replies go through MessageCodec and so may be objects or arrays, unlike the first message,
    // whose fields have no row here. Adding a row named like a message field would claim that key
    // and keep it from the first message.
    static constexpr FieldDesc kFields[] = {
        field<&Comment::id, U64Codec>("id", Presence::Required),
        field<&Comment::page, U64Codec>("page", Presence::Required),
        field<&Comment::x, F64Codec>("x", Presence::Required),
        field<&Comment::y, F64Codec>("y", Presence::Required),
        field<&Comment::anchor, OptCodec<U64Codec>>("anchor"),
        field<&Comment::resolved, BoolCodec>("resolved"),
        field<&Comment::replies, ListCodec<MessageCodec>>("replies"),
        field<&Comment::read_by, OptCodec<ListCodec<TextCodec>>>("read_by"),
    };
    // Keep is what gathers the unclaimed entries for read_flattened; without it the first message
    // would have nothing to be read from.
    static constexpr RecordDesc kRecord{"struct Comment", kFields, OtherKeys::Keep};

    // Takes over the kept entries and fills c.message only when they form a full message; a
    // failure here becomes the failure of the whole thread.
    static CodecResult<void> read_flattened(Comment& c, BufferedValue::Map&& kept) {
        auto m = message_from_flat_entries(std::move(kept));
        if (!m) return CodecFailure(std::move(m.error()));
        c.message = std::move(*m);
        return {};
    }
};

template <class T>
Json text_list(const std::vector<T>& list) {
    // Starting from an array makes an empty list come out as [] rather than as some other kind of
    // value.
    Json out = Json::array();
    for (const auto& s : list)
        out.push_back(s);
    return out;
}

// Works on an object the caller has opened and will end, so the same fields can go into a reply's
// own object or in among a thread's keys.
void write_message_fields(JsonObject& o, const Message& m) {
    o.field("author", m.author);
    o.field("text", m.text);
    o.field("created", m.created);
    // An edited value of 0 stands for no edit: with created 50 and edited 0, only created is
    // written.
    if (m.edited != 0) o.field("edited", m.edited);
    if (!m.reactions.empty()) {
        JsonArray a = o.key("reactions").array();
        for (const auto& r : m.reactions)
            serialize_reaction(a.element(), r);
        a.end();
    }
}

}  // namespace

// These tie the codecs declared in the header to the records above, which stay private to this
// source.
BRENDOSTA_JSON_CODEC_BY(ReactionCodec, ReactionRecord)
BRENDOSTA_JSON_CODEC_BY(MessageCodec, MessageRecord)
BRENDOSTA_JSON_CODEC_BY(CommentCodec, CommentRecord)

CodecResult<Reaction> reaction_from_value(const Json& v) {
    return ReactionCodec::from_value(v);
}
CodecResult<Message> message_from_value(const Json& v) {
    return MessageCodec::from_value(v);
}
CodecResult<Comment> comment_from_value(const Json& v) {
    return CommentCodec::from_value(v);
}

std::optional<std::size_t> comment_field_from_str(std::string_view key) {
    return CommentRecord::kRecord.field_index(key);
}
std::optional<std::size_t> message_field_from_str(std::string_view key) {
    return MessageRecord::kRecord.field_index(key);
}

// --- Buffered content --------------------------------------------------------------------------------

CodecResult<std::optional<std::size_t>> message_key_from_content(const BufferedValue& key) {
    const RecordDesc& desc = MessageRecord::kRecord;
    if (auto name = key.name()) return desc.field_index(*name);
    if (auto index = key.index()) {
        // The bound is checked before the cast. With five fields, index 4 selects reactions, while
        // 5 selects nothing and is not an error.
        if (*index >= desc.fields.size()) return std::optional<std::size_t>();
        return std::optional<std::size_t>(static_cast<std::size_t>(*index));
    }
    return de_invalid_type(describe(key), "field identifier");
}

CodecResult<Reaction> reaction_from_content(const BufferedValue& v) {
    return ReactionCodec::from_buffered(v);
}

CodecResult<Message> message_from_flat_entries(BufferedValue::Map&& kept) {
    // Only entries under a name are the message's: a key of another kind is passed over, never taken as
    // a field position.
    BufferedValue::Map named;
    named.reserve(kept.size());
    // Entries move across in input order with repeats left in, so MessageCodec still sees a second
    // "text" and can refuse it.
    for (auto& e : kept) {
        if (e.key.name()) named.push_back(std::move(e));
    }
    kept.clear();
    // Wrapping the entries as a map selects the object form. If no named entry was kept, the map
    // is empty and the read fails for the missing author.
    return MessageCodec::from_buffered(BufferedValue(std::move(named)));
}

CodecResult<std::vector<Reaction>> reactions_from_buffered(const BufferedValue& v) {
    return ListCodec<ReactionCodec>::from_buffered(v);
}

CodecResult<std::vector<std::string>> texts_from_buffered(const BufferedValue& v) {
    return ListCodec<TextCodec>::from_buffered(v);
}

// --- Document text -----------------------------------------------------------------------------------

CodecResult<std::vector<Comment>> deserialize_comment_list(TextReader& r) {
    return ListCodec<CommentCodec>::from_text(r);
}
CodecResult<std::vector<Message>> deserialize_message_list(TextReader& r) {
    return ListCodec<MessageCodec>::from_text(r);
}
CodecResult<std::vector<Reaction>> deserialize_reaction_list(TextReader& r) {
    return ListCodec<ReactionCodec>::from_text(r);
}

// --- Value-tree writers ------------------------------------------------------------------------------

Json reaction_to_value(const Reaction& r) {
    Json out = Json::object();
    out["emoji"] = r.emoji;
    out["users"] = text_list(r.users);
    return out;
}

void message_into_object(Json& object, const Message& m) {
    object["author"] = m.author;
    object["text"] = m.text;
    object["created"] = json_uint(m.created);
    // A skipped key is not erased, so an object that already held edited would keep its old value;
    // callers here pass a new object's keys.
    if (m.edited != 0) object["edited"] = json_uint(m.edited);
    if (!m.reactions.empty()) {
        Json reactions = Json::array();
        for (const auto& r : m.reactions)
            reactions.push_back(reaction_to_value(r));
        object["reactions"] = std::move(reactions);
    }
}

Json message_to_value(const Message& m) {
    Json out = Json::object();
    message_into_object(out, m);
    return out;
}

Json comment_to_value(const Comment& c) {
    Json out = Json::object();
    out["id"] = json_uint(c.id);
    out["page"] = json_uint(c.page);
    out["x"] = json_f64(c.x);
    out["y"] = json_f64(c.y);
    // The key is written even without an anchor. Json(nullptr) gives both branches the same type.
    out["anchor"] = c.anchor ? json_uint(*c.anchor) : Json(nullptr);
    message_into_object(out, c.message);
    out["resolved"] = c.resolved;
    Json replies = Json::array();
    for (const auto& m : c.replies)
        replies.push_back(message_to_value(m));
    out["replies"] = std::move(replies);
    // No list and an empty list differ: the first leaves the key out, the second writes [].
    if (c.read_by) out["read_by"] = text_list(*c.read_by);
    return out;
}

// --- Compact text ------------------------------------------------------------------------------------

void serialize_reaction(JsonWriter& w, const Reaction& r) {
    JsonObject o = w.object();
    o.field("emoji", r.emoji);
    o.field("users", r.users);
    o.end();
}

void serialize_message(JsonWriter& w, const Message& m) {
    JsonObject o = w.object();
    write_message_fields(o, m);
    o.end();
}

void serialize_comment(JsonWriter& w, const Comment& c) {
    JsonObject o = w.object();
    o.field("id", c.id);
    o.field("page", c.page);
    // The reader refuses null here, so a coordinate that is not finite is written as the origin.
    o.field("x", c.x, 0.0);
    o.field("y", c.y, 0.0);
    o.field("anchor", c.anchor);
    // Goes into the thread's own object, not a nested one, since the reader looks for these keys
    // beside id and page.
    write_message_fields(o, c.message);
    o.field("resolved", c.resolved);
    JsonArray replies = o.key("replies").array();
    for (const auto& m : c.replies)
        serialize_message(replies.element(), m);
    // The array is ended before read_by is added, as that key belongs to the enclosing object.
    replies.end();
    if (c.read_by) o.field("read_by", *c.read_by);
    o.end();
}

void serialize_comment_list(JsonWriter& w, const CommentList& comments) {
    JsonArray a = w.array();
    for (const auto& c : comments)
        serialize_comment(a.element(), c);
    a.end();
}

}  // namespace brendosta::model::json
