/*
 * Holds several ways of reading a document to one result: plain text, a value tree, a text read
 * that also visits header keys and may split the node map over threads, and a reader fed in
 * pieces. Small inputs pin the values read, the written form and the error texts with their
 * positions. The larger tests build a node map from the all-kinds fixture, change single bytes at
 * random, and use another reader's answer as the reference. Documents are mostly compared by their
 * saved content or by writing both out.
 */
#include "model/json/document_codec.h"
#include "model/json/document_stream.h"

#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "json/indent.h"
#include "json/json_type.h"
#include "json/text_reader.h"
#include "json/value.h"
#include "json/writer.h"
#include "model/json/node_codec.h"

namespace brendosta::model::json {
namespace {

// PELTO_TEST_DATA has to end in "tests/data" with no slash after it. That suffix is cut off and
// the json directory put in its place, so "/src/tests/data" leads to "/src/json/tests/data/" plus
// the name. A path shorter than the suffix makes erase throw, and a file that cannot be opened
// gives an empty string, which then shows up as a read error in the caller.
std::string data_file(std::string_view name) {
    std::string dir = PELTO_TEST_DATA;
    dir.erase(dir.size() - std::string_view("tests/data").size());
    std::ifstream in(dir + "json/tests/data/" + std::string(name));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A failed read is recorded without stopping the test, and an empty document is returned so that
// the caller can go on. Checks after it may then fail too; the first message holds the real error.
Document read_ok(std::string_view text) {
    auto doc = read_document_text(text);
    EXPECT_TRUE(doc.has_value()) << (doc ? "" : doc.error().to_string());
    return doc ? std::move(*doc) : Document{};
}

// A document with a little of everything the file holds, nodes from the all-kinds fixture.
Document rich_document() {
    Document doc = read_ok(data_file("small_document.json"));
    std::string dir = PELTO_TEST_DATA;
    dir.erase(dir.size() - std::string_view("tests/data").size());
    std::ifstream lines(dir + "json/tests/data/all_node_kinds.jsonl");
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) continue;
        TextReader r(line);
        auto n = NodeCodec::from_text(r);
        EXPECT_TRUE(n.has_value()) << (n ? "" : n.error().to_string());
        if (!n) continue;
        // The base document already uses ids 1, 2, 10 and 20, so the added nodes are shifted by
        // 1000 to keep them from replacing its pages and layers.
        n->id += 1000;
        // Taken before the node is moved away, and used as the map key so that key and node id
        // stay equal.
        const NodeId id = n->id;
        doc.nodes.insert_or_assign(id, std::make_shared<Node>(std::move(*n)));
    }
    // From here on, optional parts are given values other than their defaults. Fields at their
    // defaults can be left out of the file, so a round trip would otherwise say nothing about
    // them.
    libraries_mut(doc).enabled.push_back(LibraryLink{"lib-1", "Kit", "/libs/kit.pelto", 3});
    libraries_mut(doc).store = NodeId{20};
    doc.color_profile = ColorProfile::displayP3;
    ImagePreset warm{"Warm", {}};
    warm.filters.temperature = 0.25f;
    doc.image_presets.push_back(warm);
    doc.annotation_categories =
        std::vector<AnnotationCategory>{{"c1", "Spacing", Color{0.1f, 0.2f, 0.3f, 1}}};
    doc.current_page = NodeId{20};
    return doc;
}

TEST(DocumentCodec, SmallDocumentReadsWithItsValues) {
    const Document doc = read_ok(data_file("small_document.json"));
    EXPECT_EQ(doc.name, "Small");
    EXPECT_EQ(doc.pages, (std::vector<NodeId>{1, 20}));
    ASSERT_EQ(doc.nodes.size(), 4u);
    // Iteration follows the numeric value of the ids. Ordered as text, 10 would come before 2.
    std::vector<NodeId> ids;
    for (auto it = doc.nodes.begin(); it != doc.nodes.end(); ++it)
        ids.push_back(it.key());
    EXPECT_EQ(ids, (std::vector<NodeId>{1, 2, 10, 20}));
    EXPECT_EQ(doc.nodes.find(10)->name, "Card");
    EXPECT_EQ(doc.next_id, 21u);
    EXPECT_EQ(doc.styles.size(), 1u);
    EXPECT_EQ(doc.variables.variables.size(), 1u);
    EXPECT_FALSE(doc.current_page.has_value());
    EXPECT_EQ(doc.comments.size(), 1u);
    EXPECT_EQ(doc.comments.front().replies.size(), 1u);
    // With no library content in the file the pointer still leads to a default record, so it can
    // be dereferenced without a check. An empty annotation_categories list, by contrast, stays
    // distinct from an absent one.
    EXPECT_EQ(*doc.libraries, Libraries{});
    ASSERT_TRUE(doc.annotation_categories.has_value());
    EXPECT_TRUE(doc.annotation_categories->empty());
    ASSERT_EQ(doc.dev_snapshots.size(), 1u);
    EXPECT_EQ(doc.dev_snapshots.find(10)->nodes.size(), 1u);
}

TEST(DocumentCodec, WritesWhatTheFileFormFixes) {
    const std::string text = write_document_text(read_ok(data_file("small_document.json")));
    // Envelope keys are not the document's; ids in numeric order; the empty libraries record left out.
    EXPECT_EQ(text.find("\"format\""), std::string::npos);
    EXPECT_EQ(text.find("\"imageIndex\""), std::string::npos);
    EXPECT_EQ(text.find("\"libraries\""), std::string::npos);
    EXPECT_EQ(text.find("\"color_profile\""), std::string::npos);
    EXPECT_EQ(text.find("\"image_presets\""), std::string::npos);
    // An unset page is still written, as null, while a default colour profile and empty libraries
    // are dropped.
    EXPECT_NE(text.find("\"current_page\":null,"), std::string::npos);
    EXPECT_NE(text.find("\"annotation_categories\":[]"), std::string::npos);
    EXPECT_LT(text.find("\"1\":{"), text.find("\"2\":{"));
    EXPECT_LT(text.find("\"2\":{"), text.find("\"10\":{"));
    EXPECT_LT(text.find("\"10\":{"), text.find("\"20\":{"));
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test and also fixes the order of the first keys.
    EXPECT_EQ(text.rfind("{\"name\":\"Small\",\"pages\":[1,20],\"nodes\":{", 0), 0u);
    EXPECT_NE(text.find("\"dev_snapshots\":{\"10\":{\"nodes\":["), std::string::npos);
}

TEST(DocumentCodec, SecondWriteIsByteIdentical) {
    for (const Document& doc : {read_ok(data_file("small_document.json")), rich_document()}) {
        // The first write is compared with a second one, not with the source file, because the
        // fixture has envelope keys that writing drops.
        const std::string first = write_document_text(doc);
        const Document again = read_ok(first);
        EXPECT_TRUE(same_saved_content(doc, again));
        EXPECT_EQ(write_document_text(again), first);
    }
}

TEST(DocumentCodec, ValueTreeRoundTrip) {
    const Document doc = rich_document();
    const Json tree = document_to_value(doc);
    auto back = read_document_value(tree);
    ASSERT_TRUE(back.has_value()) << back.error().to_string();
    EXPECT_TRUE(same_saved_content(doc, *back));
    EXPECT_TRUE(json_value_eq(document_to_value(*back), tree));
    // The page id has to be stored as an unsigned number. Numbers of different kinds can compare
    // equal in a value tree, so the kind is checked on its own.
    EXPECT_TRUE(tree.at("current_page").is_number_unsigned());
    EXPECT_EQ(tree.at("color_profile"), "displayP3");
    EXPECT_TRUE(tree.contains("libraries"));
}

// The required keys are name, pages, nodes and next_id. The expected text shows two groups among
// the rest: styles, variables, current_page, document_colors and comments are written even when
// empty, while libraries, color_profile, image_presets, annotation_categories and dev_snapshots
// are left out.
TEST(DocumentCodec, OnlyTheRequiredKeysGiveTheDefaults) {
    const Document doc = read_ok(R"({"name":"n","pages":[],"nodes":{},"next_id":1})");
    Document expected;
    expected.name = "n";
    EXPECT_TRUE(same_saved_content(doc, expected));
    EXPECT_FALSE(doc.annotation_categories.has_value());
    EXPECT_EQ(doc.color_profile, ColorProfile::srgb);
    EXPECT_EQ(write_document_text(doc),
              R"({"name":"n","pages":[],"nodes":{},"next_id":1,"styles":[],"variables":{"collections":[],)"
              R"("variables":[]},"current_page":null,"document_colors":[],"comments":[]})");
}

// Null means unset for both optional keys, but 0 is an ordinary page id and must not be taken for
// "no page". A repeated key is refused even when its first value was null, so the reader has to
// remember that it saw the key, not just whether a value is set.
TEST(DocumentCodec, NullAndRepeatsOfTheOptionalKeys) {
    const std::string base = R"({"name":"n","pages":[],"nodes":{},"next_id":1,)";
    EXPECT_FALSE(read_ok(base + R"("current_page":null,"annotation_categories":null})").current_page);
    EXPECT_FALSE(read_ok(base + R"("annotation_categories":null})").annotation_categories.has_value());
    EXPECT_EQ(read_ok(base + R"("current_page":0})").current_page, NodeId{0});
    auto twice = read_document_text(base + R"("current_page":null,"current_page":3})");
    ASSERT_FALSE(twice.has_value());
    EXPECT_EQ(twice.error().message, "duplicate field `current_page`");
}

// Repeats inside the node map follow another rule than repeated document fields: the later entry
// replaces the earlier one and no error is given.
TEST(DocumentCodec, RepeatedNodeIdKeepsTheLast) {
    const Document doc = read_ok(
        R"({"name":"n","pages":[],"next_id":9,"nodes":{"5":{"id":5,"name":"a","type":"group","width":1,"height":1},)"
        R"("5":{"id":5,"name":"b","type":"group","width":1,"height":1}}})");
    ASSERT_EQ(doc.nodes.size(), 1u);
    EXPECT_EQ(doc.nodes.find(5)->name, "b");
}

// A layer is read straight into its shared storage; one whose kind comes after its body's fields takes
// the general way there, and reads the same.
TEST(DocumentCodec, LayerTagAfterItsBodyReadsTheSame) {
    const std::string head = R"({"name":"n","pages":[],"next_id":9,"nodes":{"5":)";
    const Document in_order =
        read_ok(head + R"({"id":5,"name":"t","type":"text","characters":"hi","width":2,"height":1}}})");
    const Document tag_late =
        read_ok(head + R"({"id":5,"name":"t","characters":"hi","type":"text","width":2,"height":1}}})");
    ASSERT_NE(in_order.nodes.find(5), nullptr);
    ASSERT_NE(tag_late.nodes.find(5), nullptr);
    EXPECT_EQ(*in_order.nodes.find(5), *tag_late.nodes.find(5));
    EXPECT_EQ(in_order.nodes.find(5)->width, 2);
    // The missing name is reported at the layer's closing brace. The head is 48 characters long
    // and that brace is the layer's 40th, which gives column 88.
    auto bad = read_document_text(head + R"({"id":5,"characters":"hi","type":"text"}}})");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().to_string(), "missing field `name` at line 1 column 88");
}

