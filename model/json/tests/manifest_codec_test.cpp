// The published library manifest read from its whole text, from a reader positioned in a document and
// from value trees, and written back.

#include <string>

#include <gtest/gtest.h>

#include "model/json/manifest_codec.h"
#include "model/json/tests/record_rows.h"

namespace brendosta::model::json {
namespace {

using rows::Golden;

// Turns either outcome into one string, so that the two entry points can be compared directly. A
// success is written out again, which makes each passing row a check of the writer as well; the
// "ok " prefix keeps it apart from an error text.
std::string shown(const CodecResult<LibraryManifest>& m) {
    if (!m) return m.error().to_string();
    return "ok " + library_manifest_to_text(*m);
}

// The document reader's entry: the record at a reader's position, then the end of the text.
CodecResult<LibraryManifest> through_document_reader(std::string_view text) {
    TextReader r(text);
    auto m = deserialize_library_manifest(r);
    if (!m) return m;
    // The record's reader stops after its closing bracket and leaves the rest alone, as it must
    // inside a larger document. Without this call "{}x" would be accepted instead of failing at
    // column 3.
    if (auto end = r.finish(); !end) return CodecFailure(end.error());
    return m;
}

// All nine keys are written even when empty, unlike the libraries record, which leaves out some
// empty lists.
constexpr std::string_view kEmpty =
    R"(ok {"id":"","name":"","version":0,"description":"","time":0,"components":[],"styles":[],"collections":[],"variables":[]})";

// One outcome is enough here, because both entry points read text and must agree on the message
// and the position.
struct Edge {
    std::string_view text;
    std::string_view outcome;
};

// A component must have an id, while a style may be an empty object. Scalars are read before their
// type is refused, so a null list is reported at the null's last character, column 18, but an
// object in its place is refused unread, at column 14. Whole numbers written as 2.0, 1e3 or -0
// count as floating point and are refused. So is 18446744073709551616, one above the largest
// 64-bit value: it turns into a rounded floating point number, as its message shows.
constexpr Edge kEdges[] = {
    {" \t\r\n{} \n", kEmpty},
    {"{}x", "trailing characters at line 1 column 3"},
    {"{}\n  ,", "trailing characters at line 2 column 3"},
    {"", "EOF while parsing a value at line 1 column 0"},
    {"null", "invalid type: null, expected struct LibraryManifest at line 1 column 4"},
    {R"(["lib","Name",3])",
     R"(ok {"id":"lib","name":"Name","version":3,"description":"","time":0,"components":[],"styles":[],"collections":[],"variables":[]})"},
    {R"(["lib","Name",3,"d",9,[[42]],[{}],[["c","C",1,true]],[["v","V","c","COLOR",2,false]]])",
     R"(ok {"id":"lib","name":"Name","version":3,"description":"d","time":9,)"
     R"("components":[{"id":42,"name":"","set":false,"version":0,"published":false}],)"
     R"("styles":[{"id":"","name":"","type":"","version":0,"published":false}],)"
     R"("collections":[{"id":"c","name":"C","version":1,"published":true}],)"
     R"("variables":[{"id":"v","name":"V","collection":"c","type":"COLOR","version":2,"published":false}]})"},
    {R"({"components":[{"name":"Button"}]})", "missing field `id` at line 1 column 32"},
    {R"({"components":[{"ID":1}]})", "missing field `id` at line 1 column 23"},
    {R"({"components":[[]]})",
     "invalid length 0, expected struct LibraryAsset with 5 elements at line 1 column 17"},
    {R"({"components":[[1,"",false,0,false,6]]})", "trailing characters at line 1 column 36"},
    {R"({"components":[[1,"",false,0,false,]]})", "trailing comma at line 1 column 36"},
    {R"({"styles":[{"name":"a","name":"a"}]})", "duplicate field `name` at line 1 column 29"},
    {R"({"version":1,"version":1})", "duplicate field `version` at line 1 column 22"},
    {R"({"Name":{"x":[1,[2,{"y":null}]]},"author":[[[]]]})", kEmpty},
    {R"({"description":null})", "invalid type: null, expected a string at line 1 column 19"},
    {R"({"components":null})", "invalid type: null, expected a sequence at line 1 column 18"},
    {R"({"components":{}})", "invalid type: map, expected a sequence at line 1 column 14"},
    {R"({"time":-1})", "invalid value: integer `-1`, expected u64 at line 1 column 10"},
    {R"({"version":2.0})", "invalid type: floating point `2.0`, expected u64 at line 1 column 14"},
    {R"({"version":-0})", "invalid type: floating point `-0.0`, expected u64 at line 1 column 13"},
    {R"({"version":1e3})", "invalid type: floating point `1000.0`, expected u64 at line 1 column 14"},
    {R"({"version":"1"})", "invalid type: string \"1\", expected u64 at line 1 column 14"},
    {R"({"time":18446744073709551615})",
     R"(ok {"id":"","name":"","version":0,"description":"","time":18446744073709551615,"components":[],"styles":[],"collections":[],"variables":[]})"},
    {R"({"time":18446744073709551616})",
     "invalid type: floating point `18446744073709552000.0`, expected u64 at line 1 column 28"},
    {R"({"components":[{"id":1,"set":1}]})",
     "invalid type: integer `1`, expected a boolean at line 1 column 30"},
    {R"({"variables":[{"published":"yes"}]})",
     "invalid type: string \"yes\", expected a boolean at line 1 column 32"},
    {R"({"styles":[{},7]})", "invalid type: integer `7`, expected struct LibraryStyle at line 1 column 15"},
    {"{\n\"id\" \"x\"}", "expected `:` at line 2 column 6"},
    {R"({"id":"x")", "EOF while parsing an object at line 1 column 9"},
    {R"({"id":"\u00e9\ud83d\ude00"})",
     R"(ok {"id":"é😀","name":"","version":0,"description":"","time":0,"components":[],"styles":[],"collections":[],"variables":[]})"},
};

TEST(ManifestCodec, BothEntryPointsGiveTheSameRecordsAndTexts) {
    for (const auto& e : kEdges) {
        // Names the input in a failure message, since all rows share the same two checks.
        SCOPED_TRACE(std::string(e.text));
        const std::string whole = shown(parse_library_manifest(e.text));
        EXPECT_EQ(whole, e.outcome);
        EXPECT_EQ(shown(through_document_reader(e.text)), whole);
    }
}

TEST(ManifestCodec, KeysAreExact) {
    // The index is the field's position counted from zero, so 8 is the last of nine. Matching is
    // case-sensitive, and a name without an index is skipped by the reader together with its
    // value, as the "Name" row above shows.
    EXPECT_EQ(manifest_field_from_str("variables"), std::optional<std::size_t>(8));
    EXPECT_EQ(manifest_field_from_str("Variables"), std::nullopt);
    EXPECT_EQ(manifest_field_from_str("author"), std::nullopt);
}

TEST(ManifestCodec, NestingIsBounded) {
    std::string deep = R"({"author":)" + std::string(200, '[') + std::string(200, ']') + "}";
    EXPECT_EQ(shown(parse_library_manifest(deep)), kEmpty);  // a skipped value needs no nesting
    // The first of the 130 brackets opens a component in array form, and the second stands where
    // its id belongs. The type error comes there, long before the unclosed end of the text, so the
    // depth of the rest does not matter.
    std::string nested = R"({"components":[)" + std::string(130, '[');
    auto m = parse_library_manifest(nested);
    ASSERT_FALSE(m);
    EXPECT_EQ(m.error().message, "invalid type: sequence, expected u64");
}

TEST(ManifestCodec, InvalidUtf8IsRefused) {
    std::string text = "{\"name\":\"a\xFF\"}";
    // The message counts bytes from zero and the position counts columns from one, so the same bad
    // byte is index 10 and column 11.
    EXPECT_EQ(shown(parse_library_manifest(text)),
              "invalid utf-8 sequence of 1 bytes from index 10 at line 1 column 11");
}

// Only the id is required; [7] leaves the other four fields at their defaults. A sixth element is
// refused by all three sources, each in its own words, and the text position is where that element
// starts, column 21.
constexpr Golden kAssetRows[] = {
    {"[7]", R"(ok {"id":7,"name":"","set":false,"version":0,"published":false})"},
    {R"({"published":true,"set":true,"id":3,"name":"Set","version":4})",
     R"(ok {"id":3,"name":"Set","set":true,"version":4,"published":true})"},
    {"{}", "missing field `id`", {}, "missing field `id` at line 1 column 2"},
    {"[]",
     "invalid length 0, expected struct LibraryAsset with 5 elements",
     {},
     "invalid length 0, expected struct LibraryAsset with 5 elements at line 1 column 2"},
    {R"([1,"",false,0,false,6])", "invalid length 6, expected fewer elements in array",
     "invalid length 6, expected 5 elements in sequence", "trailing characters at line 1 column 21"},
};

TEST(ManifestCodec, AssetFromEverySource) {
    rows::expect_rows(kAssetRows, rows::three<LibraryAssetCodec, serialize_library_asset>);
}

TEST(ManifestCodec, WrittenManifestReadsBack) {
    LibraryManifest m;
    m.id = "team-lib_1";
    m.name = "Team \"UI\"";
    m.version = 12;
    m.description = "line\nnext";
    m.time = 1700000000;
    // The second id is the largest 64-bit value. It must pass through as an integer, because a
    // double cannot hold it exactly.
    m.components = {{5, "Button", false, 3, true}, {18446744073709551615u, "Set", true, 1, false}};
    m.styles = {{"s1", "Primary", "paint", 2, true}};
    m.collections = {{"c1", "Tokens", 1, true}};
    m.variables = {{"v1", "gap", "c1", "FLOAT", 1, false}};
    const std::string text = library_manifest_to_text(m);
    auto back = parse_library_manifest(text);
    ASSERT_TRUE(back) << back.error().to_string();
    EXPECT_EQ(*back, m);
    // Reading back equal is not enough: a key misnamed in both the reader and the writer would
    // still round-trip. The exact text pins the key names, their order and the escapes for the
    // quotes and the line break.
    EXPECT_EQ(
        text,
        R"({"id":"team-lib_1","name":"Team \"UI\"","version":12,"description":"line\nnext","time":1700000000,)"
        R"("components":[{"id":5,"name":"Button","set":false,"version":3,"published":true},)"
        R"({"id":18446744073709551615,"name":"Set","set":true,"version":1,"published":false}],)"
        R"("styles":[{"id":"s1","name":"Primary","type":"paint","version":2,"published":true}],)"
        R"("collections":[{"id":"c1","name":"Tokens","version":1,"published":true}],)"
        R"("variables":[{"id":"v1","name":"gap","collection":"c1","type":"FLOAT","version":1,"published":false}]})");
}

}  // namespace
}  // namespace brendosta::model::json
