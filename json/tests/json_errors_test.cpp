// Value descriptions, error texts, value-tree helpers and equality, nesting bounds of parsed sources,
// and typed command parameters.

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "json/errors.h"
#include "json/params.h"
#include "json/tests/json_toys.h"

namespace brendosta::json {
namespace {

// Whole numbers keep a `.0`, large and small values are written out without an exponent, and
// negative zero keeps its sign. A 32-bit 0.1 is widened first, so the digits shown are those of
// the double it becomes.
TEST(JsonErrors, FloatDescriptions) {
    EXPECT_EQ(describe_float(2.0), "floating point `2.0`");
    EXPECT_EQ(describe_float(1.5), "floating point `1.5`");
    EXPECT_EQ(describe_float(1e21), "floating point `1000000000000000000000.0`");
    EXPECT_EQ(describe_float(0.00001), "floating point `0.00001`");
    EXPECT_EQ(describe_float(-0.0), "floating point `-0.0`");
    EXPECT_EQ(describe_float(static_cast<double>(0.1f)), "floating point `0.10000000149011612`");
    EXPECT_EQ(describe_float(std::numeric_limits<double>::infinity()), "floating point `inf`");
}

TEST(JsonErrors, StringDescriptionsEscape) {
    EXPECT_EQ(describe_string("a\"b\\c"), R"(string "a\"b\\c")");
    // The length 4 is given because the text ends in a NUL of its own, which a plain C string
    // would drop.
    EXPECT_EQ(describe_string(std::string("\t\r\n\0", 4)), R"(string "\t\r\n\0")");
    // Control characters without a short escape are written as hexadecimal in braces, without
    // leading zeros.
    EXPECT_EQ(describe_string("\x01\x7f"), R"(string "\u{1}\u{7f}")");
    // A combining accent extends the grapheme before it; a precomposed letter and a quote stand as they are.
    EXPECT_EQ(describe_string("e\xcc\x81 \xc3\xa9'"), "string \"e\\u{301} \xc3\xa9'\"");
}

TEST(JsonErrors, MessageForms) {
    // Prefixes of this one array give the wordings for one, two and three names; an empty list has
    // its own sentence for variants and for fields.
    constexpr std::string_view kNames[] = {"a", "b", "c"};
    EXPECT_EQ(de_unknown_variant("x", std::span(kNames, 1)).value().message,
              "unknown variant `x`, expected `a`");
    EXPECT_EQ(de_unknown_variant("x", std::span(kNames, 2)).value().message,
              "unknown variant `x`, expected `a` or `b`");
    EXPECT_EQ(de_unknown_variant("x", kNames).value().message,
              "unknown variant `x`, expected one of `a`, `b`, `c`");
    EXPECT_EQ(de_unknown_variant("x", {}).value().message, "unknown variant `x`, there are no variants");
    EXPECT_EQ(de_unknown_field("q", kNames).value().message,
              "unknown field `q`, expected one of `a`, `b`, `c`");
    EXPECT_EQ(de_unknown_field("q", {}).value().message, "unknown field `q`, there are no fields");
    // The noun follows the count: 1 element, but 2 elements.
    EXPECT_EQ(with_elements("struct variant PaintKind::Solid", 1),
              "struct variant PaintKind::Solid with 1 element");
    EXPECT_EQ(elements_in(2, "sequence"), "2 elements in sequence");
}

TEST(JsonErrors, MessageWithPositionSplitsBack) {
    CodecError e{"expected value", 3, 7};
    EXPECT_EQ(e.to_string(), "expected value at line 3 column 7");
    EXPECT_EQ(json_error_from_message(e.to_string()), e);
    // A position that is not a number is not split off: the whole text stays the message and the
    // position keeps its defaults.
    EXPECT_EQ(json_error_from_message("a at line x column 2"), CodecError{"a at line x column 2"});
}

TEST(JsonValue, BuildersKeepOneKindPerValue) {
    // A non-negative integer goes into the unsigned kind even when built from a signed one, so 5
    // has a single form. NaN and infinity become null, as JSON has no number for them.
    EXPECT_TRUE(json_int(5).is_number_unsigned());
    EXPECT_TRUE(json_int(-5).is_number_integer() && !json_int(-5).is_number_unsigned());
    EXPECT_TRUE(json_f64(std::nan("")).is_null());
    EXPECT_TRUE(json_f32(-std::numeric_limits<float>::infinity()).is_null());
    EXPECT_EQ(json_f32(0.1f).get<double>(), static_cast<double>(0.1f));
}

TEST(JsonValue, EqualityKeepsNumberKindsApart) {
    EXPECT_FALSE(json_value_eq(json_uint(1), json_f64(1.0)));
    EXPECT_FALSE(json_value_eq(json_int(-1), json_f64(-1.0)));
    // Widened to a double, 0.1f is 0.10000000149011612, which differs from the double 0.1.
    EXPECT_FALSE(json_value_eq(json_f32(0.1f), json_f64(0.1)));
    EXPECT_TRUE(json_value_eq(json_f64(0.0), json_f64(-0.0)));
    // A tree built around the helpers can hold 5 in the signed kind; it is still the integer 5.
    EXPECT_TRUE(json_value_eq(Json(std::int64_t{5}), json_uint(5)));
    EXPECT_FALSE(json_value_eq(Json(std::int64_t{5}), json_f64(5.0)));
    // Guards the mixed signed and unsigned comparison: a negative number must not match an
    // unsigned one by its magnitude or by a cast.
    EXPECT_FALSE(json_value_eq(Json(std::int64_t{-5}), json_uint(5)));
    Json nan = Json(std::nan(""));  // only reachable by building a tree around the helpers
    // Even the same object compared with itself is unequal, so the comparison may not take a
    // shortcut by address.
    EXPECT_FALSE(json_value_eq(nan, nan));
    Json ab = Json::object();
    ab["b"] = json_uint(2);
    ab["a"] = json_uint(1);
    Json ba = Json::object();
    ba["a"] = json_uint(1);
    ba["b"] = json_uint(2);
    EXPECT_TRUE(json_value_eq(ab, ba));
    // The tree sorts its keys, so "a" comes first although "b" was inserted first.
    EXPECT_EQ(ab.begin().key(), "a");
    // The number kind counts inside containers too: 2 against 2.0 makes the objects differ.
    ba["b"] = json_f64(2.0);
    EXPECT_FALSE(json_value_eq(ab, ba));
}

// Counts the innermost empty array as one level, so 3 gives [[[]]]; 0 and 1 both give []. Moving
// the inner tree into the outer one avoids copying it at each step.
Json deep_array(std::size_t levels) {
    Json v = Json::array();
    for (std::size_t i = 1; i < levels; ++i) {
        Json outer = Json::array();
        outer.push_back(std::move(v));
        v = std::move(outer);
    }
    return v;
}

TEST(JsonValue, DeepTreesCompareWithoutRecursion) {
    // A comparison calling itself once per level would need 100000 nested calls here and could run
    // out of stack.
    Json a = deep_array(100000);
    Json b = deep_array(100000);
    EXPECT_TRUE(json_value_eq(a, b));
}

TEST(JsonValue, TreeTakenIntoContentKindForKind) {
    auto tree = json_value_from_text(R"({"b":[null,true,-1,2,2.5,"s"],"a":{}})");
    ASSERT_TRUE(tree);
    auto content = content_from_json_value(*tree);
    ASSERT_TRUE(content);
    // The map is a reference into content, which must stay alive while it is used.
    const auto& map = *content->map();
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(*map[0].key.string(), "a");  // key order, not text order
    std::vector<ValueKind> kinds;
    for (const auto& e : *map[1].value.seq())
        kinds.push_back(e.kind());
    // Null becomes Unit, and the integers part by sign: -1 is I64 while 2 is U64.
    EXPECT_EQ(kinds, (std::vector<ValueKind>{ValueKind::Unit, ValueKind::Bool, ValueKind::I64, ValueKind::U64,
                                             ValueKind::F64, ValueKind::String}));
    // Taking an owned tree moves its texts and gives the same content.
    Json owned = *tree;
    auto taken = value_from_tagged(std::move(owned));
    ASSERT_TRUE(taken);
    EXPECT_EQ(*taken, *content);
}

// A peer's tree gets the same bound as document text.
TEST(JsonNesting, ParsedSourcesBoundedLikeText) {
    // 127 nested arrays are the most accepted; the next line adds one more and must fail.
    EXPECT_TRUE(content_from_json_value(deep_array(127)));
    auto deep = content_from_json_value(deep_array(128));
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error().message, "recursion limit exceeded");
    EXPECT_EQ(value_from_tagged(deep_array(128)).error().message, "recursion limit exceeded");
    using Nested = ListCodec<ListCodec<ListCodec<F64Codec>>>;
    // The innermost array is empty, so the number reader never runs and only the nesting is
    // exercised.
    EXPECT_TRUE(Nested::from_value(deep_array(3)));
    // Inside 126 levels taken by outer readers, a list of lists is one level too many.
    struct Hold {
        // A guard keeps its level for as long as it lives. Holding each by pointer lets the vector
        // grow without moving or destroying one.
        std::vector<std::unique_ptr<NestingGuard>> guards;
    } hold;
    for (int i = 0; i < 126; ++i)
        hold.guards.push_back(std::make_unique<NestingGuard>());
    using Two = ListCodec<ListCodec<F64Codec>>;
    // One more level makes 126 + 1 = 127 and fits; the list of lists below makes 126 + 2 = 128 and
    // is refused.
    EXPECT_TRUE(ListCodec<F64Codec>::from_value(deep_array(1)));
    auto two = Two::from_value(deep_array(2));
    ASSERT_FALSE(two);
    EXPECT_EQ(two.error().message, "recursion limit exceeded");
}

// A record that holds records of its own type, as expressions and conditional blocks do.
struct Branch {
    // A vector may name its element type before that type is complete, which lets a branch hold
    // branches directly.
    std::vector<Branch> kids;
    std::optional<toys::ToyAction> action;
};
// The tables are only declared in the class because the field "kids" names ListCodec<BranchCodec>,
// this codec itself; they are defined once it is complete.
struct BranchCodec : RecordCodec<BranchCodec, Branch> {
    static const FieldDesc kFields[];
    static const RecordDesc kRecord;
};
const FieldDesc BranchCodec::kFields[] = {
    field<&Branch::kids, ListCodec<BranchCodec>>("kids"),
    field<&Branch::action, OptCodec<toys::ToyActionCodec>>("action"),
};
const RecordDesc BranchCodec::kRecord{"struct Branch", BranchCodec::kFields};

// Follows only the first child of each branch, which is the whole depth for the single chains that
// branch_tree builds.
std::size_t depth_of(const Branch& b) {
    std::size_t d = 1;
    for (const Branch* at = &b; !at->kids.empty(); at = &at->kids.front())
        ++d;
    return d;
}

// Each branch is an object and a list: two levels.
Json branch_tree(std::size_t branches) {
    // The innermost branch is a bare object without a list, so n branches make 2n - 1 levels: 64
    // branches give 127.
    Json v = Json::object();
    for (std::size_t i = 1; i < branches; ++i) {
        Json outer = Json::object();
        outer["kids"] = Json::array();
        outer["kids"].push_back(std::move(v));
        v = std::move(outer);
    }
    return v;
}

TEST(JsonNesting, RecursiveRecordsFromEverySource) {
    Json fits = branch_tree(64);  // 127 levels
    ASSERT_TRUE(BranchCodec::from_value(fits));
    EXPECT_EQ(depth_of(*BranchCodec::from_value(fits)), 64u);
    auto content = content_from_json_value(fits);
    ASSERT_TRUE(content);
    EXPECT_TRUE(BranchCodec::from_buffered(*content));
    // A peer's tree far deeper than any text fails as an ordinary error, by every reader.
    Json deep = branch_tree(100000);
    EXPECT_EQ(BranchCodec::from_value(deep).error().message, "recursion limit exceeded");
    // Puts the deep tree in an entry beside an action's tag, so the bound is also met while that
    // action is read and not only along "kids".
    Json action = Json::object();
    action["type"] = "back";
    action["x"] = std::move(deep);
    Json holder = Json::object();
    holder["action"] = std::move(action);
    EXPECT_EQ(BranchCodec::from_value(holder).error().message, "recursion limit exceeded");
    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += R"({"kids":[)";
    TextReader r(text);
    // Each repetition is 9 characters and opens two levels, so the 128th opening is the bracket
    // that ends the 64th repetition: 64 * 9 = 576.
    EXPECT_EQ(BranchCodec::from_text(r).error().to_string(), "recursion limit exceeded at line 1 column 576");
}

TEST(JsonParams, AbsentNullAndNonObjectAreNotGiven) {
    auto params = json_value_from_text(R"({"toy":null,"other":1})");
    ASSERT_TRUE(params);
    auto null_given = typed_param<toys::ToyCodec>("toy.add", *params, "toy");
    ASSERT_TRUE(null_given);
    // Not given is a success holding an empty optional, so callers must test the result first and
    // the optional second.
    EXPECT_FALSE(null_given->has_value());
    EXPECT_FALSE(typed_param<toys::ToyCodec>("toy.add", *params, "missing")->has_value());
    // Parameters that are not an object count as having no keys rather than as an error.
    EXPECT_FALSE(typed_param<toys::ToyCodec>("toy.add", Json(5), "toy")->has_value());
}

TEST(JsonParams, FailureNestsKeyAndCommand) {
    auto params = json_value_from_text(R"({"toy":5,"name":"n"})");
    ASSERT_TRUE(params);
    auto bad = typed_param<toys::ToyCodec>("toy.add", *params, "toy");
    ASSERT_FALSE(bad);
    // The context is added from the outside in: the command, then the key, then the codec's own
    // message. No position follows, since the value came from a tree and not from text.
    EXPECT_EQ(bad.error().to_string(),
              "invalid parameters for `toy.add`: `toy`: invalid type: integer `5`, expected struct Toy");
    // The first star opens the result and the second the optional. "name" still reads although
    // "toy" beside it is bad, as a call looks only at its own key.
    EXPECT_EQ(**typed_param<TextCodec>("toy.add", *params, "name"), "n");
}

}  // namespace
}  // namespace brendosta::json