struct ErrorCase {
    std::string_view text;
    std::string_view error;  // with position
};

// Positions show how far the reader had got. A null is consumed before it is refused, so
// {"name":null} fails at column 12, its last letter. An array in place of the node map is refused
// on sight, so the position stays at the colon, column 31. Missing fields are reported at the
// closing brace, and the first one in field order wins: {"next_id":1} names "name".
TEST(DocumentCodec, TextErrors) {
    const ErrorCase cases[] = {
        {R"({"name":"n","pages":[],"nodes":[],"next_id":1})",
         "invalid type: sequence, expected a sequence at line 1 column 31"},
        {R"({"name":"n","pages":[],"nodes":{}})", "missing field `next_id` at line 1 column 34"},
        {R"({"next_id":1})", "missing field `name` at line 1 column 13"},
        {R"({"name":"n","name":"m"})", "duplicate field `name` at line 1 column 18"},
        {R"("doc")", "invalid type: string \"doc\", expected struct Document at line 1 column 5"},
        {R"(["n",[],{}])", "invalid length 3, expected struct Document with 14 elements at line 1 column 11"},
        {R"(["n",[],{},1,[],{"collections":[],"variables":[]},null,[],[],{},"srgb",[],null,{},1])",
         "trailing characters at line 1 column 83"},
        {R"({"name":"n","pages":[],"nodes":{1:{}},"next_id":1})", "key must be a string at line 1 column 33"},
        {R"({"name":"n","pages":[],"nodes":{"x":{}},"next_id":1})",
         "invalid value: expected key to be a number in quotes at line 1 column 34"},
        {R"({"name":"n","pages":[],"nodes":{},"next_id":1,"dev_snapshots":[]})",
         "invalid type: sequence, expected a map at line 1 column 62"},
        {R"({"name":"n","pages":[],"nodes":{},"next_id":1,"annotation_categories":[["a","b"]]})",
         "invalid length 2, expected struct AnnotationCategory with 3 elements at line 1 column 80"},
        {R"({"name":"n","pages":[-1],"nodes":{},"next_id":1})",
         "invalid value: integer `-1`, expected u64 at line 1 column 23"},
        {R"({"name":"n","pages":[],"nodes":{},"next_id":1} x)", "trailing characters at line 1 column 48"},
        {"", "EOF while parsing a value at line 1 column 0"},
        {R"({"name":null})", "invalid type: null, expected a string at line 1 column 12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto doc = read_document_text(c.text);
        // This must be fatal because the next line reads the error, so a text that is wrongly
        // accepted also ends the loop.
        ASSERT_FALSE(doc.has_value());
        EXPECT_EQ(doc.error().to_string(), c.error);
    }
}

// Four elements are enough in the array form, since the later fields have defaults. Page 1 is
// accepted although the node map is empty: reading does not check page ids against the nodes.
TEST(DocumentCodec, ArrayFormFromTextAndTree) {
    const std::string_view four = R"(["n",[1],{},5])";
    const Document doc = read_ok(four);
    EXPECT_EQ(doc.pages, (std::vector<NodeId>{1}));
    EXPECT_EQ(doc.next_id, 5u);
    // The tree has the 14 fields and one more. Its length is known, so the count 15 is reported,
    // where the text reader speaks of trailing characters.
    auto tree =
        read_document_value(Json::array({"n", Json::array(), Json::object(), json_uint(1), Json::array(),
                                         Json::object(), Json(), Json::array(), Json::array(), Json::object(),
                                         "srgb", Json::array(), Json(), Json::object(), json_uint(1)}));
    ASSERT_FALSE(tree.has_value());
    EXPECT_EQ(tree.error().to_string(), "invalid length 15, expected fewer elements in array");
}

// The messages match the text reader's, but a value tree has no line or column to add. In the
// second case pages and next_id are both missing, and pages is named because it comes first in
// field order.
TEST(DocumentCodec, ValueTreeErrorsHaveNoPosition) {
    auto nodes = read_document_value(Json::parse(R"({"name":"n","pages":[],"nodes":[],"next_id":1})"));
    ASSERT_FALSE(nodes.has_value());
    EXPECT_EQ(nodes.error().to_string(), "invalid type: sequence, expected a sequence");
    auto missing = read_document_value(Json::parse(R"({"name":"n","nodes":{}})"));
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().to_string(), "missing field `pages`");
    // A key that merely starts with digits is refused; it is not cut down to 1.
    auto key = read_document_value(Json::parse(R"({"name":"n","pages":[],"next_id":1,"nodes":{"1x":{}}})"));
    ASSERT_FALSE(key.has_value());
    EXPECT_EQ(key.error().to_string(), "invalid value: expected key to be a number in quotes");
}

