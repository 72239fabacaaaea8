// Adjacently tagged values, plain enumerations with content, id-keyed maps, the buffered kinds that only
// other producers make, cursors and printing.

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "json/containers.h"
#include "json/cursor.h"
#include "json/print.h"
#include "json/tests/json_toys.h"

namespace brendosta::json {
namespace {

using toys::expect_rows;
using toys::Golden;

// The columns are the input, then the result from the tree, from buffered content and from text. A
// row names a buffered result where it differs from the tree's. Text failures carry a position: in
// `{"unit":"auto","value":3}` column 24 is the 3 itself, because the tag is already known when the
// content is met. In `{"value":{},"unit":"auto"}` column 25 is the end of the tag, because the
// content read earlier can be judged only then.
constexpr Golden kAdjacentRows[] = {
    {R"({"unit":"pixels","value":5})", "ok pixels 5.000000"},
    // The content may come first: the tree sorts it after the tag, text keeps it until the tag is read.
    {R"({"value":5,"x":[1,{}],"unit":"percent"})", "ok percent 5.000000"},
    {R"({"unit":"auto"})", "ok auto"},
    {R"({"unit":"auto","value":null})", "ok auto"},
    {R"({"unit":{"pixels":null},"value":2})", "ok pixels 2.000000"},
    {R"({"unit":"auto","value":3})",
     "invalid type: integer `3`, expected unit variant ToyHeight::Auto",
     {},
     "invalid type: integer `3`, expected unit variant ToyHeight::Auto at line 1 column 24"},
    {R"({"value":{},"unit":"auto"})",
     "invalid type: map, expected unit variant ToyHeight::Auto",
     {},
     "invalid type: map, expected unit variant ToyHeight::Auto at line 1 column 25"},
    {R"({"unit":"pixels"})", "missing field `value`", {}, "missing field `value` at line 1 column 17"},
    {R"({"value":1})", "missing field `unit`", {}, "missing field `unit` at line 1 column 11"},
    {R"({"unit":"pixels","value":"5"})",
     R"(invalid type: string "5", expected f64)",
     {},
     R"(invalid type: string "5", expected f64 at line 1 column 28)"},
    // From buffered content the tag may be the declaration index.
    {R"({"unit":1,"value":2})", "invalid type: integer `1`, expected string or map", "ok pixels 2.000000",
     "expected value at line 1 column 9"},
    {R"({"unit":"em","value":1})",
     "unknown variant `em`, expected one of `auto`, `pixels`, `percent`",
     {},
     "unknown variant `em`, expected one of `auto`, `pixels`, `percent` at line 1 column 12"},
    {R"(["pixels",4])", "ok pixels 4.000000"},
    {R"(["auto",null])", "ok auto"},
    {R"([])",
     "invalid length 0, expected adjacently tagged enum ToyHeight",
     {},
     "invalid length 0, expected adjacently tagged enum ToyHeight at line 1 column 2"},
    {R"(["pixels"])",
     "invalid length 1, expected adjacently tagged enum ToyHeight",
     {},
     "invalid length 1, expected adjacently tagged enum ToyHeight at line 1 column 10"},
    {R"(["pixels",1,2])", "invalid length 3, expected fewer elements in array",
     "invalid length 3, expected 2 elements in sequence", "trailing characters at line 1 column 13"},
    {R"([1,2])", "invalid type: integer `1`, expected variant identifier", "ok pixels 2.000000",
     "invalid type: integer `1`, expected variant identifier at line 1 column 2"},
    {R"(5)",
     "invalid type: integer `5`, expected adjacently tagged enum ToyHeight",
     {},
     "invalid type: integer `5`, expected adjacently tagged enum ToyHeight at line 1 column 1"},
};

TEST(JsonFrameAdjacent, AcrossSources) {
    expect_rows(kAdjacentRows, [](std::string_view t) { return toys::read_three<toys::ToyHeightCodec>(t); });
}

// A tree object holds one value per key, so a repeated key can reach the codec just from text or
// from content captured out of text. The first input repeats the tag and the second repeats the
// content with the tag in between.
TEST(JsonFrameAdjacent, RepeatedKeysInTextAndCapturedContent) {
    for (std::string_view text :
         {R"({"unit":"pixels","unit":"auto"})", R"({"value":1,"unit":"pixels","value":2})"}) {
        SCOPED_TRACE(std::string(text));
        TextReader capture(text);
        // Capturing keeps both entries of a repeated key, which is what lets from_buffered report
        // the repeat instead of seeing one merged value.
        auto content = capture.read_content();
        ASSERT_TRUE(content);
        auto buffered = toys::ToyHeightCodec::from_buffered(*content);
        ASSERT_FALSE(buffered);
        // The repeated name differs between the two inputs, so just the start is fixed here. The
        // comparison with the direct read below settles the rest.
        EXPECT_TRUE(buffered.error().message.starts_with("duplicate field `"));
        TextReader direct(text);
        auto read = toys::ToyHeightCodec::from_text(direct);
        ASSERT_FALSE(read);
        // The bare message is compared, not to_string(), since a failure from text also carries a
        // line and column there.
        EXPECT_EQ(read.error().message, buffered.error().message);
    }
    // Keys that are not text: 0 and 1 stand for the tag and the content, others are skipped; a key of
    // another kind is refused.
    BufferedValue::Map by_index;
    // The content comes before the tag, so it has to be held until index 0 is read. The unknown
    // index 7 between them must not disturb what is held.
    by_index.push_back({BufferedValue::of(std::uint8_t{1}), BufferedValue(2.5)});
    by_index.push_back({BufferedValue::of(std::uint64_t{7}), BufferedValue(std::string("x"))});
    by_index.push_back({BufferedValue::of(std::uint8_t{0}), BufferedValue(std::string("percent"))});
    EXPECT_EQ(toys::show(toys::ToyHeightCodec::from_buffered(BufferedValue(by_index))),
              "ok percent 2.500000");
    // The tag and the content are both complete by now, yet the entry added at the end still turns
    // the result into a failure: the map is read to its end, not just until both parts are found.
    by_index.push_back({BufferedValue(true), BufferedValue()});
    EXPECT_EQ(toys::show(toys::ToyHeightCodec::from_buffered(BufferedValue(by_index))),
              R"(invalid type: boolean `true`, expected "unit", "value", or other ignored fields)");
}

// The text reader does not count keys. For `{"linear":null,"wrapped":1}` it stops at the comma in
// column 15, where the tree reports a map without a single key. A refused scalar is placed at its
// last byte, such as column 14 for the null in `{"bezier":null}`. A refused container is placed
// before its opening byte, so `{"linear":{}}` gives column 10, the colon.
constexpr Golden kPlainRows[] = {
    {R"("linear")", "ok linear"},
    {R"({"linear":null})", "ok linear"},
    {R"({"linear":{}})", "invalid type: map, expected unit", "ok linear",
     "invalid type: map, expected unit at line 1 column 10"},
    {R"("bezier")",
     "invalid type: unit variant, expected struct variant",
     {},
     "invalid type: unit variant, expected struct variant at line 1 column 8"},
    {R"("wrapped")",
     "invalid type: unit variant, expected newtype variant",
     {},
     "invalid type: unit variant, expected newtype variant at line 1 column 9"},
    {R"({"bezier":{"y1":2,"x1":1}})", "ok bezier 1.000000 2.000000"},
    // A record variant from a tree takes an object only.
    {R"({"bezier":[1,2]})", "invalid type: sequence, expected struct variant", "ok bezier 1.000000 2.000000",
     "ok bezier 1.000000 2.000000"},
    {R"({"bezier":null})",
     "invalid type: null, expected struct variant",
     {},
     "invalid type: null, expected struct variant at line 1 column 14"},
    {R"({"bezier":{"x1":1}})", "missing field `y1`", {}, "missing field `y1` at line 1 column 18"},
    {R"({"wrapped":2.5})", "ok wrapped 2.500000"},
    {R"({"wrapped":"x"})",
     R"(invalid type: string "x", expected f64)",
     {},
     R"(invalid type: string "x", expected f64 at line 1 column 14)"},
    {R"({"nope":1})",
     "unknown variant `nope`, expected one of `linear`, `bezier`, `wrapped`",
     {},
     "unknown variant `nope`, expected one of `linear`, `bezier`, `wrapped` at line 1 column 7"},
    {R"({})", "invalid value: map, expected map with a single key", {}, "expected value at line 1 column 2"},
    {R"({"linear":null,"wrapped":1})",
     "invalid value: map, expected map with a single key",
     {},
     "expected value at line 1 column 15"},
    {R"(3)", "invalid type: integer `3`, expected string or map", {}, "expected value at line 1 column 1"},
};

TEST(JsonFramePlainEnum, AcrossSources) {
    expect_rows(kPlainRows, [](std::string_view t) { return toys::read_three<toys::ToyCurveCodec>(t); });
}

// A record wider than one machine word of field flags.
struct Wide {
    std::array<std::uint32_t, 70> v{};
};
// Builds the keys `f00` to `f69` at compile time: i = 7 gives '0' + 0 and '0' + 7, hence `f07`.
// There is no terminating zero, so each use must pass the length 3. Two digits suffice for indexes
// up to 99.
constexpr auto kWideKeys = [] {
    std::array<std::array<char, 3>, 70> keys{};
    for (std::size_t i = 0; i < keys.size(); ++i)
        keys[i] = {'f', static_cast<char>('0' + i / 10), static_cast<char>('0' + i % 10)};
    return keys;
}();
// One store function per field index. The out pointer has lost its type and must point at a Wide,
// since the cast back is unchecked.
template <std::size_t I>
CodecResult<void> store_wide(void* out, CodecResult<std::uint32_t>&& x) {
    // The failure is passed on before the value is touched, so the element keeps what it had when
    // its reader fails.
    if (!x) return CodecFailure(std::move(x.error()));
    static_cast<Wide*>(out)->v[I] = *x;
    return {};
}
template <std::size_t... I>
constexpr std::array<FieldDesc, sizeof...(I)> wide_fields(std::index_sequence<I...>) {
    return {FieldDesc{
        std::string_view(kWideKeys[I].data(), 3),
        Presence::Required,
        {},
        [](void* o, const Json& j) { return store_wide<I>(o, U32Codec::from_value(j)); },
        [](void* o, const BufferedValue& b) { return store_wide<I>(o, U32Codec::from_buffered(b)); },
        [](void* o, TextReader& r) { return store_wide<I>(o, U32Codec::from_text(r)); },
    }...};
}
// The count must equal the size of kWideKeys and of Wide::v, because each index is used in both.
constexpr auto kWideFields = wide_fields(std::make_index_sequence<70>());
// Declares nothing but the description. The from_value, from_buffered and from_text used below
// come from the RecordCodec base, which is given this codec and the type it fills.
struct WideCodec : RecordCodec<WideCodec, Wide> {
    static constexpr RecordDesc kRecord{"struct Wide", kWideFields};
};

// Every key but `skip`, each holding its position, and `extra` appended.
std::string wide_object(std::size_t skip, std::string_view extra = {}) {
    // With skip 5 the text runs `{"f00":0,...,"f04":4,"f06":6,...}`. A skip past the last index,
    // such as 99, leaves nothing out. The extra text goes in as it is and must bring its own
    // leading comma.
    std::string out = "{";
    for (std::size_t i = 0; i < kWideKeys.size(); ++i) {
        if (i == skip) continue;
        // The comma depends on what has been written, not on i, so leaving out the first key would
        // not leave a comma right after the brace.
        if (out.size() > 1) out += ',';
        out += '"';
        out += std::string_view(kWideKeys[i].data(), 3);
        out += "\":" + std::to_string(i);
    }
    return out + std::string(extra) + "}";
}

// Fields 5 and 69 are the ones watched because 69 - 64 = 5. Flags held in a single 64-bit word
// with the index wrapped round would take one field for the other.
TEST(JsonFrameRecord, FieldsPastTheSixtyFourthAreTracked) {
    auto render = [](const CodecResult<Wide>& w) {
        if (!w) return w.error().to_string();
        return "ok " + std::to_string(w->v[5]) + " " + std::to_string(w->v[69]);
    };
    // Reads one text through all three sources. The text must be well formed and hold no repeated
    // key, since the tree and the content are dereferenced directly.
    auto read = [&](const std::string& text) {
        auto tree = json_value_from_text(text);
        auto content = content_from_json_value(*tree);
        TextReader r(text);
        return std::array{render(WideCodec::from_value(*tree)), render(WideCodec::from_buffered(*content)),
                          render(WideCodec::from_text(r))};
    };
    EXPECT_EQ(read(wide_object(99)), (std::array<std::string, 3>{"ok 5 69", "ok 5 69", "ok 5 69"}));
    // Field 69 given, field 5 not: the two must not share a flag.
    auto missing = read(wide_object(5));
    EXPECT_EQ(missing[0], "missing field `f05`");
    EXPECT_EQ(missing[1], "missing field `f05`");
    // Just the start is compared because the column depends on the length of the generated text.
    EXPECT_TRUE(missing[2].starts_with("missing field `f05` at line 1 column ")) << missing[2];
    // Field 69 is given once in its place and once more at the end. Its flag, past the first 64,
    // must already be set when the second one arrives.
    std::string twice = wide_object(99, ",\"f69\":1");
    TextReader r(twice);
    auto dup = WideCodec::from_text(r);
    ASSERT_FALSE(dup);
    EXPECT_EQ(dup.error().message, "duplicate field `f69`");
}

struct Named {
    double a = 0, ab = 0, behind = 0, later = 0;
};
// The names `a` and `ab` share a beginning, so a lookup that compares just part of a key would
// confuse them. The third argument is a second name under which the same field is found.
constexpr FieldDesc kNamedFields[] = {
    field<&Named::a, F64Codec>("a"), field<&Named::ab, F64Codec>("ab"),
    field<&Named::behind, F64Codec>("show_behind", Presence::Defaulted, "showBehind"),
    field<&Named::later, F64Codec>("later", Presence::Defaulted, "ab"),  // the alias loses to field 1
};
constexpr RecordDesc kNamed{"struct Named", kNamedFields};

TEST(JsonFrameRecord, FieldsFoundByKeyOrAlias) {
    // An empty optional means that no field has the key. The misses are near ones: a known name
    // with a byte more or less, with one letter in another case, or with a space at the end. `ab`
    // must give 1 and not 3, although field 3 has it as its alias.
    const std::pair<std::string_view, std::optional<std::size_t>> rows[] = {
        {"a", 0},  {"ab", 1},   {"show_behind", 2},  {"showBehind", 2},    {"later", 3}, {"", {}},
        {"b", {}}, {"abc", {}}, {"show_behinD", {}}, {"show_behind ", {}}, {"later", 3}, {"showBehindX", {}},
    };
    for (const auto& [key, want] : rows)
        EXPECT_EQ(kNamed.field_index(key), want) << key;
    // Past the table's size every name is still found, by walking the fields.
    for (std::size_t i = 0; i < kWideKeys.size(); ++i)
        EXPECT_EQ(WideCodec::kRecord.field_index(std::string_view(kWideKeys[i].data(), 3)), i);
    // `f69` is the last key, so this is the nearest name past the end. The walk has to finish
    // without a result, not settle on the last field.
    EXPECT_EQ(WideCodec::kRecord.field_index("f70"), std::nullopt);
}

// Keys of compact text are matched in place against the fields expected next; the result must be that of
// looking each key up, which text with white space after every brace and comma always does.
struct Keys {
    double a = 0, ab = 0, behind = 0, later = 0, longest = 0;
};
// The keys are 1, 2, 11, 5 and 20 bytes long, and `a` begins both `ab` and `a_key_of_twenty_byte`.
// A match must therefore reach the closing quote before it counts. No field states a presence, and
// the rows below show that one left out keeps its 0.
struct KeysCodec : RecordCodec<KeysCodec, Keys> {
    static constexpr FieldDesc kFields[] = {
        field<&Keys::a, F64Codec>("a"),
        field<&Keys::ab, F64Codec>("ab"),
        field<&Keys::behind, F64Codec>("show_behind"),
        field<&Keys::later, F64Codec>("later"),
        field<&Keys::longest, F64Codec>("a_key_of_twenty_byte"),
    };
    // With Refuse an unknown key is an error that lists the declared names in order, so a key
    // matched wrongly in place cannot pass as a skipped one.
    static constexpr RecordDesc kRecord{"struct Keys", kFields, OtherKeys::Refuse};
};
// An alias that is another field's key: the first field wins, so such a record is never matched in place.
struct Aliased {
    double x = 0, y = 0;
};
// The key `y` is both the alias of field 0 and the name of field 1. Lookup gives it to field 0, so
// a `y` in the text fills x.
struct AliasedCodec : RecordCodec<AliasedCodec, Aliased> {
    static constexpr FieldDesc kFields[] = {
        field<&Aliased::x, F64Codec>("x", Presence::Defaulted, "y"),
        field<&Aliased::y, F64Codec>("y"),
    };
    static constexpr RecordDesc kRecord{"struct Aliased", kFields};
};

TEST(JsonFrameRecord, KeysMatchedInPlaceAsByLookUp) {
    // Adds a space after each opening brace and comma without regard to quotes, so the rows must
    // not have either inside a string.
    auto spaced = [](std::string_view text) {
        std::string out;
        for (char c : text) {
            out += c;
            if (c == '{' || c == ',') out += ' ';
        }
        return out;
    };
    // Leaves out the position, because the added spaces move the columns between the two forms.
    // The cast to int loses nothing, as the rows use small whole numbers.
    auto shown = [](const CodecResult<Keys>& k) {
        if (!k) return k.error().message;
        std::string out = "ok";
        for (double v : {k->a, k->ab, k->behind, k->later, k->longest})
            out += " " + std::to_string(static_cast<int>(v));
        return out;
    };
    // The rows take the keys in declared order, in reverse and with gaps, so a guess at the next
    // field is right in some and wrong in others. `show_behinD` and `a_key_of_twenty_bytf` differ
    // from a field in the last byte alone, and `a_` is the start of a longer key. A repeated `a`
    // must be refused even though `ab`, not `a`, was due next.
    const std::pair<std::string_view, std::string_view> rows[] = {
        {R"({"a":1,"ab":2,"show_behind":3,"later":4,"a_key_of_twenty_byte":5})", "ok 1 2 3 4 5"},
        {R"({"a_key_of_twenty_byte":5,"later":4,"show_behind":3,"ab":2,"a":1})", "ok 1 2 3 4 5"},
        {R"({"ab":2,"a":1,"later":4})", "ok 1 2 0 4 0"},
        {R"({"a":1,"show_behinD":3})",
         "unknown field `show_behinD`, expected one of `a`, `ab`, `show_behind`, "
         "`later`, `a_key_of_twenty_byte`"},
        {R"({"a_key_of_twenty_bytf":5})",
         "unknown field `a_key_of_twenty_bytf`, expected one of `a`, `ab`, "
         "`show_behind`, `later`, `a_key_of_twenty_byte`"},
        {R"({"a":1,"a":2,"ab":3})", "duplicate field `a`"},
        {R"({"show_behind":1,"show_behind":2})", "duplicate field `show_behind`"},
        {R"({"a":7,"ab":2,"show_behind":3})", "ok 7 2 3 0 0"},
        {R"({"a":1,"a_":2})",
         "unknown field `a_`, expected one of `a`, `ab`, `show_behind`, `later`, "
         "`a_key_of_twenty_byte`"},
    };
    // Both forms are held to the same written result, not just to each other, so an error shared
    // by the two ways would still show.
    for (const auto& [text, want] : rows) {
        TextReader compact(text);
        EXPECT_EQ(shown(KeysCodec::from_text(compact)), want) << text;
        const std::string loose = spaced(text);
        TextReader r(loose);
        EXPECT_EQ(shown(KeysCodec::from_text(r)), want) << loose;
    }
    // The unknown key `z` is skipped together with its array, as this record does not refuse other
    // keys.
    const std::string aliased = R"({"y":1.0,"z":[0,0,0,0,0,0]})";
    TextReader r(aliased);
    auto got = AliasedCodec::from_text(r);
    ASSERT_TRUE(got);
    // The 1.0 under `y` must arrive in x. Matching `y` in place against field 1 would have put it
    // in y and left x at 0.
    EXPECT_EQ(got->x, 1.0);
    EXPECT_EQ(got->y, 0.0);
}

TEST(JsonFrameRecord, MissingFieldsInDeclarationOrder) {
    auto got = toys::read_three<toys::PairCodecToy>(R"({"other":1})");
    EXPECT_EQ(got.value, "missing field `zeta`");
    EXPECT_EQ(got.buffered, "missing field `zeta`");
    // Column 11 is the closing brace of `{"other":1}`: a field can be called missing only once the
    // object has ended.
    EXPECT_EQ(got.text, "missing field `zeta` at line 1 column 11");
}

using Quad = NumberArrayCodec<4>;

// Elements present are read before the length is judged, so a bad element beats a short array.
constexpr Golden kNumberArrayRows[] = {
    {R"([1,2.5,-0.0,-3])", "ok 1.000000,2.500000,-0.000000,-3.000000"},
    {R"([1,2])",
     "invalid length 2, expected an array of length 4",
     {},
     "invalid length 2, expected an array of length 4 at line 1 column 5"},
    {R"([])",
     "invalid length 0, expected an array of length 4",
     {},
     "invalid length 0, expected an array of length 4 at line 1 column 2"},
    {R"([1,"x"])",
     R"(invalid type: string "x", expected f64)",
     {},
     R"(invalid type: string "x", expected f64 at line 1 column 6)"},
    {R"([1,2,3,4,5])", "invalid length 5, expected fewer elements in array",
     "invalid length 5, expected 4 elements in sequence", "trailing characters at line 1 column 10"},
    {R"(5)",
     "invalid type: integer `5`, expected an array of length 4",
     {},
     "invalid type: integer `5`, expected an array of length 4 at line 1 column 1"},
    {R"({"a":1})",
     "invalid type: map, expected an array of length 4",
     {},
     "invalid type: map, expected an array of length 4 at line 1 column 0"},
};

// For `[1,2,3]` the three sources stop in different ways. The tree knows its length and reports 3,
// buffered content reports the 2 elements it expected, and text meets the third element at column
// 6 and calls it trailing characters.
constexpr Golden kPairRows[] = {
    {R"([1,2])", "ok 1.000000,2.000000"},
    {R"([1])",
     "invalid length 1, expected a tuple of size 2",
     {},
     "invalid length 1, expected a tuple of size 2 at line 1 column 3"},
    {R"([1,true])",
     "invalid type: boolean `true`, expected f64",
     {},
     "invalid type: boolean `true`, expected f64 at line 1 column 7"},
    {R"([1,2,3])", "invalid length 3, expected fewer elements in array",
     "invalid length 3, expected 2 elements in sequence", "trailing characters at line 1 column 6"},
    {R"(null)",
     "invalid type: null, expected a tuple of size 2",
     {},
     "invalid type: null, expected a tuple of size 2 at line 1 column 4"},
};

// The compact form read in place gives what the general reader gives, or leaves the text untouched.
TEST(JsonFrameNumberArray, InPlaceAgreesWithTheGeneralReader) {
    // Most inputs go on with a comma after the array, as they would inside a larger text, while
    // one ends with its bracket. The malformed `4.` and `01` are there because a fast number scan
    // could accept them where the general reader does not.
    for (std::string_view text :
         {"[1,2.5,-0.0,-3],", "[16.0,0.25,1e3,4],", "[1, 2, 3, 4],", "[1,2,3],", "[1,2,3,4,5],",
          "[1,2,3,\"4\"],", "[1,2,3,4.],", "[0,0,0,0]", "[01,2,3,4],"}) {
        TextReader general(text);
        auto want = Quad::from_text(general);
        TextReader fast(text);
        Quad::Value got{};
        // Declining is allowed for any input, but the reader must then stand at 0 so that the
        // general reader can start over on the same text. What is left in got does not matter in
        // that case.
        if (!Quad::read_in_place(fast, got)) {
            EXPECT_EQ(fast.position(), 0u) << text;
            continue;
        }
        // Once the fast way accepts, it is bound by the general one: that must have succeeded too,
        // with equal numbers and the same end position.
        ASSERT_TRUE(want) << text;
        EXPECT_EQ(got, *want) << text;
        EXPECT_EQ(fast.position(), general.position()) << text;
    }
    // At the nesting limit the general reader refuses the array, so the fast one must not read it.
    std::string deep(kMaxNesting - 1, '[');
    deep += "[1,2,3,4]";
    TextReader r(deep);
    // Opens kMaxNesting - 1 arrays, so the next one would be level kMaxNesting. The text needs no
    // closing brackets, because both readers refuse before they would reach them.
    for (std::size_t i = 0; i + 1 < kMaxNesting; ++i)
        ASSERT_TRUE(r.begin_array());
    Quad::Value got{};
    EXPECT_FALSE(Quad::read_in_place(r, got));
    EXPECT_FALSE(Quad::from_text(r));
}

TEST(JsonFrameNumberArray, AcrossSources) {
    expect_rows(kNumberArrayRows, [](std::string_view t) { return toys::read_three<Quad>(t); });
    expect_rows(kPairRows, [](std::string_view t) { return toys::read_three<PairCodec>(t); });
}

using IdMap = IdMapCodec<F64Codec>;

// The ids are ordered as numbers: 7 prints before 42, whereas as text `42` would come before `7`.
// Text parses the id between the quotes, so its failures point into the key: in `{"1 ":1}` the
// number ends after the 1 and column 4 is the space found where the quote should be.
constexpr Golden kIdMapRows[] = {
    {R"({"42":1,"7":2.5})", "ok 7=2.500000,42=1.000000"},
    {R"({" 1":1})",
     "invalid value: expected key to be a number in quotes",
     {},
     "invalid value: expected key to be a number in quotes at line 1 column 3"},
    {R"({"-1":1})",
     "invalid value: integer `-1`, expected u64",
     {},
     "invalid value: integer `-1`, expected u64 at line 1 column 4"},
    {R"({"1.5":1})",
     "invalid type: floating point `1.5`, expected u64",
     {},
     "invalid type: floating point `1.5`, expected u64 at line 1 column 5"},
    {R"({"1 ":1})",
     "invalid value: expected key to be a number in quotes",
     {},
     "expected `\"` at line 1 column 4"},
    {R"({"007":1})",
     "invalid value: expected key to be a number in quotes",
     {},
     "invalid number at line 1 column 4"},
    {R"([1])",
     "invalid type: sequence, expected a map",
     {},
     "invalid type: sequence, expected a map at line 1 column 0"},
};

TEST(JsonFrameIdMap, AcrossSources) {
    expect_rows(kIdMapRows, [](std::string_view t) { return toys::read_three<IdMap>(t); });
    // Text can repeat an id; the value that came last stays.
    TextReader r(R"({"3":1,"3":2})");
    // Unlike a record, which refuses a repeated key, the map takes the second 3 and overwrites the
    // value 1 with 2.
    EXPECT_EQ(toys::show(IdMap::from_text(r)), "ok 3=2.000000");
}

TEST(JsonFrameTextSet, SortsAndDropsRepeats) {
    auto tree = json_value_from_text(R"(["b","a","b"])");
    auto set = TextSetCodec::from_value(*tree);
    ASSERT_TRUE(set);
    // The set is copied into a vector so that the order of its elements is compared as well as
    // their presence.
    EXPECT_EQ(std::vector<std::string>(set->begin(), set->end()), (std::vector<std::string>{"a", "b"}));
    TextReader r(R"(["a",1])");
    EXPECT_EQ(TextSetCodec::from_text(r).error().to_string(),
              "invalid type: integer `1`, expected a string at line 1 column 6");
}

// Kinds that only producers other than trees and text make.
TEST(JsonFrameBufferedKinds, LeafReadersAcceptEveryWidth) {
    using B = BufferedValue;
    auto show_u32 = [](const B& v) { return toys::show(U32Codec::from_buffered(v)); };
    EXPECT_EQ(show_u32(B::of(std::uint8_t{200})), "ok 200");
    EXPECT_EQ(show_u32(B::of(std::int16_t{300})), "ok 300");
    // A whole number outside the range is an invalid value, while a fraction or another kind is an
    // invalid type. The signed 300 above passes because the number decides, not the width or sign
    // of the kind that holds it.
    EXPECT_EQ(show_u32(B::of(std::int32_t{-1})), "invalid value: integer `-1`, expected u32");
    EXPECT_EQ(show_u32(B::of(0.5f)), "invalid type: floating point `0.5`, expected u32");
    // The integer reader does not look inside a newtype, even though the number in it would fit.
    EXPECT_EQ(show_u32(B::of(BufferedNewtype{BufferedBox(B(std::uint64_t{1}))})),
              "invalid type: newtype struct, expected u32");
    EXPECT_EQ(show_u32(B::of(BufferedNone{})), "invalid type: Option value, expected u32");
    // The float is widened as it is: 0.1f becomes about 0.10000000149, which is not the double
    // 0.1. The expected value is therefore cast from the float as well.
    EXPECT_EQ(*F64Codec::from_buffered(B::of(0.1f)), static_cast<double>(0.1f));

    auto show_text = [](const B& v) { return toys::show(TextCodec::from_buffered(v)); };
    EXPECT_EQ(show_text(B::of(BufferedBytes{"ab"})), "ok ab");
    // The byte 0xff cannot occur in UTF-8, so these bytes are refused for their value, while `ab`
    // above is taken as text.
    EXPECT_EQ(show_text(B::of(BufferedBytes{"\xff"})), "invalid value: byte array, expected a string");
    EXPECT_EQ(show_text(B::of(char32_t{U'x'})), "invalid type: character `x`, expected a string");

    using Opt = OptCodec<U32Codec>;
    EXPECT_EQ(*Opt::from_buffered(B::of(BufferedNone{})), std::nullopt);
    // A present value is unwrapped before the inner codec reads it. The outer star opens the
    // result and leaves an optional to compare.
    EXPECT_EQ(*Opt::from_buffered(B::of(BufferedSome{BufferedBox(B::of(std::uint8_t{5}))})), 5u);
    // A value that is neither none nor some goes to the inner codec directly, which is why the
    // failure speaks of u32 and not of an option.
    EXPECT_EQ(Opt::from_buffered(B(true)).error().message, "invalid type: boolean `true`, expected u32");
}

TEST(JsonFrameBufferedKinds, IdentifiersByPositionAndBytes) {
    using B = BufferedValue;
    // Builds a record from raw entries, so that keys can be of kinds which JSON text cannot give.
    auto record = [](std::initializer_list<BufferedValue::Entry> entries) {
        return toys::show(toys::ToyCodec::from_buffered(B(BufferedValue::Map(entries))));
    };
    // Position 0 is `name`; a position past the last field is skipped like an unknown key.
    EXPECT_EQ(record({{B::of(std::uint8_t{0}), B(std::string("n"))}, {B(std::uint64_t{4}), B(true)}}),
              "ok n 4.000000 front count=none");
    EXPECT_EQ(record({{B::of(BufferedBytes{"name"}), B(std::string("b"))}}),
              "ok b 4.000000 front count=none");
    // A signed number is refused as an identifier even as a key with no value of note, whereas the
    // unsigned positions above are looked up or skipped.
    EXPECT_EQ(record({{B(std::int64_t{-1}), B()}}), "invalid type: integer `-1`, expected field identifier");
    EXPECT_EQ(record({{B::of(char32_t{U'n'}), B()}}),
              "invalid type: character `n`, expected field identifier");
    // A record refusing a character describes it as text.
    EXPECT_EQ(toys::show(toys::ToyCodec::from_buffered(B::of(char32_t{U'x'}))),
              R"(invalid type: string "x", expected struct Toy)");
}

TEST(JsonFrameBufferedKinds, WholeValuesReadBack) {
    using B = BufferedValue;
    BufferedValue::Seq seq;
    // The character U+00E9 must come back as a string of its two UTF-8 bytes, c3 a9. The other
    // elements check that NaN turns into null, that a present value loses its wrapper and that
    // narrow integers keep their number.
    seq.push_back(B::of(char32_t{U'\u00e9'}));
    seq.push_back(B(std::nan("")));
    seq.push_back(B::of(BufferedSome{BufferedBox(B::of(std::int8_t{-3}))}));
    seq.push_back(B::of(std::uint16_t{9}));
    auto back = json_value_from_content(B(seq));
    ASSERT_TRUE(back);
    EXPECT_EQ(json_to_compact_text(*back), "[\"\xc3\xa9\",null,-3,9]");
    EXPECT_EQ(json_value_from_content(B::of(BufferedBytes{"x"})).error().message,
              "invalid type: byte array, expected any valid JSON value");
    BufferedValue::Map keyed;
    keyed.push_back({B::of(BufferedBytes{"k"}), B()});
    // Bytes are refused as a key here, although a record accepts them as a field name.
    EXPECT_EQ(json_value_from_content(B(keyed)).error().message,
              "invalid type: byte array, expected a string key");
    // The first argument counts the entries read and the second those left over: 1 + 2 gives the
    // length 3, and 1 is what was expected.
    EXPECT_EQ(end_of_map(1, 2).error().message, "invalid length 3, expected 1 element in map");
}

TEST(JsonFrameCursor, ValueBeforeKeyIsMissing) {
    auto tree = json_value_from_text(R"({"b":"x","a":2})");
    ValueMapCursor cursor(*tree);
    EXPECT_EQ(cursor.next_value<U32Codec>().error().message, "value is missing");
    // The text has `b` first, but the tree keeps its keys sorted, so the cursor starts with `a`.
    EXPECT_EQ(cursor.next_key(), std::optional<std::string_view>("a"));
    EXPECT_EQ(*cursor.next_value<U32Codec>(), 2u);
    // Taking a value uses it up, so a second call needs another key first.
    EXPECT_EQ(cursor.next_value<U32Codec>().error().message, "value is missing");
    // A pending value not taken is dropped unread.
    EXPECT_EQ(cursor.next_key(), std::optional<std::string_view>("b"));
    EXPECT_EQ(cursor.next_key(), std::nullopt);
    // Reaching the end also drops the value of `b`, which was pending and never taken.
    EXPECT_EQ(cursor.next_value<TextCodec>().error().message, "value is missing");

    auto content = content_from_json_value(*tree);
    BufferedMapCursor kept(*content->map());
    EXPECT_EQ(kept.next_value<U32Codec>().error().message, "value is missing");
    ASSERT_NE(kept.next_key(), nullptr);
    // Two entries less the one whose key was just read leaves 1, even though its value is still to
    // be taken.
    EXPECT_EQ(kept.left(), 1u);

    BufferedValue::Seq three(3, BufferedValue(std::uint64_t{1}));
    BufferedSeqCursor seq(three);
    // The first star opens the result and the second the optional element, which leaves the number
    // 1 as the truth value.
    EXPECT_TRUE(**seq.next<U32Codec>());
    // One element was read and two remain, so the length is given as 3 and the expected count as
    // the 1 that was read.
    EXPECT_EQ(seq.end().error().message, "invalid length 3, expected 1 element in sequence");
}

TEST(JsonFramePrint, CompactAndPretty) {
    Json v = Json::object();
    // The numbers cover both notations: 1e16 prints with an exponent and a plus sign, 1.0 keeps
    // its fraction so that it stays a float, and 0.00001 is still written out while 1.5e-7 is not.
    v["z"] = Json::array({json_f64(1e16), json_f64(1.0), json_f64(0.00001), json_f64(1.5e-7), json_int(-2)});
    v["a"] = Json(std::string("q\"\\\n\x01/"));
    v["e"] = Json::object();
    v["n"] = Json(std::nan(""));  // a tree built around the helpers
    EXPECT_EQ(json_to_compact_text(v),
              R"({"a":"q\"\\\n\u0001/","e":{},"n":null,"z":[1e+16,1.0,0.00001,1.5e-7,-2]})");
    Json small = Json::object();
    small["b"] = Json::array({json_uint(1), Json::array()});
    small["a"] = Json(true);
    // Keys come out sorted, not in the order of insertion, and an empty array stays on one line
    // even when the rest is indented.
    EXPECT_EQ(json_to_pretty_text(small, "  "), "{\n  \"a\": true,\n  \"b\": [\n    1,\n    []\n  ]\n}");
    EXPECT_EQ(json_to_pretty_text(json_f64(-0.0), "  "), "-0.0");
}

// Plain values and one level of them take a shorter way out than nested trees; both must give the text
// the general walk gives (printing with a mark always takes the general walk).
TEST(JsonFramePrint, FlatValuesAgreeWithTheGeneralWalk) {
    const std::string long_plain(300, 'w');
    // The quote is byte 71, after 70 that need no escape, so a printer that copies long plain
    // stretches has to notice it late.
    const std::string escapes_late = std::string(70, 'a') + "\"";
    // These values are checked for agreement between the two ways, not against written texts. They
    // include the empty containers, the largest 64-bit unsigned number, strings with and without
    // escapes, and arrays holding plain values alone.
    std::vector<Json> values = {
        Json(true),
        Json(false),
        Json(),
        json_int(-3),
        json_uint(18446744073709551615u),
        json_f64(-0.0),
        json_f64(1e16),
        Json("plain"),
        Json("q\"b\\c\n\x1f\x7f"),
        Json("\u00e9\u2028"),
        Json(long_plain),
        Json(escapes_late),
        Json::object(),
        Json::array(),
        Json::array({Json(long_plain), Json(long_plain), json_f64(2.5), Json("x\ty")}),
        Json::array({Json(), Json(true), json_int(-1)}),
    };
    Json object = Json::object();
    object["ok"] = true;
    object["\x01key"] = Json("v\"");
    object[long_plain] = Json(long_plain);
    // Together with the next key this puts lengths on either side of 64, one byte below and one
    // above.
    object[std::string(63, 'k')] = json_uint(7);
    object[std::string(65, 'k')] = json_f64(0.5);
    object["\u00e9"] = Json("\\");
    values.push_back(object);
    // Plain keys and texts of every length the printer copies in line and just past it, no two bytes of
    // one alike, so that a byte copied to the wrong place shows.
    const std::string letters = "abcdefghijklmnopqrstuvwxyz";
    // Keys use small letters and values use digits and capitals, so a byte copied from one into
    // the other cannot look right.
    const std::string digits = "0123456789ABCDEFGHIJ";
    Json lengths = Json::object();
    for (std::size_t n = 0; n <= 17; ++n)
        lengths[letters.substr(0, n)] = Json(digits.substr(0, n));
    values.push_back(lengths);
    // Plain values first and a container last: the flat walk has written (some of it past its room, some
    // through the escaper) before it finds it must give way.
    values.push_back(Json::array({Json(long_plain), Json("q\"b"), true, Json::array({json_uint(1)})}));
    // Objects print in key order, so `z` with its container comes after the plain values `a`, `b`
    // and `c` whatever the order of insertion.
    Json late = Json::object();
    late["a"] = Json("x\"y");
    late["b"] = Json(long_plain);
    late["c"] = json_f64(0.5);
    late["z"] = Json::object({{"k", true}});
    values.push_back(late);
    const Json outside;  // not inside any value: the mark only forces the general walk
    for (const Json& v : values) {
        std::size_t at = 0;
        const std::string general = json_to_compact_text(v, outside, at);
        EXPECT_EQ(json_to_compact_text(v), general);
        std::string appended = "[";
        // The text already in the string has to survive. A flat walk that gives way must cut back
        // to where it began, not to an empty string, or the leading bracket would be lost.
        append_json_compact(appended, v);
        EXPECT_EQ(appended, "[" + general);
    }
}

// Nesting around and past the depth the printer keeps without the heap, objects and arrays mixed, with
// siblings after each inner value so that every level is resumed after its child closes.
TEST(JsonFramePrint, DeepNestingPrintsEveryLevelInOrder) {
    for (std::size_t depth : {1u, 15u, 16u, 17u, 18u, 40u}) {
        Json v = Json(json_uint(0));
        std::string expected = "0";
        // Wraps the value from the inside out, arrays at odd levels and objects at even ones, and
        // builds the expected text in step. Depth 2 gives `[0,1]` and then `{"a":[0,1],"b":2}`.
        for (std::size_t i = 1; i <= depth; ++i) {
            if (i % 2) {
                v = Json::array({std::move(v), json_uint(i)});
                expected = "[" + expected + "," + std::to_string(i) + "]";
            } else {
                Json o = Json::object();
                // The child goes under `a` and the number under `b`, because sorted keys then
                // print the child first and leave a sibling to write after it closes.
                o["a"] = std::move(v);
                o["b"] = json_uint(i);
                v = std::move(o);
                expected = "{\"a\":" + expected + ",\"b\":" + std::to_string(i) + "}";
            }
        }
        EXPECT_EQ(json_to_compact_text(v), expected) << depth;
        std::string appended = "x";
        append_json_compact(appended, v);
        EXPECT_EQ(appended, "x" + expected) << depth;
    }
    // One level of plain values, the shape most results have.
    Json flat = Json::object();
    flat["ok"] = true;
    flat["k\"\n"] = json_f64(2.5);
    flat["n"] = Json();
    flat["i"] = json_int(-7);
    flat["s"] = "\x01";
    const std::pair<Json, std::string> cases[] = {
        {flat, R"({"i":-7,"k\"\n":2.5,"n":null,"ok":true,"s":"\u0001"})"},
        {Json::array({json_uint(1), Json("a"), json_f64(1.0)}), R"([1,"a",1.0])"},
        {Json::object(), "{}"},
        {Json::array(), "[]"},
        {Json::array({Json::array()}), "[[]]"},
        {Json::object({{"e", Json::object()}}), R"({"e":{}})"},
    };
    for (const auto& [v, text] : cases)
        EXPECT_EQ(json_to_compact_text(v), text);
}

