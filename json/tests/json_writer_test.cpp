/*
 * Checks the JSON writer in three ways: against literal expected texts, by parsing printed numbers
 * back to the same bits, and by comparing two routes that must give the same bytes. The writer
 * appends to a string or feeds a sink through a small buffer. A caller opens an object or array on
 * it, asks for a key or element, writes one value there, and calls end() before the parent goes
 * on. The later tests replay one writing function in compact and indented form, so such a function
 * must make the same calls on each run.
 */
#include "json/writer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/number_text.h"
#include "json/indent.h"
#include "json/json_type.h"

namespace brendosta::json::writer_test {
enum class Tile { grid, horizontalHex, verticalHex };
// Stands in enumerator order, so that Tile::horizontalHex, the second enumerator, is written as
// "horizontalHex". A new enumerator needs its name at the same position.
inline constexpr std::string_view kTileNames[] = {"grid", "horizontalHex", "verticalHex"};
// Declared without a body: the return type carries the name table. It sits in the namespace of
// Tile, where argument-dependent lookup can find it from other namespaces.
base::EnumNames<kTileNames> enum_names(Tile);
}  // namespace brendosta::json::writer_test

namespace brendosta::json {
namespace {

using writer_test::Tile;

// Keeps the argument's own type, since float and double print differently. Appending to an empty
// string leaves the text of this one number.
template <class F>
std::string number_text(F v) {
    std::string out;
    append_json_number(out, v);
    return out;
}

TEST(JsonWriterNumbers, F64Table) {
    const double inf = std::numeric_limits<double>::infinity();
    // `v` is a double, so 3 and 300 are converted first and print with a fraction. The rows sit on
    // both sides of each layout limit: 9999999999999998.0 is the last double below 1e16 and stays
    // positional, while 1e16 gets an exponent; 1e-5 stays positional, while 9.5e-6 does not.
    const struct {
        double v;
        const char* text;
    } cases[] = {
        {1.0, "1.0"},
        {0.5, "0.5"},
        {0.1, "0.1"},
        {3, "3.0"},
        {123.0, "123.0"},
        {12.5, "12.5"},
        {300, "300.0"},
        {0.005, "0.005"},
        {-2.25, "-2.25"},
        {1e12, "1000000000000.0"},
        {1e13, "10000000000000.0"},
        {1e15, "1000000000000000.0"},
        {9999999999999998.0, "9999999999999998.0"},
        {1e16, "1e+16"},
        {2.5e20, "2.5e+20"},
        {1.5e-7, "1.5e-7"},
        {1e-6, "1e-6"},
        {1e-5, "0.00001"},
        {1.25e-5, "0.0000125"},
        {9.5e-6, "9.5e-6"},
        {1e-300, "1e-300"},
        {5e-324, "5e-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {-1e16, "-1e+16"},
        {inf, "null"},
        {-inf, "null"},
        {std::nan(""), "null"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(number_text(c.v), c.text) << c.text;
}

TEST(JsonWriterNumbers, F32PrintsItsOwnValue) {
    // Floats switch layout at other limits than doubles: 1e13f already has an exponent, and 1e-6f
    // is still positional. Digits are the shortest that identify the float, padded with zeros:
    // 1e12f really holds 999999995904 but prints as 1000000000000.0.
    const struct {
        float v;
        const char* text;
    } cases[] = {
        {1.0f, "1.0"},
        {0.5f, "0.5"},
        {0.1f, "0.1"},  // not 0.10000000149011612
        {1e12f, "1000000000000.0"},
        {1e13f, "1e+13"},
        {1e16f, "1e+16"},
        {1.5e-7f, "1.5e-7"},
        {1e-6f, "0.000001"},
        {1e-7f, "1e-7"},
        {1e-5f, "0.00001"},
        {16777216.0f, "16777216.0"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
        {-0.0f, "-0.0"},
        {0.0f, "0.0"},
        {std::numeric_limits<float>::infinity(), "null"},
        {std::nanf(""), "null"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(number_text(c.v), c.text) << c.text;
}

// Positional text has a fraction and exactly the shortest digits; exponent text only outside the range.
template <class F>
void check_shape(F v, const std::string& text, int min_exp, int max_exp) {
    // The digits come from the same shortest form that the layout rule is defined on, so the check
    // does not have to take the exponent from the text it is judging.
    const auto d = base::shortest_digits(v);
    // `point` counts the digits before the decimal point, so one less is the decimal exponent of
    // the first digit: 12.5 has digits 125, point 2 and exponent 1.
    const int e = d.point - 1;
    // Zero has no leading digit to take an exponent from, so it counts as positional whatever
    // `point` says.
    const bool positional = v == 0 || (e >= min_exp && e <= max_exp);
    EXPECT_EQ(text.find('e') == std::string::npos, positional) << text;
    // Exponent text may lack a point, as in 1e+16, so the fraction is demanded of positional text
    // alone.
    if (positional) {
        EXPECT_NE(text.find('.'), std::string::npos) << text;
    }
}

TEST(JsonWriterNumbers, RandomValuesReadBackBitExact) {
    // A fixed seed repeats the same bit patterns on each run, so a failing value comes up again.
    std::mt19937_64 rng(20261219);
    for (int i = 0; i < 200000; ++i) {
        // Random bits, rather than random values, spread over all binary exponents, subnormals
        // included. About one double in 2048 and one float in 256 come out infinite or NaN; these
        // have no text to read back and are skipped.
        const double d = std::bit_cast<double>(rng());
        const float f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
        if (std::isfinite(d)) {
            const std::string t = number_text(d);
            const auto back = base::parse_f64(t);
            ASSERT_TRUE(back) << t;
            // Compares bits because -0.0 == 0.0 holds for values, and a lost minus sign would
            // pass.
            ASSERT_EQ(std::bit_cast<std::uint64_t>(*back), std::bit_cast<std::uint64_t>(d)) << t;
            check_shape(d, t, -5, 15);
        }
        if (std::isfinite(f)) {
            const std::string t = number_text(f);
            const auto back = base::parse_f32(t);
            ASSERT_TRUE(back) << t;
            ASSERT_EQ(std::bit_cast<std::uint32_t>(*back), std::bit_cast<std::uint32_t>(f)) << t;
            check_shape(f, t, -6, 12);
        }
    }
    // Values of ordinary size, where the positional layout does the work.
    std::uniform_real_distribution<double> mantissa(1, 10);
    // Only a few percent of random bit patterns fall in the positional range. These exponents run
    // past both of its ends, -5 to 15 for double and -6 to 12 for float, so both layouts and the
    // switch between them are met often.
    std::uniform_int_distribution<int> exponent(-8, 18);
    for (int i = 0; i < 100000; ++i) {
        const double d = mantissa(rng) * std::pow(10.0, exponent(rng));
        const std::string t = number_text(d);
        ASSERT_EQ(*base::parse_f64(t), d) << t;
        check_shape(d, t, -5, 15);
        const float f = static_cast<float>(d);
        const std::string tf = number_text(f);
        ASSERT_EQ(*base::parse_f32(tf), f) << tf;
        check_shape(f, tf, -6, 12);
    }
}

// The result includes the surrounding quotes, so empty input gives two quote characters and not an
// empty string.
std::string escaped(std::string_view text) {
    std::string out;
    append_escaped_json(out, text);
    return out;
}

TEST(JsonWriterStrings, EscapeTable) {
    const struct {
        std::string in;
        const char* out;
    } cases[] = {
        {"plain", R"("plain")"},
        {"", R"("")"},
        {"a\"b\\c", R"("a\"b\\c")"},
        {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {std::string("\0\x01\x1b\x1f", 4), R"("\u0000\u0001\u001b\u001f")"},
        {"/\x7f", "\"/\x7f\""},
        {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\""},
        {" !#~", R"(" !#~")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(escaped(c.in), c.out);
}

TEST(JsonWriterStrings, LongTextsAfterOtherOutputKeepEveryByte) {
    // Past the size where the output grows in one step: the text before stays, escapes still apply.
    std::string text(200000, 'x');
    // One escape close to the start and one far into the text, so long unescaped runs lie between
    // them and after the last.
    text[3] = '"';
    text[150000] = '\n';
    std::string out = "prefix,";
    append_escaped_json(out, text);
    // The second append starts behind a long text already in `out`, which it must neither move
    // wrongly nor overwrite.
    append_escaped_json(out, text);
    std::string one = "\"" + text + "\"";
    // The search starts at 1 to pass over the opening quote and finds the one that was at text[3],
    // now at index 4.
    one.replace(one.find('"', 1), 1, "\\\"");
    one.replace(one.find('\n'), 1, "\\n");
    EXPECT_EQ(out, "prefix," + one + one);
}

// The word-at-a-time scan must find a byte to escape at every offset, whatever surrounds it.
TEST(JsonWriterStrings, EscapesFoundAtEveryOffset) {
    const char specials[] = {'"', '\\', '\x00', '\x1f', '\n'};
    const char* expect[] = {R"(\")", R"(\\)", R"(\u0000)", R"(\u001f)", R"(\n)"};
    for (std::size_t k = 0; k < std::size(specials); ++k) {
        // Lengths up to 24 cover three eight-byte words and every shorter tail, with the special
        // byte at each position: 300 combinations for each special.
        for (std::size_t len = 1; len <= 24; ++len) {
            for (std::size_t at = 0; at < len; ++at) {
                // Neighbours just above the control range and high bytes, which a careless scan confuses.
                std::string in(len, at % 2 ? ' ' : '\xe9');
                in[at] = specials[k];
                // Neighbours are expected unchanged. A lone \xe9 is not complete UTF-8, so this
                // also fixes that high bytes are copied without validation. With the special byte
                // last, at + 1 equals the length and substr gives an empty string.
                std::string want = "\"" + in.substr(0, at) + expect[k] + in.substr(at + 1) + "\"";
                ASSERT_EQ(escaped(in), want) << k << " " << len << " " << at;
            }
        }
    }
}

TEST(JsonWriterRecords, MembersInOrderWithoutLeadingComma) {
    std::string out;
    JsonWriter w(out);
    {
        JsonObject o = w.object();
        bool first_declared_left_out = true;
        // The skipped member must leave no trace: the comma depends on what has been written, so
        // "type" follows the brace directly.
        if (!first_declared_left_out) o.field("visible", false);
        o.field("type", "pattern");
        o.field("tile", Tile::horizontalHex);
        o.field("rotation", std::int32_t{-90});
        // The largest 64-bit value, which would lose its last digits if it went through a double.
        o.field("id", std::uint64_t{18446744073709551615ull});
        // The third argument is written in place of a non-finite value. Here 0.1 is finite, so 1.0
        // does not appear.
        o.field("opacity", 0.1f, 1.0f);
        o.field("radius", 3.0, 4.0);
        // An empty optional still writes its key, with null; leaving a member out is up to the
        // caller.
        o.field("size_y", std::optional<double>());
        o.field("parent", std::optional<std::uint64_t>());
        o.field("link", std::optional<std::string>("x"));
        o.field("name", std::string("a\tb"));
        o.field("empty", std::vector<std::uint64_t>{});
        o.key("nested").object().end();
        o.end();
    }
    ASSERT_TRUE(w.finish());
    EXPECT_EQ(out, R"({"type":"pattern","tile":"horizontalHex","rotation":-90,"id":18446744073709551615,)"
                   R"("opacity":0.1,"radius":3.0,"size_y":null,"parent":null,"link":"x","name":"a\tb",)"
                   R"("empty":[],"nested":{}})");
}

// JSON has no NaN or infinity, so each way of writing a float needs a substitute that keeps the
// text valid.
TEST(JsonWriterRecords, NonFiniteFloats) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    std::string out;
    JsonWriter w(out);
    JsonObject o = w.object();
    o.field("radius", nan, 4.0);  // required: the field's default
    o.field("opacity", std::nanf(""), 1.0f);
    o.field("size_y", std::optional<double>(inf));          // optional: null, read back as absent
    o.field("spacing", std::vector<double>{1, -inf}, 0.0);  // fixed array element: its default
    o.end();
    EXPECT_EQ(out, R"({"radius":4.0,"opacity":1.0,"size_y":null,"spacing":[1.0,0.0]})");
}

TEST(JsonWriterRecords, MapsListsAndFreeValues) {
    std::string out;
    JsonWriter w(out);
    JsonObject o = w.object();
    {
        JsonObject nodes = o.key("nodes").object();
        const std::map<std::uint64_t, std::string> ids = {{10, "b"}, {2, "a"}};
        // The map yields 2 before 10, and the compact writer keeps the order of the calls. key_id
        // turns the number into a quoted key.
        for (const auto& [id, name] : ids)
            nodes.key_id(id).value(name);
        nodes.end();
    }
    o.key("children").list(std::vector<std::uint64_t>{10, 2});
    o.key("names").list(std::vector<std::string>{"x", "\"y\""});
    o.key("joins").list(std::vector<std::optional<Tile>>{Tile::grid, std::nullopt});
    {
        JsonArray a = o.key("stops").array();
        for (int i = 0; i < 2; ++i)
            a.element().object().end();
        a.end();
    }
    // The expected text has "a" before "b" although the parsed text has them the other way round:
    // the order comes from the Json tree, not from its source.
    Json free = Json::parse(R"({"b":[1,-2,2.5,true,null,"s"],"a":{}})");
    // A free value has no declared default, so a NaN inside it becomes null.
    free["c"] = std::nan("");
    o.key("value").free_value(free);
    o.key("raw").raw(R"({"r":1.0})");
    o.end();
    EXPECT_EQ(out, R"({"nodes":{"2":"a","10":"b"},"children":[10,2],"names":["x","\"y\""],)"
                   R"("joins":["grid",null],"stops":[{},{}],)"
                   R"("value":{"a":{},"b":[1,-2,2.5,true,null,"s"],"c":null},"raw":{"r":1.0}})");
}

TEST(JsonWriterRecords, DeepFreeValueWithoutRecursion) {
    Json v = Json::array();
    Json* at = &v;
    // Each step puts one array into the innermost one and moves into it. No array gets a second
    // element, so the pointer stays valid. The 100000 steps give 100001 nested arrays, and two
    // brackets each make 200002 bytes.
    for (int i = 0; i < 100000; ++i) {
        at->push_back(Json::array());
        at = &(*at)[0];
    }
    std::string out;
    JsonWriter w(out);
    w.free_value(v);
    EXPECT_EQ(out.size(), 200002u);
}

// Records the pieces it is given; fails from the `fail_at`-th write on.
struct RecordingSink : ByteSink {
    std::string written;
    std::vector<std::size_t> pieces;
    // A negative value means that no write fails.
    int fail_at = -1;
    tl::expected<void, WriteError> write(std::string_view bytes) override {
        // Counts accepted writes. A refused one records nothing, so the count stays at `fail_at`
        // and later writes are refused too.
        if (fail_at >= 0 && static_cast<int>(pieces.size()) >= fail_at)
            return tl::unexpected(
                WriteError{std::make_error_code(std::errc::no_space_on_device), "disk full"});
        written.append(bytes);
        pieces.push_back(bytes.size());
        return {};
    }
};

// Gives 250 bytes: one text run far larger than a 16-byte buffer, then many small members that
// fill it repeatedly. The key "k" repeats on purpose of size alone; the writer does not reject
// duplicates.
void write_sample(JsonWriter& w) {
    JsonObject o = w.object();
    o.field("name", std::string(100, 'n'));
    for (int i = 0; i < 20; ++i)
        o.field("k", i);
    o.field("x", 0.25, 0.0);
    o.end();
}

TEST(JsonWriterSink, BufferedOutputEqualsStringOutput) {
    std::string direct;
    JsonWriter s(direct);
    write_sample(s);
    RecordingSink sink;
    JsonWriter w(sink, 16);
    write_sample(w);
    // Comes before the comparison because the last bytes may still be in the buffer.
    ASSERT_TRUE(w.finish());
    EXPECT_EQ(sink.written, direct);
    // The 100-byte text run is larger than the buffer and went through in one piece.
    EXPECT_NE(std::find(sink.pieces.begin(), sink.pieces.end(), 100u), sink.pieces.end());
    // Small pieces may go past the 16-byte buffer size, but by less than 48 bytes.
    for (std::size_t p : sink.pieces)
        EXPECT_TRUE(p == 100 || p < 16 + 48) << p;
}

TEST(JsonWriterSink, FirstErrorStopsTheOutput) {
    RecordingSink sink;
    sink.fail_at = 2;
    JsonWriter w(sink, 16);
    // Writing goes on after the sink has failed, with no check in between; the first error is kept
    // and comes out of finish().
    write_sample(w);
    const auto r = w.finish();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "disk full");
    EXPECT_EQ(r.error().code, std::make_error_code(std::errc::no_space_on_device));
    // The sample needs more than two writes, so the failure is certain to be reached, and nothing
    // was accepted after it.
    EXPECT_EQ(sink.pieces.size(), 2u);
    EXPECT_TRUE(w.failed());
}

}  // namespace
}  // namespace brendosta::json

namespace brendosta::json {
namespace {

// One writer function run compact and then indented: the indented text is what indenting the compact
// text gives, members in key order or as written.
template <class F>
void expect_indented_as_reindented(F&& write, const char* what) {
    // Written once and used as the source for both member orders. `write` runs three times in all
    // and must produce the same members each time, or the comparison means nothing.
    std::string compact;
    {
        JsonWriter w(compact);
        write(w);
    }
    for (bool by_key : {true, false}) {
        std::string direct;
        JsonWriter w(direct, IndentedForm{"  ", by_key});
        write(w);
        // Can fail, so the result is tested before it is read. With {"b":1,"a":2}, by_key puts "a"
        // first and as_written leaves "b" first.
        auto indented =
            indent_json_text(compact, "  ", by_key ? MemberOrder::by_key : MemberOrder::as_written);
        ASSERT_TRUE(indented) << what;
        EXPECT_EQ(direct, *indented) << what << (by_key ? " by key" : " as written");
    }
}

TEST(JsonWriterIndented, SameAsIndentingTheCompactText) {
    expect_indented_as_reindented([](JsonWriter& w) { w.value(7); }, "a scalar");
    expect_indented_as_reindented([](JsonWriter& w) { w.object().end(); }, "an empty object");
    expect_indented_as_reindented(
        [](JsonWriter& w) {
            JsonObject o = w.object();
            o.field("zeta", 1);
            o.field("alpha", "a\"b\n");
            o.key("empty").object().end();
            o.key("list").list(std::vector<std::string>{"x", "y"});
            o.key("none").list(std::vector<int>{});
            // The NaN is replaced by the 0.0 passed below, giving 1.5, 2.0, 0.0 in both forms.
            const double d[] = {1.5, 2, std::nan("")};
            o.key("floats").value(std::span<const double>(d), 0.0);
            JsonObject ids = o.key("ids").object();
            // Numeric and text order differ here: 2 is below 10, but "10" sorts before "2" as
            // text. Both routes must settle on the same one.
            for (std::uint64_t id : {2u, 10u, 1u, 100u})
                ids.key_id(id).value(id);
            ids.end();
            JsonArray a = o.key("nested").array();
            for (int i = 0; i < 3; ++i) {
                JsonObject e = a.element().object();
                e.field("b", i);
                e.field("a", std::string(static_cast<std::size_t>(i) * 40, 'x'));
                e.field("A", true);
                e.field("b", -i);  // a repeated key keeps its place among equals
                e.end();
            }
            a.end();
            // Raw text arrives compact and with its members out of order, yet the indented writer
            // must lay it out and sort it like members written by calls.
            o.key("raw").raw(R"({"y":[1,{"b":2,"a":3}],"x":{}})");
            o.key("tree").free_value(Json::parse(R"({"q":[1,[2,{"s":null}]],"p":{"r":"t"}})"));
            o.field("\x01key", false);
            o.field("", 0);
            o.end();
        },
        "a record of every kind of member");
    expect_indented_as_reindented(
        [](JsonWriter& w) {
            JsonArray a = w.array();
            a.element().list(std::vector<int>{1, 2});
            a.element().array().end();
            JsonObject big = a.element().object();
            // 7919 shares no factor with 1000, so the 300 keys are distinct and scattered: 700
            // comes first, then 781. Value lengths from 0 to 12 keep the members from having equal
            // sizes when they are moved.
            for (int i = 300; i > 0; --i)
                big.field(std::to_string(i * 7919 % 1000),
                          std::string(static_cast<std::size_t>(i % 13), 'v'));
            big.end();
            a.end();
        },
        "a large object out of order");
}

// Members written apart in parts and spliced back give the text of the same members written in place,
// whatever the parts hold: keys out of order within a part and across parts, empty parts, a part after
// members written in place, nested objects that are reordered themselves.
TEST(JsonWriterSplice, PartsGiveTheTextWrittenInPlace) {
    const std::vector<std::vector<std::string>> parts = {{},    {"m", "b"}, {"c"}, {}, {"a", "z", "\x01"},
                                                         {"k"}, {"l", "l"}};
    // Writes "y" before "x", so each value has to be reordered itself when sorting by key.
    auto member = [](JsonObject& o, const std::string& key) {
        JsonObject v = o.key(key).object();
        v.field("y", key);
        v.key("x").list(std::vector<int>{1, 2});
        v.end();
    };
    // Without a prior member the first part, which is empty, leaves the map empty, so the next
    // part must start without a comma. With one, that same part needs a comma.
    for (bool prior : {false, true}) {
        auto in_place = [&](JsonWriter& w) {
            JsonObject top = w.object();
            top.field("n", 1);
            JsonObject o = top.key("map").object();
            if (prior) o.field("p", true);
            for (const auto& part : parts)
                for (const auto& key : part)
                    member(o, key);
            o.end();
            top.end();
        };
        auto spliced = [&](JsonWriter& w) {
            JsonObject top = w.object();
            top.field("n", 1);
            // The same writer opens the map and is later named to each part, which learns the form
            // and depth of its text from nothing else.
            JsonWriter& at = top.key("map");
            JsonObject o = at.object();
            if (prior) o.field("p", true);
            // Sized before any writer refers to an element, so the strings stay where they are.
            std::vector<std::string> texts(parts.size());
            for (std::size_t i = 0; i < parts.size(); ++i) {
                JsonWriter apart(texts[i], JsonWriter::MembersOf{at});
                // Opens members without braces of their own, since they land inside those of `o`.
                // It is not ended; splice takes over what was written.
                JsonObject p = apart.members();
                for (const auto& key : parts[i])
                    member(p, key);
                // Adds the part behind the members already in `o` and leaves the part's string
                // empty. Parts must be spliced in the order in which their members should appear.
                o.splice(apart);
                EXPECT_TRUE(texts[i].empty());
            }
            o.end();
            top.end();
        };
        // Compact, indented in key order, indented as written.
        auto run = [](int form, auto&& write) {
            std::string out;
            if (form == 0) {
                JsonWriter w(out);
                write(w);
            } else {
                JsonWriter w(out, IndentedForm{"  ", form == 1});
                write(w);
            }
            return out;
        };
        for (int form = 0; form < 3; ++form)
            EXPECT_EQ(run(form, spliced), run(form, in_place))
                << "form " << form << (prior ? " after a member in place" : "");
    }
}

// Random records written through every way the indented writer keeps its keys: plain keys, keys with
// escapes, keys equal in their first eight bytes and told apart later or by length, bytes above 0x7F,
// empty and repeated keys, id keys, nested objects out of order and members spliced from parts. The
// indented text must equal re-indenting the compact text written by the same calls.
TEST(JsonWriterIndented, RandomRecordsSameAsIndentingTheCompactText) {
    const std::vector<std::string> keys = {"",
                                           "a",
                                           "b",
                                           "id",
                                           "abcdefgh",
                                           "abcdefghi",
                                           "abcdefgha",
                                           "abcdefgg",
                                           "abcdefgh\x01",
                                           "abcdefgh\"",
                                           "abc\"defgh",
                                           "\x1f",
                                           "\\",
                                           "z\xc3\xa9",
                                           "\xc3\xa9",
                                           "\xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8x",
                                           "\xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8",
                                           "children",
                                           "childrenX",
                                           std::string(40, 'k'),
                                           std::string(41, 'k')};
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        auto write = [&](JsonWriter& w) {
            // Created inside `write`, so each of its three runs draws the same numbers and builds
            // the same record. A generator outside would give each run a different one.
            std::mt19937 rng(seed);
            // Gives 0 to n - 1, so n must not be zero.
            auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
            // Declared before `members` because the two call each other; it is assigned before the
            // first call.
            std::function<void(JsonWriter&, int)> any;
            auto members = [&](JsonObject& o, int depth) {
                const std::size_t n = pick(7);
                for (std::size_t i = 0; i < n; ++i) {
                    if (pick(5) == 0) {
                        // One id in three may take any 32-bit value, the others stay below 1000,
                        // so the keys vary in length.
                        o.key_id(rng() % 3 == 0 ? rng() : rng() % 1000).value(static_cast<int>(i));
                    } else {
                        any(o.key(keys[pick(keys.size())]), depth + 1);
                    }
                }
            };
            any = [&](JsonWriter& out, int depth) {
                // Below depth 4 only the three scalar kinds remain, which ends the recursion.
                const std::size_t kind = depth > 4 ? pick(3) : pick(6);
                if (kind == 0) {
                    out.value(static_cast<int>(rng() % 100));
                } else if (kind == 1) {
                    out.value(keys[pick(keys.size())]);
                } else if (kind == 2) {
                    out.value(rng() % 2 == 0);
                } else if (kind == 3) {
                    JsonArray a = out.array();
                    // The count is drawn once, in the loop's initializer, and may be zero, which
                    // gives an empty array.
                    for (std::size_t i = pick(4); i > 0; --i)
                        any(a.element(), depth + 1);
                    a.end();
                } else {
                    // Kinds 4 and 5 both write an object, but only 5 adds spliced parts, up to two
                    // of them.
                    JsonObject o = out.object();
                    members(o, depth);
                    // Some members written apart and spliced back, as a large map is.
                    for (std::size_t parts = kind == 5 ? pick(3) : 0; parts > 0; --parts) {
                        std::string text;
                        JsonWriter apart(text, JsonWriter::MembersOf{out});
                        JsonObject p = apart.members();
                        // A part may hold objects that are spliced from parts themselves, so
                        // splices nest.
                        members(p, depth);
                        o.splice(apart);
                    }
                    o.end();
                }
            };
            JsonObject top = w.object();
            members(top, 0);
            // Keeps the top object from being empty and follows whatever came before it, so the
            // state after a nested value is tested too.
            top.field("last", 1);
            top.end();
        };
        expect_indented_as_reindented(write, ("seed " + std::to_string(seed)).c_str());
    }
}

}  // namespace
}  // namespace brendosta::json