// The opening {"name":" takes 9 bytes, so the bad byte has index 9.
TEST(DocumentCodec, InvalidUtf8IsRefusedBeforeReading) {
    auto doc = read_document_text("{\"name\":\"\xff\"}");
    ASSERT_FALSE(doc.has_value());
    EXPECT_EQ(doc.error().message, "invalid utf-8 sequence of 1 bytes from index 9");
}

struct Header {
    brendosta::json::Json version;
    std::vector<std::string> skipped;
};

// Called with the reader standing at the value of key. It has to consume exactly that value, by
// reading or skipping it, or the next key would be looked for in the wrong place. A failure is
// returned so that the pass can stop with it.
CodecResult<void> header_entry(void* ctx, std::string_view key, TextReader& r) {
    auto& h = *static_cast<Header*>(ctx);
    if (key == "version") {
        auto v = json_read_value(r);
        if (!v) return CodecFailure(std::move(v.error()));
        h.version = std::move(*v);
        return {};
    }
    h.skipped.emplace_back(key);
    return r.skip_value();
}

// The callback sees the keys in file order, with "format" first. Thirteen are skipped, and version
// is the one it keeps.
TEST(DocumentCodec, HeaderPass) {
    Header h;
    const std::string text = data_file("small_document.json");
    TextReader r(text);
    ASSERT_TRUE(read_header_object(r, &h, header_entry));
    EXPECT_TRUE(r.finish());
    EXPECT_EQ(h.version, 1);
    EXPECT_EQ(h.skipped.front(), "format");
    EXPECT_EQ(h.skipped.size(), 13u);

    // An array has no keys to hand to the callback, so it is refused before anything is consumed,
    // hence column 0.
    TextReader array(R"(["n",[],{}])");
    auto refused = read_header_object(array, &h, header_entry);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().to_string(),
              "invalid type: sequence, expected a Pelto document object at line 1 column 0");
}

