// The text reader: syntax messages with their positions, the nesting budget, numbers and skipping.

#include <cmath>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include "json/tests/json_toys.h"

namespace brendosta::json {
namespace {

// Pins down what a TextReader makes of a text: the exact message, line and column for broken
// input, the exact value for numbers and escapes. Most broken texts go through
// json_value_from_text; ToyCodec, U64Codec and F32Codec run over a reader directly where the order
// of checks, skipping or rounding matters. Positions are compared as well as wording, so a column
// off by one fails.
struct SyntaxCase {
    std::string_view text;
    std::string_view error;
};

// For these errors the column counts the bytes taken on the line, the refused byte included: in
// `[1,]` the `]` is byte 4. When the text ends early it is the last byte, so `nul` gives 3 and an
// empty text 0.
constexpr SyntaxCase kSyntaxCases[] = {
    {"", "EOF while parsing a value at line 1 column 0"},
    {"[1,]", "trailing comma at line 1 column 4"},
    {R"({"a":1,})", "trailing comma at line 1 column 8"},
    {R"({"a" 1})", "expected `:` at line 1 column 6"},
    {"[1 2]", "expected `,` or `]` at line 1 column 4"},
    {R"({"a":1 "b":2})", "expected `,` or `}` at line 1 column 8"},
    {"nul", "EOF while parsing a value at line 1 column 3"},
    {"nulx", "expected ident at line 1 column 4"},
    {"+1", "expected value at line 1 column 1"},
    {"[1,]]", "trailing comma at line 1 column 4"},
    {"01", "invalid number at line 1 column 2"},
    {"1.x", "invalid number at line 1 column 3"},
    {"1e+", "invalid number at line 1 column 3"},
    {"1.", "invalid number at line 1 column 2"},
    {"-", "invalid number at line 1 column 1"},
    {"1e400", "number out of range at line 1 column 5"},
    {R"("a\qb")", "invalid escape at line 1 column 4"},
    {R"("\u12G4")", "invalid escape at line 1 column 6"},
    {R"("\ud800x")", "unexpected end of hex escape at line 1 column 8"},
    {R"("\udc00")", "lone leading surrogate in hex escape at line 1 column 7"},
    {R"("\ud800\u0041")", "lone leading surrogate in hex escape at line 1 column 13"},
    {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
    {"{1:2}", "key must be a string at line 1 column 2"},
    {"[1] x", "trailing characters at line 1 column 5"},
    {R"({"a":)", "EOF while parsing a value at line 1 column 5"},
    {"[", "EOF while parsing a list at line 1 column 1"},
    {"{", "EOF while parsing an object at line 1 column 1"},
    {R"("abc)", "EOF while parsing a string at line 1 column 4"},
    {"{\n  \"a\": 1,\n  \"b\" 2}", "expected `:` at line 3 column 7"},
    // A two-byte character earlier on the line counts two columns.
    {"[1,\n  {\"\xc3\xa9\": x}]", "expected value at line 2 column 10"},
};

TEST(JsonTextReader, SyntaxErrorsWithPositions) {
    for (const auto& c : kSyntaxCases) {
        SCOPED_TRACE(std::string(c.text));
        auto v = json_value_from_text(c.text);
        ASSERT_FALSE(v);
        EXPECT_EQ(v.error().to_string(), c.error);
    }
}

TEST(JsonTextReader, ContainerRefusedBeforeItsBracket) {
    TextReader r("{\"name\":\n[1]}");
    EXPECT_EQ(toys::show(toys::ToyCodec::from_text(r)),
              "invalid type: sequence, expected a string at line 2 column 0");
}

// The second key ends at byte 18 and the space after it is byte 19. The repeat is reported there,
// before the colon at 20 is taken.
TEST(JsonTextReader, DuplicateKeyPlacedBeforeItsColon) {
    TextReader r(R"({"name":"a","name" :1})");
    EXPECT_EQ(toys::show(toys::ToyCodec::from_text(r)), "duplicate field `name` at line 1 column 19");
}

std::string nested(std::size_t levels) {
    return std::string(levels, '[') + std::string(levels, ']');
}

// 127 open containers fit and the 128th opening bracket is refused. read_content keeps to the same
// limit as the tree.
TEST(JsonTextReader, NestingBudget) {
    EXPECT_TRUE(json_value_from_text(nested(127)));
    auto deep = json_value_from_text(nested(128));
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error().to_string(), "recursion limit exceeded at line 1 column 128");
    std::string text = nested(128);
    TextReader capture(text);
    EXPECT_EQ(capture.read_content().error().message, "recursion limit exceeded");
    std::string fits = nested(127);
    TextReader capture_fits(fits);
    EXPECT_TRUE(capture_fits.read_content());
}

// No field of Toy is called zzz or y, so their values are walked without being built: 1000 levels,
// 1e400 and a lone surrogate pass, though a real read refuses each. Broken grammar still fails,
// here at the `}` in byte 29.
TEST(JsonTextReader, UnknownValuesAreSkippedWithGrammarOnly) {
    std::string text = R"({"zzz":)" + nested(1000) + R"(,"y":[1e400,"\udc00",{"k":[]}],"name":"a"})";
    TextReader r(text);
    EXPECT_EQ(toys::show(toys::ToyCodec::from_text(r)), "ok a 4.000000 front count=none");
    TextReader bad(R"({"name":"a","zzz":[1,{"b":2,}]})");
    EXPECT_EQ(toys::show(toys::ToyCodec::from_text(bad)), "trailing comma at line 1 column 29");
}

// A skipped value meets the same grammar, with the same messages, as a value that is read.
constexpr std::string_view kMalformedValues[] = {
    "[",
    "[ ",
    "[[[",
    "[1",
    "[1,",
    "[1,]",
    "[1 2]",
    "{",
    "{\"a\"",
    "{\"a\":",
    "{\"a\" 1}",
    "{\"a\":1,}",
    "{1:2}",
    "\"abc",
    "\"a\\qb\"",
    "\"\\u12G4\"",
    "\"a\tb\"",
    "nul",
    "nulx",
    "+1",
    "01",
    "1.x",
    "-x",
    "{\"a\":1 \"b\":2}",
    "{\"a\":[1,{\"b\":}]}",
};

// The prefix `{"zzz":` is 7 bytes on the same line, so a skipped value has to fail 7 columns
// further along. No closing brace is added, so a value cut short meets the end of the text both
// times.
TEST(JsonTextReader, SkippedValuesFailLikeReadOnes) {
    for (auto bad : kMalformedValues) {
        SCOPED_TRACE(std::string(bad));
        auto read = json_value_from_text(bad);
        ASSERT_FALSE(read);
        std::string text = R"({"zzz":)" + std::string(bad);
        TextReader r(text);
        auto skipped = toys::ToyCodec::from_text(r);
        ASSERT_FALSE(skipped);
        EXPECT_EQ(skipped.error().message, read.error().message);
        EXPECT_EQ(skipped.error().column, read.error().column + 7);
    }
}

// The reader keeps a view of its text, so it cannot be made over a temporary.
static_assert(!std::is_constructible_v<TextReader, std::string&&>);
static_assert(std::is_constructible_v<TextReader, const std::string&>);

// 18446744073709551615 is the largest unsigned 64-bit value, and one more turns into a double.
// Integers have no negative zero, so -0 is read as the double -0.0, which U64Codec refuses.
TEST(JsonTextReader, NumberClassification) {
    auto v =
        json_value_from_text("[18446744073709551615, 18446744073709551616, -9223372036854775808, -0, 1.0]");
    ASSERT_TRUE(v);
    EXPECT_TRUE((*v)[0].is_number_unsigned());
    EXPECT_TRUE((*v)[1].is_number_float());
    // nlohmann counts unsigned numbers as integers too, so the second test is what shows a signed
    // one.
    EXPECT_TRUE((*v)[2].is_number_integer() && !(*v)[2].is_number_unsigned());
    EXPECT_TRUE((*v)[3].is_number_float());
    EXPECT_TRUE(std::signbit((*v)[3].get<double>()));
    EXPECT_TRUE((*v)[4].is_number_float());
    TextReader r("-0");
    EXPECT_EQ(U64Codec::from_text(r).error().to_string(),
              "invalid type: floating point `-0.0`, expected u64 at line 1 column 2");
}

// The text lies just above 1 + 2^-24, halfway between 1.0f and the next float, so a single
// rounding goes up. Rounding to double first drops the tail, and the tie then goes to the even
// neighbour, 1.0f.
TEST(JsonTextReader, SinglePrecisionRoundedStraightFromText) {
    constexpr std::string_view kNearMidpoint = "1.0000000596046447753906250001";
    TextReader r(kNearMidpoint);
    auto f = F32Codec::from_text(r);
    ASSERT_TRUE(f);
    EXPECT_EQ(*f, std::nextafter(1.0f, 2.0f));
    // Through the tree the decimal is rounded to double first, landing on the midpoint.
    auto tree = json_value_from_text(kNearMidpoint);
    EXPECT_EQ(*F32Codec::from_value(*tree), 1.0f);

    // 1e39 is past the largest float, about 3.4e38, but fits a double: the text path reports the
    // range, the tree path converts to infinity. Too small is no error, and -1e-50 becomes a zero
    // that keeps its sign.
    TextReader big("1e39");
    EXPECT_EQ(F32Codec::from_text(big).error().to_string(), "number out of range at line 1 column 4");
    EXPECT_TRUE(std::isinf(*F32Codec::from_value(*json_value_from_text("1e39"))));
    TextReader tiny("-1e-50");
    auto zero = F32Codec::from_text(tiny);
    ASSERT_TRUE(zero);
    EXPECT_EQ(*zero, 0.0f);
    EXPECT_TRUE(std::signbit(*zero));
}

TEST(JsonTextReader, EscapesDecodedBeforeMatching) {
    TextReader r(R"({"n\u0061me":"\ud83d\ude00\t"})");
    auto toy = toys::ToyCodec::from_text(r);
    ASSERT_TRUE(toy);
    EXPECT_EQ(toy->name, "\xf0\x9f\x98\x80\t");
}

}  // namespace
}  // namespace brendosta::json