TEST(JsonFramePrint, AMarkedValueIsFoundWhereItPrints) {
    Json v = Json::object();
    v["k\"ey"] = Json::array({Json("a\nb"), Json::object(), Json("a\nb")});
    v["z"] = Json::object({{"q", "x"}});
    const std::string text = json_to_compact_text(v);
    struct Case {
        const Json* mark;
        std::size_t at;
    };
    // Offsets start at 0 and count printed bytes, escapes included. The brace is 0, the key
    // `"k\"ey"` takes 1 to 7, the colon is 8 and the array opens at 9. Its first string takes six
    // bytes, 10 to 15, so the empty object is at 17 and the second string at 20. The pointers lead
    // into v itself, so v must stay unchanged until the loop is done.
    const Case cases[] = {{&v, 0},
                          {&v["k\"ey"], 9},
                          {&v["k\"ey"][0], 10},
                          {&v["k\"ey"][1], 17},  // an empty container
                          {&v["k\"ey"][2], 20},  // equal to the first, told apart by place
                          {&v["z"]["q"], 37}};
    for (const Case& c : cases) {
        std::size_t at = 0;
        EXPECT_EQ(json_to_compact_text(v, *c.mark, at), text);
        EXPECT_EQ(at, c.at) << text.substr(c.at);
    }
    // Equal in value to two strings in v but not one of them. A mark that is never met gives npos,
    // and the text is printed all the same.
    const Json elsewhere = "a\nb";
    std::size_t at = 0;
    json_to_compact_text(v, elsewhere, at);
    EXPECT_EQ(at, std::string::npos);
}

TEST(JsonFramePrint, DeepTreesPrintWithoutRecursion) {
    Json v = Json::array();
    // Each round moves the value into a new array, so no level is copied while the nesting grows.
    for (int i = 0; i < 100000; ++i) {
        Json outer = Json::array();
        outer.push_back(std::move(v));
        v = std::move(outer);
    }
    // The innermost array and the 100000 around it make 100001 pairs of brackets, hence 200002
    // bytes. A printer that called itself once per level could run out of stack at this depth.
    EXPECT_EQ(json_to_compact_text(v).size(), 200002u);
}

}  // namespace
}  // namespace brendosta::json