// A node map large enough to be read in parts on several threads reads as the plain reader reads it:
// the same document when the text is good (names holding brackets, commas, quotes and escapes, a
// repeated id across parts, white space between entries), the same failure otherwise, for random
// changes of single bytes anywhere in the map.
TEST(DocumentCodec, NodeMapReadInPartsEqualsThePlainRead) {
    std::vector<std::string> lines;
    {
        std::string dir = PELTO_TEST_DATA;
        dir.erase(dir.size() - std::string_view("tests/data").size());
        std::ifstream in(dir + "json/tests/data/all_node_kinds.jsonl");
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) lines.push_back(line);
    }
    ASSERT_FALSE(lines.empty());
    // The last name spans whole blocks of the scan without a quote or a backslash.
    const std::string long_name = "long " + std::string(70, '[') + "},{" + std::string(90, ',') + "]}";
    const char* names[] = {"plain", "a{b}[c],d", "q\\\"uote\\\\", "\\u007b{", "tab\\t]}", long_name.c_str()};
    std::string text = R"({"format":"pelto","name":"Parts","pages":[1],"next_id":900000,"nodes":{)";
    std::size_t count = 0;
    // Just past the size the reader splits from: every random change below reads the whole text twice.
    for (std::size_t copy = 0; copy < 232; ++copy) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            TextReader r(lines[i]);
            auto n = NodeCodec::from_text(r);
            ASSERT_TRUE(n.has_value());
            n->id = copy == 150 && i == 0 ? 100000 : 100000 + copy * 100 + i;  // one id twice
            n->name = names[(copy + i) % std::size(names)];
            std::string one;
            ::brendosta::json::JsonWriter w(one);
            serialize_node(w, *n);
            // Names written raw, so that their escapes and brackets are in the text as given.
            const std::string quoted = "\"" + n->name + "\"";
            // The entries in names are already JSON source, and the writer would escape their
            // backslashes again. The escaped form, quotes included, is therefore found in the
            // output and replaced by the raw one.
            std::string escaped;
            ::brendosta::json::append_escaped_json(escaped, n->name);
            one.replace(one.find(escaped), escaped.size(), quoted);
            if (count++ > 0) text += ',';
            text += "\"" + std::to_string(n->id) + "\":" + one;
        }
    }
    text += R"(},"styles":[]})";
    // If the fixture shrank below 1 MiB, the comparison could pass without the map being split at
    // all.
    ASSERT_GT(text.size(), std::size_t{1} << 20);

    auto other = [](void*, std::string_view, TextReader& r) { return r.skip_value(); };
    // Both readers must agree on success or failure, and on success also on the document. The
    // error texts are printed but not compared. ASSERT_EQ leaves only this lambda, so later rounds
    // still run.
    auto expect_same = [&](const std::string& t, const std::string& what) {
        auto plain = read_document_text(t);
        auto parts = read_document_and_header(t, nullptr, other);
        ASSERT_EQ(parts.has_value(), plain.has_value())
            << what << ": " << (plain ? parts.error().to_string() : plain.error().to_string());
        if (plain) {
            EXPECT_EQ(parts->nodes.size(), plain->nodes.size()) << what;
            // Compared whole without printing both megabytes on a failure.
            EXPECT_TRUE(write_document_text(*parts) == write_document_text(*plain)) << what;
        }
    };
    expect_same(text, "the whole map");
    {
        const auto doc = read_document_text(text);
        ASSERT_TRUE(doc);
        // One less than the entries written, because the repeated id takes a single place.
        EXPECT_EQ(doc->nodes.size(), count - 1);
        EXPECT_EQ(doc->nodes.find(100000)->name, names[150 % std::size(names)]);
    }
    std::string spaced = text;
    // The search goes on from at + 3, which is the key's quote after the two inserted characters,
    // so the same comma is not found again.
    for (std::size_t at = spaced.find(",\"100"); at != std::string::npos; at = spaced.find(",\"100", at + 3))
        spaced.insert(at + 1, " \n");
    expect_same(spaced, "white space between entries");

    // The start lies just past the 9 characters of "nodes":{ and the end just past the map's
    // closing brace, so that brace can be changed too but nothing after it.
    const std::size_t from = text.find("\"nodes\":{") + 9;
    const std::size_t to = text.rfind("},\"styles\"") + 1;
    const char bytes[] = "{}[],\"\\: 09a-e.";
    std::mt19937 rng(68);
    for (int round = 0; round < 80; ++round) {
        std::string t = text;
        const std::size_t at = from + rng() % (to - from);
        // One is taken from the size to leave out the terminating zero byte of the literal.
        const char b = bytes[rng() % (sizeof bytes - 1)];
        const int how = static_cast<int>(rng() % 3);
        if (how == 0) {
            t[at] = b;
        } else if (how == 1) {
            t.erase(at, 1);
        } else {
            t.insert(at, 1, b);
        }
        expect_same(t, "round " + std::to_string(round) + " at " + std::to_string(at));
    }
}

