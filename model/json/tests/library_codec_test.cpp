// The libraries record, its links and imported copies, dev snapshots and image values read from a value
// tree, buffered content and text, and written back; image names and hash texts.

#include <string>

#include <gtest/gtest.h>

#include "json/print.h"
#include "json/value.h"
#include "json/writer.h"
#include "model/json/library_codec.h"
#include "model/json/tests/record_rows.h"

namespace brendosta::model::json {
namespace {

using rows::Golden;

// An empty record still writes its null store and its empty components and styles, while empty
// collections and variables leave no key behind. Rows below that give no usable field, such as one
// with unknown keys alone, end at this same text.
constexpr std::string_view kEmptyLibraries = R"(ok {"enabled":[],"store":null,"components":[],"styles":[]})";

// Each row holds the input, then the outcome from a value tree, from buffered content and from
// text. Only the text outcome carries a position, the last character read: in {"store":-1} that is
// column 11, the digit. Store 0 stays apart from null, and null stands for no store, yet a null
// list is refused. The variables row gives its keys out of order and gets them back in the
// writer's order. In the seven-element array, text stops at column 22, where the seventh element
// begins.
constexpr Golden kLibrariesRows[] = {
    {"{}", kEmptyLibraries},
    {"[]", kEmptyLibraries},
    {R"({"store":null,"author":{"deep":[[{}]]}})", kEmptyLibraries},
    {"[[],12]", R"(ok {"enabled":[],"store":12,"components":[],"styles":[]})"},
    {R"({"store":0})", R"(ok {"enabled":[],"store":0,"components":[],"styles":[]})"},
    {R"({"variables":[{"library":"L","key":"v1","local":"v9","version":3}],"enabled":[["L","Lib","/x.pelto",2]]})",
     R"(ok {"enabled":[{"id":"L","name":"Lib","path":"/x.pelto","version":2}],"store":null,"components":[],)"
     R"("styles":[],"variables":[{"library":"L","key":"v1","local":"v9","version":3}]})"},
    {R"({"store":-1})",
     "invalid value: integer `-1`, expected u64",
     {},
     "invalid value: integer `-1`, expected u64 at line 1 column 11"},
    // A tree holds a key once; text refuses the repeat, also after a null.
    {R"({"store":null,"store":1})",
     R"(ok {"enabled":[],"store":1,"components":[],"styles":[]})",
     {},
     "duplicate field `store` at line 1 column 21"},
    {R"({"enabled":null})",
     "invalid type: null, expected a sequence",
     {},
     "invalid type: null, expected a sequence at line 1 column 15"},
    {R"([[],null,[],[],[],[],[]])", "invalid length 7, expected fewer elements in array",
     "invalid length 7, expected 6 elements in sequence", "trailing characters at line 1 column 22"},
    {R"("L")",
     "invalid type: string \"L\", expected struct Libraries",
     {},
     "invalid type: string \"L\", expected struct Libraries at line 1 column 3"},
};

TEST(LibraryCodec, LibrariesFromEverySource) {
    // The cast picks the overload that writes a whole value. The name alone would be ambiguous,
    // because another overload writes the record as a member of an open object.
    rows::expect_rows(kLibrariesRows,
                      rows::three<LibrariesCodec,
                                  static_cast<void (*)(JsonWriter&, const Libraries&)>(serialize_libraries)>);
}

// Every link field may be missing, and an array may stop early: ["L","Lib"] fills id and name and
// leaves path empty and version 0. A field that is present must still have its type, so a null id
// is an error and not a default.
constexpr Golden kLinkRows[] = {
    {R"({"id":"L"})", R"(ok {"id":"L","name":"","path":"","version":0})"},
    {R"(["L","Lib"])", R"(ok {"id":"L","name":"Lib","path":"","version":0})"},
    {"[]", R"(ok {"id":"","name":"","path":"","version":0})"},
    {R"({"version":2.5})",
     "invalid type: floating point `2.5`, expected u64",
     {},
     "invalid type: floating point `2.5`, expected u64 at line 1 column 14"},
    {R"({"id":null})",
     "invalid type: null, expected a string",
     {},
     "invalid type: null, expected a string at line 1 column 10"},
    {R"(["L","n","p",1,2])", "invalid length 5, expected fewer elements in array",
     "invalid length 5, expected 4 elements in sequence", "trailing characters at line 1 column 16"},
    {"1",
     "invalid type: integer `1`, expected struct LibraryLink",
     {},
     "invalid type: integer `1`, expected struct LibraryLink at line 1 column 1"},
};

TEST(LibraryCodec, LinkFromEverySource) {
    rows::expect_rows(kLinkRows, rows::three<LibraryLinkCodec, serialize_library_link>);
}

constexpr Golden kImportedRecordRows[] = {
    {"{}", R"(ok {"library":"","key":"","local":"","version":0})"},
    {R"(["L","s1"])", R"(ok {"library":"L","key":"s1","local":"","version":0})"},
    {R"({"key":7})",
     "invalid type: integer `7`, expected a string",
     {},
     "invalid type: integer `7`, expected a string at line 1 column 8"},
};

TEST(LibraryCodec, ImportedRecordFromEverySource) {
    rows::expect_rows(kImportedRecordRows, rows::three<ImportedRecordCodec, serialize_imported_record>);
}

// Library, key and root are required, while version and ids fall back to 0 and an empty map; hence
// ["L",7,40] passes and ["L",7] does not. The keys of ids are numbers in quotes and are written in
// numeric order, 2 before 10, but their values must be bare numbers. For the key "1 " the text
// reader takes the digit and then wants the closing quote, so its message differs from the one for
// a key already held as a string.
constexpr Golden kComponentRows[] = {
    {R"(["L",7,40])", R"(ok {"library":"L","key":7,"root":40,"version":0,"ids":{}})"},
    {R"({"library":"L","key":1,"root":2,"version":3,"ids":{"10":41,"2":42}})",
     R"(ok {"library":"L","key":1,"root":2,"version":3,"ids":{"2":42,"10":41}})"},
    // Of the required keys the first missing one is reported.
    {R"({"library":"L"})", "missing field `key`", {}, "missing field `key` at line 1 column 15"},
    {R"({"root":1})", "missing field `library`", {}, "missing field `library` at line 1 column 10"},
    {R"(["L",7])",
     "invalid length 2, expected struct ImportedComponent with 5 elements",
     {},
     "invalid length 2, expected struct ImportedComponent with 5 elements at line 1 column 7"},
    {R"({"library":"L","key":1,"root":2,"ids":{"x5":1}})",
     "invalid value: expected key to be a number in quotes",
     {},
     "invalid value: expected key to be a number in quotes at line 1 column 41"},
    {R"({"library":"L","key":1,"root":2,"ids":{"1 ":1}})",
     "invalid value: expected key to be a number in quotes",
     {},
     "expected `\"` at line 1 column 42"},
    {R"({"library":"L","key":1,"root":2,"ids":{"-1":1}})",
     "invalid value: integer `-1`, expected u64",
     {},
     "invalid value: integer `-1`, expected u64 at line 1 column 42"},
    {R"({"library":"L","key":1,"root":2,"ids":{"10":"41"}})",
     "invalid type: string \"41\", expected u64",
     {},
     "invalid type: string \"41\", expected u64 at line 1 column 48"},
    {R"({"library":"L","key":1,"root":2,"ids":null})",
     "invalid type: null, expected a map",
     {},
     "invalid type: null, expected a map at line 1 column 42"},
};

TEST(LibraryCodec, ImportedComponentFromEverySource) {
    rows::expect_rows(kComponentRows, rows::three<ImportedComponentCodec, serialize_imported_component>);
}

// Layer ids are map keys and not record fields, so a repeat is no error here, unlike a repeated
// store in the libraries text. The second 10 replaces 41 with 50, and 11 is untouched.
TEST(LibraryCodec, RepeatedLayerIdKeepsTheLaterValue) {
    std::string text = R"({"10":41,"10":50,"11":42})";
    TextReader r(text);
    auto ids = deserialize_layer_id_map(r);
    ASSERT_TRUE(ids) << ids.error().to_string();
    EXPECT_EQ(*ids, (std::map<std::uint64_t, NodeId>{{10, 50}, {11, 42}}));
}

void write_snapshot(JsonWriter& w, const DevSnapshot& s) {
    serialize_dev_snapshot(w, s);
}

// The node list is required and may be empty, but neither missing nor null. Node sizes are
// floating point, so a width of 1 is written as 1.0, and the type moves ahead of the width
// whatever the input order. A missing node field is reported at that node's own closing brace,
// column 18 in the last row, before the outer object ends.
constexpr Golden kSnapshotRows[] = {
    {R"({"nodes":[]})", R"(ok {"nodes":[]})"},
    {R"([[{"id":3,"name":"a","width":1,"height":2,"type":"frame"}]])",
     R"(ok {"nodes":[{"id":3,"name":"a","type":"frame","width":1.0,"height":2.0}]})"},
    {"{}", "missing field `nodes`", {}, "missing field `nodes` at line 1 column 2"},
    {"[]",
     "invalid length 0, expected struct DevSnapshot with 1 element",
     {},
     "invalid length 0, expected struct DevSnapshot with 1 element at line 1 column 2"},
    {R"({"nodes":null})",
     "invalid type: null, expected a sequence",
     {},
     "invalid type: null, expected a sequence at line 1 column 13"},
    {R"({"nodes":[{"id":3}]})", "missing field `name`", {}, "missing field `name` at line 1 column 18"},
};

TEST(LibraryCodec, DevSnapshotFromEverySource) {
    rows::expect_rows(kSnapshotRows, rows::three<DevSnapshotCodec, write_snapshot>);
}

TEST(LibraryCodec, DevSnapshotValueTreeRoundTrip) {
    std::string text = R"({"nodes":[{"id":3,"name":"a","width":1,"height":2,"type":"frame"},)"
                       R"({"id":4,"name":"b","width":5,"height":6,"type":"ellipse"}]})";
    TextReader r(text);
    auto s = deserialize_dev_snapshot(r);
    ASSERT_TRUE(s) << s.error().to_string();
    // Without the count, a reader that dropped the nodes would still pass, since two empty
    // snapshots compare equal.
    ASSERT_EQ(s->nodes.size(), 2u);
    // The snapshot goes out to a value tree and back without passing through text, so this covers
    // the tree writer, which the rows above do not use.
    auto back = dev_snapshot_from_object(dev_snapshot_to_value(*s));
    ASSERT_TRUE(back) << back.error().to_string();
    EXPECT_TRUE(*back == *s);
}

// The image is written by way of a value tree, whose keys come out sorted. The rows therefore
// expect bytes, height, width, although an array is read as width, height, bytes.
void write_image(JsonWriter& w, const ImageValue& i) {
    w.free_value(image_value_to_value(i));
}

// All three fields are required, but zero sizes and empty bytes are accepted. Sizes must fit 32
// bits: 4294967295 passes and 4294967296 is refused at column 19, its last digit.
constexpr Golden kImageRows[] = {
    {R"({"width":1,"height":2,"bytes":"AAE="})", R"(ok {"bytes":"AAE=","height":2,"width":1})"},
    {R"([4294967295,0,""])", R"(ok {"bytes":"","height":0,"width":4294967295})"},
    {"[10,20]",
     "invalid length 2, expected struct ImageValue with 3 elements",
     {},
     "invalid length 2, expected struct ImageValue with 3 elements at line 1 column 7"},
    {R"([1,2,"",3])", "invalid length 4, expected fewer elements in array",
     "invalid length 4, expected 3 elements in sequence", "trailing characters at line 1 column 9"},
    {R"({"width":4294967296,"height":1,"bytes":""})",
     "invalid value: integer `4294967296`, expected u32",
     {},
     "invalid value: integer `4294967296`, expected u32 at line 1 column 19"},
    {R"({"bytes":"","height":1})", "missing field `width`", {}, "missing field `width` at line 1 column 23"},
    {"null",
     "invalid type: null, expected struct ImageValue",
     {},
     "invalid type: null, expected struct ImageValue at line 1 column 4"},
};

TEST(LibraryCodec, ImageValueFromEverySource) {
    rows::expect_rows(kImageRows, rows::three<ImageValueCodec, write_image>);
}

TEST(LibraryCodec, LibrariesValueTree) {
    Libraries l;
    l.enabled.push_back(LibraryLink{"L", "Lib", "/a", 1});
    // The layer ids 5 and 12 are chosen because their numeric and text orders differ.
    ImportedComponent c{"L", 7, 40, 2, {{5, 9}, {12, 3}}};
    l.components.push_back(c);
    Json v = libraries_to_value(l);
    // Tree keys sort as strings, so "12" comes before "5" and components before enabled. The
    // direct writer keeps the record's own order and sorts layer ids as numbers, so the two texts
    // of one record are not interchangeable byte for byte.
    EXPECT_EQ(json_to_compact_text(v),
              R"({"components":[{"ids":{"12":3,"5":9},"key":7,"library":"L","root":40,"version":2}],)"
              R"("enabled":[{"id":"L","name":"Lib","path":"/a","version":1}],"store":null,"styles":[]})");
    auto back = libraries_from_value(v);
    ASSERT_TRUE(back) << back.error().to_string();
    EXPECT_EQ(*back, l);

    // The second pass takes the branches the first one leaves out: a store that is set, and a
    // collections list that is written because it is no longer empty.
    l.store = 4;
    l.collections.push_back(ImportedRecord{"L", "c", "c2", 0});
    back = libraries_from_value(libraries_to_value(l));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, l);
}

TEST(LibraryCodec, LibrariesAsAMemberOfTheDocument) {
    Libraries l;
    l.styles.push_back(ImportedRecord{"L", "s", "s9", 1});
    std::string out;
    JsonWriter w(out);
    JsonObject o = w.object();
    o.field("name", "doc");
    // This overload adds the key and the record to an object that is already open. The caller
    // still owns that object and must end it before the text is complete.
    serialize_libraries(o, "libraries", l);
    o.end();
    EXPECT_EQ(out, R"({"name":"doc","libraries":{"enabled":[],"store":null,"components":[],)"
                   R"("styles":[{"library":"L","key":"s","local":"s9","version":1}]}})");
    TextReader r(out);
    // The document is walked by hand to bring the reader to the start of the libraries value,
    // where deserialize_libraries expects it. Each key needs its colon taken, and the value of
    // "name" must be skipped before the next key can be read.
    ASSERT_TRUE(r.begin_object());
    bool first = true;
    ASSERT_TRUE(r.next_key(first));
    ASSERT_TRUE(r.expect_colon());
    ASSERT_TRUE(r.skip_value());
    auto key = r.next_key(first);
    // The result has two layers: the outer one says whether reading worked, the inner one whether
    // there was another key. Both must hold before the double dereference below.
    ASSERT_TRUE(key && *key);
    EXPECT_EQ(**key, "libraries");
    ASSERT_TRUE(r.expect_colon());
    auto back = deserialize_libraries(r);
    ASSERT_TRUE(back) << back.error().to_string();
    EXPECT_EQ(*back, l);
    r.leave();
}

TEST(LibraryCodec, ImageNamesAndHashTexts) {
    // Each byte gives two lowercase digits with its leading zero kept, so 0x0A becomes "0a" and
    // the text is twice as long as the input.
    EXPECT_EQ(bytes_to_hex(std::vector<std::uint8_t>{0x0A, 0xFF}), "0aff");
    EXPECT_EQ(bytes_to_hex(std::vector<std::uint8_t>{0x00, 0x10, 0x9c}), "00109c");
    EXPECT_EQ(bytes_to_hex({}), "");

    struct Case {
        std::string name;
        bool ok;
    };
    // The accepted length runs from 1 to 128, with 128 and 129 testing both sides of the limit,
    // and either letter case passes. Dots and slashes are refused, so an accepted name cannot form
    // a path. The last entry passes its length explicitly; otherwise the literal would end at the
    // zero byte and become the valid name "a".
    const Case cases[] = {
        {std::string(64, 'a'), true},
        {"DEADbeef0", true},
        {std::string(128, '7'), true},
        {std::string(129, '7'), false},
        {"", false},
        {"../etc/passwd", false},
        {"a/b", false},
        {"ab-cd", false},
        {"ab cd", false},
        {"\xC3\xA9", false},
        {std::string("a\0b", 3), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_image_hash_text(c.name), c.ok) << c.name;
}

TEST(LibraryCodec, StoredImagesFromImageValues) {
    StoredImage image;
    image.id = std::string(64, 'f');
    image.bytes = std::make_shared<const ImageBytes>(ImageBytes{0, 1, 2, 255});
    image.width = 3;
    image.height = 4;
    ImageValue v = image_value_of(image);
    // The bytes 0, 1, 2 encode as AAEC, and the single 255 left over as /w== with two padding
    // signs. The image value carries no id, which is why the caller passes it again on the way
    // back.
    EXPECT_EQ(v, (ImageValue{3, 4, "AAEC/w=="}));
    auto back = stored_image_from(image.id, v);
    ASSERT_TRUE(back) << back.error().to_string();
    EXPECT_EQ(back->id, image.id);
    // The bytes sit behind a shared pointer, so the contents are compared; decoding builds a new
    // buffer, and comparing the pointers would fail.
    EXPECT_EQ(*back->bytes, *image.bytes);
    EXPECT_EQ(back->width, 3u);
    EXPECT_EQ(back->height, 4u);

    // The value is valid here, so the name alone causes the refusal. In the next check the name is
    // valid and the lone "A" fails, as one character cannot make up a Base64 byte.
    EXPECT_EQ(stored_image_from("../x", v).error().message,
              "image: \"../x\" is not a hash text (1 to 128 ASCII letters and digits)");
    EXPECT_EQ(stored_image_from("ab", ImageValue{1, 1, "A"}).error().message, "image: invalid Base64");
}

}  // namespace
}  // namespace brendosta::model::json
