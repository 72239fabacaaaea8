// Comment threads, messages and reactions read from a value tree, buffered content and text, and written
// back to both forms.

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "json/print.h"
#include "json/value.h"
#include "model/json/comment_codec.h"
#include "model/json/tests/record_rows.h"

namespace brendosta::model::json {
namespace {

using rows::Golden;

// Runs comment threads, messages and reactions through their codecs from three sources and checks
// the written result or the exact error. Tables of rows drive the reading tests, and later tests
// cover key lookup, writers, lists and round trips. A thread is a flat object: its own keys are
// taken first, and the entries left over are read as its first message, which explains the order
// in which missing fields are reported. In the rows an error from text also carries its line and
// column, while the other sources give the bare message.
constexpr Golden kCommentRows[] = {
    {R"({"id":1,"page":2,"x":3,"y":4,"author":"ann","text":"hi"})",
     R"(ok {"id":1,"page":2,"x":3.0,"y":4.0,"anchor":null,"author":"ann","text":"hi","created":0,"resolved":false,"replies":[]})"},
    {R"({"read_by":[],"replies":[["bo","re"],{"author":"cy","text":"x","edited":9}],"resolved":true,)"
     R"("reactions":[["+",["bo"]]],"edited":8,"created":7,"text":"t","author":"a","anchor":5,"y":-1.5,"x":0.25,)"
     R"("page":2,"id":18446744073709551615})",
     R"(ok {"id":18446744073709551615,"page":2,"x":0.25,"y":-1.5,"anchor":5,"author":"a","text":"t","created":7,)"
     R"("edited":8,"reactions":[{"emoji":"+","users":["bo"]}],"resolved":true,"replies":[{"author":"bo","text":"re",)"
     R"("created":0},{"author":"cy","text":"x","created":0,"edited":9}],"read_by":[]})"},
    // Null leaves the optional keys absent; a key of no one is ignored.
    {R"({"id":1,"page":2,"x":3,"y":4,"anchor":null,"read_by":null,"color":"red","author":"a","text":"t","edited":0})",
     R"(ok {"id":1,"page":2,"x":3.0,"y":4.0,"anchor":null,"author":"a","text":"t","created":0,"resolved":false,"replies":[]})"},
    // The own keys are settled first, in declaration order, then the message's.
    {R"({"id":1,"page":2,"y":4,"author":"a","text":"t"})",
     "missing field `x`",
     {},
     "missing field `x` at line 1 column 47"},
    {R"({"id":1,"x":3,"y":4})", "missing field `page`", {}, "missing field `page` at line 1 column 20"},
    {R"({"text":"t","id":1,"page":2,"x":3,"y":4})",
     "missing field `author`",
     {},
     "missing field `author` at line 1 column 40"},
    {R"({"id":1,"page":2,"x":3,"y":4,"author":"a"})",
     "missing field `text`",
     {},
     "missing field `text` at line 1 column 42"},
    {R"({"id":1,"page":2,"x":3,"y":4,"author":"a","text":"t","resolved":null})",
     "invalid type: null, expected a boolean",
     {},
     "invalid type: null, expected a boolean at line 1 column 68"},
    {R"({"id":"1","page":2,"x":3,"y":4,"author":"a","text":"t"})",
     "invalid type: string \"1\", expected u64",
     {},
     "invalid type: string \"1\", expected u64 at line 1 column 9"},
    {R"([1,2,3,4,"a","t"])",
     "invalid type: sequence, expected struct Comment",
     {},
     "invalid type: sequence, expected struct Comment at line 1 column 0"},
    {R"({"id":1,"page":2,"x":3,"y":4,"author":"a","text":"t","edited":null})",
     "invalid type: null, expected u64",
     {},
     "invalid type: null, expected u64 at line 1 column 67"},
    {R"({"id":1,"page":2,"x":3,"y":4,"author":"a","text":"t","edited":-5})",
     "invalid value: integer `-5`, expected u64",
     {},
     "invalid value: integer `-5`, expected u64 at line 1 column 65"},
    {R"({"id":1,"page":2,"x":3,"y":4,"author":"a","text":"t","created":1.5})",
     "invalid type: floating point `1.5`, expected u64",
     {},
     "invalid type: floating point `1.5`, expected u64 at line 1 column 67"},
    {R"({"id":1,"page":2,"x":3,"y":4,"author":"a","text":"t","reactions":{}})",
     "invalid type: map, expected a sequence",
     {},
     "invalid type: map, expected a sequence at line 1 column 68"},
    {R"({"id":1,"page":2,"x":3,"y":4,"author":"a","text":"t","reactions":[{"users":[]}]})",
     "missing field `emoji`",
     {},
     "missing field `emoji` at line 1 column 80"},
    // The first message's reactions are read from buffered copies, whose surplus text stands everywhere.
    {R"({"id":1,"page":2,"x":3,"y":4,"author":"a","text":"t","reactions":[["+",[],0]]})",
     "invalid length 3, expected 2 elements in sequence",
     {},
     "invalid length 3, expected 2 elements in sequence at line 1 column 78"},
    // A tree holds each key once (the later one); text refuses the repeat. An own key is refused at its
    // second occurrence, a message key only after the object has ended.
    {R"({"id":1,"page":2,"id":3,"x":3,"y":4,"author":"a","text":"t"})",
     R"(ok {"id":3,"page":2,"x":3.0,"y":4.0,"anchor":null,"author":"a","text":"t","created":0,"resolved":false,"replies":[]})",
     {},
     "duplicate field `id` at line 1 column 21"},
    {R"({"id":1,"text":"t","page":2,"x":3,"y":4,"author":"a","text":"u","replies":[]})",
     R"(ok {"id":1,"page":2,"x":3.0,"y":4.0,"anchor":null,"author":"a","text":"u","created":0,"resolved":false,"replies":[]})",
     {},
     "duplicate field `text` at line 1 column 77"},
};

TEST(CommentCodec, ThreadFromEverySource) {
    // A row expects either "ok " followed by the record written back, or an error message. Success
    // rows therefore test reader and writer together: x given as 3 returns as 3.0, and defaults
    // such as created 0 and an empty replies list appear in the output.
    rows::expect_rows(kCommentRows, rows::three<CommentCodec, serialize_comment>);
}

// With author given as "a" and then "b", captured content reports a duplicate instead of letting
// the later value win, as a value tree does. The unknown key c may repeat because its entries are
// skipped.
TEST(CommentCodec, RepeatedMessageKeyInCapturedContent) {
    // Buffered content captured from text keeps both occurrences, so it refuses the repeat too.
    EXPECT_EQ((rows::from_captured<CommentCodec, serialize_comment>(
                  R"({"author":"a","id":1,"page":2,"x":3,"y":4,"text":"t","author":"b"})")),
              "duplicate field `author`");
    // A repeated key of no one is not an error.
    EXPECT_EQ((rows::from_captured<CommentCodec, serialize_comment>(
                  R"({"c":1,"id":1,"page":2,"x":3,"y":4,"author":"a","text":"t","c":2})")),
              R"(ok {"id":1,"page":2,"x":3.0,"y":4.0,"anchor":null,"author":"a","text":"t","created":0,)"
              R"("resolved":false,"replies":[]})");
}

// A message may be an object or an array in field order, unlike a thread, which refuses arrays.
// The array needs author and text; created, edited and reactions may be left off the end. A sixth
// element is refused in each source's own words, and text stops at column 17, where the surplus 1
// stands. An edited time of 0 means not edited and is left out when written, while created is
// written even at 0.
constexpr Golden kMessageRows[] = {
    {R"(["bo","re"])", R"(ok {"author":"bo","text":"re","created":0})"},
    {R"(["bo","re",5,6,[{"emoji":"x","users":[]}]])",
     R"(ok {"author":"bo","text":"re","created":5,"edited":6,"reactions":[{"emoji":"x","users":[]}]})"},
    {R"({"text":"re","author":"bo","edited":0,"x":[1,{}]})", R"(ok {"author":"bo","text":"re","created":0})"},
    {R"(["bo"])",
     "invalid length 1, expected struct Message with 5 elements",
     {},
     "invalid length 1, expected struct Message with 5 elements at line 1 column 6"},
    {R"([])",
     "invalid length 0, expected struct Message with 5 elements",
     {},
     "invalid length 0, expected struct Message with 5 elements at line 1 column 2"},
    {R"(["a","b",0,0,[],1])", "invalid length 6, expected fewer elements in array",
     "invalid length 6, expected 5 elements in sequence", "trailing characters at line 1 column 17"},
    {R"({"author":"bo"})", "missing field `text`", {}, "missing field `text` at line 1 column 15"},
    {R"({"author":"bo","text":"t","created":-1})",
     "invalid value: integer `-1`, expected u64",
     {},
     "invalid value: integer `-1`, expected u64 at line 1 column 38"},
    {"null",
     "invalid type: null, expected struct Message",
     {},
     "invalid type: null, expected struct Message at line 1 column 4"},
};

TEST(CommentCodec, ReplyFromEverySource) {
    rows::expect_rows(kMessageRows, rows::three<MessageCodec, serialize_message>);
}

// Both fields are required, in object and array form alike. An empty object reports emoji, the
// first field, and an unknown key is skipped together with its nested value. An empty users list
// is valid and is written back.
constexpr Golden kReactionRows[] = {
    {R"({"emoji":"👍","users":["ann","bo"]})", R"(ok {"emoji":"👍","users":["ann","bo"]})"},
    {R"({"emoji":"x","users":[],"count":{"a":[1]}})", R"(ok {"emoji":"x","users":[]})"},
    {R"(["x",["ann"]])", R"(ok {"emoji":"x","users":["ann"]})"},
    {R"({"users":[]})", "missing field `emoji`", {}, "missing field `emoji` at line 1 column 12"},
    {R"({"emoji":"x"})", "missing field `users`", {}, "missing field `users` at line 1 column 13"},
    {R"({})", "missing field `emoji`", {}, "missing field `emoji` at line 1 column 2"},
    {R"(["x"])",
     "invalid length 1, expected struct Reaction with 2 elements",
     {},
     "invalid length 1, expected struct Reaction with 2 elements at line 1 column 5"},
    {R"(["x",[],3])", "invalid length 3, expected fewer elements in array",
     "invalid length 3, expected 2 elements in sequence", "trailing characters at line 1 column 9"},
    {R"("x")",
     "invalid type: string \"x\", expected struct Reaction",
     {},
     "invalid type: string \"x\", expected struct Reaction at line 1 column 3"},
    {R"({"emoji":"x","users":"ann"})",
     "invalid type: string \"ann\", expected a sequence",
     {},
     "invalid type: string \"ann\", expected a sequence at line 1 column 26"},
    {R"({"emoji":"x","users":["a",2]})",
     "invalid type: integer `2`, expected a string",
     {},
     "invalid type: integer `2`, expected a string at line 1 column 27"},
};

TEST(CommentCodec, ReactionFromEverySource) {
    rows::expect_rows(kReactionRows, rows::three<ReactionCodec, serialize_reaction>);
}

TEST(CommentCodec, MessageKeysOfKeptEntries) {
    using K = std::optional<std::size_t>;
    // The outer result tells whether the key has a usable type, the inner optional whether it
    // names a message field. An unknown name or the out-of-range index 5 is therefore a success
    // holding nothing, so the entry can be ignored. Names are case-sensitive.
    EXPECT_EQ(message_key_from_content(BufferedValue(std::string("author"))).value(), K(0));
    EXPECT_EQ(message_key_from_content(BufferedValue(std::string("reactions"))).value(), K(4));
    EXPECT_EQ(message_key_from_content(BufferedValue(std::string("Author"))).value(), K());
    EXPECT_EQ(message_key_from_content(BufferedValue(std::uint64_t{4})).value(), K(4));
    EXPECT_EQ(message_key_from_content(BufferedValue(std::uint64_t{5})).value(), K());
    // Only the unsigned form counts as an index: a signed 1 is an error, although 1 would be in
    // range.
    EXPECT_EQ(message_key_from_content(BufferedValue(std::int64_t{1})).error().message,
              "invalid type: integer `1`, expected field identifier");

    // The two lookups keep the key sets apart: author is not a thread key, and id is not a message
    // key. That split decides which entries are kept for the message.
    EXPECT_EQ(comment_field_from_str("read_by"), K(7));
    EXPECT_EQ(comment_field_from_str("author"), K());
    EXPECT_EQ(message_field_from_str("edited"), K(3));
    EXPECT_EQ(message_field_from_str("id"), K());

    // Only keys that are names are taken from a thread's entries: an integer key is passed over.
    BufferedValue::Map kept;
    // As a message key, integer 0 would mean author. In flat entries it is passed over, so the
    // text is found and author is still reported missing.
    kept.push_back({BufferedValue(std::uint64_t{0}), BufferedValue(std::string("x"))});
    kept.push_back(entry("text", BufferedValue(std::string("t"))));
    EXPECT_EQ(message_from_flat_entries(std::move(kept)).error().message, "missing field `author`");
}

TEST(CommentCodec, ValueTreeWriters) {
    Comment c;
    c.id = 9;
    c.page = 1;
    // JSON has no NaN, so the writer puts null for x. The tree prints its keys in alphabetical
    // order, not in the declaration order that the text writer uses.
    c.x = std::nan("");
    c.y = 2;
    // The edited time 0 and the empty reactions are absent from the expected output, while the
    // reply's 7 and its reaction are present.
    c.message = Message{"ann", "hi", 5, 0, {}};
    c.replies.push_back(Message{"bo", "re", 6, 7, {Reaction{"+", {"ann"}}}});
    EXPECT_EQ(json_to_compact_text(comment_to_value(c)),
              R"({"anchor":null,"author":"ann","created":5,"id":9,"page":1,"replies":[{"author":"bo",)"
              R"("created":6,"edited":7,"reactions":[{"emoji":"+","users":["ann"]}],"text":"re"}],)"
              R"("resolved":false,"text":"hi","x":null,"y":2.0})");
    // NaN never equals itself, so the round-trip comparison below needs an ordinary number.
    c.x = 1;
    // An engaged but empty list differs from no list: it has to be written as [] and read back
    // engaged, or the equality check fails.
    c.read_by = std::vector<std::string>{};
    auto back = comment_from_value(comment_to_value(c));
    ASSERT_TRUE(back) << back.error().to_string();
    EXPECT_EQ(*back, c);
    EXPECT_TRUE(json_value_eq(comment_to_value(c)["read_by"], Json::array()));
}

TEST(CommentCodec, ListsTakeArraysOnly) {
    std::string text =
        R"([{"id":1,"page":2,"x":0,"y":0,"author":"a","text":"t"},{"id":2,"page":2,"x":0,"y":0}])";
    TextReader r(text);
    // The column counts from the start of the whole list: the first thread ends at 54, the comma
    // is 55, and the second thread's closing brace, where the missing author is noticed, is 84.
    EXPECT_EQ(deserialize_comment_list(r).error().to_string(), "missing field `author` at line 1 column 84");
    TextReader n("null");
    // A null is refused, not taken as an empty list; only an actual array, even one padded with
    // spaces, gives one.
    EXPECT_EQ(deserialize_message_list(n).error().to_string(),
              "invalid type: null, expected a sequence at line 1 column 4");
    TextReader e(" [ ] ");
    auto empty = deserialize_reaction_list(e);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

// The input is already in the writer's own key order and number format, so the output must match
// it byte for byte. It covers an id above 32 bits, the sign of -0.0, a large exponent, escaped
// characters, an emoji and a user repeated within one reaction, which must not be merged.
TEST(CommentCodec, ThreadRoundTripsThroughText) {
    std::string text =
        R"({"id":4294967297,"page":2,"x":-0.0,"y":1e+300,"anchor":3,"author":"a\"b","text":"line\nnext",)"
        R"("created":1,"edited":2,"reactions":[{"emoji":"🎉","users":["a","a"]}],"resolved":true,)"
        R"("replies":[],"read_by":["a"]})";
    TextReader r(text);
    auto c = deserialize_comment(r);
    ASSERT_TRUE(c) << c.error().to_string();
    EXPECT_EQ(rows::written<serialize_comment>(*c), text);
    CommentList list(std::vector<Comment>{*c, *c});
    // The list writer adds only brackets and a comma around the single-thread form, with no
    // spaces.
    EXPECT_EQ(rows::written<serialize_comment_list>(list), "[" + text + "," + text + "]");
}

}  // namespace
}  // namespace brendosta::model::json
