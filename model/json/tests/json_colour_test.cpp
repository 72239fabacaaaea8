// Colours read through the untagged ColorRepr from a value tree, from buffered content made of that tree
// and from text, and written back as value trees and compact text.

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "base/number_text.h"
#include "json/print.h"
#include "json/record.h"
#include "json/tests/json_toys.h"
#include "json/value.h"
#include "model/json/colour_codec.h"

namespace brendosta::model::json {
namespace {

using toys::Golden;

// "ok r g b a", each channel by its shortest 32-bit digits, or the error's text.
std::string shown(const CodecResult<Color>& c) {
    if (!c) return c.error().to_string();
    std::string out = "ok";
    // Digits are positional: 1e-7 shows as 0.0000001 and a whole channel as 1, not 1.0. A negative
    // zero keeps its sign and shows as -0.
    for (float v : {c->r, c->g, c->b, c->a})
        (out += ' ') += base::format_positional(v);
    return out;
}

// Runs one text through the three entry points of ColorCodec. The buffered content is built from
// the tree, not from the text, so what the tree has dropped, such as the first of two equal keys,
// is missing from both; the text reader meets the input as written.
toys::Outcomes read_colour(std::string_view text) {
    toys::Outcomes out;
    auto tree = json_value_from_text(text);
    // Text that is not JSON fills the first outcome alone, with a prefix that no row expects, so a
    // mistyped row fails instead of passing for a colour error.
    if (!tree) return {"tree: " + tree.error().to_string(), "", ""};
    out.value = shown(ColorCodec::from_value(*tree));
    auto content = content_from_json_value(*tree);
    out.buffered = content ? shown(ColorCodec::from_buffered(*content)) : content.error().to_string();
    TextReader reader(text);
    auto t = ColorCodec::from_text(reader);
    if (t) {
        // finish() is asked after a successful reading, so the codec's own error is not replaced.
        // If finish() fails, its error takes the colour's place and the outcome counts as a
        // failure.
        if (auto f = reader.finish(); !f) t = CodecFailure(f.error());
    }
    out.text = shown(t);
    return out;
}

// The message as trees and buffered content give it. Adjacent literals join, but a string_view
// does not join with one, so the text outcomes below write the message out again with its
// position.
constexpr std::string_view kNoShape = "data did not match any variant of untagged enum ColorRepr";

// A row holds the input, then the outcomes for tree, buffered content and text; one left out or
// given as {} stands for the tree's outcome. In text, a shape error is placed on the value's last
// character: {"r":1,"g":1} has 13 characters and fails at column 13. Numbers past the range are
// clamped, not scaled, so [255,128,0] becomes 1 1 0, whereas the middle byte of "#FF8000" gives
// 128 / 255 = 0.5019608.
constexpr Golden kRows[] = {
    // The writer's own form, read in place from text; one that leaves it part way gives the same.
    {R"({"r":0.8509804,"g":0.2,"b":0.25,"a":1.0})", "ok 0.8509804 0.2 0.25 1"},
    {R"({"r":1,"g":0,"b":-0.0,"a":0.5})", "ok 1 0 -0 0.5"},
    {R"({"r":0.1,"g":1e-7,"b":2.0,"a":1.0})", "ok 0.1 0.0000001 1 1"},
    {R"({"r":0.5,"g":0.5,"b":0.5,"a":0.5,"x":1})", "ok 0.5 0.5 0.5 0.5"},
    // Object shape: channels clamped, alpha 1 when absent, other keys skipped, keys exact.
    {R"({"r":1,"g":0.5,"b":0})", "ok 1 0.5 0 1"},
    {R"({"r":1,"g":0.5,"b":0,"a":0.25})", "ok 1 0.5 0 0.25"},
    {R"({"r":2,"g":-1,"b":0.5,"a":7})", "ok 1 0 0.5 1"},
    {R"({"red":1,"r":0,"g":0,"b":0,"alpha":0.5,"note":[{"x":null}]})", "ok 0 0 0 1"},
    {R"({"r":1e39,"g":-1e39,"b":0})", "ok 1 0 0 1"},  // infinite once narrowed, then clamped
    {R"({"r":1,"g":1})",
     kNoShape,
     {},
     "data did not match any variant of untagged enum ColorRepr at line 1 column 13"},
    {R"({"R":1,"G":1,"B":1})",
     kNoShape,
     {},
     "data did not match any variant of untagged enum ColorRepr at line 1 column 19"},
    {R"({"r":"1","g":0,"b":0})",
     kNoShape,
     {},
     "data did not match any variant of untagged enum ColorRepr at line 1 column 21"},
    {R"({"r":1,"g":0,"b":0,"a":null})",
     kNoShape,
     {},
     "data did not match any variant of untagged enum ColorRepr at line 1 column 28"},
    // A tree keeps the last of a repeated key; text keeps both, and the repeat fails the object shape.
    {R"({"r":1,"r":0,"g":0,"b":0})",
     "ok 0 0 0 1",
     {},
     "data did not match any variant of untagged enum ColorRepr at line 1 column 25"},
    // Array shape: components in 0..1, not bytes; the length is judged only for arrays of numbers.
    {R"([255,128,0])", "ok 1 1 0 1"},
    {R"([0.1,0.2,0.3])", "ok 0.1 0.2 0.3 1"},
    {R"([0.1,0.2,0.3,0.4])", "ok 0.1 0.2 0.3 0.4"},
    {R"([0.5,0.5,0.5,7])", "ok 0.5 0.5 0.5 1"},
    {R"([-3,0,0,-0.5])", "ok 0 0 0 0"},
    {R"([])", kColourArrayLength, {}, "colour arrays have 3 or 4 components at line 1 column 2"},
    {R"([1,0])", kColourArrayLength, {}, "colour arrays have 3 or 4 components at line 1 column 5"},
    {R"([1,0,0,1,0])", kColourArrayLength, {}, "colour arrays have 3 or 4 components at line 1 column 11"},
    {R"([1,"0",0])",
     kNoShape,
     {},
     "data did not match any variant of untagged enum ColorRepr at line 1 column 9"},
    {R"([1,null,0])",
     kNoShape,
     {},
     "data did not match any variant of untagged enum ColorRepr at line 1 column 10"},
    {R"([1,0,0,1,"x"])",
     kNoShape,
     {},
     "data did not match any variant of untagged enum ColorRepr at line 1 column 13"},
    // Text shape: parse_colour's colour as it gives it; a refused text is quoted as written.
    {R"("#FF8000")", "ok 1 0.5019608 0 1"},
    {R"j("RGBA(0, 0, 255, 50%)")j", "ok 0 0 1 0.5"},
    {R"("Transparent ")", "ok 0 0 0 0"},
    {R"("Dark Blue")", "ok 0 0 0.54509807 1"},
    {R"("\u0072ed")", "ok 1 0 0 1"},
    {R"("Banana")", "not a colour: Banana", {}, "not a colour: Banana at line 1 column 8"},
    {R"("#12345")", "not a colour: #12345", {}, "not a colour: #12345 at line 1 column 8"},
    {R"j("hsl(2rad, 50%, 50%)")j",
     "not a colour: hsl(2rad, 50%, 50%)",
     {},
     "not a colour: hsl(2rad, 50%, 50%) at line 1 column 21"},
    {R"("")", "not a colour: ", {}, "not a colour:  at line 1 column 2"},
    // Nothing else is a colour.
    {R"(null)", kNoShape, {}, "data did not match any variant of untagged enum ColorRepr at line 1 column 4"},
    {R"(true)", kNoShape, {}, "data did not match any variant of untagged enum ColorRepr at line 1 column 4"},
    {R"(0.5)", kNoShape, {}, "data did not match any variant of untagged enum ColorRepr at line 1 column 3"},
};

TEST(JsonColour, ReprShapesAcrossSources) {
    toys::expect_rows(kRows, read_colour);
}

// Buffered content from other producers: keys by position, narrow number kinds, byte strings.
TEST(JsonColour, BufferedKindsOfOtherProducers) {
    using V = BufferedValue;
    // Integer keys count the channels from 0, so 0, 1 and 2 stand for r, g and b. The map built
    // below has to keep its pairs as listed, repeats included, for the repeated channel to reach
    // the reader.
    auto key = [](std::uint64_t i) { return V(i); };
    auto num = [](double d) { return V(d); };
    auto map = [](std::initializer_list<V::Entry> e) { return V(V::Map(e)); };

    EXPECT_EQ(shown(color_from_content(map({{key(0), num(1)}, {key(1), num(0)}, {key(2), num(0)}}))),
              "ok 1 0 0 1");
    // Positions past the last channel are unknown keys, skipped.
    EXPECT_EQ(shown(color_from_content(
                  map({{key(0), num(1)}, {key(1), num(0)}, {key(2), num(0)}, {key(7), num(0.5)}}))),
              "ok 1 0 0 1");
    // A key may be bytes as well as text or a position: the byte string "a" names alpha here. Its
    // value is a 32-bit float beside doubles, and one map may mix the two.
    EXPECT_EQ(shown(color_from_content(map({{key(0), num(1)},
                                            {key(1), num(0)},
                                            {key(2), num(0)},
                                            {V::of(BufferedBytes{"a"}), V::of(0.25f)}}))),
              "ok 1 0 0 0.25");
    // A channel named by both text and position is repeated.
    EXPECT_EQ(shown(color_from_content(map(
                  {{key(0), num(1)}, {V(std::string("r")), num(0)}, {key(1), num(0)}, {key(2), num(0)}}))),
              kNoShape);
    // A key of a kind that names no field fails the object shape.
    EXPECT_EQ(shown(color_from_content(
                  map({{V(true), num(1)}, {key(0), num(1)}, {key(1), num(0)}, {key(2), num(0)}}))),
              kNoShape);

    // Four number kinds in one sequence: unsigned 8-bit, signed 16-bit, 32-bit float and unsigned
    // 32-bit. The -2 is clamped to 0, and the fourth element makes alpha 0 instead of the default
    // 1.
    EXPECT_EQ(shown(color_from_content(V(V::Seq{V::of(std::uint8_t{1}), V::of(std::int16_t{-2}), V::of(0.5f),
                                                V::of(std::uint32_t{0})}))),
              "ok 1 0 0.5 0");
    EXPECT_EQ(shown(color_from_content(V::of(BufferedBytes{"red"}))), "ok 1 0 0 1");
    // The byte 0xff cannot occur in UTF-8, so these bytes are not text. They get the no-shape
    // message and not "not a colour", which is for text that was read and then refused.
    EXPECT_EQ(shown(color_from_content(V::of(BufferedBytes{"\xff\xfe"}))), kNoShape);
}

// A colour deep inside an ignored key is bounded like every other read: an ordinary error, not a crash.
TEST(JsonColour, DeepValueIsAnOrdinaryError) {
    // r, g and b are present and valid, and an unknown key is normally skipped, so the depth of x
    // is what makes this fail. Equal counts of opening and closing brackets keep the text well
    // formed, which rules out a syntax error.
    std::string text = R"({"r":1,"g":0,"b":0,"x":)";
    text.append(1000, '[');
    text.append(1000, ']');
    text += '}';
    TextReader reader(text);
    auto t = color_from_text(reader);
    ASSERT_FALSE(t);
    // Compares the bare message. to_string() would add the position at which the reader gave up,
    // which this test leaves open.
    EXPECT_EQ(t.error().message, kRecursionLimit);

    // The tree is built in memory by putting one more array around it on each of the 1000 turns,
    // which makes 1001 levels. Moving the inner tree spares a copy of the levels made so far.
    Json tree = Json::array();
    for (int i = 0; i < 1000; ++i)
        tree = Json::array({std::move(tree)});
    Json colour = {{"r", 1}, {"g", 0}, {"b", 0}, {"x", std::move(tree)}};
    auto v = color_from_value(colour);
    ASSERT_FALSE(v);
    EXPECT_EQ(v.error().message, kRecursionLimit);
}

// A record holding a colour passes the colour's own message up; from text it keeps the colour's position.
struct Swatch {
    Color color;
    float weight = 1;
};
// The base takes SwatchCodec itself as a parameter and reaches kFields and kRecord through it, so
// those names have to stay. The from_text and from_value called in the test below come from that
// base.
struct SwatchCodec : RecordCodec<SwatchCodec, Swatch> {
    static constexpr FieldDesc kFields[] = {
        field<&Swatch::color, ColorCodec>("color", Presence::Required),
        field<&Swatch::weight, F32Codec>("weight"),
    };
    static constexpr RecordDesc kRecord{"struct Swatch", kFields};
};

TEST(JsonColour, InsideARecord) {
    // The keys come in the opposite order to kFields, which must make no difference. A weight of 2
    // differs from the member's initial 1, which shows that the key was read.
    TextReader ok(R"({"weight":2,"color":"#00FF00"})");
    auto s = SwatchCodec::from_text(ok);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->color, (Color{0, 1, 0, 1}));
    EXPECT_EQ(s->weight, 2.0f);

    // The array closes at column 15, well before the object does, so the expected position belongs
    // to the colour and not to the end of the record.
    TextReader bad(R"({"color":[1, 0],"weight":2})");
    auto e = SwatchCodec::from_text(bad);
    ASSERT_FALSE(e);
    EXPECT_EQ(e.error().to_string(), "colour arrays have 3 or 4 components at line 1 column 15");

    auto tree = json_value_from_text(R"({"color":"mauve-ish"})");
    ASSERT_TRUE(tree);
    auto v = SwatchCodec::from_value(*tree);
    ASSERT_FALSE(v);
    EXPECT_EQ(v.error().to_string(), "not a colour: mauve-ish");
}

TEST(JsonColour, ValueTreeWriter) {
    // The tree's text lists keys by name, hence a, b, g, r. Channels are held as 64-bit numbers,
    // so 0.1f prints below as 0.10000000149011612, where the compact text writer prints 0.1.
    EXPECT_EQ(json_to_compact_text(color_to_value({1, 0.5f, 0, 1})), R"({"a":1.0,"b":0.0,"g":0.5,"r":1.0})");
    EXPECT_EQ(json_to_compact_text(color_to_value({0.2f, 0.1f, 0, 1})),
              R"({"a":1.0,"b":0.0,"g":0.10000000149011612,"r":0.20000000298023224})");
    // JSON has no NaN or infinity. The tree writer puts null for such a channel or position and
    // leaves the finite ones beside it alone.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(json_to_compact_text(color_to_value({nan, inf, -inf, 0.5f})),
              R"({"a":0.5,"b":null,"g":null,"r":null})");
    EXPECT_EQ(json_to_compact_text(color_stop_to_value({0.25f, {1, 0, 0, 1}})),
              R"({"color":{"a":1.0,"b":0.0,"g":0.0,"r":1.0},"position":0.25})");
    EXPECT_EQ(json_to_compact_text(color_stop_to_value({nan, {1, 0, 0, 1}})),
              R"({"color":{"a":1.0,"b":0.0,"g":0.0,"r":1.0},"position":null})");

    // What the writer gives, the reader takes back unchanged.
    for (Color c : {Color{1, 0.5f, 0, 1}, Color{0.2f, 0.1f, 0.3f, 0.4f}, Color{0, 0, 0, 0}}) {
        // Widening a float to a double and narrowing it again is exact, so plain equality holds.
        // The three colours lie within 0..1; one outside that range would come back clamped.
        auto back = color_from_value(color_to_value(c));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, c);
    }
}

TEST(JsonColour, CompactTextWriter) {
    // The leading x shows that the writer adds to the string and does not clear it. The last check
    // of this test cuts the x off with substr(1) before parsing.
    auto text = [](const Color& c) {
        std::string out = "x";  // appends
        color_to_json_text(out, c);
        return out;
    };
    EXPECT_EQ(text({0.1f, 1, 0, 0.5f}), R"(x{"r":0.1,"g":1.0,"b":0.0,"a":0.5})");
    // The exponent form starts between these two values: 1e-6 is still written as 0.000001, while
    // 1e-7 takes an exponent.
    EXPECT_EQ(text({1e-7f, 1e-6f, 0.2f, 1}), R"(x{"r":1e-7,"g":0.000001,"b":0.2,"a":1.0})");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(text({nan, std::numeric_limits<float>::infinity(), 0, 1}),
              R"(x{"r":null,"g":null,"b":0.0,"a":1.0})");
    // Equal channels, equal texts: a negative zero is the same colour.
    EXPECT_EQ(text({-0.0f, 0, 0, 1}), text({0, 0, 0, 1}));
    // nextafter gives the float right beside 0.1f. The digits must tell even neighbours apart, or
    // two different colours would share one text.
    EXPECT_NE(text({0.1f, 0, 0, 1}), text({std::nextafter(0.1f, 1.0f), 0, 0, 1}));

    std::string stop;
    color_stop_to_json_text(stop, {0.5f, {1, 0, 0, 1}});
    EXPECT_EQ(stop, R"({"position":0.5,"color":{"r":1.0,"g":0.0,"b":0.0,"a":1.0}})");

    // The compact text is JSON the reader takes back.
    auto tree = json_value_from_text(text({0.1f, 1, 0, 0.5f}).substr(1));
    ASSERT_TRUE(tree);
    EXPECT_EQ(shown(color_from_value(*tree)), "ok 0.1 1 0 0.5");
}

// The document writer: channels from their 32-bit values, keys r, g, b, a; a channel that is not finite is
// what the reader's clamp makes of it, so the colour reads back.
TEST(JsonColour, DocumentWriter) {
    auto text = [](const Color& c) {
        std::string out;
        JsonWriter w(out);
        write_color(w, c);
        return out;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(text({0.1f, 1, 0, 0.5f}), R"({"r":0.1,"g":1.0,"b":0.0,"a":0.5})");
    // Finite channels go out as they are: -0.0 keeps its sign, which the compact text drops, and 2
    // is not clamped.
    EXPECT_EQ(text({-0.0f, 1e-7f, 2, 1}), R"({"r":-0.0,"g":1e-7,"b":2.0,"a":1.0})");
    const std::string odd = text({nan, inf, -inf, 0.5f});
    // NaN and minus infinity become 0 and plus infinity becomes 1. A null would not do here, since
    // the object shape refuses it and the colour could not be read back.
    EXPECT_EQ(odd, R"({"r":0.0,"g":1.0,"b":0.0,"a":0.5})");
    TextReader r(odd);
    EXPECT_EQ(shown(color_from_text(r)), "ok 0 1 0 0.5");

    std::string stop;
    JsonWriter w(stop);
    write_color_stop(w, {nan, {1, 0, 0, 1}});
    EXPECT_EQ(stop, R"({"position":0.0,"color":{"r":1.0,"g":0.0,"b":0.0,"a":1.0}})");
}

// Reads a stop from the three sources and shows it as the document writer's text, so a row needs
// one expected string whichever form, object or array, the stop came in.
toys::Outcomes read_stop(std::string_view text) {
    return toys::read_three(text, [](auto& source) -> CodecResult<std::string> {
        using S = std::decay_t<decltype(source)>;
        CodecResult<ColorStop> s = [&] {
            // The type of the source picks the entry point at compile time. The branches not taken
            // are discarded, so from_text need not accept a tree, nor from_value a reader.
            if constexpr (std::is_same_v<S, Json>) {
                return ColorStopCodec::from_value(source);
            } else if constexpr (std::is_same_v<S, BufferedValue>) {
                return ColorStopCodec::from_buffered(source);
            } else {
                return ColorStopCodec::from_text(source);
            }
        }();
        // The error is wrapped again because the result type changes from a stop to a string; its
        // message and position stay the same.
        if (!s) return CodecFailure(s.error());
        std::string out;
        JsonWriter w(out);
        write_color_stop(w, *s);
        return out;
    });
}

// A surplus element is the case where the three sources word the error differently. In
// [0.5,[0,0,0],9] the text reader stops at column 14, on the 9 itself, while the other two report
// the full length of 3.
constexpr Golden kStopRows[] = {
    {R"({"color":"#0000ff","position":0.25,"note":1})",
     R"(ok {"position":0.25,"color":{"r":0.0,"g":0.0,"b":1.0,"a":1.0}})"},
    {R"([1,[1,1,1,0.5]])", R"(ok {"position":1.0,"color":{"r":1.0,"g":1.0,"b":1.0,"a":0.5}})"},
    {R"({"color":[0,0,0]})", "missing field `position`", {}, "missing field `position` at line 1 column 17"},
    {R"({"position":0})", "missing field `color`", {}, "missing field `color` at line 1 column 14"},
    {R"([0.5])",
     "invalid length 1, expected struct ColorStop with 2 elements",
     {},
     "invalid length 1, expected struct ColorStop with 2 elements at line 1 column 5"},
    {R"([0.5,[0,0,0],9])", "invalid length 3, expected fewer elements in array",
     "invalid length 3, expected 2 elements in sequence", "trailing characters at line 1 column 14"},
    {R"(5)",
     "invalid type: integer `5`, expected struct ColorStop",
     {},
     "invalid type: integer `5`, expected struct ColorStop at line 1 column 1"},
};

TEST(JsonColour, ColourStops) {
    toys::expect_rows(kStopRows, read_stop);
}

TEST(JsonColour, BlendModesAndProfiles) {
    // The number shown is the mode's place in the list of names counted from 0: passThrough 0,
    // normal 1, darken 2, multiply 3. The object form takes null as its value; an empty map there
    // is accepted by buffered content but refused by the tree and by text.
    constexpr Golden rows[] = {
        {R"("multiply")", "ok 3"},
        {R"({"multiply":null})", "ok 3"},
        {R"({"multiply":{}})", "invalid type: map, expected unit", "ok 3",
         "invalid type: map, expected unit at line 1 column 12"},
        {R"(3)",
         "invalid type: integer `3`, expected string or map",
         {},
         "expected value at line 1 column 1"},
        {R"("Multiply")",
         "unknown variant `Multiply`, expected one of `passThrough`, `normal`, `darken`, `multiply`, "
         "`plusDarker`, `colorBurn`, `lighten`, `screen`, `plusLighter`, `colorDodge`, `overlay`, "
         "`softLight`, "
         "`hardLight`, `difference`, `exclusion`, `hue`, `saturation`, `color`, `luminosity`",
         {},
         "unknown variant `Multiply`, expected one of `passThrough`, `normal`, `darken`, `multiply`, "
         "`plusDarker`, `colorBurn`, `lighten`, `screen`, `plusLighter`, `colorDodge`, `overlay`, "
         "`softLight`, "
         "`hardLight`, `difference`, `exclusion`, `hue`, `saturation`, `color`, `luminosity` at line 1 "
         "column 10"},
    };
    toys::expect_rows(rows, [](std::string_view text) {
        return toys::read_three(text, [](auto& source) -> CodecResult<std::uint32_t> {
            using S = std::decay_t<decltype(source)>;
            CodecResult<BlendMode> b = [&] {
                if constexpr (std::is_same_v<S, Json>) {
                    return BlendModeCodec::from_value(source);
                } else if constexpr (std::is_same_v<S, BufferedValue>) {
                    return BlendModeCodec::from_buffered(source);
                } else {
                    return BlendModeCodec::from_text(source);
                }
            }();
            if (!b) return CodecFailure(b.error());
            // The mode is shown as a plain number, so these rows also pin the numeric value behind
            // the name.
            return static_cast<std::uint32_t>(*b);
        });
    });
    // Names are matched with their case, so "sRGB" is not "srgb". With two choices the message
    // joins them by "or", without the "one of" used for longer lists.
    TextReader p(R"("sRGB")");
    auto profile = ColorProfileCodec::from_text(p);
    ASSERT_FALSE(profile);
    EXPECT_EQ(profile.error().to_string(),
              "unknown variant `sRGB`, expected `srgb` or `displayP3` at line 1 column 6");
}

}  // namespace
}  // namespace brendosta::model::json