// A document read as its text arrives reads as the plain reader reads the whole text: the same
// document for good text in pieces of any size and batches of any size (a piece ending inside a string,
// an escape or a key, a batch of one entry), and nothing where the plain reader fails, for random
// changes of single bytes in the map and around it.
TEST(DocumentCodec, StreamedReadEqualsThePlainRead) {
    std::vector<std::string> lines;
    {
        std::string dir = PELTO_TEST_DATA;
        dir.erase(dir.size() - std::string_view("tests/data").size());
        std::ifstream in(dir + "json/tests/data/all_node_kinds.jsonl");
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) lines.push_back(line);
    }
    ASSERT_FALSE(lines.empty());
    // The last name spans whole blocks of the scan without a quote or a backslash.
    const std::string long_name = "long " + std::string(70, '{') + "],[" + std::string(90, ',') + "}]";
    const char* names[] = {"plain",    "a{b}[c],d",       "q\\\"uote\\\\",  "\\u007b{",
                           "tab\\t]}", "\\\"nodes\\\":{", long_name.c_str()};
    // The document's name holds an escaped "nodes":{ and the text ends with an unknown key that
    // has a nodes object of its own. Neither may be taken for the node map.
    std::string text = R"({"format":"pelto","name":"S\"nodes\":{","pages":[1],"next_id":900000,"nodes":{)";
    std::size_t count = 0;
    for (std::size_t copy = 0; copy < 12; ++copy) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            TextReader r(lines[i]);
            auto n = NodeCodec::from_text(r);
            ASSERT_TRUE(n.has_value());
            n->id = copy == 7 && i == 0 ? 100000 : 100000 + copy * 100 + i;  // one id twice
            n->name = names[(copy + i) % std::size(names)];
            std::string one;
            ::brendosta::json::JsonWriter w(one);
            serialize_node(w, *n);
            const std::string quoted = "\"" + n->name + "\"";
            std::string escaped;
            ::brendosta::json::append_escaped_json(escaped, n->name);
            one.replace(one.find(escaped), escaped.size(), quoted);
            if (count++ > 0) text += ',';
            text += "\"" + std::to_string(n->id) + "\":" + one;
        }
    }
    text += R"(},"styles":[],"extra":{"nodes":{"1":2}}})";

    auto other = [](void*, std::string_view, TextReader& r) { return r.skip_value(); };
    // The piece size must not be 0, or the loop would not advance; the last piece is simply
    // shorter. When feed returns false the rest is withheld, and finish is still called to get the
    // outcome.
    auto streamed = [&](const std::string& t, std::size_t piece, std::size_t batch) {
        StreamedDocumentReader reader(batch);
        for (std::size_t at = 0; at < t.size(); at += piece)
            if (!reader.feed(std::string_view(t).substr(at, piece))) break;
        return reader.finish(nullptr, other);
    };
    const auto plain = read_document_text(text);
    ASSERT_TRUE(plain);
    const std::string plain_text = write_document_text(*plain);
    // Compact, and indented as a converted file is (long runs of white space between the tokens).
    const auto indented = ::brendosta::json::indent_json_text(text, "  ");
    ASSERT_TRUE(indented);
    // Two forms, four piece sizes and three batch sizes make 24 reads. Pieces of one byte split
    // the text at each possible place, and the largest piece hands it over whole. The as_const
    // gives both addresses the same type, which the braced list needs.
    for (const std::string* form : {&std::as_const(text), &*indented})
        for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, form->size()})
            for (std::size_t batch : {std::size_t{1}, std::size_t{900}, std::size_t{1} << 24}) {
                const auto doc = streamed(*form, piece, batch);
                ASSERT_TRUE(doc) << piece << " " << batch;
                EXPECT_EQ(doc->nodes.size(), count - 1);
                EXPECT_TRUE(write_document_text(*doc) == plain_text) << piece << " " << batch;
            }

    // More than 16 MiB before the map gives nothing (the whole read then takes the text); as much after
    // it reads.
    {
        // At 17 MiB the name alone passes the limit. The plain reader is asked first, so that the
        // streamed refusal can only come from the size and not from a badly built text.
        const std::string name(std::size_t{17} << 20, 'n');
        const std::size_t pages = text.find(R"(","pages":)");
        const std::string before = R"({"format":"pelto","name":")" + name + text.substr(pages);
        const std::string after = text.substr(0, text.size() - 1) + R"(,"tail":")" + name + "\"}";
        ASSERT_TRUE(read_document_text(before));
        EXPECT_FALSE(streamed(before, std::size_t{1} << 20, 1 << 22));
        EXPECT_TRUE(streamed(after, std::size_t{1} << 20, 1 << 22));
    }

    const char bytes[] = "{}[],\"\\: 09a-e.";
    std::mt19937 rng(41);
    for (int round = 0; round < 160; ++round) {
        // One round in four changes the indented text, where a change often lands in white space
        // between tokens.
        std::string t = round % 4 == 3 ? *indented : text;
        const std::size_t at = rng() % t.size();
        const char b = bytes[rng() % (sizeof bytes - 1)];
        const int how = static_cast<int>(rng() % 3);
        if (how == 0) {
            t[at] = b;
        } else if (how == 1) {
            t.erase(at, 1);
        } else {
            t.insert(at, 1, b);
        }
        const auto whole = read_document_and_header(t, nullptr, other);
        const auto doc = streamed(t, 1 + rng() % 5000, 1 + rng() % 20000);
        const std::string what = "round " + std::to_string(round) + " at " + std::to_string(at);
        // The check is one-sided. Streaming must give nothing when the reference fails, and the
        // same document when it gives one, but it may also give nothing for good text, since the
        // whole read can then take over.
        if (!whole) {
            EXPECT_FALSE(doc) << what;
        } else if (doc) {
            EXPECT_TRUE(write_document_text(*doc) == write_document_text(*whole)) << what;
        }
    }
}

}  // namespace
}  // namespace brendosta::model::json
