// Vector networks read from value trees, buffered content and text, and written as value trees and
// compact text.

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "json/print.h"
#include "json/tests/json_toys.h"
#include "json/value.h"
#include "json/writer.h"
#include "model/json/vector_network_codec.h"

namespace brendosta::model {

// Rendered by the value-tree writer, so that a row shows every field read.
std::string render(const VectorNetwork& n) {
    // The tree writer puts object keys in alphabetical order, so the expected rows below list
    // regions, segments, vertices even though the compact text writes vertices first. The four
    // overloads match the four codecs under test.
    return ::brendosta::json::json_to_compact_text(json::vector_network_to_value(n));
}
std::string render(const Vertex& v) {
    return ::brendosta::json::json_to_compact_text(json::vertex_to_value(v));
}
std::string render(const Segment& s) {
    return ::brendosta::json::json_to_compact_text(json::segment_to_value(s));
}
std::string render(const Region& r) {
    return ::brendosta::json::json_to_compact_text(json::region_to_value(r));
}

namespace json {
namespace {

using toys::Golden;

// The ok prefix marks a successful read and is followed by the rendered value; a failed read shows
// only its message. Inputs without regions also end up here, because a missing regions field reads
// as an empty list.
constexpr std::string_view kEmpty = R"(ok {"regions":[],"segments":[],"vertices":[]})";

// Vertices and segments are required and regions may be missing, in the object form and in the
// positional array form alike. So [[],[]] reads as an empty network while [[]] stops at length 1.
// A regions key that is present must hold a list, since null is refused.
TEST(VectorNetworkCodec, NetworkRows) {
    // Columns are the input, then the results from the value tree, the buffered content and the
    // text. Text messages end in a position: in [[],[],[],[]] column 11 is the bracket that opens
    // the fourth element.
    constexpr Golden rows[] = {
        {R"({"vertices":[],"segments":[]})", kEmpty},
        {R"([[],[]])", kEmpty},
        {R"({})", "missing field `vertices`", {}, "missing field `vertices` at line 1 column 2"},
        {R"({"vertices":[]})",
         "missing field `segments`",
         {},
         "missing field `segments` at line 1 column 15"},
        {R"([[]])",
         "invalid length 1, expected struct VectorNetwork with 3 elements",
         {},
         "invalid length 1, expected struct VectorNetwork with 3 elements at line 1 column 4"},
        // The two reading paths of a network differ in the surplus text; text has its own.
        {R"([[],[],[],[]])", "invalid length 4, expected fewer elements in array",
         "invalid length 4, expected 3 elements in sequence", "trailing characters at line 1 column 11"},
        // A tree is visited in key order (segments before vertices); text in file order.
        {R"({"vertices":"y","segments":"x"})",
         R"(invalid type: string "x", expected a sequence)",
         {},
         R"(invalid type: string "y", expected a sequence at line 1 column 15)"},
        {R"({"regions":null,"vertices":[],"segments":[]})",
         "invalid type: null, expected a sequence",
         {},
         "invalid type: null, expected a sequence at line 1 column 15"},
        {"5",
         "invalid type: integer `5`, expected struct VectorNetwork",
         {},
         "invalid type: integer `5`, expected struct VectorNetwork at line 1 column 1"},
    };
    toys::expect_rows(rows, toys::read_three<VectorNetworkCodec>);
}

// A vertex needs x and y. A missing radius reads as 0, and mirror, cap and join may be missing or
// null, which both leave them unset. Unknown keys are skipped with their whole value, so the x
// nested inside extra does not disturb the outer one.
TEST(VectorNetworkCodec, VertexRows) {
    // An array gives the fields by position and may stop early once x and y are there: [1,2,4]
    // sets radius 4. Six elements are the limit, so the 7 in the last row is refused, in text at
    // column 23.
    constexpr Golden rows[] = {
        {R"({"x":1,"y":2})", R"(ok {"radius":0.0,"x":1.0,"y":2.0})"},
        {R"([1,2,4])", R"(ok {"radius":4.0,"x":1.0,"y":2.0})"},
        {R"({"x":1,"y":2,"mirror":null,"cap":null,"join":null})", R"(ok {"radius":0.0,"x":1.0,"y":2.0})"},
        {R"({"x":1,"y":2,"mirror":{"angle":null},"cap":"round","join":"bevel"})",
         R"(ok {"cap":"round","join":"bevel","mirror":"angle","radius":0.0,"x":1.0,"y":2.0})"},
        {R"({"x":1,"y":2,"extra":{"deep":[1,{"x":[]}]}})", R"(ok {"radius":0.0,"x":1.0,"y":2.0})"},
        {R"({"y":2})", "missing field `x`", {}, "missing field `x` at line 1 column 7"},
        {R"({"x":1})", "missing field `y`", {}, "missing field `y` at line 1 column 7"},
        {R"({"x":1,"y":2,"join":"square"})",
         "unknown variant `square`, expected one of `miter`, `bevel`, `round`",
         {},
         "unknown variant `square`, expected one of `miter`, `bevel`, `round` at line 1 column 28"},
        {R"({"x":1,"y":2,"mirror":{"angle":true}})",
         "invalid type: boolean `true`, expected unit",
         {},
         "invalid type: boolean `true`, expected unit at line 1 column 35"},
        // Vertex enumerations are never chosen by position.
        {R"({"x":1,"y":2,"cap":0})",
         "invalid type: integer `0`, expected string or map",
         {},
         "expected value at line 1 column 20"},
        {R"({"x":"1","y":2})",
         R"(invalid type: string "1", expected f64)",
         {},
         R"(invalid type: string "1", expected f64 at line 1 column 8)"},
        {R"([1])",
         "invalid length 1, expected struct Vertex with 6 elements",
         {},
         "invalid length 1, expected struct Vertex with 6 elements at line 1 column 3"},
        {R"([1,2,0,null,null,null,7])", "invalid length 7, expected fewer elements in array",
         "invalid length 7, expected 6 elements in sequence", "trailing characters at line 1 column 23"},
    };
    toys::expect_rows(rows, toys::read_three<VertexCodec>);
}

// Both ta and tb fall back to [0,0] when missing, but a pair that is given must have exactly two
// numbers.
TEST(VectorNetworkCodec, SegmentRows) {
    // The names start and end are unknown here and are skipped, so that row fails on the missing
    // a, reported at the closing brace. An index has to be a non-negative integer: -1 is refused
    // as a value, 1.5 already as a type.
    constexpr Golden rows[] = {
        {R"({"a":0,"b":1})", R"(ok {"a":0,"b":1,"ta":[0.0,0.0],"tb":[0.0,0.0]})"},
        {R"([0,1,[1,2]])", R"(ok {"a":0,"b":1,"ta":[1.0,2.0],"tb":[0.0,0.0]})"},
        // Indices are not checked against the vertices.
        {R"({"a":0,"b":99})", R"(ok {"a":0,"b":99,"ta":[0.0,0.0],"tb":[0.0,0.0]})"},
        {R"({"a":-1,"b":0})",
         "invalid value: integer `-1`, expected usize",
         {},
         "invalid value: integer `-1`, expected usize at line 1 column 7"},
        {R"({"a":1.5,"b":0})",
         "invalid type: floating point `1.5`, expected usize",
         {},
         "invalid type: floating point `1.5`, expected usize at line 1 column 8"},
        {R"({"a":0,"b":1,"ta":[1]})",
         "invalid length 1, expected a tuple of size 2",
         {},
         "invalid length 1, expected a tuple of size 2 at line 1 column 21"},
        {R"({"a":0,"b":1,"ta":[1,2,3]})", "invalid length 3, expected fewer elements in array",
         "invalid length 3, expected 2 elements in sequence", "trailing characters at line 1 column 24"},
        {R"({"start":0,"end":1})", "missing field `a`", {}, "missing field `a` at line 1 column 19"},
        {R"({"a":0})", "missing field `b`", {}, "missing field `b` at line 1 column 7"},
    };
    toys::expect_rows(rows, toys::read_three<SegmentCodec>);
}

// A missing winding reads as nonZero, but one that is present must name a rule, so null is refused
// here while a vertex accepts null for its cap. Rule names are case-sensitive. The loops list may
// be empty but not absent.
TEST(VectorNetworkCodec, RegionRows) {
    // In [[[0]]] the outer brackets are the region given by position, the next pair is its loops
    // list and the inner pair is one loop with index 0.
    constexpr Golden rows[] = {
        {R"({"loops":[[0,1,2],[3,4]]})", R"(ok {"loops":[[0,1,2],[3,4]],"winding":"nonZero"})"},
        {R"([[[0]]])", R"(ok {"loops":[[0]],"winding":"nonZero"})"},
        {R"({"loops":[],"winding":{"evenOdd":null}})", R"(ok {"loops":[],"winding":"evenOdd"})"},
        {R"({"winding":"evenOdd"})",
         "missing field `loops`",
         {},
         "missing field `loops` at line 1 column 21"},
        {R"({"loops":[],"winding":"evenodd"})",
         "unknown variant `evenodd`, expected `nonZero` or `evenOdd`",
         {},
         "unknown variant `evenodd`, expected `nonZero` or `evenOdd` at line 1 column 31"},
        {R"({"loops":[],"winding":1})",
         "invalid type: integer `1`, expected string or map",
         {},
         "expected value at line 1 column 23"},
        {R"({"loops":[],"winding":null})",
         "invalid type: null, expected string or map",
         {},
         "expected value at line 1 column 23"},
        {R"([])",
         "invalid length 0, expected struct Region with 2 elements",
         {},
         "invalid length 0, expected struct Region with 2 elements at line 1 column 2"},
        {R"({"loops":[["a"]]})",
         R"(invalid type: string "a", expected usize)",
         {},
         R"(invalid type: string "a", expected usize at line 1 column 14)"},
    };
    toys::expect_rows(rows, toys::read_three<RegionCodec>);
}

// Buffered content made elsewhere may name a winding rule by position, as the key of a one-entry map.
TEST(VectorNetworkCodec, WindingByPositionInBufferedContent) {
    // The key is passed as a BufferedValue because JSON object keys are strings, so a document
    // could not carry a numeric one. The empty loops list is there only because that field is
    // required.
    auto by_key = [](BufferedValue key) {
        BufferedValue::Map winding;
        winding.push_back({std::move(key), BufferedValue()});
        BufferedValue::Map region;
        region.push_back(entry("loops", BufferedValue(BufferedValue::Seq{})));
        region.push_back(entry("winding", BufferedValue(std::move(winding))));
        return RegionCodec::from_buffered(BufferedValue(std::move(region)));
    };
    // Positions count from 0 in the order nonZero, evenOdd, so 1 gives evenOdd and 2 is the first
    // position out of range.
    auto even = by_key(BufferedValue(std::uint64_t{1}));
    ASSERT_TRUE(even) << even.error().to_string();
    EXPECT_EQ(even->winding, WindingRule::evenOdd);
    EXPECT_EQ(by_key(BufferedValue(std::uint64_t{2})).error().message,
              "invalid value: integer `2`, expected variant index 0 <= i < 2");
    // A bare index is no unit enumeration.
    BufferedValue::Map bare;
    bare.push_back(entry("loops", BufferedValue(BufferedValue::Seq{})));
    bare.push_back(entry("winding", BufferedValue(std::uint64_t{1})));
    EXPECT_EQ(RegionCodec::from_buffered(BufferedValue(std::move(bare))).error().message,
              "invalid type: integer `1`, expected string or map");
}

// Three vertices joined in a ring by three segments, chosen so that each optional vertex field is
// set at least once and left unset at least once. Both winding rules occur, and so does a region
// with two loops. The compact text test spells out this network, so a change here needs new
// expected text there.
VectorNetwork sample_network() {
    VectorNetwork n;
    n.vertices.push_back(new_vertex({10, 20}));
    Vertex v = new_vertex({1.5, -2});
    v.radius = 4;
    v.mirror = VertexMirroring::angle;
    v.cap = StrokeCap::round;
    n.vertices.push_back(v);
    // This value brings out the exponent form, written as 1e+16 with a plus sign, while 1e-7 in
    // the second segment is written without a padding zero.
    Vertex w = new_vertex({0, 1e16});
    w.join = StrokeJoin::round;
    n.vertices.push_back(w);
    n.segments.push_back({0, 1, {}, {}});
    // The braces fill a, b, ta and tb in that order. Different numbers in ta and tb make a swap of
    // the two show up in the text.
    n.segments.push_back({1, 2, {0.25, 0}, {-3, 1e-7}});
    n.segments.push_back({2, 0, {}, {}});
    n.regions.push_back({{{0, 1, 2}}, WindingRule::evenOdd});
    n.regions.push_back({{{0, 1, 2}, {2}}, WindingRule::nonZero});
    return n;
}

std::string compact(const VectorNetwork& n) {
    std::string out;
    JsonWriter w(out);
    serialize_vector_network(w, n);
    return out;
}

// Compact text keeps a fixed key order instead of the alphabetical one. An unset mirror, cap or
// join is left out, whereas radius, ta and tb are written even when zero.
TEST(VectorNetworkCodec, CompactText) {
    // An empty network still writes its three keys, which the reader needs for vertices and
    // segments.
    EXPECT_EQ(compact({}), R"({"vertices":[],"segments":[],"regions":[]})");
    EXPECT_EQ(
        compact(sample_network()),
        R"({"vertices":[{"x":10.0,"y":20.0,"radius":0.0},)"
        R"({"x":1.5,"y":-2.0,"radius":4.0,"mirror":"angle","cap":"round"},)"
        R"({"x":0.0,"y":1e+16,"radius":0.0,"join":"round"}],)"
        R"("segments":[{"a":0,"b":1,"ta":[0.0,0.0],"tb":[0.0,0.0]},)"
        R"({"a":1,"b":2,"ta":[0.25,0.0],"tb":[-3.0,1e-7]},{"a":2,"b":0,"ta":[0.0,0.0],"tb":[0.0,0.0]}],)"
        R"("regions":[{"loops":[[0,1,2]],"winding":"evenOdd"},{"loops":[[0,1,2],[2]],"winding":"nonZero"}]})");
}

// Each reading path starts from the same network and must end at an equal one. The values 1e16 and
// 1e-7 thereby also check that the printed digits read back to the same double.
TEST(VectorNetworkCodec, RoundTripsThroughTextAndTrees) {
    const VectorNetwork n = sample_network();
    const std::string text = compact(n);
    TextReader r(text);
    auto from_text = VectorNetworkCodec::from_text(r);
    ASSERT_TRUE(from_text) << from_text.error().to_string();
    EXPECT_EQ(*from_text, n);
    // Writing the reread network again must give the same text, which would also show a difference
    // that comparing the structs lets through.
    EXPECT_EQ(compact(*from_text), text);

    auto tree = vector_network_to_value(n);
    auto from_tree = vector_network_from_value(tree);
    ASSERT_TRUE(from_tree) << from_tree.error().to_string();
    EXPECT_EQ(*from_tree, n);
    // Buffered content is derived from the tree and not from the text, so a failure here points to
    // the conversion or to the buffered reader.
    auto content = content_from_json_value(tree);
    ASSERT_TRUE(content);
    auto from_content = vector_network_from_buffered(*content);
    ASSERT_TRUE(from_content);
    EXPECT_EQ(*from_content, n);
}

TEST(VectorNetworkCodec, NonFiniteNumbers) {
    Vertex v = new_vertex({std::numeric_limits<double>::quiet_NaN(), 2});
    // A value tree writes null, which no reader takes back.
    auto tree = vertex_to_value(v);
    EXPECT_EQ(json_to_compact_text(tree), R"({"radius":0.0,"x":null,"y":2.0})");
    // Null is refused for a number and does not turn back into NaN, so such a tree can be printed
    // but not read into a vertex.
    EXPECT_EQ(VertexCodec::from_value(tree).error().message, "invalid type: null, expected f64");
    auto content = content_from_json_value(tree);
    ASSERT_TRUE(content);
    EXPECT_EQ(VertexCodec::from_buffered(*content).error().message, "invalid type: null, expected f64");
    // The document text keeps the file readable.
    Segment s{0, 1, {std::numeric_limits<double>::infinity(), 1}, {}};
    std::string out;
    JsonWriter w(out);
    serialize_segment(w, s);
    // Just the infinite half of ta is replaced, by 0.0, and its finite partner stays 1.0. JSON has
    // no spelling for infinity, so writing it as it is would make the text unreadable.
    EXPECT_EQ(out, R"({"a":0,"b":1,"ta":[0.0,1.0],"tb":[0.0,0.0]})");
}

// An unset mirror or cap leaves no key in the tree either, and join sorts ahead of radius. The
// last check uses a mirroring value that the sample network does not contain.
TEST(VectorNetworkCodec, ValueTreeWriters) {
    Vertex joined = new_vertex({10, 20});
    joined.join = StrokeJoin::round;
    EXPECT_EQ(json_to_compact_text(vertex_to_value(joined)),
              R"({"join":"round","radius":0.0,"x":10.0,"y":20.0})");
    EXPECT_EQ(json_to_compact_text(region_to_value({{{0, 1, 2}}, WindingRule::evenOdd})),
              R"({"loops":[[0,1,2]],"winding":"evenOdd"})");
    EXPECT_EQ(json_to_compact_text(vector_network_to_value({})),
              R"({"regions":[],"segments":[],"vertices":[]})");
    EXPECT_EQ(json_to_compact_text(handle_mirror_to_value(VertexMirroring::angleAndLength)),
              R"("angleAndLength")");
}

}  // namespace
}  // namespace json
}  // namespace brendosta::model
