/*
 * Checks the JSON text of a document in both directions. Several routes lead to the same result,
 * so many tests run two of them and compare: one pass against two, indented text against compact
 * text re-indented, pieces against the whole string, and a streamed archive entry against the
 * inflated one. Documents are compared by their saved content, along with the problems, notes or
 * image hashes that reading yields. The other tests fix exact texts: the envelope at the start,
 * the version rules and the error messages.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "format/document_json.h"
#include "format/document_json_entry.h"
#include "format/native_archive.h"
#include "format/tests/doc_fixture.h"
#include "format/zip.h"
#include "json/indent.h"

namespace brendosta::format {
namespace {

// The index is ordered by hash, not by when an image was added, and which of the two hashes is
// smaller can't be told beforehand; hence the min and max below.
TEST(DocumentJson, EnvelopeComesFirstWithImagesInHashOrder) {
    model::Document doc = testing::document_with("D", 0);
    const std::string a = testing::add_image_layer(doc, 1, 1);
    const std::string b = testing::add_image_layer(doc, 2, 3);
    const std::string text = document_json_text(doc);
    // Searching backwards from position 0 can match only there, so a result of 0 means that the
    // text starts with this envelope.
    EXPECT_EQ(text.rfind(R"({"format":"pelto","version":1,"imageIndex":[{"hash":")", 0), 0u)
        << text.substr(0, 80);
    const std::string first = std::min(a, b), second = std::max(a, b);
    EXPECT_LT(text.find(first), text.find(second));
    EXPECT_NE(text.find(R"("hash":")" + b + R"(","width":2,"height":3})"), std::string::npos);
    EXPECT_EQ(text.find('\n'), std::string::npos);

    model::Document empty = model::new_document("E");
    EXPECT_EQ(
        document_json_text(empty).rfind(R"({"format":"pelto","version":1,"imageIndex":[],"name":"E",)", 0),
        0u);
}

TEST(DocumentJson, HeaderVersions) {
    struct Case {
        const char* text;
        bool newer;
    };
    // Only a whole number above 1 counts as newer. A version that is fractional in form, text,
    // negative or absent doesn't stop the load, and neither does a `format` of another name.
    const Case cases[] = {
        {R"({"version":2,"name":"x","pages":[],"nodes":{},"next_id":1})", true},
        {R"({"version":1.0,"name":"x","pages":[],"nodes":{},"next_id":1})", false},
        {R"({"version":"7","name":"x","pages":[],"nodes":{},"next_id":1})", false},
        {R"({"version":-3,"name":"x","pages":[],"nodes":{},"next_id":1})", false},
        {R"({"format":"other","name":"x","pages":[],"nodes":{},"next_id":1})", false},
    };
    for (const Case& c : cases) {
        auto r = parse_document_json(c.text);
        if (c.newer) {
            ASSERT_FALSE(r) << c.text;
            EXPECT_EQ(r.error(), (LoadError{NewerVersion{2}}));
        } else {
            EXPECT_TRUE(r) << c.text << ": " << load_error_text(r.error());
        }
    }
    // The largest 64-bit number is reported as 4294967295, the 32-bit maximum. The text also lacks
    // the name, pages and nodes, yet the version is what gets reported.
    auto huge = parse_document_json(R"({"version":18446744073709551615})");
    ASSERT_FALSE(huge);
    EXPECT_EQ(load_error_text(huge.error()),
              "this file was saved by a newer Pelto (format version 4294967295)");
}

// Repeated hashes merge into one, and items that are no object or whose hash is no text are passed
// over. An index that is not an array gives no set at all, which differs from an empty set.
TEST(DocumentJson, HeaderImageIndex) {
    auto h = read_document_json_header(
        R"({"imageIndex":[{"hash":"b"},{"hash":"a"},{"hash":"a"},7,{"hash":5}],"x":[1,{"y":2}]})");
    ASSERT_TRUE(h);
    ASSERT_TRUE(h->image_hashes);
    EXPECT_EQ(*h->image_hashes, (std::set<std::string>{"a", "b"}));
    auto obj = read_document_json_header(R"({"imageIndex":{"hash":"a"}})");
    ASSERT_TRUE(obj);
    EXPECT_FALSE(obj->image_hashes);
}

TEST(DocumentJson, ReadingErrors) {
    struct Case {
        std::string text;
        std::string message;
    };
    // An empty message means that only the failure is checked. Columns count from 1: the first
    // object ends at column 46, a space is 47, and the second object's brace at 48 is the trailing
    // character.
    const Case cases[] = {
        {"", "not a valid Pelto file: EOF while parsing a value at line 1 column 0"},
        {"[]", ""},
        {R"({"name":"x","pages":[],"nodes":{},"next_id":1} {})",
         "not a valid Pelto file: trailing characters at line 1 column 48"},
        {std::string(127, '[') + std::string(127, ']'), ""},
    };
    for (const Case& c : cases) {
        auto r = parse_document_json(c.text);
        ASSERT_FALSE(r) << c.text;
        if (!c.message.empty()) {
            EXPECT_EQ(load_error_text(r.error()), c.message);
        }
    }
    // Only the start of this message is fixed, so it is checked apart from the table, up to the
    // line number.
    auto array = parse_document_json("[]");
    EXPECT_EQ(
        load_error_text(array.error())
            .rfind(
                "not a valid Pelto file: invalid type: sequence, expected a Pelto document object at line 1",
                0),
        0u);
}

TEST(DocumentJson, TreeProblemsAreRepairedAndReported) {
    model::Document doc = testing::document_with("D", 1);
    model::Node stray = model::new_node(999, model::Rectangle{}, "stray", 1, 1);
    stray.parent = 12345;  // a parent that does not exist
    // Put straight into the node map, the node is listed among no page's children, on top of
    // naming a missing parent. Reading must still succeed, report it and leave a tree that passes
    // the check.
    doc.nodes.insert_or_assign(999, std::make_shared<model::Node>(stray));
    auto r = parse_document_json(document_json_text(doc));
    ASSERT_TRUE(r) << load_error_text(r.error());
    EXPECT_FALSE(r->problems.empty());
    EXPECT_TRUE(model::check_tree(r->document).empty());
}

// The header read with the body gives what the header pass and then the body pass give: the same
// document, problems and image index, or the same first error.
TEST(DocumentJson, OnePassReadsAsTheTwoPasses) {
    model::Document doc = testing::document_with("D", 3);
    testing::add_image_layer(doc, 2, 2);
    const std::string body = R"("name":"x","pages":[],"nodes":{},"next_id":1)";
    // The cases move the header members before, after and around the body, repeat them or give
    // them the wrong type. The two texts with version 2 and a name of 7 hold two errors in either
    // order, so the one-pass reader must pick the one that the two passes report. Others hold a
    // number too large for a double, a lone surrogate and a byte that is not UTF-8.
    const std::string cases[] = {
        document_json_text(doc),
        "{" + body + "}",
        R"({"version":1,"imageIndex":[{"hash":"b"},{"hash":"a"}],)" + body + "}",
        "{" + body + R"(,"version":1,"imageIndex":[{"hash":"c"}],"format":"pelto"})",
        R"({"imageIndex":[{"hash":"a"}],"version":1,"imageIndex":[{"hash":"z"},7],"version":2,)" + body + "}",
        R"({"version":1,"version":1,)" + body + "}",
        R"({"version":2,"name":7})",
        R"({"name":7,"version":2})",
        R"({"name":7,"pages":[],"nodes":{},"next_id":1,"x":[1,})",
        R"({"name":"x","name":"y","pages":[],"nodes":{},"next_id":1})",
        R"({"pages":[],"nodes":{},"next_id":1})",
        R"({"imageIndex":{"hash":"a"},"x":{"y":[true,null,"\u00e9"]},)" + body + "}",
        R"({"imageIndex":[{"hash":"a","hash":"b"}],"version":1e400,)" + body + "}",
        R"({"version":1.5,)" + body + "}",
        "{" + body + "} []",
        R"(["x",[],{},1])",
        "",
        "  ",
        "{" + body + R"(,"extra":"\ud800"})",
        "{\"name\":\"\xff\",\"pages\":[],\"nodes\":{},\"next_id\":1}",
    };
    for (const std::string& text : cases) {
        const auto one = parse_document_json(text);
        const auto two = parse_document_json_in_passes(text);
        ASSERT_EQ(one.has_value(), two.has_value()) << text;
        if (!one) {
            // Compared as messages, so the line and column given in them must agree too.
            EXPECT_EQ(load_error_text(one.error()), load_error_text(two.error())) << text;
            continue;
        }
        EXPECT_TRUE(model::same_saved_content(one->document, two->document)) << text;
        EXPECT_EQ(one->problems, two->problems) << text;
        EXPECT_EQ(one->image_hashes, two->image_hashes) << text;
    }
    // Agreement alone would also hold if both readers lost the same data, so the first case is
    // compared with the document it was written from.
    const auto whole = parse_document_json(cases[0]);
    ASSERT_TRUE(whole);
    EXPECT_TRUE(model::same_saved_content(whole->document, doc));
    EXPECT_EQ(whole->image_hashes->size(), 1u);
}

// The indented text written directly is the compact text indented with its members in key order, node
// map included ("10" before "2").
TEST(DocumentJson, IndentedTextIsTheCompactTextIndented) {
    // The name needs escaping, and twelve rectangles bring the ids to two digits, where key order
    // and number order part.
    model::Document doc = testing::document_with("D \"quoted\"\n", 12);
    testing::add_image_layer(doc, 2, 3);
    testing::add_image_layer(doc, 4, 1);
    doc.annotation_categories =
        std::vector<model::AnnotationCategory>{{"c1", "First", model::Color{1, 0, 0, 1}}};
    // Solid paints and colours are written in key order directly; a gradient's are reordered.
    const model::NodeId painted =
        *model::add_new_node(doc, doc.pages.front(), model::Rectangle{}, "P", 0, 0, 5, 5);
    model::Gradient g;
    g.stops = {{0.25f, model::Color{0.5f, 0, 1, 1}}, {1, model::Color{0, 1, 0, 0.5f}}};
    // The NaN alpha has no JSON number form, so both writers must treat it alike.
    model::node_mut(doc, painted)->fills = {
        model::Paint{model::SolidPaint{model::Color{0.1f, 0.2f, 0.3f, std::nanf("")}}, 0.5f, false,
                     model::BlendMode::multiply},
        model::Paint{g}};
    model::node_mut(doc, painted)->strokes = {model::Paint{model::SolidPaint{model::Color{1, 1, 1, 1}}}};
    model::Document empty = model::new_document("E");
    for (const model::Document* d : {&doc, &empty}) {
        auto indented = json::indent_json_text(document_json_text(*d), "  ", json::MemberOrder::by_key);
        ASSERT_TRUE(indented);
        EXPECT_EQ(document_json_indented_text(*d), *indented);
    }
    // Four spaces are two levels of indent: the node map's members lie one level below the
    // document's own.
    EXPECT_NE(document_json_indented_text(doc).find("\n    \"10\": {"), std::string::npos);
}

// A node map large enough to be written in parts on several threads gives the same text: layers of
// several kinds and lengths under nested frames, so that the parts differ and ids of different digit
// counts interleave in key order.
TEST(DocumentJson, IndentedTextOfManyLayersIsTheCompactTextIndented) {
    model::Document doc = testing::document_with("Many", 0);
    model::Gradient g;
    g.stops = {{0.25f, model::Color{0.5f, 0, 1, 1}}, {1, model::Color{0, 1, 0, 0.5f}}};
    // Replaced at i = 0, the first multiple of 97, so the leaves end up in frames and not directly
    // on the page.
    model::NodeId frame = doc.pages.front();
    for (int i = 0; i < 7000; ++i) {
        const model::NodeId id = model::take_new_id(doc);
        const std::string name(static_cast<std::size_t>(i % 37), static_cast<char>('a' + i % 26));
        // The tests run in order, so the earlier one wins: 291 divides by both 97 and 3 and is a
        // frame, 15 divides by both 3 and 5 and is an ellipse.
        model::Node n = i % 97 == 0  ? model::new_node(id, model::Frame{}, name, 400, 300)
                        : i % 3 == 0 ? model::new_node(id, model::Ellipse{}, name, 5, 5)
                        : i % 5 == 0 ? model::new_node(id, model::Text{}, name, 50, 12)
                                     : model::new_node(id, model::Rectangle{}, name, 10, 20);
        if (i % 7 == 0) n.fills.push_back(model::Paint{g});
        if (i % 11 == 0) n.strokes = {model::Paint{model::SolidPaint{model::Color{1, 1, 1, 1}}}};
        if (i % 4 == 0) n.opacity = 0.5f;
        if (i % 13 == 0) n.visible = false;
        n.transform = geom::Affine::translate(i % 317, -(i % 211));
        const bool is_frame = i % 97 == 0;
        ASSERT_TRUE(model::insert_node(doc, std::move(n), is_frame ? doc.pages.front() : frame));
        // Switched only after the insert, by the id saved earlier, since the node itself has been
        // moved from.
        if (is_frame) frame = id;
    }
    auto indented = json::indent_json_text(document_json_text(doc), "  ", json::MemberOrder::by_key);
    ASSERT_TRUE(indented);
    EXPECT_EQ(document_json_indented_text(doc), *indented);
}

// The indented text handed over in pieces is the whole text: a large node map in many pieces (written
// in parts on several threads), a small one and none in one piece each.
TEST(DocumentJson, IndentedPiecesMakeTheIndentedText) {
    model::Document many = testing::document_with("Many \"pieces\"", 0);
    for (int i = 0; i < 6000; ++i) {
        model::Node n = model::new_node(model::take_new_id(many), model::Rectangle{},
                                        std::string(static_cast<std::size_t>(i % 23), 'r'), 10, 20);
        n.transform = geom::Affine::translate(i % 101, i % 7);
        if (i % 9 == 0) n.opacity = 0.25f;
        ASSERT_TRUE(model::insert_node(many, std::move(n), many.pages.front()));
    }
    many.annotation_categories =
        std::vector<model::AnnotationCategory>{{"c1", "First", model::Color{1, 0, 0, 1}}};
    const model::Document small = testing::document_with("Small", 12);
    model::Document none = model::new_document("None");
    // With the nodes emptied, the page list is cleared too, so that no page id points at a missing
    // node.
    none.nodes = {};
    none.pages.clear();
    struct Case {
        const model::Document* doc;
        std::size_t least_pieces;
    };
    // The piece counts are lower bounds: a large map may be cut more finely, but the joined text
    // must match exactly.
    for (const Case& c : {Case{&many, 8}, Case{&small, 3}, Case{&none, 3}}) {
        std::string joined;
        std::size_t pieces = 0;
        // Appending without a lock counts on the writer handing over its pieces one at a time and
        // in text order, even when threads made them.
        write_document_json_indented(*c.doc, [&](std::string&& piece) {
            joined += piece;
            ++pieces;
        });
        EXPECT_EQ(joined, document_json_indented_text(*c.doc)) << c.doc->name;
        EXPECT_GE(pieces, c.least_pieces) << c.doc->name;
    }
}

// A document.json read while it is inflated gives what its whole text gives; below the size it is
// streamed from, or past the cap, it gives nothing (the whole read then gives the document or the error).
TEST(DocumentJson, EntryReadWhileInflatedEqualsTheWholeRead) {
    model::Document doc = testing::document_with("Streamed", 400);
    testing::add_image_layer(doc, 2, 2);
    auto bytes = write_native_document(doc, std::nullopt);
    ASSERT_TRUE(bytes);
    auto zip = ZipReader::open(*bytes);
    ASSERT_TRUE(zip);
    const ZipEntryInfo* entry = zip->find("document.json");
    ASSERT_NE(entry, nullptr);
    const std::uint64_t cap = std::uint64_t{1} << 30;
    // The final 0 lowers the size from which an entry is streamed, so that this small document
    // takes the streaming route.
    auto streamed = parse_document_json_entry(*zip, *entry, cap, 0);
    ASSERT_TRUE(streamed);
    auto text = zip->read(*entry, cap);
    ASSERT_TRUE(text);
    auto whole = parse_document_json(*text);
    ASSERT_TRUE(whole);
    EXPECT_TRUE(model::same_saved_content(streamed->document, whole->document));
    EXPECT_TRUE(model::same_saved_content(streamed->document, doc));
    EXPECT_EQ(streamed->problems, whole->problems);
    EXPECT_EQ(streamed->image_hashes, whole->image_hashes);

    // With the default threshold the entry is too small to stream; in the next call the cap is one
    // byte short of its size. Both give nothing, though the entry is sound.
    EXPECT_FALSE(parse_document_json_entry(*zip, *entry, cap));
    EXPECT_FALSE(parse_document_json_entry(*zip, *entry, entry->uncompressed_size - 1, 0));
}

// A bare document.json read from pieces, compact or indented, gives what its whole text gives; a text
// that the check refuses, that is cut short or that passes the cap gives nothing.
TEST(DocumentJson, BareTextReadInPiecesEqualsTheWholeRead) {
    const model::Document doc = testing::document_with("Pieces", 300);
    for (const std::string& text : {document_json_text(doc), document_json_indented_text(doc)})
        for (std::size_t piece : {std::size_t{4096}, std::size_t{7}, std::size_t{1}}) {
            const std::string label = std::to_string(text.size()) + " in " + std::to_string(piece);
            auto pieces = [&](std::size_t upto) {
                // The end is captured by value because it is a parameter of the outer lambda and
                // is gone once that returns. The producer stops and returns false as soon as the
                // sink refuses a piece.
                return [&, upto](const std::function<bool(std::string_view)>& sink) {
                    for (std::size_t at = 0; at < upto; at += piece)
                        if (!sink(std::string_view(text).substr(at, std::min(piece, upto - at))))
                            return false;
                    return true;
                };
            };
            constexpr std::uint64_t kCap = std::uint64_t{1} << 30;
            auto streamed = read_bare_document_json_pieces(pieces(text.size()), kCap);
            ASSERT_TRUE(streamed) << label;
            auto whole = read_bare_document_json(text);
            ASSERT_TRUE(whole) << label;
            EXPECT_TRUE(model::same_saved_content(streamed->document, whole->document)) << label;
            EXPECT_EQ(streamed->notes, whole->notes) << label;
            // A check that refuses its input makes the read give nothing, even though the text
            // itself is valid.
            EXPECT_FALSE(read_bare_document_json_pieces(pieces(text.size()), kCap, [](std::string_view) {
                return false;
            })) << label;
            // Two characters are cut so that the closing brace is lost even if a line break
            // followed it.
            EXPECT_FALSE(read_bare_document_json_pieces(pieces(text.size() - 2), kCap)) << label;
            EXPECT_FALSE(read_bare_document_json_pieces(pieces(text.size()), text.size() - 1)) << label;
        }
}

}  // namespace
}  // namespace brendosta::format
